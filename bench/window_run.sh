#!/usr/bin/env bash
# A comparison run in the window against the same run in the terminal front end.
#   bench/window_run.sh [RUNS]   (default 5)
# Two pairs of cached trees: 10,000 small files (their contents are compared), and 100,000 files
# whose sizes differ (only read). The window is started under a virtual X server for each run;
# the run is started by the compare command (menu "Datei", first item) and timed until the
# summary appears (the server maps it). dolvanik-cli --quiet runs on the same trees, alternately
# with the window.
set -euo pipefail
source "$(dirname "$0")/common.sh"
RUNS=${1:-5}
BENCH_BUILD=${BENCH_WINDOW_BUILD:-$BENCH_ROOT/build-bench-window}
CLI=$BENCH_BUILD/cli/dolvanik-cli
MAKE_TREE=$BENCH_BUILD/bench/make_tree
WINDOW=$BENCH_BUILD/app/dolvanik
SMALL=${BENCH_TREES_SMALL:-/tmp/dolvanik-bench-window-small}
SIZES=${BENCH_TREES_SIZES:-/tmp/dolvanik-bench-window-sizes}

cmake -S "$BENCH_ROOT" -B "$BENCH_BUILD" -DCMAKE_BUILD_TYPE=Release -DDOLVANIK_BUILD_TESTS=OFF \
    >/dev/null
cmake --build "$BENCH_BUILD" -j"$(nproc)" --target dolvanik dolvanik-cli make_tree >/dev/null
[[ -d $SMALL/b ]] || "$MAKE_TREE" compare "$SMALL" 10000 100 40
[[ -d $SIZES/b ]] || "$MAKE_TREE" scan "$SIZES" 100000 1000

WORK=$(mktemp -d)
XVFB_PID=
WINDOW_PID=
XEV_PID=
cleanup() {
    [[ -n $XEV_PID ]] && kill "$XEV_PID" 2>/dev/null
    [[ -n $WINDOW_PID ]] && kill "$WINDOW_PID" 2>/dev/null
    [[ -n $XVFB_PID ]] && kill "$XVFB_PID" 2>/dev/null
    rm -rf "$WORK"
}
trap cleanup EXIT

bench_xvfb "$WORK"

# The settings' defaults; the two directories in the bar.
export XDG_CONFIG_HOME=$WORK/config
mkdir -p "$XDG_CONFIG_HOME"

# Seconds from the compare command to the summary's appearance, in a freshly started window.
# The summary is seen in the server's structure events of the root window, read by xev as they
# come: polling the window list with a process every few milliseconds would take the two
# processors from the run, and the terminal front end's side has no such load.
window_time() {
    bench_window_profile "$1" "$2"
    "$WINDOW" >/dev/null 2>&1 &
    WINDOW_PID=$!
    local frame
    frame=$(bench_window_frame)
    coproc MAPS { exec stdbuf -oL xev -root -event substructure 2>/dev/null; }
    XEV_PID=$MAPS_PID
    sleep 1  # the window settles
    xdotool mousemove 1279 1023 windowfocus --sync "$frame"
    local line start end
    while read -r -t 0.1 line <&"${MAPS[0]}"; do :; done  # the start-up's events
    start=$(date +%s.%N)
    xdotool key alt+d Return
    read -r end _ < <(bench_wait_map "${MAPS[0]}" '^Zusammenfassung$')
    kill "$XEV_PID" "$WINDOW_PID"
    wait "$WINDOW_PID" 2>/dev/null || true
    wait "$XEV_PID" 2>/dev/null || true
    XEV_PID= WINDOW_PID=
    bench_calc "$end - $start"
}

for trees in "$SMALL" "$SIZES"; do
    bench_warm "$trees/a" "$trees/b"
    window=() cli=()
    for ((run = 0; run < RUNS; run++)); do
        window+=("$(window_time "$trees/a" "$trees/b")")
        cli+=("$(bench_time "$CLI" --quiet "$trees/a" "$trees/b")")
    done
    m_window=$(printf '%s\n' "${window[@]}" | bench_median)
    m_cli=$(printf '%s\n' "${cli[@]}" | bench_median)
    printf '%s (%d files a side): window median %.3f s, dolvanik-cli --quiet median %.3f s, ratio %.2f (target <= 1.30)\n' \
        "$(basename "$trees")" "$(find "$trees/a" -type f | wc -l)" "$m_window" "$m_cli" \
        "$(bench_calc "$m_window / $m_cli")"
done
