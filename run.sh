#!/bin/sh
# Installs what building and running need, builds, and starts QUANDOMETRIX in
# this terminal, in the directory it was called from, with the arguments given.
set -eu
source_dir=$(cd "$(dirname "$0")" && pwd)
"$source_dir/scripts/install_dependencies.sh"
cmake -S "$source_dir" --preset release >/dev/null
cmake --build "$source_dir/build" -j"$(nproc)" --target quandometrix >/dev/null
exec "$source_dir/build/quandometrix" "$@"
