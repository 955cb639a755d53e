#!/bin/sh
# Installs the Debian packages the project builds, runs and tests with, and
# the npm packages of the browser test (pinned by tests/browser/package-lock.json).
# Does nothing when they are all present.
set -eu
cd "$(dirname "$0")/.."
PACKAGES="g++ cmake make pkg-config libpng-dev libgtest-dev libgmock-dev googletest libbenchmark-dev \
tmux xvfb xterm libsixel-bin clang libclang-rt-14-dev emscripten node-acorn chromium"
# A machine may bring its own Node.js; Debian's is installed only where there is none.
command -v node >/dev/null 2>&1 || PACKAGES="$PACKAGES nodejs"
command -v npm >/dev/null 2>&1 || PACKAGES="$PACKAGES npm"
missing=""
for p in $PACKAGES; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
    SUDO=""
    [ "$(id -u)" -ne 0 ] && SUDO="sudo"
    echo "installing:$missing"
    $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends $missing >/dev/null
fi
browser_tests=tests/browser
if [ ! -f "$browser_tests/node_modules/.package-lock.json" ] ||
   [ "$browser_tests/package-lock.json" -nt "$browser_tests/node_modules/.package-lock.json" ]; then
    echo "installing the browser test's npm packages"
    npm ci --prefix "$browser_tests" --no-audit --no-fund --loglevel=error >/dev/null
fi
