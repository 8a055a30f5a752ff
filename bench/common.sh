# Shared by the benchmark scripts: building, timing and the median.
BENCH_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BENCH_BUILD=${BENCH_BUILD:-$BENCH_ROOT/build-bench}
CLI=$BENCH_BUILD/cli/dolvanik-cli
MAKE_TREE=$BENCH_BUILD/bench/make_tree
READ_COMPARE=$BENCH_BUILD/bench/read_compare
STAT_FLOOR=$BENCH_BUILD/bench/stat_floor

bench_build() {
    cmake -S "$BENCH_ROOT" -B "$BENCH_BUILD" -DCMAKE_BUILD_TYPE=Release \
        -DDOLVANIK_BUILD_WINDOW=OFF -DDOLVANIK_BUILD_TESTS=OFF >/dev/null
    nice cmake --build "$BENCH_BUILD" -j"$(nproc)" --target dolvanik-cli make_tree read_compare \
        stat_floor >/dev/null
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

# "WALL CPU" of one run of the command, in seconds: the time it takes, and the processor time
# (user and system) it and its threads use. Its output is thrown away.
bench_run() {
    local start end cpu out
    out=$(mktemp)
    start=$(date +%s.%N)
    /usr/bin/time -f '%U %S' -o "$out" "$@" >/dev/null 2>&1 || true
    end=$(date +%s.%N)
    cpu=$(tail -n 1 "$out" | awk '{ print $1 + $2 }')
    rm -f "$out"
    echo "$(bench_calc "$end - $start") $cpu"
}

# A load of two busy processes beside the measured runs, as a user's build or copy makes one:
# started by bench_busy_start, stopped by bench_busy_stop (and when the script ends). They run at
# the normal priority, so the measured program gets no more of the processors than a user's
# would.
BENCH_BUSY_PIDS=()
bench_busy_start() {
    if command -v stress-ng >/dev/null; then
        stress-ng --cpu 2 --timeout 1800 --quiet >/dev/null 2>&1 &
        BENCH_BUSY_PIDS=($!)
        BENCH_BUSY_WHAT="stress-ng --cpu 2"
    else
        yes >/dev/null &
        BENCH_BUSY_PIDS=($!)
        yes >/dev/null &
        BENCH_BUSY_PIDS+=($!)
        BENCH_BUSY_WHAT="two yes >/dev/null"
    fi
    trap bench_busy_stop EXIT
    sleep 1  # the load is there before the first run
}
bench_busy_stop() {
    if ((${#BENCH_BUSY_PIDS[@]} > 0)); then
        kill "${BENCH_BUSY_PIDS[@]}" 2>/dev/null || true
        wait "${BENCH_BUSY_PIDS[@]}" 2>/dev/null || true
    fi
    BENCH_BUSY_PIDS=()
}

# The benchmark's modes: "idle" and "busy" (beside the load), or what BENCH_MODES says.
bench_modes() {
    echo "${BENCH_MODES:-idle busy}"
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
# files of each pair), and the floor of walking both trees (bench/stat_floor), which the loop leaves
# out and a comparison cannot. $3 and $4: the targets as ratios to diff -rq and to the loop. The programs
# run alternately; medians are printed, of the time and of the processor time. Each mode of
# bench_modes runs in turn; beside the load, each ratio is printed with its factor to the idle
# one (target: at most 1.25). With BENCH_POOL=1 the first algorithm also runs without io_uring
# (DOLVANIK_NO_IO_URING=1: the pool of threads that reads one pair at a time each).
bench_content() {
    local trees=$1 runs=$2 target_diff=$3 target_loop=$4
    local pairs=$trees/pairs.txt
    [[ -s $pairs ]] || "$READ_COMPARE" list "$trees/a" "$trees/b" "$pairs"
    local cache=warm
    if [[ ${BENCH_COLD:-0} == 1 ]]; then cache=cold; else bench_warm "$trees/a" "$trees/b"; fi
    local -A idle_ratio=()
    local mode
    for mode in $(bench_modes); do
        [[ $mode == busy ]] && bench_busy_start
        echo "$(wc -l <"$pairs") pairs of equal size, cache $cache, $mode$([[ $mode == busy ]] && echo " beside $BENCH_BUSY_WHAT"); $(bench_load)"
        local -A wall=() cpu=()
        local i who run
        local programs=(algo1 peer algo0 loop read walk)
        [[ ${BENCH_POOL:-0} == 1 ]] && programs+=(pool)
        for ((i = 0; i < runs; i++)); do
            for who in "${programs[@]}"; do
                bench_prepare
                case $who in
                    pool) run=$(DOLVANIK_NO_IO_URING=1 bench_run "$CLI" --quiet --algorithm 1 "$trees/a" "$trees/b") ;;
                    algo1) run=$(bench_run "$CLI" --quiet --algorithm 1 "$trees/a" "$trees/b") ;;
                    algo0) run=$(bench_run "$CLI" --quiet --algorithm 0 "$trees/a" "$trees/b") ;;
                    peer) run=$(bench_run diff -rq "$trees/a" "$trees/b") ;;
                    loop) run=$(bench_run "$READ_COMPARE" compare "$trees/a" "$trees/b" "$pairs") ;;
                    read) run=$(bench_run "$READ_COMPARE" read "$trees/a" "$trees/b" "$pairs") ;;
                    walk) run=$(bench_run "$STAT_FLOOR" "$trees/a" "$trees/b") ;;
                esac
                wall[$who]+="${run% *} "
                cpu[$who]+="${run#* } "
            done
        done
        local -A m=() c=()
        for who in "${programs[@]}"; do
            m[$who]=$(printf '%s\n' ${wall[$who]} | bench_median)
            c[$who]=$(printf '%s\n' ${cpu[$who]} | bench_median)
        done
        printf '  diff -rq                    median %7.3f s, processor %7.3f s\n' "${m[peer]}" "${c[peer]}"
        printf '  read-and-memcmp loop        median %7.3f s, processor %7.3f s  (%.2f of diff -rq)\n' \
            "${m[loop]}" "${c[loop]}" "$(bench_calc "${m[loop]} / ${m[peer]}")"
        printf '  reading both files of each  median %7.3f s, processor %7.3f s  (%.2f of diff -rq)\n' \
            "${m[read]}" "${c[read]}" "$(bench_calc "${m[read]} / ${m[peer]}")"
        printf '  walking both trees (floor)  median %7.3f s, processor %7.3f s  (what the loop leaves out)\n' \
            "${m[walk]}" "${c[walk]}"
        local ratio factor label
        for who in algo1 algo0 pool; do
            [[ -n ${m[$who]:-} ]] || continue
            case $who in
                algo1) label='dolvanik-cli --algorithm 1 ' ;;
                algo0) label='dolvanik-cli --algorithm 0 ' ;;
                pool) label='  without io_uring (pool)  ' ;;
            esac
            ratio=$(bench_calc "${m[$who]} / ${m[peer]}")
            printf '  %s median %7.3f s  %.2f of diff -rq (target <= %s), %.2f of the loop (target <= %s), %.2f of reading\n' \
                "$label" "${m[$who]}" "$ratio" "$target_diff" \
                "$(bench_calc "${m[$who]} / ${m[loop]}")" "$target_loop" \
                "$(bench_calc "${m[$who]} / ${m[read]}")"
            printf '                              processor %7.3f s, %.2f of the loop'"'"'s (target <= 1.2), %.2f of the loop'"'"'s and the walk'"'"'s together' \
                "${c[$who]}" "$(bench_calc "${c[$who]} / ${c[loop]}")" \
                "$(bench_calc "${c[$who]} / (${c[loop]} + ${c[walk]})")"
            if [[ $mode == busy && -n ${idle_ratio[$who]:-} ]]; then
                factor=$(bench_calc "$ratio / ${idle_ratio[$who]}")
                printf ', beside the load %.2f times the idle ratio to diff -rq (target <= 1.25)' "$factor"
            fi
            printf '\n'
            [[ $mode == idle ]] && idle_ratio[$who]=$ratio
        done
        [[ $mode == busy ]] && bench_busy_stop
    done
}

# System calls and context switches of a run, counted by perf without a tracer (under strace the
# slow-down changes what the program does). $1: the number of pairs to divide by; the rest: the
# label and the command. Says so when perf cannot count here.
BENCH_PERF_EVENTS=raw_syscalls:sys_enter,context-switches,syscalls:sys_enter_openat,syscalls:sys_enter_read,syscalls:sys_enter_newfstat,syscalls:sys_enter_newfstatat,syscalls:sys_enter_statx,syscalls:sys_enter_close,syscalls:sys_enter_io_uring_enter,syscalls:sys_enter_futex
bench_syscalls() {
    local pairs=$1 label=$2
    shift 2
    if ! command -v perf >/dev/null || ! perf stat -x, -e raw_syscalls:sys_enter -- true >/dev/null 2>&1; then
        echo "  system calls, $label: not counted (perf is missing or may not count here)"
        return
    fi
    local out
    out=$(mktemp)
    perf stat -x, -o "$out" -e "$BENCH_PERF_EVENTS" -- "$@" >/dev/null 2>&1 || true
    awk -F, -v p="$pairs" -v label="$label" '
        $3 == "raw_syscalls:sys_enter" { total = $1 }
        $3 == "context-switches" { switches = $1 }
        $3 ~ /^syscalls:sys_enter_/ { name = $3; sub(/^syscalls:sys_enter_/, "", name); n[name] = $1 }
        END {
            printf "  system calls, %s: %d, %.1f per pair; %d context switches", label, total, total / p, switches
            line = ""
            for (k in n) if (n[k] + 0 > 0) line = line sprintf(" %s %.2f", k, n[k] / p)
            printf "; per pair:%s\n", line
        }' "$out"
    rm -f "$out"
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
