#!/usr/bin/env bash
# Runs every libFuzzer harness of a fuzz build for a bounded time and fails
# on any finding (crash, sanitizer report, leak, hang or memory blow-up).
#
#   scripts/fuzz.sh [SECONDS] [BUILD]    default: 45 seconds each, build-fuzz
#   scripts/fuzz.sh merge [BUILD]        fold what runs found into fuzz/corpus/
#
# BUILD must be configured with clang and -DFUZZ=ON and its "fuzzers" target
# built, as `scripts/build.sh fuzz` does for build-fuzz (`ctest --preset fuzz`
# then runs this script on it). Two harnesses run at a time (FUZZ_JOBS to change).
# Each harness starts from the corpus kept in fuzz/corpus/, every past
# finding in fuzz/regressions/<harness>/ and what earlier runs in BUILD
# found; new inputs go to BUILD/fuzz-corpus/<harness>/, findings to
# BUILD/fuzz-findings/<harness>/, and the log shows a finding's input as
# base64. Copy a finding into fuzz/regressions/<harness>/ once it is fixed.
#
# FUZZ_RUNS=N stops each harness after N inputs if that comes first, and
# FUZZ_HARNESSES="a b" runs only those; the README's long run was
#   FUZZ_RUNS=1000000 FUZZ_JOBS=1 FUZZ_HARNESSES=sheetgen nice -n 15 scripts/fuzz.sh 86400
# FUZZ_TIMEOUT=S allows S seconds an input (10 unless set): a long run beside
# other work wants more, so that the machine's load is not taken for a hang.
# FUZZ_WORKERS=N runs each harness as N processes that share its corpus
# folder (libFuzzer's -jobs and -workers), FUZZ_RUNS inputs each; their logs
# are BUILD/fuzz-logs/<harness>.jobs/fuzz-<i>.log. galaxy's million was
#   FUZZ_WORKERS=8 FUZZ_RUNS=126000 FUZZ_TIMEOUT=60 FUZZ_HARNESSES=galaxy nice -n 15 scripts/fuzz.sh 4500
#
# `merge` adds to fuzz/corpus/ the fewest inputs of BUILD/fuzz-corpus/ that
# reach every edge of code the kept corpus does not (libFuzzer's -merge=1),
# so that the next runs, CI's among them, start from there.
set -euo pipefail
cd "$(dirname "$0")/.."
mode=run
if [ "${1:-}" = merge ]; then
  mode=merge
  shift
  build=${1:-build-fuzz}
else
  seconds=${1:-45}
  build=${2:-build-fuzz}
fi
[[ "$build" = /* ]] || build="$PWD/$build"
jobs=${FUZZ_JOBS:-2}
list="$build/fuzz/harnesses.txt"
if [ ! -s "$list" ]; then
  echo "fuzz.sh: no $list; build it with scripts/build.sh fuzz (or clang and -DFUZZ=ON)" >&2
  exit 1
fi

# Inputs longer than this are left out of the runs and of the kept corpus:
# room for a line cut twice (2047 characters a piece), while a longer sheet
# mostly repeats rows, each costing the bake and the map check again. A
# longer seed (the sheet of 1000 entities) stays for the replay test alone.
max_len=5000

# The run's scratch: the seed folders below, and whatever temporary file a
# library makes. In memory where there is a tmpfs. The harnesses write no
# folder of their own there: galaxy's builds work in a folder kept in
# memory (fuzz/memory_files.h).
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
  TMPDIR=$(mktemp -d /dev/shm/starmap-fuzz.XXXXXX)
else
  TMPDIR="$build/fuzz-tmp"
  rm -rf "$TMPDIR"
fi
export TMPDIR
trap 'rm -rf "$TMPDIR"' EXIT
# Leaks inside Graphviz and the font libraries it loads are not ours.
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/tests/lsan.supp}
# A freed block waits in a 16 MB quarantine rather than 256 MB, still many
# inputs' worth: with the default, memory goes back to the system and is
# faulted in anew all the time, a third of galaxy's CPU time. Allocation
# stacks of 2 frames rather than 30 are cheaper to take at every malloc
# (5 cost galaxy a further 8% of its time): a report still names the
# function that allocated or freed a block and its caller, and the stack of
# a finding itself stays whole; its replay under the asan preset shows all.
export ASAN_OPTIONS=${ASAN_OPTIONS:-quarantine_size_mb=16:malloc_context_size=2}
mkdir -p "$TMPDIR" "$build/fuzz-logs"

# Links the files of folder $1 that fit the runs into folder $2.
fitting_seeds() {
  local from=$1 to=$2 f
  mkdir -p "$to"
  [ -d "$from" ] || return 0
  from=$(cd "$from" && pwd)
  for f in "$from"/*; do
    [ -f "$f" ] && [ "$(stat -c %s "$f")" -le "$max_len" ] || continue
    ln -sf "$f" "$to/$(basename "$f")"
  done
}

# Whether harness $1 is to run.
chosen() {
  [ -z "${FUZZ_HARNESSES:-}" ] || [[ " $FUZZ_HARNESSES " == *" $1 "* ]]
}

# Runs one harness; its log tells what it did.
run_harness() {
  local name=$1 seeds=$2 dict=$3
  shift 3
  local bin="$build/fuzz/${name}_fuzzer"
  local work="$build/fuzz-corpus/$name"
  local findings="$build/fuzz-findings/$name"
  local start="$TMPDIR/seeds-$name"
  mkdir -p "$work" "$findings"
  fitting_seeds "fuzz/corpus/$seeds" "$start"
  fitting_seeds "fuzz/regressions/$name" "$start"
  local opts=(-max_total_time="$seconds" -timeout="${FUZZ_TIMEOUT:-10}" -rss_limit_mb=2048 -max_len=$max_len
              -print_final_stats=1 -artifact_prefix="$findings/" "$@")
  [ -n "${FUZZ_RUNS:-}" ] && opts+=(-runs="$FUZZ_RUNS")
  [ "$dict" != - ] && opts+=(-dict="$PWD/fuzz/$dict")
  local workers=${FUZZ_WORKERS:-1}
  # libFuzzer writes each worker's log into the current folder.
  local jobs_dir="$build/fuzz-logs/$name.jobs" run_dir=$PWD
  rm -rf "$jobs_dir"
  if [ "$workers" -gt 1 ]; then
    opts+=(-jobs="$workers" -workers="$workers")
    mkdir -p "$jobs_dir"
    run_dir=$jobs_dir
  fi
  local status=0
  (cd "$run_dir" && "$bin" "${opts[@]}" "$work" "$start") \
    >"$build/fuzz-logs/$name.log" 2>&1 || status=$?
  echo "$status" >"$build/fuzz-logs/$name.status"
}

# The logs of harness $1: its own, and each worker's when there were several.
harness_logs() {
  echo "$build/fuzz-logs/$1.log"
  [ -d "$build/fuzz-logs/$1.jobs" ] && ls "$build/fuzz-logs/$1.jobs"/fuzz-*.log 2>/dev/null
  return 0
}

# Folds one harness's new inputs into its kept corpus.
merge_harness() {
  local name=$1 seeds=$2 dict=$3
  shift 3
  local found="$TMPDIR/found-$name"
  fitting_seeds "$build/fuzz-corpus/$name" "$found"
  local before after
  before=$(ls "fuzz/corpus/$seeds" | wc -l)
  # Edges alone decide, not how often each ran: as many inputs again would
  # keep every count, most of them one map file mutated a byte apart.
  "$build/fuzz/${name}_fuzzer" -merge=1 -use_counters=0 -max_len=$max_len "$@" \
    "fuzz/corpus/$seeds" "$found" >"$build/fuzz-logs/$name.merge.log" 2>&1
  after=$(ls "fuzz/corpus/$seeds" | wc -l)
  echo "merge $name: fuzz/corpus/$seeds $before -> $after files," \
    "$(cat "fuzz/corpus/$seeds"/* | wc -c) bytes"
}

if [ "$mode" = merge ]; then
  while read -r name seeds dict flags; do
    [ -n "$name" ] && chosen "$name" || continue
    # shellcheck disable=SC2086
    merge_harness "$name" "$seeds" "$dict" $flags
  done <"$list"
  exit 0
fi

# Start them, at most $jobs at a time.
names=()
while read -r name seeds dict flags; do
  [ -n "$name" ] && chosen "$name" || continue
  rm -f "$build/fuzz-logs/$name.status"
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
  # shellcheck disable=SC2086
  run_harness "$name" "$seeds" "$dict" $flags &
  names+=("$name")
done <"$list"
wait

# Collect each result; any harness that stopped early is a failure.
failed=0
for name in "${names[@]}"; do
  log="$build/fuzz-logs/$name.log"
  mapfile -t logs < <(harness_logs "$name")
  if [ "$(cat "$build/fuzz-logs/$name.status" 2>/dev/null)" = 0 ]; then
    # Each worker's last figures, summed; the longest worker's seconds.
    runs=$(for l in "${logs[@]}"; do
             sed -n 's/^stat::number_of_executed_units: *//p' "$l" | tail -1; done |
           awk '{n += $1} END {if (NR) print n}')
    took=$(for l in "${logs[@]}"; do
             sed -n 's/^Done [0-9]* runs in \([0-9]*\) second.*/\1/p' "$l" | tail -1; done |
           sort -n | tail -1)
    echo "fuzz $name: ${runs:-?} runs in ${took:-$seconds}s, no finding"
  else
    failed=1
    echo "fuzz $name: FINDING (log $log)"
    grep -hE '^(==[0-9]+==ERROR|SUMMARY|.*_fuzzer: |artifact_prefix|Test unit written)' "${logs[@]}" |
      head -20 || true
    # The input itself, so that a run whose folder is gone can be replayed.
    sed -n 's/.*Test unit written to //p' "${logs[@]}" | while read -r f; do
      [ -f "$f" ] && [ "$(stat -c %s "$f")" -le 65536 ] || continue
      echo "input $(basename "$f") as base64: $(base64 -w0 "$f")"
    done
  fi
done
[ "$failed" -eq 0 ] || { echo "fuzz: findings above" >&2; exit 1; }
