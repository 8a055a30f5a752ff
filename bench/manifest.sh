#!/usr/bin/env bash
# Manifests: writing the manifest of a large tree (against sha256sum over the same files), and
# comparing a tree against its manifest (against sha256sum -c of a list of the same files), with
# the peak memory a record costs in each.
#   bench/manifest.sh [FILES] [COMPARE_FILES] [DIRS] [MB] [RUNS]
#   (defaults 1000000 20000 1000 2048 3)
# FILES: the tree whose manifest is written (the scan trees: sizes without data, 100 files to a
# directory). COMPARE_FILES, DIRS, MB: the tree compared against its manifest (side a of the
# compare trees, about MB megabytes). The files are cached before the runs.
set -euo pipefail
source "$(dirname "$0")/common.sh"
FILES=${1:-1000000}
COMPARE_FILES=${2:-20000}
DIRS=${3:-1000}
MB=${4:-2048}
RUNS=${5:-3}

bench_build
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# "SECONDS KILOBYTES" of one run: its time and its peak resident memory. Output thrown away.
bench_peak() {
    local start end out
    out=$(mktemp)
    start=$(date +%s.%N)
    /usr/bin/time -f '%M' -o "$out" "$@" >/dev/null 2>&1 || true
    end=$(date +%s.%N)
    echo "$(bench_calc "$end - $start") $(tail -n 1 "$out")"
    rm -f "$out"
}

echo "manifests; $(bench_load)"
# The program's own memory without records: the peaks below are counted above it.
mkdir -p "$work/empty"
read -r _ base <<<"$(bench_peak "$CLI" --quiet --manifest "$work/empty" --output "$work/e.mtree")"

# Writing.
trees=/tmp/dolvanik-bench-scan-$FILES-$((FILES / 100))
[[ -d $trees/a ]] || "$MAKE_TREE" scan "$trees" "$FILES" "$((FILES / 100))"
bench_warm "$trees/a" 2>/dev/null || true
ours=() peer=() peak=0
for ((i = 0; i < RUNS; i++)); do
    read -r seconds kb <<<"$(bench_peak "$CLI" --quiet --manifest "$trees/a" --output "$work/a.mtree")"
    ours+=("$seconds")
    ((kb > peak)) && peak=$kb
    peer+=("$(bench_time bash -c "cd '$trees/a' && find . -type f -print0 | xargs -0 -P2 -n 500 sha256sum")")
done
m_ours=$(printf '%s\n' "${ours[@]}" | bench_median)
m_peer=$(printf '%s\n' "${peer[@]}" | bench_median)
printf '  writing the manifest of %d files: dolvanik-cli median %.3f s, sha256sum (two processes) %.3f s, ratio %.2f\n' \
    "$FILES" "$m_ours" "$m_peer" "$(bench_calc "$m_ours / $m_peer")"
printf '    %d bytes of manifest; peak memory %d KB (%d KB without records), %.0f bytes a record\n' \
    "$(stat -c %s "$work/a.mtree")" "$peak" "$base" "$(bench_calc "($peak - $base) * 1024 / $FILES")"

# Comparing.
trees=/tmp/dolvanik-bench-compare-$COMPARE_FILES-$DIRS-$MB
[[ -d $trees/a ]] || "$MAKE_TREE" compare "$trees" "$COMPARE_FILES" "$DIRS" "$MB"
tree=$trees/a
"$CLI" --quiet --manifest "$tree" --output "$work/c.mtree"
(cd "$tree" && find . -type f -print0 | xargs -0 sha256sum) >"$work/c.sha256"
bench_warm "$tree"
ours=() peer=() peak=0
for ((i = 0; i < RUNS; i++)); do
    read -r seconds kb <<<"$(bench_peak "$CLI" --quiet "$work/c.mtree" "$tree")"
    ours+=("$seconds")
    ((kb > peak)) && peak=$kb
    peer+=("$(bench_time bash -c "cd '$tree' && sha256sum -c --quiet '$work/c.sha256'")")
done
m_ours=$(printf '%s\n' "${ours[@]}" | bench_median)
m_peer=$(printf '%s\n' "${peer[@]}" | bench_median)
printf '  comparing %d files (%s) against the manifest: dolvanik-cli median %.3f s, sha256sum -c %.3f s, ratio %.2f\n' \
    "$COMPARE_FILES" "$(du -sh "$tree" | cut -f1)" "$m_ours" "$m_peer" \
    "$(bench_calc "$m_ours / $m_peer")"
printf '    peak memory %d KB (%d KB without records), %.0f bytes a record\n' "$peak" "$base" \
    "$(bench_calc "($peak - $base) * 1024 / $COMPARE_FILES")"
