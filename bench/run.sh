#!/bin/sh
# Builds the benchmark in Release and runs it; the arguments go to marnolt-bench
# (--help lists them). The build directory is build-bench, or $MARNOLT_BENCH_BUILD.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${MARNOLT_BENCH_BUILD:-$root/build-bench}
jobs=$(nproc 2>/dev/null || echo 2)

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DMARNOLT_BUILD_TESTS=OFF >&2
cmake --build "$build" -j"$jobs" --target marnolt-convert marnolt-generate marnolt-bench >&2
# The window driver needs Qt 6; without it the window comparison is left out.
if ! cmake --build "$build" -j"$jobs" --target marnolt-bench-window >/dev/null 2>&1; then
    echo "run.sh: marnolt-bench-window not built; the window comparison is left out" >&2
fi
exec "$build/bench/marnolt-bench" "$@"
