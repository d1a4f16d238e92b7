#!/usr/bin/env bash
# Sets up, builds and runs every test: the normal build, then the sanitizer build.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/setup.sh
jobs=$(nproc)
cmake -S . -B build -DMARNOLT_WERROR=ON >/dev/null
cmake --build build -j"$jobs"
(cd build && ctest --output-on-failure -j"$jobs")

# Every test again, the window's included, with AddressSanitizer and UndefinedBehavior-
# Sanitizer; any report fails the run. -O1 with line tables only builds in half the time
# of -O2 -g and still names file and line.
cmake -S . -B build-asan -DMARNOLT_WERROR=ON -DMARNOLT_SANITIZE=ON -DMARNOLT_BUILD_BENCH=OFF \
  -DMARNOLT_BUILD_UI=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" >/dev/null
cmake --build build-asan -j"$jobs"
(cd build-asan &&
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --output-on-failure -j"$jobs")

