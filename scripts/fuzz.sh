#!/usr/bin/env bash
# Fuzzes whole conversion runs for SECONDS (default 60) with libFuzzer, AddressSanitizer
# and UndefinedBehaviorSanitizer, and prints how many inputs were run.
# Findings (crash-*, timeout-*, leak-*, oom-*) land in build-fuzz/findings; each one
# belongs in tests/fixtures/bad once fixed.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"

packages=(cmake make clang libclang-rt-dev)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi

build=build-fuzz
CC=clang CXX=clang++ cmake -S . -B "$build" -DMARNOLT_FUZZ=ON -DMARNOLT_BUILD_TESTS=OFF \
  -DMARNOLT_BUILD_UI=OFF -DMARNOLT_BUILD_BENCH=OFF -DMARNOLT_WERROR=ON >/dev/null
cmake --build "$build" -j"$(nproc)" --target marnolt_fuzz_convert

corpus="$build/corpus"
seeds="$build/seeds"
findings="$build/findings"
rm -rf "$seeds"
mkdir -p "$corpus" "$findings"
tests/fuzz/make_seeds.sh "$seeds"

log="$build/fuzz.log"
status=0
"$build/tests/fuzz/marnolt_fuzz_convert" "$corpus" "$seeds" \
  -dict=tests/fuzz/convert.dict -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
  -max_len=65536 -print_final_stats=1 -artifact_prefix="$findings/" 2>&1 | tee "$log" |
  grep -E '^#[0-9]+.*(pulse|DONE)|ERROR|SUMMARY|Test unit written|ConvertFuzz:' || true
status=${PIPESTATUS[0]}

runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
echo "executions: ${runs:-unknown} in ${seconds} s (log: $log)"
if [ "$status" -ne 0 ]; then
  echo "fuzzing found a fault; the input is in $findings" >&2
fi
exit "$status"
