#!/usr/bin/env bash
# Renders each tool's man page the way `man` shows it and fails on any
# warning from man or groff, on a page without its sections, or on a page
# that names another version than the release.
#
#   tests/man_check.sh MAN_DIR VERSION TOOL...
set -euo pipefail
dir=$1 version=$2
shift 2
command -v man >/dev/null || { echo "man_check: man is not installed; skipped"; exit 77; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failed=0
for tool in "$@"; do
  page=$dir/$tool.1
  if ! LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" >"$scratch/text" 2>"$scratch/warnings"; then
    echo "man_check: man failed on $page" >&2
    failed=1
  fi
  if [ -s "$scratch/warnings" ]; then
    echo "man_check: warnings while rendering $page:" >&2
    cat "$scratch/warnings" >&2
    failed=1
  fi
  for section in NAME SYNOPSIS DESCRIPTION; do
    grep -q "^$section\$" "$scratch/text" ||
      { echo "man_check: $page has no $section section" >&2; failed=1; }
  done
  grep -q "starmap_pipeline $version" "$scratch/text" ||
    { echo "man_check: $page does not name version $version" >&2; failed=1; }
done
[ "$failed" -eq 0 ] && echo "man_check: $# pages render without warnings"
exit "$failed"
