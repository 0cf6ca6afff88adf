#!/usr/bin/env bash
# Builds the Windows programs and tests (the "windows" CMake preset,
# MinGW-w64), runs every test under Wine, then runs the bundled example
# with the Windows programs and with the Linux ones and fails on any
# difference: map files byte for byte, text files (system sheets, name
# lists, station files, progress output) apart from Windows' CR LF. Then
# galaxy, Windows' and Linux', builds the example galaxy and a generated one
# of 200 systems: maps and station files byte for byte, sheets, name lists,
# pages and the galaxy map apart from line ends (and the map apart from
# Graphviz's version comment).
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

# Under a loaded Wine a test process now and then dies before it prints
# anything, or Wine cannot start it at all and says only that its client
# lost the server ("wine client error:..."). Such a test (no output of its
# own between ctest's "Output:" rule and "<end of output>"; Wine's own
# lines, which every process under it prints, do not count) runs once
# more; a test that ran and failed never does: a test that ran has printed
# GoogleTest's own first lines, or its script's.
if ! ctest --preset windows; then
  retry=$(perl -ne '
    if (/^\d+\/\d+ Test: (.*)$/) { $name = $1; $out = ""; $state = 0; next }
    if ($state == 0 && /^Output:$/) { $state = 1; next }
    if ($state == 1 && /^-{20,}$/) { $state = 2; next }
    if ($state == 2 && /^<end of output>$/) { $state = 3; next }
    $out .= $_ if $state == 2 && !/^(wine( client error)?:|[0-9a-f]{4}:(err|fixme|warn):)/ &&
                  !/wine32|multiarch needs to be enabled|dpkg --add-architecture/;
    if (/^Test Failed/) {
      if ($out =~ /\S/) { $ran = 1 } else { push @silent, quotemeta($name) }
    }
    END { print $ran ? "" : join("|", @silent) }' build-windows/Testing/Temporary/LastTest.log)
  if [ -z "$retry" ]; then
    echo "test_windows: tests failed under Wine (see above)" >&2
    exit 1
  fi
  echo "test_windows: running again the tests that printed nothing: $retry" >&2
  ctest --preset windows --tests-regex "^($retry)\$"
fi

# The Linux programs, for comparison.
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j2 --target sheetgen mapbake galaxy make_galaxy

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

# galaxy_build DIR DESIGN GALAXY...: one build of DESIGN into a fresh DIR.
galaxy_build() {
  local dir=$1 design=$2
  shift 2
  rm -rf "$dir"
  "$@" build "$design" --out "$dir" </dev/null >"$dir.log" 2>&1 ||
    { echo "test_windows: galaxy build of $design failed:" >&2; cat "$dir.log" >&2; return 1; }
}

# same_galaxy LINUX WINDOWS: the same files; maps and station files byte
# for byte; the rest apart from CR LF, and the galaxy map apart from
# Graphviz's version comment. galaxy.lock records each file's time stamp
# and is left out.
same_galaxy() {
  local linux=$1 windows=$2 path name bytes=0 texts=0 bad=0
  if ! diff <(cd "$linux" && find . -type f | sort) <(cd "$windows" && find . -type f | sort); then
    echo "test_windows: galaxy on Windows wrote other files than on Linux ($linux)" >&2
    return 1
  fi
  while IFS= read -r -d '' path; do
    name=${path#"$linux"/}
    case "$name" in
      galaxy.lock) ;;
      *.map | *.ini)
        bytes=$((bytes + 1))
        cmp -s "$path" "$windows/$name" || { echo "galaxy differs: $name" >&2; bad=1; } ;;
      *)
        texts=$((texts + 1))
        cmp -s <(without_cr_and_version "$path") <(without_cr_and_version "$windows/$name") ||
          { echo "galaxy differs (beyond line ends): $name$(map_hint "$name")" >&2; bad=1; } ;;
    esac
  done < <(find "$linux" -type f -print0)
  echo "test_windows: $linux and $windows: $bytes maps and station files byte for byte, $texts sheets, lists, pages and pictures apart from line ends"
  return "$bad"
}

# A galaxy map that differs is Graphviz's layout on Windows, not galaxy's
# text: say so, so the message points at the right cause.
map_hint() {
  case "$1" in
    galaxy.svg | systems/map.js)  # the map, and the pages' copy of it
      echo " (the galaxy map: Graphviz for Windows laid it out otherwise)" ;;
  esac
  return 0
}

without_cr_and_version() {
  perl -pe 's/\r\n/\n/; s/^<!-- Generated by graphviz version .* -->$//' "$1"
}

# galaxy.exe, with the Graphviz install_windows_deps.sh built for it.
if [ ! -x build-windows/galaxy/galaxy.exe ]; then
  echo "test_windows: no galaxy.exe in the Windows build (see cmake's message on Graphviz)" >&2
  exit 1
fi
g=build-windows/galaxy-compare
mkdir -p "$g"
build/bench/make_galaxy 200 >"$g/galaxy200.csv"
cp examples/design_sheet.csv "$g/example.csv"
for design in example galaxy200; do
  galaxy_build "$g/$design-linux" "$g/$design.csv" build/galaxy/galaxy || failed=1
  galaxy_build "$g/$design-windows" "$g/$design.csv" wine build-windows/galaxy/galaxy.exe ||
    failed=1
  same_galaxy "$g/$design-linux" "$g/$design-windows" || failed=1
done

if [ "$failed" -ne 0 ]; then
  echo "test_windows: the Windows programs' output differs from the Linux ones'" >&2
  exit 1
fi
echo "test_windows: example identical on Windows and Linux ($maps map files byte for byte, $texts text files apart from CR LF)"
