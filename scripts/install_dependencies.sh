#!/bin/sh
# Installs the Debian packages the project builds, runs and tests with.
# Does nothing when they are all present.
set -eu
PACKAGES="g++ cmake make pkg-config libpng-dev nlohmann-json3-dev libgtest-dev libgmock-dev googletest libbenchmark-dev \
tmux xvfb xterm libsixel-bin clang libclang-rt-14-dev"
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
