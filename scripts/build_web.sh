#!/bin/sh
# Builds the browser version of QUANDOMETRIX into web/dist/ (or into the
# folder given as the first argument) with Debian's emscripten (CMake preset
# "web", in build-web/ or in $QUANDOMETRIX_WEB_BUILD, and its program for
# browsers with JavaScript-promise integration in the same folder's name
# with -jspi after it).
# Serve it with: python3 -m http.server -d web/dist 8000
set -eu
cd "$(dirname "$0")/.."
if ! command -v emcc >/dev/null 2>&1; then
    echo "SKIP: emscripten is not installed (scripts/install_dependencies.sh installs it)"
    exit 77
fi
dist=$(realpath -m "${1:-web/dist}")
build=${QUANDOMETRIX_WEB_BUILD:-build-web}
# emcc's JavaScript optimizer needs acorn, which Debian keeps in its own node-module folder.
export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"
cmake --preset web -B "$build" -DQUANDOMETRIX_WEB_DIST="$dist" >/dev/null
cmake --build "$build" -j"$(nproc)"
# The program again for browsers with JavaScript-promise integration, beside it.
cmake --preset web -B "$build-jspi" -DQUANDOMETRIX_WEB_DIST="$dist" -DQUANDOMETRIX_WEB_JSPI=ON >/dev/null
cmake --build "$build-jspi" -j"$(nproc)" --target quandometrix_web
echo "page made in $dist"
