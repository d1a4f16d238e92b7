#!/usr/bin/env bash
# Builds the fuzz seed corpus in DIR from the project's sources and listings: each
# source with the listing of the same name behind the separator line, a source without
# a listing on its own, and every file of tests/fixtures/bad as it stands.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
out="${1:?usage: make_seeds.sh DIR}"
mkdir -p "$out"
separator=$'\n=====LST=====\n'
n=0
for src in "$root"/tests/golden/*.src "$root"/tests/fixtures/*.src "$root"/examples/*.src; do
  [ -f "$src" ] || continue
  lst="${src%.*}.lst"
  n=$((n + 1))
  if [ -f "$lst" ]; then
    { cat "$src"; printf '%s' "$separator"; cat "$lst"; } > "$out/seed-$n"
  else
    cp "$src" "$out/seed-$n"
  fi
done
for bad in "$root"/tests/fixtures/bad/*; do
  [ -f "$bad" ] || continue
  n=$((n + 1))
  cp "$bad" "$out/seed-$n"
done
echo "$n seeds in $out"
