#!/bin/sh
# Makes the worked examples of docs/guide.md from scripted sessions: each
# docs/sessions/NAME.keys is typed into a new design and saved as NAME.qd;
# that file is loaded, traced (NAME_trace.txt, the table's 20 rows), plotted
# with the Airy disk over the spots (NAME_spots.png) and drawn with Alt+L
# (NAME_layout.png); the report command draws its layout as SVG
# (NAME_layout.svg).
#   scripts/make_guide_figures.sh PROGRAM          writes examples/ and docs/figures/
#   scripts/make_guide_figures.sh PROGRAM --check  fails when they, or the tables and the
#                                                  report quoted in docs/guide.md, differ
set -eu
case "$#:${2:-}" in
    1:|2:--check) ;;
    *) echo "usage: $0 PROGRAM [--check]" >&2; exit 2 ;;
esac
program=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
mode=${2:-write}
cd "$(dirname "$0")/.."
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
names="newton8 cass8 rc8 tilted6"

# The text rows 1 to 20 of a snapshot, trailing blanks removed.
snapshot_rows() {
    sed -n '2,21{s/^ *"rows": \[//;s/^ *"//;s/"\]*,*$//;s/\\"/"/g;s/\\\\/\\/g;s/ *$//;p;}' "$1"
}

for name in $names; do
    { printf '<F10>%s/<Enter>' "$work"; cat "docs/sessions/$name.keys"; printf 'S%s<Enter>Qy' "$name"; } >"$work/$name.enter"
    "$program" --keys="$work/$name.enter"
    printf '<F10>%s/<Enter>L%s<Enter>T<shot trace>PA<shot spots><Alt-L><shot layout>Qy' "$work" "$name" >"$work/$name.show"
    "$program" --keys="$work/$name.show" --shots="$work/$name.shots"
    snapshot_rows "$work/$name.shots/trace.json" >"$work/${name}_trace.txt"
    cp "$work/$name.shots/spots.png" "$work/${name}_spots.png"
    cp "$work/$name.shots/layout.png" "$work/${name}_layout.png"
    (cd "$work" && "$program" report --layout="${name}_layout.svg" "$name.qd" >/dev/null)
done

if [ "$mode" != "--check" ]; then
    for name in $names; do
        cp "$work/$name.qd" examples/
        cp "$work/${name}_trace.txt" "$work/${name}_spots.png" "$work/${name}_layout.png" "$work/${name}_layout.svg" \
            docs/figures/
    done
    exit 0
fi

status=0
for name in $names; do
    for pair in "$name.qd examples" "${name}_trace.txt docs/figures" "${name}_spots.png docs/figures" \
        "${name}_layout.png docs/figures" "${name}_layout.svg docs/figures"; do
        set -- $pair
        if ! cmp -s "$work/$1" "$2/$1"; then
            echo "$2/$1 is not what the guide's session gives now:"
            diff "$2/$1" "$work/$1" || true
            status=1
        fi
    done
    # The guide quotes each table whole.
    if ! awk -v table="$work/${name}_trace.txt" 'BEGIN { RS = "\001"; getline t < table; RS = "\001" }
                                                  { exit index($0, t) ? 0 : 1 }' docs/guide.md; then
        echo "docs/guide.md does not quote the table of $name as the program prints it"
        status=1
    fi
done
# The guide's report example, cut at its "..." lines, quotes the report in order as the program prints it.
(cd examples && "$program" report newton8.qd) >"$work/newton8_report.txt"
if ! python3 - "$work/newton8_report.txt" docs/guide.md <<'EOF'
import sys
report = open(sys.argv[1]).read().splitlines()
guide = open(sys.argv[2]).read()
command = "$ quandometrix report newton8.qd\n"
start = guide.index(command) + len(command)
quoted = guide[start:guide.index("```", start)].splitlines()
chunks = [[]]
for line in quoted:
    if line.strip() == "...":
        chunks.append([])
    else:
        chunks[-1].append(line)
at = 0
for chunk in chunks:
    found = next((i for i in range(at, len(report) - len(chunk) + 1) if report[i:i + len(chunk)] == chunk), None)
    if found is None:
        print("not in the report, in this order:", *chunk, sep="\n  ")
        sys.exit(1)
    at = found + len(chunk)
EOF
then
    echo "docs/guide.md does not quote the report of newton8 as the program prints it"
    status=1
fi
# The guide's optimize examples quote the command's whole output.
grep '^\$ quandometrix optimize ' docs/guide.md | while IFS= read -r line; do
    rm -f "$work/tilted6.qd" "$work/tilted6-opt.qd"
    cp examples/tilted6.qd "$work/"
    (cd "$work" && eval "\"$program\" ${line#\$ quandometrix }") >"$work/optimize.txt"
    if ! awk -v command="$line" -v output="$work/optimize.txt" 'BEGIN { RS = "\001"; getline o < output }
            { exit index($0, command "\n" o "```") ? 0 : 1 }' docs/guide.md; then
        echo "docs/guide.md does not quote the output of: $line"
        exit 1
    fi
done || status=1
exit $status
