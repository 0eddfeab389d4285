#!/usr/bin/env bash
# Remakes the window's reference screenshots in tests/frontend/references/ (under Xvfb, with
# Mesa's software renderer, as the screenshot tests see them).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
build=${TR_TEST_BUILD_DIR:-build/test}
cmake -S . -B "$build" -G Ninja -DTR_SANITIZE=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "${TR_JOBS:-6}" --target tests_frontend
mkdir -p tests/frontend/references
TR_REMAKE_REFERENCES=1 "$build/tests/tests_frontend" --gtest_filter='ScreenshotTest.*:RunInWindowTest.*'
