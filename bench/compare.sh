#!/usr/bin/env bash
# Content comparison of a pair of trees against diff -rq and a tight read-and-memcmp loop.
#   bench/compare.sh [FILES] [DIRS] [MB_PER_SIDE] [RUNS]   (defaults 20000 1000 2048 5)
# BENCH_COLD=1 empties the page cache before each run (see bench/cold.sh).
set -euo pipefail
source "$(dirname "$0")/common.sh"
FILES=${1:-20000}
DIRS=${2:-1000}
MB=${3:-2048}
RUNS=${4:-5}
TREES=${BENCH_TREES:-/tmp/dolvanik-bench-compare-$FILES-$DIRS-$MB}

bench_build
bench_check_cold
if [[ ! -d $TREES/b ]]; then
    "$MAKE_TREE" compare "$TREES" "$FILES" "$DIRS" "$MB"
fi
echo "content comparison: $TREES ($(du -sh "$TREES/a" | cut -f1) a side, $FILES files)"
if [[ ${BENCH_COLD:-0} == 1 ]]; then
    bench_content "$TREES" "$RUNS" 0.45 -
else
    bench_content "$TREES" "$RUNS" 0.30 -
fi
