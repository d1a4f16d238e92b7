#!/usr/bin/env bash
# Builds the window and saves pictures of it on a virtual X display, for the README:
# docs/window.png (as it opens) and docs/window-help.png (with the help shown).
# Usage: scripts/screenshot.sh [BUILD_DIR]   (default: build)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
case $build in /*) ;; *) build=$PWD/$build ;; esac

if ! command -v xvfb-run >/dev/null || ! command -v xauth >/dev/null; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends xvfb xauth
fi

if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" >/dev/null
fi
cmake --build "$build" --target marnolt -j"$(nproc)"
marnolt=$build/ui/marnolt
if [ ! -x "$marnolt" ]; then
  echo "screenshot.sh: $marnolt was not built (is Qt 6 installed?)" >&2
  exit 1
fi

mkdir -p "$root/docs"
runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT
# One display at 96 dpi and a fixed style, so that the pictures do not depend on the
# desktop the script happens to run from.
shoot() {
  env -u QT_SCALE_FACTOR -u QT_SCREEN_SCALE_FACTORS XDG_RUNTIME_DIR="$runtime" \
    QT_QPA_PLATFORM=xcb QT_STYLE_OVERRIDE=Fusion \
    xvfb-run -a -s "-screen 0 1024x768x24 -dpi 96" "$marnolt" --screenshot "$@"
}
shoot "$root/docs/window.png"
shoot "$root/docs/window-help.png" --show-help
echo "Saved $root/docs/window.png and $root/docs/window-help.png"
