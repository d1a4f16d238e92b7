#!/usr/bin/env bash
# Sets up, builds and runs Marnolt: the window when a display is present, otherwise the
# bundled example converted headless and printed.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/setup.sh
cmake -S . -B build-run -DCMAKE_BUILD_TYPE=Release -DMARNOLT_BUILD_TESTS=OFF \
  -DMARNOLT_BUILD_BENCH=OFF >/dev/null
cmake --build build-run -j"$(nproc)" --target marnolt-convert
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] &&
   cmake --build build-run -j"$(nproc)" --target marnolt >/dev/null 2>&1; then
  exec build-run/ui/marnolt
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp examples/blink.src examples/blink.lst "$work/"
status=0
build-run/marnolt-convert "$work/blink.src" || status=$?
[ -f "$work/blink.asm" ] && cat "$work/blink.asm"
exit "$status"
