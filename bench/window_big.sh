#!/usr/bin/env bash
# The window with 1,000,000 files a side whose sizes differ (every row "<>"): the comparison run,
# then one step after the other, each timed on its own: a sort by a header click ("Dateiname",
# then "Größe 1"), marking with the marking dialog's defaults (every row), the clipboard with
# every marked name, the CSV export and the first page of the print preview. Targets: each step
# within 2 s, the window never more than 1 s without answering, peak memory under 400 MB.
#   bench/window_big.sh [FILES]   (default 1000000; the trees of bench/scan.sh are reused)
# The window runs under a virtual X server of its own and is driven by xdotool. A step ends when
# its result is there (the summary or the preview window mapped, the clipboard's text or the
# file complete, the first rows changed on the screen) and the window answers again. Stalls are measured by window_ping (bench/), which
# pings the main window every 50 ms: the longest time between two answers, per step and in all.
set -euo pipefail
source "$(dirname "$0")/common.sh"
FILES=${1:-1000000}
BENCH_BUILD=${BENCH_WINDOW_BUILD:-$BENCH_ROOT/build-bench-window}
MAKE_TREE=$BENCH_BUILD/bench/make_tree
WINDOW=$BENCH_BUILD/app/dolvanik
PING=$BENCH_BUILD/bench/window_ping
TREES=/tmp/dolvanik-bench-scan-$FILES-$((FILES / 100))
# The headers on the virtual screen, with the window's default layout at the top left.
HEADER_Y=${BENCH_HEADER_Y:-203}
NAME_X=${BENCH_NAME_X:-160}
SIZE1_X=${BENCH_SIZE1_X:-380}

cmake -S "$BENCH_ROOT" -B "$BENCH_BUILD" -DCMAKE_BUILD_TYPE=Release -DDOLVANIK_BUILD_TESTS=OFF \
    >/dev/null
nice cmake --build "$BENCH_BUILD" -j"$(nproc)" --target dolvanik make_tree window_ping >/dev/null
[[ -d $TREES/b ]] || "$MAKE_TREE" scan "$TREES" "$FILES" "$((FILES / 100))"
bench_warm "$TREES/a" "$TREES/b" 2>/dev/null || true

WORK=$(mktemp -d)
XVFB_PID= WINDOW_PID= XEV_PID= PING_PID=
cleanup() {
    for pid in "$PING_PID" "$XEV_PID" "$WINDOW_PID" "$XVFB_PID"; do
        [[ -n $pid ]] && kill "$pid" 2>/dev/null
    done
    rm -rf "$WORK"
}
trap cleanup EXIT

bench_xvfb "$WORK"
export XDG_CONFIG_HOME=$WORK/config
mkdir -p "$XDG_CONFIG_HOME"
bench_window_profile "$TREES/a" "$TREES/b"
echo "window, $FILES files a side; $(bench_load)"

"$WINDOW" >/dev/null 2>&1 &
WINDOW_PID=$!
FRAME=$(bench_window_frame)
[[ -n $FRAME ]] || { echo "the window did not show"; exit 1; }
# The server's structure events come on fd 9; the stall watch takes commands on fd 7 and answers
# on fd 8.
mkfifo "$WORK/maps" "$WORK/ping.in" "$WORK/ping.out"
stdbuf -oL xev -root -event substructure >"$WORK/maps" 2>/dev/null &
XEV_PID=$!
exec 9<"$WORK/maps"
"$PING" "$FRAME" <"$WORK/ping.in" >"$WORK/ping.out" &
PING_PID=$!
exec 7>"$WORK/ping.in" 8<"$WORK/ping.out"
sleep 1  # the window settles
xdotool mousemove 1279 1023 windowfocus --sync "$FRAME"
# The start-up's events: up to 20 of them, or until none comes for 0.1 s.
for ((i = 0; i < 20; i++)); do read -r -t 0.1 _ <&9 || break; done

# Pings the window and waits for the answer; sets DONE (the answer's time) and GAP (the longest
# time without an answer since the last call).
DONE= GAP=
ping_mark() {
    echo mark >&7
    read -r _ DONE GAP <&8
}
# Waits until a top-level window with a name matching $1 is mapped; sets MAPPED and MAPPED_ID.
MAPPED= MAPPED_ID=
wait_map() {
    read -r MAPPED MAPPED_ID < <(bench_wait_map 9 "$1")
}
# Prints a step's figures: $1 the name, $2 and $3 its start and end (seconds since the epoch);
# the stall is GAP. A stall of the window over 1 s fails the step.
FAILED=0
report() {
    local seconds verdict
    seconds=$(bench_calc "$3 - $2")
    verdict=$(awk -v s="$seconds" -v g="$GAP" -v b="${4:-}" \
        'BEGIN { print (b == "" || s <= b ? "ok" : "OVER") ", stall " (g <= 1 ? "ok" : "OVER") }')
    [[ $verdict == "ok, stall ok" ]] || FAILED=1
    printf '  %-28s %7.3f s%s, longest stall %6.3f s: %s\n' "$1" "$seconds" \
        "${4:+ (target <= $4 s)}" "$GAP" "$verdict"
}
# Waits until the command's output $1 reaches the number $2.
wait_count() {
    until [[ $(eval "$1" 2>/dev/null) -ge $2 ]]; do sleep 0.05; done
}

# The run, until the summary shows; then the summary is closed.
ping_mark
start=$(date +%s.%N)
xdotool key alt+d Return
wait_map '^Zusammenfassung$'
ping_mark
report "run (until the summary)" "$start" "$MAPPED"
xdotool windowfocus --sync "$MAPPED_ID" key Return
bench_wait_unmap 9 "$MAPPED_ID"
ping_mark

# Sorts: a click on a header; the window answers once the rows stand in their new order.
for header in "Dateiname:$NAME_X" "Größe 1:$SIZE1_X"; do
    xdotool mousemove "${header#*:}" "$HEADER_Y"
    ping_mark
    # The window answers while it sorts: the step ends when the first rows change on the screen.
    echo "look 0 $((HEADER_Y + 14)) 700 60" >&7
    read -r _ <&8
    start=$(date +%s.%N)
    xdotool click 1
    echo changed >&7
    read -r _ end <&8
    [[ $end != timeout ]] || { echo "  the rows did not change after a click on ${header%%:*}"; exit 1; }
    ping_mark
    report "sort by \"${header%%:*}\"" "$start" "$end" 2
done
xdotool mousemove 1279 1023

# Marking with the dialog's defaults: "<>" and "1" marked, the marked rows to the top.
xdotool windowfocus --sync "$FRAME" key alt+b Return
wait_map '^Markieren von Datensätzen$'
ping_mark
start=$(date +%s.%N)
xdotool windowfocus --sync "$MAPPED_ID" key Return
bench_wait_unmap 9 "$MAPPED_ID"  # the marking starts once the dialog has closed
ping_mark
report "marking every row" "$start" "$DONE" 2

# The clipboard with the marked names, until another program has them all.
xdotool windowfocus --sync "$FRAME" key alt+b Down Down Return
wait_map '^Kopieren von Dateinamen in die Zwischenablage$'
ping_mark
start=$(date +%s.%N)
xdotool windowfocus --sync "$MAPPED_ID" key Return
wait_count "xclip -o -selection clipboard | wc -l" "$FILES"
end=$(date +%s.%N)
ping_mark
report "clipboard with every name" "$start" "$end" 2
xdotool windowfocus --sync "$MAPPED_ID" key Escape
bench_wait_unmap 9 "$MAPPED_ID"
ping_mark

# The CSV export, until the file holds the heading and every row.
CSV=$WORK/list.csv
xdotool windowfocus --sync "$FRAME" key alt+d Down Down Return
wait_map '^Speichern als CSV-Datei$'
xdotool windowfocus --sync "$MAPPED_ID" type --delay 2 "$CSV"
sleep 0.3
ping_mark
start=$(date +%s.%N)
xdotool key Return
bench_wait_unmap 9 "$MAPPED_ID"  # the export starts once the dialog has closed
ping_mark
wait_count "wc -l <'$CSV'" "$((FILES + 1))"
end=$(date +%s.%N)
report "CSV export" "$start" "$end" 2
# The header clicks took effect: the file's rows stand in ascending order of "Größe 1".
awk -F';' 'NR > 2 && $3 + 0 < last + 0 { bad = 1 } NR > 1 { last = $3 } END { exit bad }' "$CSV" ||
    echo "  (the CSV's rows are not in the order of \"Größe 1\": the header click missed)"

# The print preview, until its window shows and has painted the first page.
ping_mark
start=$(date +%s.%N)
xdotool windowfocus --sync "$FRAME" key alt+d Down Down Down Down Return
wait_map 'Preview|Seitenansicht'
ping_mark
report "print preview, first page" "$start" "$DONE" 2

echo stall >&7
read -r _ STALL <&8
PEAK=$(awk '/^VmHWM/ { print $2 }' "/proc/$WINDOW_PID/status")
printf '  longest stall in all %.3f s (target <= 1 s): %s\n' "$STALL" \
    "$(awk -v g="$STALL" 'BEGIN { print (g <= 1 ? "ok" : "OVER") }')"
printf '  peak memory %.0f MB (target < 400 MB): %s\n' "$(bench_calc "$PEAK / 1024")" \
    "$(awk -v p="$PEAK" 'BEGIN { print (p < 400 * 1024 ? "ok" : "OVER") }')"
awk -v g="$STALL" -v p="$PEAK" 'BEGIN { exit !(g > 1 || p >= 400 * 1024) }' && FAILED=1
echo "  $(bench_load)"
exit "$FAILED"
