#!/usr/bin/env bash
# Content comparison against diff -rq on a pair of cached trees.
#   bench/compare.sh [FILES] [DIRS] [MB_PER_SIDE] [RUNS]   (defaults 20000 1000 2048 5)
set -euo pipefail
source "$(dirname "$0")/common.sh"
FILES=${1:-20000}
DIRS=${2:-1000}
MB=${3:-2048}
RUNS=${4:-5}
TREES=${BENCH_TREES:-/tmp/dolvanik-bench-compare-$FILES-$DIRS-$MB}

bench_build
if [[ ! -d $TREES/b ]]; then
    "$MAKE_TREE" compare "$TREES" "$FILES" "$DIRS" "$MB"
fi
echo "trees: $TREES ($(du -sh "$TREES/a" | cut -f1) a side)"
bench_warm "$TREES/a" "$TREES/b"

for algorithm in 1 0; do
    ours=() peer=()
    for ((i = 0; i < RUNS; i++)); do
        ours+=("$(bench_time "$CLI" --quiet --algorithm "$algorithm" "$TREES/a" "$TREES/b")")
        peer+=("$(bench_time diff -rq "$TREES/a" "$TREES/b")")
    done
    m_ours=$(printf '%s\n' "${ours[@]}" | bench_median)
    m_peer=$(printf '%s\n' "${peer[@]}" | bench_median)
    printf 'algorithm %s: dolvanik-cli median %.3f s, diff -rq median %.3f s, ratio %.2f (target <= 0.60)\n' \
        "$algorithm" "$m_ours" "$m_peer" "$(bench_calc "$m_ours / $m_peer")"
done
