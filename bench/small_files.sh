#!/usr/bin/env bash
# Content comparison of many small files (1 to 4 KB, equal sizes on both sides, so that every
# pair is read) against diff -rq; and the system calls per pair of the comparison.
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
bench_content "$TREES" "$RUNS" 0.50 -

# System calls: the whole run, and the part per pair read; diff -rq for comparison.
if command -v strace >/dev/null; then
    pairs=$(wc -l <"$TREES/pairs.txt")
    for who in 1 0 diff; do
        out=$(mktemp)
        if [[ $who == diff ]]; then
            label="diff -rq"
            strace -f -c -o "$out" diff -rq "$TREES/a" "$TREES/b" >/dev/null 2>&1 || true
        else
            label="dolvanik-cli --algorithm $who"
            strace -f -c -o "$out" "$CLI" --quiet --algorithm "$who" "$TREES/a" "$TREES/b" \
                >/dev/null 2>&1 || true
        fi
        total=$(awk '$NF == "total" { print ($4 ~ /^[0-9]+$/) ? $4 : $3 }' "$out")
        printf '  system calls, %s: %s in all, %.1f per pair; the most frequent:\n' \
            "$label" "$total" "$(bench_calc "$total / $pairs")"
        awk 'NR > 2 && $NF != "total" && $1 !~ /^-/ { n = ($4 ~ /^[0-9]+$/) ? $4 : $3; printf "    %-12s %9d  %.2f per pair\n", $NF, n, n / p }' \
            p="$pairs" "$out" | sort -k2 -nr | head -n 6
        rm -f "$out"
    done
fi
