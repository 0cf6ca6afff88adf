#!/usr/bin/env bash
# Installs what the Windows build needs on Debian (the MinGW-w64 cross
# compilers, Wine, GoogleTest's sources, nlohmann-json) and fills
# build-windows-deps/, where the "windows" CMake preset finds them:
# GoogleTest built for Windows, a copy of nlohmann-json's headers and
# package config, and graphviz/, a link to galaxy's parts of Graphviz built
# for Windows (scripts/build_windows_graphviz.sh, once per machine into a
# cache folder outside the source tree), and libzip and expat built for
# Windows (the workbook reader, likewise cached). The copy keeps /usr/include
# (glibc's headers) off the Windows compiler's include path, where Debian's
# config would put it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install_deps.sh g++-mingw-w64-x86-64 wine wine64 googletest \
  nlohmann-json3-dev

prefix="$PWD/build-windows-deps"
mkdir -p "$prefix/include" "$prefix/share/cmake"
rm -rf "$prefix/include/nlohmann" "$prefix/share/cmake/nlohmann_json"
cp -r /usr/include/nlohmann "$prefix/include/"
cp -r /usr/share/cmake/nlohmann_json "$prefix/share/cmake/"

# galaxy.exe needs galaxy's parts of Graphviz built for Windows: long the
# first time on a machine (see the README's Windows section), then found in
# its cache outside the source tree at no cost.
graphviz=$(scripts/build_windows_graphviz.sh | tail -n 1)
ln -sfn "$graphviz" "$prefix/graphviz"

# The workbook reader's libraries (libzip, expat), built once into a cache.
scripts/build_windows_workbook_libs.sh "$prefix"

if [ -f "$prefix/lib/cmake/GTest/GTestConfig.cmake" ]; then
  exit 0
fi
work="$prefix/googletest-build"
cmake -S /usr/src/googletest -B "$work" \
  -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" >/dev/null
cmake --build "$work" -j2 >/dev/null
cmake --install "$work" >/dev/null
rm -rf "$work"
