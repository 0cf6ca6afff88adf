#!/usr/bin/env bash
# Builds the tools and runs the whole pipeline on the bundled design sheet:
# sheetgen writes one system sheet (NAME.csv) and name list (NAME.txt) per
# star system into a fresh out/, then mapbake bakes every system sheet into
# a map file (NAME.map) and a station file (NAME.ini) beside it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install_deps.sh
scripts/build.sh default
rm -rf out && mkdir -p out
cd out
../build/sheetgen/sheetgen ../examples/design_sheet.csv

# Every system sheet sheetgen writes is clean; a finding here is a bug.
../build/sheetlint/sheetlint --system *.csv

# out/ was empty, so every system sheet in it is one that sheetgen wrote.
shopt -s nullglob
for sheet in *.csv; do
  base=${sheet%.csv}
  if ! ../build/mapbake/mapbake "$sheet" "$base.map" "$base.ini" >"$base.log"; then
    cat "$base.log"
    exit 1
  fi
  echo "Baked $sheet into $base.map and $base.ini (progress in out/$base.log)"
done
ls -l
