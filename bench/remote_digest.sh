#!/usr/bin/env bash
# The digests of a whole tree through its far end (dolvanik-cli --serve, without ssh, or through
# ssh when LOCATION is given) against sha256sum over the same files, and the bytes that crossed
# the connection against the bytes of the files.
#   bench/remote_digest.sh [FILES] [DIRS] [MB] [RUNS] [LOCATION]   (defaults 20000 1000 2048 5)
# LOCATION ("localhost:/tmp/..."): the far end through ssh; it must name the same tree.
set -euo pipefail
source "$(dirname "$0")/common.sh"
FILES=${1:-20000}
DIRS=${2:-1000}
MB=${3:-2048}
RUNS=${4:-5}
LOCATION=${5:-}
TREES=${BENCH_TREES:-/tmp/dolvanik-bench-compare-$FILES-$DIRS-$MB}

bench_build
nice cmake --build "$BENCH_BUILD" -j"$(nproc)" --target remote_digest >/dev/null
if [[ ! -d $TREES/b ]]; then
    "$MAKE_TREE" compare "$TREES" "$FILES" "$DIRS" "$MB"
fi
TREE=$TREES/b
echo "digests through the far end: $TREE ($(du -sh "$TREE" | cut -f1), $FILES files)"
bench_warm "$TREE"
far=()
local_times=()
line=
for ((run = 0; run < RUNS; run++)); do
    line=$("$BENCH_BUILD/bench/remote_digest" "$CLI" "$TREE" $LOCATION)
    far+=("$(echo "$line" | cut -d' ' -f3)")
    local_times+=("$(bench_time bash -c "cd '$TREE' && find . -type f -print0 | xargs -0 -P2 -n 500 sha256sum")")
done
far_median=$(printf '%s\n' "${far[@]}" | bench_median)
local_median=$(printf '%s\n' "${local_times[@]}" | bench_median)
read -r files bytes _ sent received <<<"$line"
echo "far end:   ${far_median} s  ($files files, $bytes bytes hashed)"
echo "sha256sum: ${local_median} s  (two processes, as the far end hashes on several threads)"
echo "ratio far end / sha256sum: $(bench_calc "$far_median / $local_median")"
echo "on the connection: $sent bytes sent, $received received:" \
    "$(bench_calc "100 * ($sent + $received) / $bytes") % of the bytes hashed"
