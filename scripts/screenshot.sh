#!/usr/bin/env bash
# Builds the window and saves pictures of it on a virtual X display, for the README:
# docs/window.png (as it opens), docs/window-help.png (with the help shown), and the help
# shown again with a desktop font of 11 points (docs/window-11pt.png) and at 150 % scale
# (docs/window-150.png), where nothing may be cut off.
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
# desktop the script happens to run from. Arguments: the scale factor, then marnolt's.
shoot() {
  local scale=$1
  shift
  env -u QT_SCALE_FACTOR -u QT_SCREEN_SCALE_FACTORS -u QT_ENABLE_HIGHDPI_SCALING \
    QT_SCALE_FACTOR="$scale" XDG_RUNTIME_DIR="$runtime" QT_QPA_PLATFORM=xcb \
    QT_STYLE_OVERRIDE=Fusion \
    xvfb-run -a -s "-screen 0 1024x768x24 -dpi 96" "$marnolt" --screenshot "$@"
}
shoot 1 "$root/docs/window.png"
shoot 1 "$root/docs/window-help.png" --show-help
shoot 1 "$root/docs/window-11pt.png" --show-help --font-size 11
shoot 1.5 "$root/docs/window-150.png" --show-help
echo "Saved docs/window.png, docs/window-help.png, docs/window-11pt.png and docs/window-150.png"
