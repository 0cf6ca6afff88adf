#!/usr/bin/env bash
# Configures and builds with one of the presets in CMakePresets.json:
# default (build/), asan (build-asan/) or fuzz (build-fuzz/, the harnesses
# only). Further CMake options may follow the preset's name.
#
#   scripts/build.sh [PRESET] [CMAKE OPTIONS...]
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${1:-default}
shift || true
cmake --preset "$preset" "$@"
cmake --build --preset "$preset"
