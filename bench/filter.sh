#!/usr/bin/env bash
# The result list's filter on a million records: the rows left by a flag switch and by names
# typed into the filter field, against memmem and fnmatch on the same names.
#   bench/filter.sh [RECORDS] [RUNS]   (defaults 1000000, 7)
# Target: at most 0.2 s each. The same steps in the window, with the list's rows and selection
# filled again, are among the figures of bench/list.sh.
set -euo pipefail
source "$(dirname "$0")/common.sh"
RECORDS=${1:-1000000}
RUNS=${2:-7}
cmake -S "$BENCH_ROOT" -B "$BENCH_BUILD" -DCMAKE_BUILD_TYPE=Release \
    -DDOLVANIK_BUILD_WINDOW=OFF -DDOLVANIK_BUILD_TESTS=OFF >/dev/null
nice cmake --build "$BENCH_BUILD" -j"$(nproc)" --target filter_bench >/dev/null
echo "$(bench_load)"
"$BENCH_BUILD/bench/filter_bench" "$RECORDS" "$RUNS"
