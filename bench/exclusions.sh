#!/usr/bin/env bash
# Lists of exclusion patterns against the same run without any: reading the trees (the sizes
# differ, so no content is read) with --exclude-from lists of realistic mixed forms, mostly
# literal names, "*.ext", directories and anchored paths, and a few real globs.
#   bench/exclusions.sh [RUNS] [PATTERNS...]   (defaults 5, 5000 350000)
# 20,000 files a side in 200 directories. Targets: 5,000 patterns at most 1.2 times the run
# without patterns, 350,000 at most 2 times.
set -euo pipefail
source "$(dirname "$0")/common.sh"
RUNS=${1:-5}
shift || true
COUNTS=("$@")
[[ ${#COUNTS[@]} -gt 0 ]] || COUNTS=(5000 350000)
FILES=20000
TREES=/tmp/dolvanik-bench-exclusions-$FILES

bench_build
[[ -d $TREES/b ]] || "$MAKE_TREE" scan "$TREES" "$FILES" 200 2>/dev/null
bench_warm "$TREES/a" "$TREES/b" 2>/dev/null || true

# A list of $1 patterns in $2. The trees' files are /dN/sM/fI.dat; a hundred of the patterns
# leave one of them out, the rest name what the trees do not have.
make_patterns() {
    awk -v n="$1" 'BEGIN {
        srand(19)
        split("*~|*.sw[op]|.#*|#*#|tmp*|*.py[cod]|/logs/**/*.log|**/cache/**|*.bak[0-9]|[Dd]ebug/|[Bb]in/|*.[Cc]ache|npm-debug.log*|*.sw?", globs, "|")
        for (g in globs) { print globs[g]; --n }
        for (k = 0; k < 100; ++k) { print "f" (k * 200 + 7) ".dat"; --n }
        for (i = 0; i < n; ++i) {
            r = rand()
            if (r < 0.30) print "f" (i + 100000) ".tmp"
            else if (r < 0.55) print "cache" i
            else if (r < 0.70) print "*.e" int(rand() * 100000)
            else if (r < 0.80) print "dir" i "/"
            else if (r < 0.92) print "/d" (i % 400) "/s" i "/old" i ".dat"
            else print "s" (i % 200) "/tmp" i
        }
    }' >"$2"
}

echo "exclusion patterns, $FILES files a side; $(bench_load)"
lists=()
for count in "${COUNTS[@]}"; do
    list=$TREES/patterns-$count
    [[ -s $list ]] || make_patterns "$count" "$list"
    lists+=("$list")
done
base=()
declare -A timed=()
for ((i = 0; i < RUNS; i++)); do
    base+=("$(bench_time "$CLI" --quiet "$TREES/a" "$TREES/b")")
    for list in "${lists[@]}"; do
        timed[$list]+="$(bench_time "$CLI" --quiet --exclude-from "$list" "$TREES/a" "$TREES/b") "
    done
done
m_base=$(printf '%s\n' "${base[@]}" | bench_median)
printf '  no patterns        median %7.3f s\n' "$m_base"
for ((k = 0; k < ${#COUNTS[@]}; k++)); do
    count=${COUNTS[k]}
    target=2
    ((count <= 5000)) && target=1.2
    m=$(printf '%s\n' ${timed[${lists[k]}]} | bench_median)
    printf '  %7d patterns   median %7.3f s, ratio %.2f to no patterns (target <= %s)\n' \
        "$count" "$m" "$(bench_calc "$m / $m_base")" "$target"
done
