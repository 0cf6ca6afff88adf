#!/usr/bin/env bash
# Builds the three release packages with CPack and tries each one as its
# user would, from an empty folder:
#   .deb      unpacked into a scratch root (dpkg -x); galaxy from there on
#             the example; every tool's --version; `man` renders each page
#   .tar.gz   holds the same files as the .deb
#   .zip      unpacked into an empty folder; galaxy.exe from there under
#             Wine on the example
# Uses the default and windows builds that scripts/test.sh and
# scripts/test_windows.sh made (it builds only what they lack).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "test_packages: $*" >&2; exit 1; }
tools=(galaxy mapbake sheetgen mapdump sheetlint)
example=$root/examples/design_sheet.csv

# Linux: the .tar.gz and the .deb from the default build.
cmake --preset default >/dev/null
cmake --build --preset default --target release_files
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/CMakeCache.txt)
rm -rf build/packages
cpack --config build/CPackConfig.cmake >"$scratch/cpack.log" ||
  { cat "$scratch/cpack.log"; fail "cpack failed for Linux"; }
deb=(build/packages/*.deb)
tgz=(build/packages/*.tar.gz)
[ -f "${deb[0]}" ] && [ -f "${tgz[0]}" ] || fail "no .deb or .tar.gz in build/packages"

usr=$scratch/root/usr
dpkg -x "${deb[0]}" "$scratch/root"
for tool in "${tools[@]}"; do
  got=$("$usr/bin/$tool" --version) || fail "$tool --version failed from the .deb"
  [ "$got" = "$tool (starmap_pipeline) $version" ] || fail "$tool --version printed: $got"
done
[ -f "$usr/share/doc/starmap_pipeline/README.md" ] || fail "the .deb has no README.md"
tests/man_check.sh "$usr/share/man/man1" "$version" "${tools[@]}"
(cd "$scratch" && "$usr/bin/galaxy" build "$example" --out deb-out >deb-out.log) ||
  { cat "$scratch/deb-out.log"; fail "galaxy from the .deb failed on the example"; }
ls "$scratch"/deb-out/*.map >/dev/null 2>&1 && [ -f "$scratch/deb-out/index.html" ] ||
  fail "galaxy from the .deb wrote no maps or no index.html"
diff <(dpkg-deb -c "${deb[0]}" | awk '$1 !~ /^d/ {print $6}' | sed 's|^\./usr/||' | sort) \
  <(tar tzf "${tgz[0]}" | grep -v '/$' | sed 's|^[^/]*/||' | sort) ||
  fail "the .tar.gz and the .deb hold different files"

# Windows: the zip from the windows build, tried under Wine.
scripts/install_windows_deps.sh
export WINEDEBUG=-all
cmake --preset windows >/dev/null
cmake --build --preset windows --target release_files
rm -rf build-windows/packages
cpack --config build-windows/CPackConfig.cmake >"$scratch/cpack.log" ||
  { cat "$scratch/cpack.log"; fail "cpack failed for Windows"; }
zip=(build-windows/packages/*.zip)
[ -f "${zip[0]}" ] || fail "no .zip in build-windows/packages"
mkdir "$scratch/unzipped"
(cd "$scratch/unzipped" && cmake -E tar xf "$root/${zip[0]}")
release=$scratch/unzipped/starmap_pipeline-$version-win64
for tool in "${tools[@]}"; do
  if [ -f "build-windows/$tool/$tool.exe" ] && [ ! -f "$release/$tool.exe" ]; then
    fail "the windows build made $tool.exe, but the zip lacks it"
  fi
done
for file in design_sheet.csv README.md; do
  [ -f "$release/$file" ] || fail "the zip lacks $file"
done
# The release is for designers: galaxy.exe, and START-HERE.txt, which tells
# them how to use it.
for file in galaxy.exe START-HERE.txt; do
  [ -f "$release/$file" ] || fail "the zip lacks $file"
done

export WINEPREFIX="$root/build-windows/wine"
wineserver -p 2>/dev/null || true  # fails only when it runs already
trap 'wineserver -k >/dev/null 2>&1 || true; rm -rf "$scratch"' EXIT
wineboot -i >/dev/null 2>&1 || true
cd "$release"
wine galaxy.exe build design_sheet.csv --out out >"$scratch/zip.log" 2>&1 ||
  { cat "$scratch/zip.log"; fail "galaxy.exe from the zip failed on the example"; }
[ -f out/index.html ] || fail "galaxy.exe from the zip wrote no index.html"
ls out/*.map >/dev/null 2>&1 || fail "the tools from the zip wrote no map files"
echo "test_packages: ${deb[0]##*/}, ${tgz[0]##*/} and ${zip[0]##*/} built and tried"
