#!/usr/bin/env bash
# Loading a large profile at start: a generated profile of SECTIONS sections (default 3,000,000,
# about 40 MB) with the program's own sections at its end. Prints the time and the peak memory
# of a dolvanik-cli run on two empty directories with that profile, and with an empty one.
#   bench/profile.sh [SECTIONS] [RUNS]   (defaults 3000000 3)
set -euo pipefail
source "$(dirname "$0")/common.sh"
SECTIONS=${1:-3000000}
RUNS=${2:-3}

bench_build
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/large" "$work/small" "$work/empty"
awk -v n="$SECTIONS" 'BEGIN {
    for (i = 0; i < n; i++) printf "[%d]\nk=1\n", i
    print "[Parameter]\nBeep=0\nRefreshTime=500\n[Layout]\ncol0=80"
}' >"$work/large/dolvanik.INI"
printf '[Parameter]\nBeep=0\n' >"$work/small/dolvanik.INI"
size_mb=$(bench_calc "$(stat -c %s "$work/large/dolvanik.INI") / 1048576")

# "seconds peak-KB" of one start with the profile in directory $1.
one_start() {
    XDG_CONFIG_HOME=$1 /usr/bin/time -f '%e %M' -o "$work/time" \
        "$CLI" --quiet "$work/empty" "$work/empty" >/dev/null 2>&1 || true
    cat "$work/time"
}

for profile in small large; do
    times=() peak=0
    for ((i = 0; i < RUNS; i++)); do
        read -r seconds kb < <(one_start "$work/$profile")
        times+=("$seconds")
        ((kb > peak)) && peak=$kb
    done
    median=$(printf '%s\n' "${times[@]}" | bench_median)
    if [[ $profile == small ]]; then
        base_s=$median base_kb=$peak
        printf 'start with a small profile: median %.3f s, peak memory %d KB\n' "$median" "$peak"
    else
        printf 'start with a profile of %d sections (%.1f MB): median %.3f s (%.3f s above the small one; target < 1 s), peak memory %d KB (%.1f MB above; %.1f times the file)\n' \
            "$SECTIONS" "$size_mb" "$median" "$(bench_calc "$median - $base_s")" "$peak" \
            "$(bench_calc "($peak - $base_kb) / 1024")" \
            "$(bench_calc "($peak - $base_kb) / 1024 / $size_mb")"
    fi
done
