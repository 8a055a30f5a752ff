# Shared by the benchmark scripts: building, timing and the median.
BENCH_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BENCH_BUILD=${BENCH_BUILD:-$BENCH_ROOT/build-bench}
CLI=$BENCH_BUILD/cli/dolvanik-cli
MAKE_TREE=$BENCH_BUILD/bench/make_tree
READ_COMPARE=$BENCH_BUILD/bench/read_compare

bench_build() {
    cmake -S "$BENCH_ROOT" -B "$BENCH_BUILD" -DCMAKE_BUILD_TYPE=Release \
        -DDOLVANIK_BUILD_WINDOW=OFF -DDOLVANIK_BUILD_TESTS=OFF >/dev/null
    nice cmake --build "$BENCH_BUILD" -j"$(nproc)" --target dolvanik-cli make_tree read_compare \
        >/dev/null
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

# The machine's load, to be printed with the figures: they mean little when it is high.
bench_load() {
    echo "load: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
}

# Empties the page cache so that the next run reads from the disk. Fails where the machine does
# not allow it (no root, or a container that hides the switch).
bench_drop_caches() {
    sync && { echo 3 >/proc/sys/vm/drop_caches; } 2>/dev/null
}

# Before each timed run: the cache emptied when BENCH_COLD=1, else nothing (the trees were warmed).
bench_prepare() {
    if [[ ${BENCH_COLD:-0} == 1 ]]; then bench_drop_caches; fi
}

# Says whether the cold figures can be made; exits the script when they cannot.
bench_check_cold() {
    if [[ ${BENCH_COLD:-0} == 1 ]] && ! bench_drop_caches; then
        echo "cold cache: this machine does not let the page cache be emptied" \
            "(/proc/sys/vm/drop_caches is not writable); no cold figures"
        exit 0
    fi
}

# The content comparison of the trees $1/a and $1/b, $2 runs each, against diff -rq and the two
# references of read_compare (a tight read-and-memcmp loop over the same pairs, and reading both
# files of each pair). $3 and $4: the targets as ratios to diff -rq and to the loop. The programs
# run alternately; medians are printed.
bench_content() {
    local trees=$1 runs=$2 target_diff=$3 target_loop=$4
    local pairs=$trees/pairs.txt
    [[ -s $pairs ]] || "$READ_COMPARE" list "$trees/a" "$trees/b" "$pairs"
    local cache=warm
    if [[ ${BENCH_COLD:-0} == 1 ]]; then cache=cold; else bench_warm "$trees/a" "$trees/b"; fi
    echo "$(wc -l <"$pairs") pairs of equal size, cache $cache; $(bench_load)"
    local algo0=() algo1=() peer=() loop=() read=()
    for ((i = 0; i < runs; i++)); do
        bench_prepare
        algo1+=("$(bench_time "$CLI" --quiet --algorithm 1 "$trees/a" "$trees/b")")
        bench_prepare
        peer+=("$(bench_time diff -rq "$trees/a" "$trees/b")")
        bench_prepare
        algo0+=("$(bench_time "$CLI" --quiet --algorithm 0 "$trees/a" "$trees/b")")
        bench_prepare
        loop+=("$(bench_time "$READ_COMPARE" compare "$trees/a" "$trees/b" "$pairs")")
        bench_prepare
        read+=("$(bench_time "$READ_COMPARE" read "$trees/a" "$trees/b" "$pairs")")
    done
    local m_peer m_loop m_read m
    m_peer=$(printf '%s\n' "${peer[@]}" | bench_median)
    m_loop=$(printf '%s\n' "${loop[@]}" | bench_median)
    m_read=$(printf '%s\n' "${read[@]}" | bench_median)
    printf '  diff -rq                    median %7.3f s\n' "$m_peer"
    printf '  read-and-memcmp loop        median %7.3f s  (%.2f of diff -rq)\n' "$m_loop" \
        "$(bench_calc "$m_loop / $m_peer")"
    printf '  reading both files of each  median %7.3f s  (%.2f of diff -rq)\n' "$m_read" \
        "$(bench_calc "$m_read / $m_peer")"
    for algorithm in 1 0; do
        if [[ $algorithm == 1 ]]; then
            m=$(printf '%s\n' "${algo1[@]}" | bench_median)
        else
            m=$(printf '%s\n' "${algo0[@]}" | bench_median)
        fi
        printf '  dolvanik-cli --algorithm %s  median %7.3f s  %.2f of diff -rq (target <= %s), %.2f of the loop (target <= %s), %.2f of reading\n' \
            "$algorithm" "$m" "$(bench_calc "$m / $m_peer")" "$target_diff" \
            "$(bench_calc "$m / $m_loop")" "$target_loop" "$(bench_calc "$m / $m_read")"
    done
}

# The window benchmarks: a virtual X server of their own. The server picks a free display number
# and writes it to fd 3, into a file in the directory $1. Sets DISPLAY and XVFB_PID.
bench_xvfb() {
    Xvfb -displayfd 3 -screen 0 1280x1024x24 3>"$1/display" >/dev/null 2>&1 &
    XVFB_PID=$!
    for ((i = 0; i < 100; i++)); do
        [[ -s $1/display ]] && break
        sleep 0.1
    done
    export DISPLAY=:$(cat "$1/display")
}

# The window's profile in $XDG_CONFIG_HOME: the settings' defaults, the directories $1 and $2 in
# the bar.
bench_window_profile() {
    printf '[Verzeichnis1]\nAnzahl=1\nCurSel=0\nVerz0=%s\n[Verzeichnis2]\nAnzahl=1\nCurSel=0\nVerz0=%s\n' \
        "$1" "$2" >"$XDG_CONFIG_HOME/dolvanik.INI"
}

# The id of the started window's main frame once it shows; empty when it does not within 10 s.
bench_window_frame() {
    local frame=
    for ((i = 0; i < 200; i++)); do
        frame=$(xdotool search --onlyvisible --name '^Dolvanik$' 2>/dev/null | head -n 1) || true
        [[ -n $frame ]] && break
        sleep 0.05
    done
    echo "$frame"
}

# Waits until a top-level window whose name matches the pattern $2 is mapped, as the server's
# structure events of the root window tell (xev -root -event substructure, read from fd $1), and
# prints the seconds since the epoch when the map was seen, and the window's id.
bench_wait_map() {
    local line mapped=0 at
    while read -r line <&"$1"; do
        if [[ $line == MapNotify* ]]; then
            mapped=1
            at=$(date +%s.%N)
        elif ((mapped)) && [[ $line =~ window\ (0x[0-9a-f]+),\ override\ NO ]]; then
            local id=${BASH_REMATCH[1]}
            if [[ $(xdotool getwindowname "$id" 2>/dev/null) =~ $2 ]]; then
                echo "$at $id"
                return
            fi
            mapped=0
        else
            mapped=0
        fi
    done
}

# Waits until the window $2 is unmapped, as the structure events read from fd $1 tell.
bench_wait_unmap() {
    local line unmapped=0
    while read -r line <&"$1"; do
        if [[ $line == UnmapNotify* ]]; then
            unmapped=1
        elif ((unmapped)) && [[ $line =~ window\ (0x[0-9a-f]+),\ from_configure ]]; then
            [[ ${BASH_REMATCH[1]} == "$2" ]] && return
            unmapped=0
        else
            unmapped=0
        fi
    done
}
