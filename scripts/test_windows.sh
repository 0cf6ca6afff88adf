#!/usr/bin/env bash
# Builds the Windows programs and tests (the "windows" CMake preset,
# MinGW-w64), runs every test under Wine, then runs the bundled example
# with the Windows programs and with the Linux ones and fails on any
# difference: map files byte for byte, text files (system sheets, name
# lists, station files, progress output) apart from Windows' CR LF.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
scripts/install_windows_deps.sh
export WINEDEBUG=-all

cmake --preset windows >/dev/null
cmake --build --preset windows

# A Wine prefix of this build's own, set up once (about 15 s), with its
# server kept running for the whole run: a server that quits between two
# tests would refuse the next one's connection.
export WINEPREFIX="$root/build-windows/wine"
wineserver -p 2>/dev/null || true  # fails only when it runs already
trap 'wineserver -k >/dev/null 2>&1 || true' EXIT
wineboot -i >/dev/null 2>&1 || true
ctest --preset windows

# The Linux programs, for comparison.
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j2 --target sheetgen mapbake

# run_example DIR SHEETGEN MAPBAKE: the example pipeline in a fresh DIR.
run_example() {
  local dir=$1 sheetgen=$2 mapbake=$3
  rm -rf "$dir" && mkdir -p "$dir"
  (
    cd "$dir"
    $sheetgen ../../examples/design_sheet.csv >sheetgen.log
    shopt -s nullglob
    for sheet in *.csv; do
      base=${sheet%.csv}
      $mapbake "$sheet" "$base.map" "$base.ini" >"$base.log"
    done
  )
}
run_example build-windows/example-linux "$root/build/sheetgen/sheetgen" \
  "$root/build/mapbake/mapbake"
run_example build-windows/example-windows "wine $root/build-windows/sheetgen/sheetgen.exe" \
  "wine $root/build-windows/mapbake/mapbake.exe"

# Compare: the same file names, maps byte for byte, text with CR LF.
linux=build-windows/example-linux
windows=build-windows/example-windows
failed=0
if ! diff <(cd "$linux" && ls) <(cd "$windows" && ls); then
  echo "test_windows: the Windows run wrote other files than the Linux run" >&2
  failed=1
fi
maps=0
texts=0
while IFS= read -r -d '' path; do
  name=${path#"$linux"/}
  if [ ! -f "$windows/$name" ]; then
    continue
  fi
  case "$name" in
    *.map)
      maps=$((maps + 1))
      cmp -s "$path" "$windows/$name" || { echo "differs: $name" >&2; failed=1; } ;;
    *)
      texts=$((texts + 1))
      cmp -s <(perl -pe 's/\n/\r\n/' "$path") "$windows/$name" ||
        { echo "differs (beyond CR LF): $name" >&2; failed=1; } ;;
  esac
done < <(find "$linux" -type f -print0)
if [ "$failed" -ne 0 ]; then
  echo "test_windows: the Windows example differs from the Linux one" >&2
  exit 1
fi
echo "test_windows: example identical on Windows and Linux ($maps map files byte for byte, $texts text files apart from CR LF)"
