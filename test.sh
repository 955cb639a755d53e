#!/bin/sh
# Builds everything and runs the whole test suite.
#   ./test.sh             the normal build
#   ./test.sh --sanitize  the same suite under AddressSanitizer and UndefinedBehaviorSanitizer
set -eu
cd "$(dirname "$0")"
./scripts/install_dependencies.sh
dir=build-test
flags="-DCMAKE_BUILD_TYPE=RelWithDebInfo"
if [ "${1:-}" = "--sanitize" ]; then
    dir=build-sanitize
    flags="-DCMAKE_BUILD_TYPE=Debug -DQUANDOMETRIX_SANITIZE=ON -DQUANDOMETRIX_BENCH=OFF"
    export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
fi
cmake -S . -B "$dir" $flags >/dev/null
cmake --build "$dir" -j"$(nproc)"
cd "$dir" && ctest --output-on-failure -j"$(nproc)" --timeout 600
