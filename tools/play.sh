#!/usr/bin/env bash
# Sets up the machine, builds the game and runs it: in a window when a display is there, else headless.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
build=${TR_PLAY_BUILD_DIR:-build/release}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTR_TESTS=OFF -DTR_BENCH=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target tumbo_rocket
# A display (X11 or Wayland) opens the game in a window; without one, --window is dropped and
# the game plays headless. Without arguments: the window, or three runs with the scripted pilot.
display=""
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then display=yes; fi
if [ $# -eq 0 ]; then
  if [ -n "$display" ]; then set -- --window; else set -- --runs 3; fi
fi
args=()
for a in "$@"; do
  [ "$a" = "--window" ] && [ -z "$display" ] && continue
  args+=("$a")
done
[ ${#args[@]} -eq 0 ] && args=(--runs 3)
set -- "${args[@]}"
case " $* " in
  *" --window "*) echo "play.sh: a display is there: playing in a window" >&2 ;;
  *) if [ -n "$display" ]; then echo "play.sh: playing headless" >&2; else echo "play.sh: no display: playing headless" >&2; fi ;;
esac
exec "$build/app/tumbo_rocket" "$@"
