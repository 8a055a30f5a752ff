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

# A display of its own: the server picks a free number and writes it to fd 3.
Xvfb -displayfd 3 -screen 0 1280x1024x24 3>"$WORK/display" >/dev/null 2>&1 &
XVFB_PID=$!
for ((i = 0; i < 100; i++)); do
    [[ -s $WORK/display ]] && break
    sleep 0.1
done
export DISPLAY=:$(cat "$WORK/display")

# The settings' defaults; the two directories in the bar.
export XDG_CONFIG_HOME=$WORK/config
mkdir -p "$XDG_CONFIG_HOME"
window_profile() {
    printf '[Verzeichnis1]\nAnzahl=1\nCurSel=0\nVerz0=%s\n[Verzeichnis2]\nAnzahl=1\nCurSel=0\nVerz0=%s\n' \
        "$1" "$2" >"$XDG_CONFIG_HOME/dolvanik.INI"
}

# Seconds from the compare command to the summary's appearance, in a freshly started window.
# The summary is seen in the server's structure events of the root window, read by xev as they
# come: polling the window list with a process every few milliseconds would take the two
# processors from the run, and the terminal front end's side has no such load.
window_time() {
    window_profile "$1" "$2"
    "$WINDOW" >/dev/null 2>&1 &
    WINDOW_PID=$!
    local frame=
    for ((i = 0; i < 200; i++)); do
        frame=$(xdotool search --onlyvisible --name '^Dolvanik$' 2>/dev/null | head -n 1) || true
        [[ -n $frame ]] && break
        sleep 0.05
    done
    coproc MAPS { exec stdbuf -oL xev -root -event substructure 2>/dev/null; }
    XEV_PID=$MAPS_PID
    sleep 1  # the window settles
    xdotool mousemove 1279 1023 windowfocus --sync "$frame"
    local line mapped=0 start end
    while read -r -t 0.1 line <&"${MAPS[0]}"; do :; done  # the start-up's events
    start=$(date +%s.%N)
    xdotool key alt+d Return
    while read -r line <&"${MAPS[0]}"; do
        if [[ $line == MapNotify* ]]; then
            mapped=1
        elif ((mapped)) && [[ $line =~ window\ (0x[0-9a-f]+),\ override\ NO ]]; then
            end=$(date +%s.%N)
            [[ $(xdotool getwindowname "${BASH_REMATCH[1]}" 2>/dev/null) == Zusammenfassung ]] && break
            mapped=0
        else
            mapped=0
        fi
    done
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
