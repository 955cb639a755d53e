#!/bin/sh
# Builds everything and runs the whole test suite. A compiler warning fails the build.
#   ./test.sh             the normal build
#   ./test.sh --sanitize  the same suite under AddressSanitizer and UndefinedBehaviorSanitizer
set -eu
cd "$(dirname "$0")"
./scripts/install_dependencies.sh --tests
dir=build-test
flags="-DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_COMPILE_WARNING_AS_ERROR=ON"
if [ "${1:-}" = "--sanitize" ]; then
    dir=build-sanitize
    flags="-DCMAKE_BUILD_TYPE=Debug -DCMAKE_COMPILE_WARNING_AS_ERROR=ON -DQUANDOMETRIX_SANITIZE=ON -DQUANDOMETRIX_BENCH=OFF"
    export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
fi
cmake -S . -B "$dir" $flags >/dev/null
cmake --build "$dir" -j"$(nproc)"
cd "$dir" && ctest --output-on-failure -j"$(nproc)" --timeout 600
