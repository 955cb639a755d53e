#!/bin/sh
# Builds everything and runs the whole test suite. A compiler warning fails the build.
#   ./test.sh             the normal build (CMake preset "test", in build-test/)
#   ./test.sh --sanitize  the same suite under AddressSanitizer and UndefinedBehaviorSanitizer
#                         (preset "sanitize", in build-sanitize/)
set -eu
cd "$(dirname "$0")"
./scripts/install_dependencies.sh --tests
preset=test
if [ "${1:-}" = "--sanitize" ]; then
    preset=sanitize
fi
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j"$(nproc)"
ctest --preset "$preset" -j"$(nproc)"
