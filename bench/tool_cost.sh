#!/usr/bin/env bash
# Instructions (callgrind) of each tool against its floor: the same program
# that bench/floor.cc makes of a galaxy build (build/bench/galaxy_floor),
# reading the tool's input and writing files of the sizes the tool wrote,
# its standard output included. Inputs: sheetgen and sheetlint a generated
# design sheet of SYSTEMS systems (2,000: 100,000 rows); mapbake a system
# sheet of 1,000 entities that sheetgen wrote, with a station file;
# mapdump --svg the map and station file that mapbake made of it (its
# floor reads the map alone).
# Usage: bench/tool_cost.sh [BUILD_DIR] [SYSTEMS]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
systems=${2:-2000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# instructions OUT COMMAND...: COMMAND's standard output goes to OUT.
instructions() {
  local out=$1
  shift
  valgrind --tool=callgrind --callgrind-out-file="$work/cg.out" "$@" > "$out" 2> "$work/cg.err"
  sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$work/cg.err"
}

# tool_and_floor NAME INPUT OUTDIR COMMAND...: runs COMMAND in OUTDIR (its
# standard output kept there too), then the floor of what it left.
tool_and_floor() {
  local name=$1 input=$2 dir=$3
  shift 3
  local tool floor
  tool=$(cd "$dir" && instructions stdout.txt "$@")
  floor=$(instructions /dev/null "$build/bench/galaxy_floor" "$input" "$dir" "$work/floor-$name")
  awk -v n="$name" -v t="$tool" -v f="$floor" \
    'BEGIN { printf "%-14s %14d instructions, floor %12d: %6.1fx\n", n, t, f, t / f }'
}

"$build/bench/make_galaxy" "$systems" > design.csv
"$build/bench/make_galaxy" 1 1000 > one.csv
mkdir gen lint one bake svg
(cd one && "$build/sheetgen/sheetgen" ../one.csv > /dev/null)
system=$(ls one/*.csv)

tool_and_floor sheetgen design.csv gen "$build/sheetgen/sheetgen" "$work/design.csv"
tool_and_floor sheetlint design.csv lint "$build/sheetlint/sheetlint" "$work/design.csv"
tool_and_floor mapbake "$system" bake "$build/mapbake/mapbake" "$work/$system" one.map one.ini
tool_and_floor "mapdump --svg" bake/one.map svg "$build/mapdump/mapdump" --svg one.svg \
  "$work/bake/one.map" "$work/bake/one.ini"
