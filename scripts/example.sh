#!/usr/bin/env bash
# Builds the tools and runs the whole pipeline on the bundled design sheet
# with galaxy, into out/.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install_deps.sh
# The tools alone: the tests, benchmarks and fuzz replays are built by
# scripts/test.sh.
cmake --preset default >/dev/null
cmake --build --preset default --target galaxy mapbake sheetgen mapdump sheetlint
# galaxy lints the design sheet, writes one system sheet (NAME.csv) and name
# list (NAME.txt) per star system into out/, and bakes each into a map file
# (NAME.map) and a station file (NAME.ini) beside it. Run again, it writes
# only what changed; hand edits of out/*.csv and out/*.txt are kept.
build/galaxy/galaxy build examples/design_sheet.csv --out out --log
ls -l out
