#!/usr/bin/env bash
# Sets up the machine, builds everything with AddressSanitizer and UndefinedBehaviorSanitizer,
# and runs the tests.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
build=${TR_TEST_BUILD_DIR:-build/test}
jobs=${TR_JOBS:-$(nproc)}
cmake -S . -B "$build" -G Ninja -DTR_SANITIZE=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$jobs"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
ctest --test-dir "$build" --output-on-failure -j "$jobs" --timeout 600
