#!/usr/bin/env bash
# `galaxy watch` run as a designer runs it: it builds the example, sees a
# save of the design sheet by rename (a new file moved over the old, as
# spreadsheet programs save) and builds again, and the interrupt key ends
# it: exit status 0, and neither the build lock nor a temporary file left
# in the output folder.
#
# Usage: watch_interrupt_test.sh DESIGN_SHEET GALAXY_COMMAND...
# The interrupt is SIGINT sent to the process; under Wine (GALAXY_COMMAND
# "wine galaxy.exe") the same signal reaches the Windows program as the
# console's Ctrl-C event, through the handler galaxy installs for it.
# No time limit of its own: a watch that never sees the save or never ends
# is stopped by the test's timeout.
set -euo pipefail
design=$1
shift

dir=$(mktemp -d)
pid=
cleanup() {
  [ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null
  rm -rf "$dir"
}
trap cleanup EXIT
cp "$design" "$dir/design.csv"

fail() {
  echo "FAIL: $*" >&2
  echo "--- galaxy's output:" >&2
  cat "$dir/stdout" "$dir/stderr" >&2
  exit 1
}

# wait_for_watching N: until galaxy has said N times that it is watching.
wait_for_watching() {
  local want=$1 have
  while :; do
    have=$(grep -c "Ctrl-C to stop" "$dir/stdout" || true)
    [ "$have" -ge "$want" ] && return 0
    kill -0 "$pid" 2>/dev/null || fail "galaxy watch ended before its build number $want"
    sleep 0.2
  done
}

(cd "$dir" && exec "$@" watch design.csv --out out </dev/null >stdout 2>stderr) &
pid=$!
wait_for_watching 1
[ -f "$dir/out/galaxy.lock" ] || fail "the first build wrote no galaxy.lock"

# A save by rename: a whole new file replaces the design sheet.
sed 's/^Station,Thorn Refinery,/Station,Thorn Works,/' "$dir/design.csv" >"$dir/design.csv.new"
cmp -s "$dir/design.csv" "$dir/design.csv.new" && fail "the edit of the design sheet changed nothing"
mv -f "$dir/design.csv.new" "$dir/design.csv"
wait_for_watching 2
grep -rqs "Thorn Works" "$dir/out" || fail "the build after the save did not take the edit"

kill -INT "$pid"
status=0
wait "$pid" || status=$?
pid=
[ "$status" -eq 0 ] || fail "galaxy watch ended with status $status on the interrupt key"
# Said by galaxy's own handler of the key, not by a process merely killed.
grep -q "^galaxy: Ctrl-C: stopped watching" "$dir/stdout" ||
  fail "galaxy watch did not say it stopped on the interrupt key"
[ ! -e "$dir/out/galaxy.busy" ] || fail "the build lock galaxy.busy was left behind"
leftovers=$(find "$dir/out" -name '*.galaxy-tmp')
[ -z "$leftovers" ] || fail "temporary files left behind: $leftovers"
echo "galaxy watch: rebuilt after a save by rename, ended cleanly by the interrupt key"
