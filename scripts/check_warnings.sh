#!/bin/sh
# Builds every target in the configurations the other phases of CI leave out,
# and fails on the first compiler warning: gcc in Release, clang in Debug and
# in Release (./test.sh builds gcc RelWithDebInfo, ./test.sh --sanitize gcc
# Debug, both with warnings as errors).
set -eu
cd "$(dirname "$0")/.."
./scripts/install_dependencies.sh --tests
for preset in warnings-gcc-release warnings-clang-debug warnings-clang-release; do
    echo "warnings: $preset"
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset" -j"$(nproc)" >/dev/null
done
