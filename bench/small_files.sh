#!/usr/bin/env bash
# Content comparison of many small files (1 to 4 KB, equal sizes on both sides, so that every
# pair is read) against diff -rq, idle and beside a load; and the system calls per pair.
#   bench/small_files.sh [FILES] [DIRS] [RUNS]   (defaults 200000 2000 5)
set -euo pipefail
source "$(dirname "$0")/common.sh"
FILES=${1:-200000}
DIRS=${2:-2000}
RUNS=${3:-5}
TREES=${BENCH_TREES:-/tmp/dolvanik-bench-small-$FILES-$DIRS}

bench_build
bench_check_cold
if [[ ! -d $TREES/b ]]; then
    "$MAKE_TREE" small "$TREES" "$FILES" "$DIRS"
fi
echo "many small files: $TREES ($FILES files a side)"
# The first algorithm also without io_uring: the pool of threads, measured beside it.
BENCH_POOL=1 bench_content "$TREES" "$RUNS" 0.40 -

# System calls and context switches of a whole run, and per pair read; diff -rq and the loop for
# comparison.
pairs=$(wc -l <"$TREES/pairs.txt")
echo "system calls ($pairs pairs, cache warm, idle)"
bench_syscalls "$pairs" "dolvanik-cli --algorithm 1" "$CLI" --quiet --algorithm 1 "$TREES/a" "$TREES/b"
bench_syscalls "$pairs" "dolvanik-cli --algorithm 0" "$CLI" --quiet --algorithm 0 "$TREES/a" "$TREES/b"
DOLVANIK_NO_IO_URING=1 bench_syscalls "$pairs" "without io_uring (pool)" "$CLI" --quiet --algorithm 1 "$TREES/a" "$TREES/b"
bench_syscalls "$pairs" "read-and-memcmp loop" "$READ_COMPARE" compare "$TREES/a" "$TREES/b" "$TREES/pairs.txt"
bench_syscalls "$pairs" "diff -rq" diff -rq "$TREES/a" "$TREES/b"
