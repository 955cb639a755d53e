#!/bin/sh
# Installs what is missing, builds, and starts QUANDOMETRIX in this terminal.
set -eu
cd "$(dirname "$0")"
./scripts/install_dependencies.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j"$(nproc)" --target quandometrix
exec ./build/quandometrix "$@"
