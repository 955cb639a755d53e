#!/bin/sh
# Builds the Debian package of a finished build, checks what it holds and
# what it depends on, then unpacks it into a temporary directory (nothing is
# installed on this machine) and runs the packaged program from there.
#   tests/package/debian_package_test.sh BUILD_DIR
set -eu
build=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

(cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1) ||
    { cat "$work/cpack.log"; fail "cpack"; }
deb=$(ls "$work"/out/quandometrix_*.deb)
echo "package: $(basename "$deb"), $(wc -c <"$deb") bytes"

dpkg-deb -I "$deb" >"$work/info"
cat "$work/info"
grep -q '^ Package: quandometrix$' "$work/info" || fail "package name"
grep -q '^ Version: [0-9]' "$work/info" || fail "version"
grep -q '^ Section: science$' "$work/info" || fail "section"
depends=$(sed -n 's/^ Depends: //p' "$work/info")
for library in libc6 libpng16-16 libstdc++6; do
    echo "$depends" | grep -q "$library" || fail "Depends lacks $library: $depends"
done
# report --png needs rsvg-convert, which the package recommends.
grep -q '^ Recommends: librsvg2-bin$' "$work/info" || fail "Recommends lacks librsvg2-bin"

dpkg-deb -c "$deb" | awk '{ print $6 }' >"$work/contents"
cat "$work/contents"
for path in ./usr/bin/quandometrix ./usr/share/man/man1/quandometrix.1.gz ./usr/share/doc/quandometrix/guide.md \
            ./usr/share/doc/quandometrix/figures/newton8_spots.png ./usr/share/doc/quandometrix/examples/newton8.qd; do
    grep -qx "$path" "$work/contents" || fail "the package lacks $path"
done
# Every figure the guide shows is installed beside it.
for figure in $(grep -o '(figures/[^)]*)' docs/guide.md | tr -d '()' | sort -u); do
    grep -qx "./usr/share/doc/quandometrix/$figure" "$work/contents" || fail "the package lacks $figure, which the guide shows"
done
grep -v '^\./usr/' "$work/contents" | grep -vx '\./' && fail "files outside /usr"

root=$work/root
dpkg-deb -x "$deb" "$root"
program=$root/usr/bin/quandometrix
[ "$("$program" --version)" = "quandometrix $(sed -n 's/^ Version: //p' "$work/info")" ] || fail "--version"
warnings=$(gzip -dc "$root/usr/share/man/man1/quandometrix.1.gz" | groff -man -ww -z -Tutf8 2>&1)
[ -z "$warnings" ] || fail "the manual page: $warnings"

# A session from a folder of the user's own: relative paths name that folder.
mkdir "$work/home"
cd "$work/home"
printf '<F10>%s/usr/share/doc/quandometrix/examples/<Enter>Lnewton8<Enter>T<shot table><F10><Enter>Smine<Enter>Qy' \
    "$root" >keys.txt
"$program" --keys keys.txt --shots shots || fail "the scripted session"
grep -q 'Focus.S     Focus.T     F/ratio     LA.toler' shots/table.json || fail "no residual table"
grep -q '   48.083333   48.083333    6.010417    0.012716' shots/table.json || fail "the Newtonian's focal lengths"
[ -f mine.qd ] || fail "Save with an empty prefix writes into the current directory"
echo "the packaged program runs"
