#!/usr/bin/env bash
# Sets up, builds and runs Marnolt: the window when a display is present, otherwise the
# bundled example converted headless and printed.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j"$(nproc)"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -x build/ui/marnolt ]; then
  exec build/ui/marnolt
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp examples/blink.src examples/blink.lst "$work/"
status=0
build/marnolt-convert "$work/blink.src" || status=$?
[ -f "$work/blink.asm" ] && cat "$work/blink.asm"
exit "$status"
