#!/usr/bin/env bash
# The content comparison and the scan with an empty page cache before each run, against diff -rq.
#   bench/cold.sh [RUNS]   (default 3)
# Says so and stops when the machine does not let the cache be emptied.
set -euo pipefail
source "$(dirname "$0")/common.sh"
RUNS=${1:-3}
export BENCH_COLD=1
bench_check_cold
"$(dirname "$0")/compare.sh" 20000 1000 2048 "$RUNS"
"$(dirname "$0")/scan.sh" "$RUNS" 200000
