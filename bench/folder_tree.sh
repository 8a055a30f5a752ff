#!/usr/bin/env bash
# The tree of folders ("Ansicht" > "Ordnerbaum") built from a result of 1,000,000 records:
# time and bytes a record for several shapes of tree, against a sort of the same records by
# name.   bench/folder_tree.sh [RECORDS] [RUNS]   (defaults 1000000, 5)
set -euo pipefail
source "$(dirname "$0")/common.sh"
BUILD=$BENCH_BUILD
cmake -S "$BENCH_ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DDOLVANIK_BUILD_WINDOW=OFF \
    -DDOLVANIK_BUILD_TESTS=OFF >/dev/null
nice cmake --build "$BUILD" -j"$(nproc)" --target folder_tree_bench >/dev/null
echo "folder tree; $(bench_load)"
"$BUILD/bench/folder_tree_bench" "${1:-1000000}" "${2:-5}"
