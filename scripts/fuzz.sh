#!/usr/bin/env bash
# Runs every libFuzzer harness of a fuzz build for a bounded time and fails
# on any finding (crash, sanitizer report, leak, hang or memory blow-up).
#
#   scripts/fuzz.sh [SECONDS] [BUILD]    default: 45 seconds each, build-fuzz
#
# BUILD must be configured with clang and -DFUZZ=ON and its "fuzzers" target
# built, as `scripts/build.sh fuzz` does for build-fuzz (`ctest --preset fuzz`
# then runs this script on it). Two harnesses run at a time (FUZZ_JOBS to change).
# Each harness starts from its seeds in fuzz/corpus/, every past finding in
# fuzz/regressions/<harness>/ and what earlier runs in BUILD found; new
# inputs go to BUILD/fuzz-corpus/<harness>/, findings to
# BUILD/fuzz-findings/<harness>/, and the log shows a finding's input as
# base64. Copy a finding into fuzz/regressions/<harness>/ once it is fixed.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-45}
build=${2:-build-fuzz}
[[ "$build" = /* ]] || build="$PWD/$build"
jobs=${FUZZ_JOBS:-2}
list="$build/fuzz/harnesses.txt"
if [ ! -s "$list" ]; then
  echo "fuzz.sh: no $list; build it with scripts/build.sh fuzz (or clang and -DFUZZ=ON)" >&2
  exit 1
fi

# Scratch folders of harnesses that stop on a finding stay in here.
export TMPDIR="$build/fuzz-tmp"
# Leaks inside Graphviz and the font libraries it loads are not ours.
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/tests/lsan.supp}
rm -rf "$TMPDIR"
mkdir -p "$TMPDIR" "$build/fuzz-logs"

# Runs one harness; its log tells what it did.
run_harness() {
  local name=$1 seeds=$2 dict=${3:-}
  local bin="$build/fuzz/${name}_fuzzer"
  local work="$build/fuzz-corpus/$name"
  local findings="$build/fuzz-findings/$name"
  mkdir -p "$work" "$findings"
  local dirs=("$work" "fuzz/corpus/$seeds")
  [ -d "fuzz/regressions/$name" ] && dirs+=("fuzz/regressions/$name")
  local opts=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048
              -print_final_stats=1 -artifact_prefix="$findings/")
  [ -n "$dict" ] && opts+=(-dict="fuzz/$dict")
  local status=0
  "$bin" "${opts[@]}" "${dirs[@]}" >"$build/fuzz-logs/$name.log" 2>&1 || status=$?
  echo "$status" >"$build/fuzz-logs/$name.status"
}

# Start them, at most $jobs at a time.
names=()
while read -r name seeds dict; do
  [ -n "$name" ] || continue
  rm -f "$build/fuzz-logs/$name.status"
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
  run_harness "$name" "$seeds" "$dict" &
  names+=("$name")
done <"$list"
wait

# Collect each result; any harness that stopped early is a failure.
failed=0
for name in "${names[@]}"; do
  log="$build/fuzz-logs/$name.log"
  if [ "$(cat "$build/fuzz-logs/$name.status" 2>/dev/null)" = 0 ]; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    echo "fuzz $name: ${runs:-?} runs in ${seconds}s, no finding"
  else
    failed=1
    echo "fuzz $name: FINDING (log $log)"
    grep -E '^(==[0-9]+==ERROR|SUMMARY|.*_fuzzer: |artifact_prefix|Test unit written)' "$log" |
      head -20 || true
    # The input itself, so that a run whose folder is gone can be replayed.
    sed -n 's/.*Test unit written to //p' "$log" | while read -r f; do
      [ -f "$f" ] && [ "$(stat -c %s "$f")" -le 65536 ] || continue
      echo "input $(basename "$f") as base64: $(base64 -w0 "$f")"
    done
  fi
done
rm -rf "$TMPDIR"
[ "$failed" -eq 0 ] || { echo "fuzz: findings above" >&2; exit 1; }
