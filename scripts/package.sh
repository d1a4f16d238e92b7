#!/usr/bin/env bash
# Makes the Debian package with cpack -G DEB, lists what it installs and checks that the
# programs, the desktop entry, the icon and the manual page are among it.
# Usage: scripts/package.sh [BUILD_DIR]   (default: build-run, the Release build of run.sh)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-run}
case $build in /*) ;; *) build=$PWD/$build ;; esac

"$root/scripts/setup.sh"
log=$build/package.log
mkdir -p "$build"
make_package() {
  if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DMARNOLT_BUILD_TESTS=OFF \
      -DMARNOLT_BUILD_BENCH=OFF || return 1
  fi
  cmake --build "$build" -j"$(nproc)" || return 1
  rm -f "$build"/marnolt_*.deb
  (cd "$build" && cpack -G DEB)
}
if ! make_package >"$log" 2>&1; then
  cat "$log" >&2
  echo "package.sh: the package was not made (its log is above, and in $log)" >&2
  exit 1
fi

deb=$(ls "$build"/marnolt_*.deb)
contents=$(dpkg-deb -c "$deb")
echo "$deb:"
echo "$contents"
dpkg-deb -f "$deb" Package Version Architecture Depends Suggests

status=0
for file in usr/bin/marnolt usr/bin/marnolt-convert usr/share/applications/marnolt.desktop \
            usr/share/icons/hicolor/scalable/apps/marnolt.svg \
            usr/share/man/man1/marnolt-convert.1.gz; do
  if ! grep -q " \./$file\$" <<<"$contents"; then
    echo "package.sh: $file is not in the package" >&2
    status=1
  fi
done
# The dependencies come from the binaries: the C and C++ run-times and Qt's widgets.
depends=$(dpkg-deb -f "$deb" Depends)
for library in libc6 libstdc++6 libqt6widgets6; do
  if ! grep -q "$library" <<<"$depends"; then
    echo "package.sh: the package does not depend on $library" >&2
    status=1
  fi
done
exit "$status"
