#!/usr/bin/env bash
# Sets up the machine, builds the game and runs it (headless unless --window is given).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
build=${TR_PLAY_BUILD_DIR:-build/release}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTR_TESTS=OFF -DTR_BENCH=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target tumbo_rocket
# Without arguments: three runs with the scripted pilot.
if [ $# -eq 0 ]; then set -- --runs 3; fi
exec "$build/app/tumbo_rocket" "$@"
