#!/usr/bin/env bash
# Builds the two programs where needed and starts the window. With --cli the rest of the
# arguments go to the terminal front end: ./run.sh --cli DIR1 DIR2 [options]
#
# Only the programs are built (the tests are ./test.sh's job). When no source is newer than the
# last build, nothing is checked or built, so the program starts at once.
set -euo pipefail
cd "$(dirname "$0")"

BUILD_DIR=${BUILD_DIR:-build}
STAMP="$BUILD_DIR/.programs-built"
WINDOW="$BUILD_DIR/app/dolvanik"
CLI="$BUILD_DIR/cli/dolvanik-cli"

programs_up_to_date() {
    [[ -f $STAMP && -x $WINDOW && -x $CLI ]] || return 1
    local newer
    newer=$(find CMakeLists.txt app cli engine frame platform remote res results rows settings \
        transfer ui -newer "$STAMP" -type f -print -quit)
    [[ -z $newer ]]
}

if ! programs_up_to_date; then
    source scripts/packages.sh
    dolvanik_ensure_program_packages
    # A build directory that ./test.sh configured keeps its settings (tests included).
    if [[ ! -f $BUILD_DIR/CMakeCache.txt ]]; then
        cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDOLVANIK_BUILD_TESTS=OFF
    fi
    cmake --build "$BUILD_DIR" -j"$(nproc)" --target dolvanik dolvanik-cli
    touch "$STAMP"
fi

if [[ ${1:-} == --cli ]]; then
    shift
    exec "$CLI" "$@"
fi
exec "$WINDOW" "$@"
