#!/usr/bin/env bash
# System calls of a full galaxy build into an empty folder against its
# floor (build/bench/galaxy_floor: the same design sheet read, files of the
# same names and sizes written, nothing computed), both counted by
# `strace -f -c`, side by side in one run. The floor's count includes its
# listing of what the build left (a look at each file).
# Usage: bench/syscall_cost.sh [BUILD_DIR] [SYSTEMS]   (needs strace)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
systems=${2:-2000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# calls SUMMARY: the total and failing calls of an `strace -c` summary.
calls() {
  awk '$NF == "total" { print $(NF-2), ($(NF-1) ~ /^[0-9]+$/ ? $(NF-1) : 0) }' "$1"
}

"$build/bench/make_galaxy" "$systems" > design.csv
strace -f -c -o galaxy.txt "$build/galaxy/galaxy" build design.csv --out out > /dev/null 2>&1
strace -f -c -o floor.txt "$build/bench/galaxy_floor" design.csv out floor > /dev/null 2>&1
read -r g gf < <(calls galaxy.txt)
read -r f ff < <(calls floor.txt)
awk -v s="$systems" -v g="$g" -v gf="$gf" -v f="$f" -v ff="$ff" 'BEGIN {
  printf "%d systems: galaxy %d calls (%d failing), floor %d (%d failing): %.2fx\n",
         s, g, gf, f, ff, g / f }'
echo "galaxy's most frequent calls:"
sed -n '3,12p' galaxy.txt | awk '{ printf "  %-12s %8d\n", $NF, $4 }'
