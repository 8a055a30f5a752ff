#!/usr/bin/env bash
# Installs what is missing, builds, and starts the window. With --cli the rest of the arguments
# go to the terminal front end: ./run.sh --cli DIR1 DIR2 [options]
set -euo pipefail
cd "$(dirname "$0")"
source scripts/packages.sh
dolvanik_ensure_packages

BUILD_DIR=${BUILD_DIR:-build}
cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD_DIR" -j"$(nproc)" >/dev/null

if [[ ${1:-} == --cli ]]; then
    shift
    exec "$BUILD_DIR/cli/dolvanik-cli" "$@"
fi
if [[ -x "$BUILD_DIR/frame/dolvanik" ]]; then
    exec "$BUILD_DIR/frame/dolvanik" "$@"
fi
exec "$BUILD_DIR/cli/dolvanik-cli" --help
