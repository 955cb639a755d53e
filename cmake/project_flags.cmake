# One place for the flags every target is built with. -ffp-contract=off keeps
# each floating-point operation as written, so printed digits do not depend on
# the compiler fusing multiplies and adds. -fno-math-errno changes no value:
# nothing reads errno after a math function, and without it every square root
# carries a call to the library for a negative argument, which makes the trace
# loop save registers and keep a stack frame for each ray.
function(quandometrix_apply_flags target)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion
    -ffp-contract=off -fno-fast-math -fno-math-errno
    # GCC 12 at -O2 and above reports overlaps that cannot happen inside
    # std::string's operator+ (its bug 105651); the warning says nothing of ours.
    $<$<CXX_COMPILER_ID:GNU>:-Wno-restrict>)
  if(QUANDOMETRIX_FUZZ)
    # Coverage for libFuzzer in every object but the display's per-pixel loops;
    # the fuzz targets link the fuzzer itself.
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined
      -fsanitize-coverage-ignorelist=${PROJECT_SOURCE_DIR}/fuzz/coverage_ignorelist.txt)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  elseif(QUANDOMETRIX_SANITIZE)
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
endfunction()
