#!/usr/bin/env bash
# The result list: from the document's update to a list ready to show, for 100,000 and
# 1,000,000 records, and the peak memory with the larger one; then the same records as the tree
# of folders, shown and with every folder that differs opened.   bench/list.sh
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${BENCH_LIST_BUILD:-$ROOT/build-bench-list}
cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DDOLVANIK_BUILD_TESTS=OFF >/dev/null
cmake --build "$BUILD" -j"$(nproc)" --target list_bench >/dev/null
if [[ -n ${DISPLAY:-} ]]; then
    "$BUILD/bench/list/list_bench"
else
    xvfb-run -a -s "-screen 0 1280x1024x24" "$BUILD/bench/list/list_bench"
fi
