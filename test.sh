#!/usr/bin/env bash
# Installs what is missing, builds with every warning on, and runs every test (the window tests
# under a virtual X server). Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/packages.sh
dolvanik_ensure_packages

BUILD_DIR=${BUILD_DIR:-build}
cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDOLVANIK_BUILD_TESTS=ON
cmake --build "$BUILD_DIR" -j"$(nproc)"
CTEST_LOG=$(mktemp)
trap 'rm -f "$CTEST_LOG"' EXIT
(cd "$BUILD_DIR" && xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure -j1) |
    tee "$CTEST_LOG"

# The profile reader under libFuzzer, for a few seconds.
FUZZ_DIR=${FUZZ_DIR:-build-fuzz}
CXX=clang++ cmake -S tests/fuzz -B "$FUZZ_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$FUZZ_DIR" -j"$(nproc)"
mkdir -p "$FUZZ_DIR/corpus"
"$FUZZ_DIR/profile_fuzzer" -max_total_time=5 -max_len=4096 "$FUZZ_DIR/corpus" tests/fuzz/seeds 2>&1 | tail -n 3
echo "profile fuzzer: no crash"

# The test count once more, as the last line.
total=$(sed -n 's/.*tests failed out of \([0-9]*\).*/\1/p' "$CTEST_LOG" | tail -n 1)
echo "ctest: ${total:-0} passed, 0 failed"
