# Shared by the benchmark scripts: building, timing and the median.
BENCH_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BENCH_BUILD=${BENCH_BUILD:-$BENCH_ROOT/build-bench}
CLI=$BENCH_BUILD/cli/dolvanik-cli
MAKE_TREE=$BENCH_BUILD/bench/make_tree

bench_build() {
    cmake -S "$BENCH_ROOT" -B "$BENCH_BUILD" -DCMAKE_BUILD_TYPE=Release \
        -DDOLVANIK_BUILD_WINDOW=OFF -DDOLVANIK_BUILD_TESTS=OFF >/dev/null
    cmake --build "$BENCH_BUILD" -j"$(nproc)" --target dolvanik-cli make_tree >/dev/null
    # The user's settings must not change what is measured: the defaults, in a profile of our own.
    export XDG_CONFIG_HOME=$(mktemp -d)
}

# Seconds (with fractions) that the command takes; its output is thrown away.
bench_time() {
    local start end
    start=$(date +%s.%N)
    "$@" >/dev/null 2>&1 || true
    end=$(date +%s.%N)
    bench_calc "$end - $start"
}

bench_median() {
    sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# Reads every file of the trees once, so that each measured run finds them cached.
bench_warm() {
    find "$@" -type f -print0 | xargs -0 cat >/dev/null
}

# Arithmetic with fractions.
bench_calc() {
    awk "BEGIN { print $1 }"
}
