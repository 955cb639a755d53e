# Runs the compile command that compile_commands.json holds for one layer
# check's source (see quandometrix_layer_check in cmake/layers.cmake) and
# prints what the compiler said; fails when it fails.
#   cmake -DCOMPILE_COMMANDS=FILE -DSOURCE=FILE -DHEADER=FILE -P layer_check.cmake
cmake_minimum_required(VERSION 3.24)
if(NOT EXISTS "${HEADER}")
  message(FATAL_ERROR "layer check: ${HEADER} is not in the source tree")
endif()
file(READ "${COMPILE_COMMANDS}" commands)
string(JSON count LENGTH "${commands}")
math(EXPR last "${count} - 1")
foreach(index RANGE ${last})
  string(JSON file GET "${commands}" ${index} file)
  if(file STREQUAL "${SOURCE}")
    string(JSON directory GET "${commands}" ${index} directory)
    string(JSON command GET "${commands}" ${index} command)
    break()
  endif()
endforeach()
if(NOT DEFINED command)
  message(FATAL_ERROR "layer check: ${COMPILE_COMMANDS} has no command for ${SOURCE}")
endif()

# The object goes where the build would put it; its folder exists only once the build has made it.
separate_arguments(arguments UNIX_COMMAND "${command}")
list(FIND arguments "-o" at)
if(at GREATER_EQUAL 0)
  math(EXPR at "${at} + 1")
  list(GET arguments ${at} object)
  get_filename_component(object_dir "${object}" DIRECTORY)
  file(MAKE_DIRECTORY "${directory}/${object_dir}")
endif()
execute_process(COMMAND ${arguments} WORKING_DIRECTORY "${directory}" RESULT_VARIABLE status
  OUTPUT_VARIABLE output ERROR_VARIABLE output)
message("${command}\n${output}")
if(NOT status EQUAL 0)
  message(FATAL_ERROR "layer check: the compiler failed")
endif()
