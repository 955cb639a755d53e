#!/bin/sh
# Installs the Debian packages the project needs; does nothing when they are
# all present.
#   scripts/install_dependencies.sh          what building and running need
#   scripts/install_dependencies.sh --web    that, and what the browser build needs
#   scripts/install_dependencies.sh --tests  all that, the tools of the tests, benchmarks,
#                                            fuzzers and packaging, and the npm packages
#                                            of the browser test (tests/browser/package-lock.json)
set -eu
cd "$(dirname "$0")/.."
PACKAGES="g++ cmake make pkg-config libpng-dev nlohmann-json3-dev libhwy-dev libtbb-dev libeigen3-dev"
WEB_PACKAGES="emscripten node-acorn python3-markdown"
TEST_PACKAGES="$WEB_PACKAGES libgtest-dev libgmock-dev googletest libbenchmark-dev \
tmux xvfb xterm libsixel-bin clang libclang-rt-14-dev dpkg-dev file groff-base \
mlterm kitty libgl1-mesa-dri xfonts-base xdotool imagemagick xclip chromium python3"
tests=""
case "${1:-}" in
    "") ;;
    --web) PACKAGES="$PACKAGES $WEB_PACKAGES" ;;
    --tests) PACKAGES="$PACKAGES $TEST_PACKAGES"; tests=yes ;;
    *) echo "usage: $0 [--web|--tests]" >&2; exit 2 ;;
esac
# A machine may bring its own Node.js; Debian's is installed only where there is none.
if [ -n "$tests" ]; then
    command -v node >/dev/null 2>&1 || PACKAGES="$PACKAGES nodejs"
    command -v npm >/dev/null 2>&1 || PACKAGES="$PACKAGES npm"
fi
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
if [ -n "$tests" ] && { [ ! -f "$browser_tests/node_modules/.package-lock.json" ] ||
        [ "$browser_tests/package-lock.json" -nt "$browser_tests/node_modules/.package-lock.json" ]; }; then
    echo "installing the browser test's npm packages"
    npm ci --prefix "$browser_tests" --no-audit --no-fund --loglevel=error >/dev/null
fi
