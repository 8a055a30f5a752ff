#!/usr/bin/env bash
# Reading the trees, without content comparison, against diff -rq; and the memory per record.
#   bench/scan.sh [FILES] [DIRS] [RUNS]   (defaults 200000 2000 5)
set -euo pipefail
source "$(dirname "$0")/common.sh"
FILES=${1:-200000}
DIRS=${2:-2000}
RUNS=${3:-5}
TREES=${BENCH_TREES:-/tmp/dolvanik-bench-scan-$FILES-$DIRS}

bench_build
if [[ ! -d $TREES/b ]]; then
    "$MAKE_TREE" scan "$TREES" "$FILES" "$DIRS"
fi
bench_warm "$TREES/a" "$TREES/b" 2>/dev/null || true

ours=() peer=()
for ((i = 0; i < RUNS; i++)); do
    ours+=("$(bench_time "$CLI" --quiet "$TREES/a" "$TREES/b")")
    peer+=("$(bench_time diff -rq "$TREES/a" "$TREES/b")")
done
m_ours=$(printf '%s\n' "${ours[@]}" | bench_median)
m_peer=$(printf '%s\n' "${peer[@]}" | bench_median)
printf 'scan of %s files a side: dolvanik-cli median %.3f s, diff -rq median %.3f s, ratio %.2f (target <= 1.00)\n' \
    "$FILES" "$m_ours" "$m_peer" "$(bench_calc "$m_ours / $m_peer")"

records=$FILES
peak_kb=$( (/usr/bin/time -v "$CLI" --quiet "$TREES/a" "$TREES/b" 2>&1 >/dev/null || true) |
    awk -F: '/Maximum resident set size/ { gsub(/ /, "", $2); print $2 }')
empty=$(mktemp -d)
base_kb=$( (/usr/bin/time -v "$CLI" --quiet "$empty" "$empty" 2>&1 >/dev/null || true) |
    awk -F: '/Maximum resident set size/ { gsub(/ /, "", $2); print $2 }')
rmdir "$empty"
printf 'peak memory %d KB for %d records: %.0f bytes per record (%.0f above an empty run; target <= 400)\n' \
    "$peak_kb" "$records" "$(bench_calc "$peak_kb * 1024 / $records")" \
    "$(bench_calc "($peak_kb - $base_kb) * 1024 / $records")"
