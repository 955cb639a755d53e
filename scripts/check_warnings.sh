#!/bin/sh
# Builds every target with gcc and clang, in Debug and in Release, and fails
# on the first compiler warning.
set -eu
cd "$(dirname "$0")/.."
./scripts/install_dependencies.sh --tests
for compiler in g++ clang++; do
    for type in Debug Release; do
        dir=build-warnings-$compiler-$type
        echo "warnings: $compiler $type"
        cmake -S . -B "$dir" -DCMAKE_CXX_COMPILER=$compiler -DCMAKE_BUILD_TYPE=$type \
            -DCMAKE_COMPILE_WARNING_AS_ERROR=ON >/dev/null
        cmake --build "$dir" -j"$(nproc)" >/dev/null
    done
done
