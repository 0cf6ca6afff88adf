#!/usr/bin/env bash
# Builds and runs every test: the normal build, then the whole suite again
# under AddressSanitizer and UBSan, then every fuzzer for a bounded time
# (FUZZ_SECONDS each, default 45), then the Windows build under Wine.
# Stops at the first failure.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install_deps.sh

scripts/build.sh build
ctest --test-dir build --output-on-failure -j2

scripts/build.sh build-asan -DSANITIZE=ON
ctest --test-dir build-asan --output-on-failure -j2

# The fuzz build needs only the harnesses: every library under the fuzzer's
# coverage hooks and the sanitizers, each harness linked with libFuzzer.
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFUZZ=ON >/dev/null
cmake --build build-fuzz -j2 --target fuzzers
scripts/fuzz.sh "${FUZZ_SECONDS:-45}" build-fuzz

# The Windows build: every test under Wine, and the example compared with
# the Linux programs' output.
scripts/test_windows.sh
