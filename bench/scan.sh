#!/usr/bin/env bash
# Reading the trees, without content comparison (the sizes differ), against diff -rq, at several
# numbers of files, to show that the time grows linearly, idle and beside a load of two busy
# processes; against a parallel walker that examines every file as the scan does (fdfind, Debian's
# fd-find, where installed) and against the floor of what the system must do for it (bench/stat_floor:
# list and examine, one thread a tree); and the memory per record at the largest.
#   bench/scan.sh [RUNS] [FILES...]   (defaults 5, 10000 100000 200000 1000000)
# 100 files to a directory. BENCH_COLD=1 empties the page cache before each run.
set -euo pipefail
source "$(dirname "$0")/common.sh"
RUNS=${1:-5}
shift || true
COUNTS=("$@")
[[ ${#COUNTS[@]} -gt 0 ]] || COUNTS=(10000 100000 200000 1000000)
TARGET=0.30
[[ ${BENCH_COLD:-0} == 1 ]] && TARGET=0.45

bench_build
bench_check_cold
FD=$(command -v fdfind || command -v fd || true)
[[ -n $FD ]] || echo "fdfind is not installed (apt-get install fd-find): no figures against it"
declare -A idle_ratio=()
for mode in $(bench_modes); do
    [[ $mode == busy ]] && bench_busy_start
    echo "scan, cache $([[ ${BENCH_COLD:-0} == 1 ]] && echo cold || echo warm), $mode$([[ $mode == busy ]] && echo " beside $BENCH_BUSY_WHAT"); $(bench_load)"
    for files in "${COUNTS[@]}"; do
        trees=/tmp/dolvanik-bench-scan-$files-$((files / 100))
        [[ -d $trees/b ]] || "$MAKE_TREE" scan "$trees" "$files" "$((files / 100))"
        [[ ${BENCH_COLD:-0} == 1 ]] || bench_warm "$trees/a" "$trees/b" 2>/dev/null || true
        ours=() peer=() walker=() floor=()
        for ((i = 0; i < RUNS; i++)); do
            bench_prepare
            ours+=("$(bench_time "$CLI" --quiet "$trees/a" "$trees/b")")
            bench_prepare
            peer+=("$(bench_time diff -rq "$trees/a" "$trees/b")")
            bench_prepare
            floor+=("$(bench_time "$STAT_FLOOR" "$trees/a" "$trees/b")")
            if [[ -n $FD ]]; then
                bench_prepare
                # --size +0b makes it examine every file, as the scan does, for its size.
                walker+=("$(bench_time "$FD" -HI -u --type f --size +0b . "$trees/a" "$trees/b")")
            fi
        done
        m_ours=$(printf '%s\n' "${ours[@]}" | bench_median)
        m_peer=$(printf '%s\n' "${peer[@]}" | bench_median)
        ratio=$(bench_calc "$m_ours / $m_peer")
        printf '  %8d files a side: dolvanik-cli median %7.3f s (%.2f us a file), diff -rq median %7.3f s, ratio %.2f (target <= %s)' \
            "$files" "$m_ours" "$(bench_calc "$m_ours * 1000000 / $files")" "$m_peer" \
            "$ratio" "$TARGET"
        m_floor=$(printf '%s\n' "${floor[@]}" | bench_median)
        printf ', floor %.3f s (%.2f of diff -rq; scan %.2f times it)' "$m_floor" \
            "$(bench_calc "$m_floor / $m_peer")" "$(bench_calc "$m_ours / $m_floor")"
        if [[ -n $FD ]]; then
            m_walker=$(printf '%s\n' "${walker[@]}" | bench_median)
            printf ', fdfind %.3f s, ratio %.2f (target <= 0.50)' "$m_walker" \
                "$(bench_calc "$m_ours / $m_walker")"
        fi
        if [[ $mode == busy && -n ${idle_ratio[$files]:-} ]]; then
            printf ', beside the load %.2f times the idle ratio (target <= 1.25)' \
                "$(bench_calc "$ratio / ${idle_ratio[$files]}")"
        fi
        printf '\n'
        [[ $mode == idle ]] && idle_ratio[$files]=$ratio
    done
    [[ $mode == busy ]] && bench_busy_stop
done

# Memory, with the largest trees, above a run on two empty directories.
files=${COUNTS[-1]}
trees=/tmp/dolvanik-bench-scan-$files-$((files / 100))
peak_kb() {
    (/usr/bin/time -v "$CLI" --quiet "$@" 2>&1 >/dev/null || true) |
        awk -F: '/Maximum resident set size/ { gsub(/ /, "", $2); print $2 }'
}
peak=$(peak_kb "$trees/a" "$trees/b")
empty=$(mktemp -d)
base=$(peak_kb "$empty" "$empty")
rmdir "$empty"
printf '  peak memory %d KB for %d records: %.0f bytes per record above an empty run (target <= 100), %.0f in all\n' \
    "$peak" "$files" "$(bench_calc "($peak - $base) * 1024 / $files")" \
    "$(bench_calc "$peak * 1024 / $files")"
