#!/usr/bin/env bash
# Sets up, builds and runs Marnolt: the window when a display is present, otherwise the
# bundled example converted headless and printed. The set-up's and the build's output go
# to build-run/build.log, which is shown only when they fail.
set -euo pipefail
cd "$(dirname "$0")"
build=build-run
log=$build/build.log
mkdir -p "$build"

# A note while the user waits, on a terminal only, wiped once the build is done.
note() {
  if [ -t 2 ]; then printf '%s' "$1" >&2; fi
}
note "Building Marnolt (log: $log) ..."
if ! { ./scripts/setup.sh &&
       cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DMARNOLT_BUILD_TESTS=OFF \
         -DMARNOLT_BUILD_BENCH=OFF &&
       cmake --build "$build" -j"$(nproc)"; } >"$log" 2>&1; then
  note $'\r\033[K'
  cat "$log" >&2
  echo "run.sh: the build failed (its output is above, and in $log)" >&2
  exit 1
fi
note $'\r\033[K'

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -x "$build/ui/marnolt" ]; then
  exec "$build/ui/marnolt"
fi
convert=$PWD/$build/marnolt-convert
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp examples/blink.src examples/blink.lst "$work/"
status=0
(cd "$work" && "$convert" blink.src) || status=$?
if [ -f "$work/blink.asm" ]; then cat "$work/blink.asm"; fi
exit "$status"
