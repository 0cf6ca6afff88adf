#!/usr/bin/env bash
# Makes the README's pictures (docs/images/*.png): the example galaxy's map,
# one system's picture and the page with that system open, built and
# photographed in headless Chromium.
# Usage: scripts/make_pictures.sh [BUILD_DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
browser=$(command -v chromium || command -v chromium-browser) || {
  echo "chromium is needed (scripts/install_deps.sh installs it)"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/galaxy/galaxy" build "$root/examples/design_sheet.csv" --out "$work/out" > /dev/null

shoot() {  # shoot FILE PNG WIDTH HEIGHT
  rm -rf "$work/profile"
  "$browser" --headless --no-sandbox --disable-gpu --disable-quic --no-first-run \
    --disable-background-networking --disable-component-update --disable-sync \
    --user-data-dir="$work/profile" --hide-scrollbars --window-size="$3,$4" \
    --virtual-time-budget=4000 --screenshot="$2" "file://$1" > /dev/null 2>&1
}
size() {  # the width and height attributes of an SVG, rounded up
  sed -n '0,/<svg/{s/.*<svg[^>]* width="\([0-9.]*\)[a-z]*" height="\([0-9.]*\)[a-z]*".*/\1 \2/p}' "$1" |
    awk '{ printf "%d %d\n", $1 * 4 / 3 + 1, $2 * 4 / 3 + 1 }'
}
read -r w h < <(size "$work/out/galaxy.svg")
shoot "$work/out/galaxy.svg" "$root/docs/images/galaxy_map.png" "$w" "$h"
largest=$(ls -S "$work/out"/*.map | head -1)
name=$(basename "$largest" .map)
read -r w h < <(sed -n '0,/<svg/{s/.*<svg[^>]* width="\([0-9.]*\)" height="\([0-9.]*\)".*/\1 \2/p}' \
                  "$work/out/$name.svg" | awk '{ printf "%d %d\n", $1 + 1, $2 + 1 }')
shoot "$work/out/$name.svg" "$root/docs/images/system_picture.png" "$w" "$h"
# The page loads an opened system's picture and details after it starts:
# the virtual time above lets it.
shoot "$work/out/index.html#$name" "$root/docs/images/page_system.png" 1100 800
echo "docs/images/galaxy_map.png, system_picture.png and page_system.png ($name)"
