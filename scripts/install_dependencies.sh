#!/bin/sh
# Installs the Debian packages the project needs; does nothing when they are
# all present.
#   scripts/install_dependencies.sh          what building and running need
#   scripts/install_dependencies.sh --tests  that, and the tools of the tests,
#                                            benchmarks, fuzzers and packaging
set -eu
PACKAGES="g++ cmake make pkg-config libpng-dev nlohmann-json3-dev"
TEST_PACKAGES="libgtest-dev libgmock-dev googletest libbenchmark-dev \
tmux xvfb xterm libsixel-bin clang libclang-rt-14-dev dpkg-dev file groff-base \
mlterm kitty libgl1-mesa-dri xfonts-base xdotool imagemagick xclip"
case "${1:-}" in
    "") ;;
    --tests) PACKAGES="$PACKAGES $TEST_PACKAGES" ;;
    *) echo "usage: $0 [--tests]" >&2; exit 2 ;;
esac
missing=""
for p in $PACKAGES; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
echo "installing:$missing"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends $missing >/dev/null
