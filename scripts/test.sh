#!/usr/bin/env bash
# Builds and runs every test: the normal build, then the whole suite again
# under AddressSanitizer and UBSan, galaxy's tests under ThreadSanitizer,
# then every fuzzer for a bounded time
# (FUZZ_SECONDS each, default 30), then the FMA and Windows checks.
# Stops at the first failure.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install_deps.sh

scripts/build.sh default
ctest --preset default

scripts/build.sh asan
ctest --preset asan

# galaxy's parallel build (its tests only) under ThreadSanitizer.
scripts/build.sh tsan
ctest --preset tsan

# The fuzz build needs only the harnesses: every library under the fuzzer's
# coverage hooks and the sanitizers, each harness linked with libFuzzer. Its
# one test runs scripts/fuzz.sh for FUZZ_SECONDS per harness.
scripts/build.sh fuzz
FUZZ_SECONDS=${FUZZ_SECONDS:-30} ctest --preset fuzz

# mapbake built once more with -O3 -march=haswell writes the same maps.
scripts/check_fma_build.sh build

# The Windows build: every test under Wine, and the example compared with
# the Linux programs' output.
scripts/test_windows.sh
