#!/usr/bin/env bash
# Builds mapbake once more with -O3 -march=haswell, where the compiler may
# fuse multiply-adds, and checks that it writes the same map files as the
# default build: the golden maps, the bundled example, the crowded fixture
# and a generated galaxy of 60 systems.
#
#   scripts/check_fma_build.sh [DEFAULT BUILD]    default: build
#
# Needs a processor with FMA (any x86-64 from 2013 on); elsewhere it says so
# and stops with status 0.
set -euo pipefail
cd "$(dirname "$0")/.."
base=${1:-build}
[[ "$base" = /* ]] || base="$PWD/$base"
if ! grep -qw fma /proc/cpuinfo 2>/dev/null; then
  echo "check_fma_build: this processor has no FMA; nothing to compare"
  exit 0
fi

cmake -S . -B build-fma -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
  -DCMAKE_CXX_FLAGS="-O3 -march=haswell"
cmake --build build-fma -j2 --target mapbake

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0

# bake NAME SHEET: both builds, with and without a station file.
bake() {
  local name=$1 sheet=$2
  for build in "$base" "$PWD/build-fma"; do
    local tag; tag=$(basename "$build")
    "$build/mapbake/mapbake" "$sheet" "$work/$name.$tag.map" "$work/$name.$tag.ini" >/dev/null
    "$build/mapbake/mapbake" "$sheet" "$work/$name.$tag.alone.map" >/dev/null
  done
  local a; a=$(basename "$base")
  for ext in map ini alone.map; do
    if ! cmp -s "$work/$name.$a.$ext" "$work/$name.build-fma.$ext"; then
      echo "check_fma_build: $sheet gives another $ext with -O3 -march=haswell"
      failed=1
    fi
  done
}

bake full_sheet mapbake/testdata/full_sheet.csv
cmp mapbake/testdata/full_sheet.map "$work/full_sheet.build-fma.alone.map"
cmp mapbake/testdata/full_sheet_stations.map "$work/full_sheet.build-fma.map"
cmp mapbake/testdata/full_sheet.ini "$work/full_sheet.build-fma.ini"
bake crowded mapdump/testdata/crowded.csv

mkdir -p "$work/example" "$work/galaxy"
(cd "$work/example" && "$base/sheetgen/sheetgen" "$OLDPWD/examples/design_sheet.csv" >/dev/null)
"$base/bench/make_galaxy" 60 >"$work/galaxy.csv"
(cd "$work/galaxy" && "$base/sheetgen/sheetgen" ../galaxy.csv >/dev/null)
count=0
for sheet in "$work"/example/*.csv "$work"/galaxy/*.csv; do
  bake "sys$count" "$sheet"
  count=$((count + 1))
done
[ "$failed" -eq 0 ] || exit 1
echo "check_fma_build: $((count + 2)) sheets give the same maps with -O3 -march=haswell"
