#!/usr/bin/env bash
# One huge directory: FILES files directly in each of the two compared directories, whose sizes
# differ between the sides (no content is read; the files hold no data). dolvanik-cli against
# diff -rq and the floor of what the system must do for it (bench/stat_floor), idle and beside a
# load of two busy processes; then, where perf may sample, where the time of a run goes.
#   bench/one_dir.sh [FILES] [RUNS]   (defaults 1000000 3)
set -euo pipefail
source "$(dirname "$0")/common.sh"
FILES=${1:-1000000}
RUNS=${2:-3}
TREES=${BENCH_TREES:-/tmp/dolvanik-bench-onedir-$FILES}

bench_build
if [[ ! -d $TREES/b ]]; then
    "$MAKE_TREE" onedir "$TREES" "$FILES"
fi
bench_warm "$TREES/a" "$TREES/b" 2>/dev/null || true
echo "one directory of $FILES files a side: $TREES"
declare -A idle_ratio=()
for mode in $(bench_modes); do
    [[ $mode == busy ]] && bench_busy_start
    echo "$mode$([[ $mode == busy ]] && echo " beside $BENCH_BUSY_WHAT"); $(bench_load)"
    ours=() oursCpu=() peer=() peerCpu=() floor=()
    for ((i = 0; i < RUNS; i++)); do
        run=$(bench_run "$CLI" --quiet "$TREES/a" "$TREES/b")
        ours+=("${run% *}") oursCpu+=("${run#* }")
        run=$(bench_run diff -rq "$TREES/a" "$TREES/b")
        peer+=("${run% *}") peerCpu+=("${run#* }")
        floor+=("$(bench_time "$STAT_FLOOR" "$TREES/a" "$TREES/b")")
    done
    m_ours=$(printf '%s\n' "${ours[@]}" | bench_median)
    m_peer=$(printf '%s\n' "${peer[@]}" | bench_median)
    c_ours=$(printf '%s\n' "${oursCpu[@]}" | bench_median)
    c_peer=$(printf '%s\n' "${peerCpu[@]}" | bench_median)
    ratio=$(bench_calc "$m_ours / $m_peer")
    m_floor=$(printf '%s\n' "${floor[@]}" | bench_median)
    printf '  diff -rq      median %7.3f s, processor %7.3f s\n' "$m_peer" "$c_peer"
    printf '  floor         median %7.3f s: %.2f of diff -rq (list and examine only, bench/stat_floor)\n' \
        "$m_floor" "$(bench_calc "$m_floor / $m_peer")"
    printf '  dolvanik-cli  median %7.3f s, processor %7.3f s: %.2f of diff -rq (target <= 0.5)' \
        "$m_ours" "$c_ours" "$ratio"
    if [[ $mode == busy && -n ${idle_ratio[x]:-} ]]; then
        printf ', beside the load %.2f times the idle ratio (target <= 1.25)' \
            "$(bench_calc "$ratio / ${idle_ratio[x]}")"
    fi
    printf '\n'
    [[ $mode == idle ]] && idle_ratio[x]=$ratio
    [[ $mode == busy ]] && bench_busy_stop
done

# Where the time goes: the functions with the most samples of a run, the system's included.
if command -v perf >/dev/null && perf record -o /dev/null -- true >/dev/null 2>&1; then
    data=$(mktemp)
    perf record -o "$data" -F 999 -g -- "$CLI" --quiet "$TREES/a" "$TREES/b" >/dev/null 2>&1 || true
    echo "profile of a run (share of all samples):"
    perf report -i "$data" --no-children --sort sym -g none 2>/dev/null | grep '%' | head -n 15 ||
        true  # head ends the pipe early
    rm -f "$data"
else
    echo "profile: not made (perf is missing or may not sample here)"
fi
