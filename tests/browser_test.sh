#!/usr/bin/env bash
# Looks at the galaxy's pages as a person would, in headless Chromium: the
# example galaxy is built, index.html and a crowded system's picture are
# opened, and the test checks that they load without console errors, that
# every link of the page leads to a file, and that every system is on the
# galaxy map. Exit status 77 (skipped) without chromium.
# Usage: tests/browser_test.sh GALAXY MAPBAKE MAPDUMP SOURCE_DIR
set -euo pipefail
galaxy=$1 mapbake=$2 mapdump=$3 src=$4
browser=$(command -v chromium || command -v chromium-browser || true)
[ -n "$browser" ] || { echo "chromium is not installed: skipped"; exit 77; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

# A fresh profile each run, nothing from the network.
look() {  # look OUT_PREFIX URL [extra flags]
  local out=$1 url=$2
  shift 2
  rm -rf "$work/profile"
  timeout 120 "$browser" --headless --no-sandbox --disable-gpu --disable-quic --no-first-run \
    --disable-background-networking --disable-component-update --disable-sync \
    --user-data-dir="$work/profile" --enable-logging=stderr --v=0 \
    --window-size=1280,800 "$@" "$url" > "$out.out" 2> "$out.log" || true
}

"$galaxy" build "$src/examples/design_sheet.csv" --out "$work/out" > /dev/null
"$mapbake" "$src/mapdump/testdata/crowded.csv" "$work/out/crowded.map" "$work/out/crowded.ini" \
  > /dev/null
"$mapdump" --svg "$work/out/crowded.svg" "$work/out/crowded.map" "$work/out/crowded.ini" \
  > /dev/null

look "$work/index" "file://$work/out/index.html" --dump-dom
grep -q "</html>" "$work/index.out" || fail "index.html did not load: $(tail -3 "$work/index.log")"
if grep -i "CONSOLE" "$work/index.log" | grep -iv "Autofill\|DevTools"; then
  fail "console messages on index.html"
fi

# Every system of galaxy.lock has a node on the map, and every link of the
# page (the map's included) leads to a file in the folder.
systems=$(sed -n 's/.*"name": *"\([^"]*\)".*/\1/p' "$work/out/galaxy.lock")
[ -n "$systems" ] || fail "no systems in galaxy.lock"
map=$(sed -n '/<svg/,/<\/svg>/p' "$work/index.out")
while IFS= read -r name; do
  grep -q "<title>$name</title>" <<< "$map" || fail "$name is not on the galaxy map"
done <<< "$systems"
grep -o 'href="[^"#]*\(#[^"]*\)\?"\|src="[^"]*"' "$work/index.out" |
  sed 's/^[a-z]*="\([^"#]*\).*"$/\1/' | sort -u > "$work/links"
[ -s "$work/links" ] || fail "the page holds no link"
while IFS= read -r link; do
  [ -z "$link" ] && continue
  file=$(printf '%b' "${link//%/\\x}")
  [ -f "$work/out/$file" ] || fail "link $link leads to no file"
done < "$work/links"
links=$(grep -c '' "$work/links")

# The crowded picture (987 objects) loads and renders.
look "$work/crowded" "file://$work/out/crowded.svg" --screenshot="$work/crowded.png"
[ -s "$work/crowded.png" ] || fail "no screenshot of crowded.svg: $(tail -3 "$work/crowded.log")"
if grep -i "CONSOLE" "$work/crowded.log"; then
  fail "console messages on crowded.svg"
fi
echo "ok: index.html and crowded.svg load cleanly, $links linked files exist," \
     "$(wc -l <<< "$systems") systems on the map"
