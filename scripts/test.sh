#!/usr/bin/env bash
# Builds and runs every test: the normal build, then the whole suite again
# under AddressSanitizer and UBSan, galaxy's tests under ThreadSanitizer,
# then every fuzzer for a bounded time
# (FUZZ_SECONDS each, default 30), then the FMA and Windows checks.
# Stops at the first failure.
#
# QUICK=1 leaves out the two slow stages, the fuzzers and the Windows build
# under Wine, for a quick local run; CI (CI=true) always runs everything.
set -euo pipefail
cd "$(dirname "$0")/.."
quick=${QUICK:-0}
[ "${CI:-}" = true ] && quick=0
scripts/install_deps.sh

scripts/build.sh default
ctest --preset default

scripts/build.sh asan
# (All but the LibreOffice comparison of workbooks, label "workbook": it runs
# the same programs on 500 worksheets, a third of the stage's time under the
# sanitizers, while the reader itself is covered by workbook_tests and its
# fuzzer.)
ctest --preset asan

# galaxy's parallel build (its tests only) under ThreadSanitizer.
scripts/build.sh tsan
ctest --preset tsan

# The fuzz build needs only the harnesses: every library under the fuzzer's
# coverage hooks and the sanitizers, each harness linked with libFuzzer. Its
# one test runs scripts/fuzz.sh for FUZZ_SECONDS per harness.
if [ "$quick" = 1 ]; then
  echo "test.sh: QUICK=1: the fuzzers and the Windows build are left out"
else
  scripts/build.sh fuzz
  FUZZ_SECONDS=${FUZZ_SECONDS:-30} ctest --preset fuzz
fi

# mapbake built once more with -O3 -march=haswell writes the same maps.
scripts/check_fma_build.sh build

# The Windows build: every test under Wine, and the example compared with
# the Linux programs' output.
[ "$quick" = 1 ] || scripts/test_windows.sh

# The release packages (.deb, .tar.gz and the Windows zip), each tried from
# an empty folder; QUICK=1 leaves them out with the Windows build they need.
[ "$quick" = 1 ] || scripts/test_packages.sh
