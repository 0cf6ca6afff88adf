#!/usr/bin/env bash
# Instructions (callgrind) of mapdump's picture of a crowded system against
# its text listing of the same map: the fixture sheet of 987 objects baked
# with every station in the map, and again with 410 stations in the station
# file. The picture should cost at most 5 times the listing.
# Usage: bench/svg_cost.sh [BUILD_DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/mapbake/mapbake" "$root/mapdump/testdata/crowded.csv" "$work/all.map" > /dev/null
"$build/mapbake/mapbake" "$root/mapdump/testdata/crowded.csv" "$work/split.map" \
  "$work/split.ini" > /dev/null

instructions() {
  valgrind --tool=callgrind --callgrind-out-file="$work/cg.out" "$@" > /dev/null 2> "$work/cg.err"
  sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$work/cg.err"
}

text=$(instructions "$build/mapdump/mapdump" "$work/all.map")
svg=$(instructions "$build/mapdump/mapdump" --svg "$work/all.svg" "$work/all.map")
split=$(instructions "$build/mapdump/mapdump" --svg "$work/split.svg" "$work/split.map" \
        "$work/split.ini")
echo "text listing, 987 entities:             $text instructions"
echo "picture, 987 entities:                  $svg instructions"
echo "picture, 577 entities + 410 in the ini: $split instructions"
awk -v t="$text" -v s="$svg" -v p="$split" \
  'BEGIN { printf "picture / listing: %.2fx (987 in the map), %.2fx (with the station file); target at most 5x\n", s / t, p / t }'
