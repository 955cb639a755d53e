# The program is built as libraries in layers, each linking the one below:
#
#   platform -> design -> trace -> analysis -> plot -> screens -> app -> launcher
#   platform -> scripted, terminal (the back ends; only the launcher and the tests link them)
#   platform -> browser (the browser back end; only the browser build and the tests link it)
#
# No source of the program sees the repository root (the tests' support library does). Each layer's headers are reached only
# through a directory of links made for that layer in the build tree, and a
# target sees the directories of its own layer and of the layers below it, so
# an include of a higher layer's header fails to compile ("No such file").

set(QUANDOMETRIX_LAYER_ROOTS ${CMAKE_BINARY_DIR}/layers)
file(REMOVE_RECURSE ${QUANDOMETRIX_LAYER_ROOTS})

# An include root that holds the folder (relative to the source tree) as
# `folder`. With TOP_LEVEL_HEADERS only the headers directly in the folder are
# linked, so its subfolders (the back ends under platform/) stay out of sight.
function(quandometrix_layer_root root folder)
  cmake_parse_arguments(PARSE_ARGV 2 ARG "TOP_LEVEL_HEADERS" "" "")
  set(dir ${QUANDOMETRIX_LAYER_ROOTS}/${root})
  get_filename_component(parent ${dir}/${folder} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  if(ARG_TOP_LEVEL_HEADERS)
    file(MAKE_DIRECTORY ${dir}/${folder})
    file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.h)
    foreach(header IN LISTS headers)
      get_filename_component(name ${header} NAME)
      file(CREATE_LINK ${header} ${dir}/${folder}/${name} SYMBOLIC)
    endforeach()
  else()
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${folder} ${dir}/${folder} SYMBOLIC)
  endif()
endfunction()

# A layer: a static library of the folder's sources (the listed EXCLUDE
# regular expression leaves files to another layer), its include root, and the
# layer below it.
function(quandometrix_layer name folder)
  cmake_parse_arguments(PARSE_ARGV 2 ARG "TOP_LEVEL_HEADERS" "BELOW;EXCLUDE" "")
  if(ARG_TOP_LEVEL_HEADERS)
    quandometrix_layer_root(${name} ${folder} TOP_LEVEL_HEADERS)
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.cpp)
  else()
    quandometrix_layer_root(${name} ${folder})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.cpp)
  endif()
  if(ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${ARG_EXCLUDE}")
  endif()
  set(target quandometrix_${name})
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC ${QUANDOMETRIX_LAYER_ROOTS}/${name})
  if(ARG_BELOW)
    target_link_libraries(${target} PUBLIC quandometrix_${ARG_BELOW})
  endif()
  quandometrix_apply_flags(${target})
endfunction()

# A test that compiles one line, #include "header", as a source of the library
# quandometrix_<library> is compiled: with the include roots the library sees
# and the flags of the toolchain, the build type and the project. The line is
# the source of an object library outside `all` that links the library, and
# the test runs that source's command from compile_commands.json
# (cmake/layer_check.cmake), so the test builds nothing else. It must compile
# when `expect` is ALLOWED, and fail on exactly that missing header when it is
# REFUSED; the header must exist in the source tree either way.
function(quandometrix_layer_check library header expect)
  string(MAKE_C_IDENTIFIER "${library}_${header}" id)
  set(probe ${CMAKE_BINARY_DIR}/layer_checks/${id}.cpp)
  file(CONFIGURE OUTPUT ${probe} CONTENT "#include \"${header}\"\n")
  add_library(layer_check_${id} OBJECT EXCLUDE_FROM_ALL ${probe})
  target_link_libraries(layer_check_${id} PRIVATE quandometrix_${library})
  quandometrix_apply_flags(layer_check_${id})
  set(test layers.${library}.${expect}.${header})
  add_test(NAME ${test} COMMAND ${CMAKE_COMMAND} -DCOMPILE_COMMANDS=${CMAKE_BINARY_DIR}/compile_commands.json
    -DSOURCE=${probe} -DHEADER=${PROJECT_SOURCE_DIR}/${header} -P ${PROJECT_SOURCE_DIR}/cmake/layer_check.cmake)
  if(expect STREQUAL "REFUSED")
    string(REPLACE "." "\\." pattern "${header}")
    set_tests_properties(${test} PROPERTIES PASS_REGULAR_EXPRESSION "${pattern}.*(No such file|file not found)")
  endif()
endfunction()
