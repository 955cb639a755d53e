#!/bin/sh
# Makes docs/design_sheet.png: the top of the design sheet of the tilted
# example, as the test suite's own browser harness shows it.
#   scripts/make_design_sheet_screenshot.sh [PROGRAM]   (default build-test/quandometrix)
set -eu
cd "$(dirname "$0")/.."
program="${1:-build-test/quandometrix}"
node tests/browser/design_sheet_test.mjs "$program" examples/tilted6.qd --screenshot=docs/design_sheet.png
