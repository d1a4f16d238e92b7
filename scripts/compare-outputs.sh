#!/usr/bin/env bash
# Converts every golden file, fixture, example and a set of generated programs with two
# builds of marnolt-convert and compares what each wrote: the output files, standard output,
# standard error and the exit status.
# Usage: scripts/compare-outputs.sh REFERENCE-CONVERT NEW-CONVERT GENERATE [LINES]
set -u
ref=$(realpath "$1"); new=$(realpath "$2"); gen=$(realpath "$3"); lines=${4:-3000}
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
cases=0; diffs=0

# run_case DIR SRC ARGS...: DIR copied afresh for each binary, SRC converted inside it.
run_case() {
    local dir=$1 src=$2; shift 2
    local n; cases=$((cases + 1)); n=$cases
    for side in ref new; do
        local bin=$ref; [ $side = new ] && bin=$new
        rm -rf "$work/$side"; mkdir -p "$work/$side"; cp -r "$dir/." "$work/$side/"
        (cd "$work/$side" && "$bin" "$@" "$src" >"$work/$side.out" 2>"$work/$side.err"
         echo $? >"$work/$side.rc")
    done
    if ! diff -r "$work/ref" "$work/new" >/dev/null || ! cmp -s "$work/ref.out" "$work/new.out" ||
        ! cmp -s "$work/ref.err" "$work/new.err" || ! cmp -s "$work/ref.rc" "$work/new.rc"; then
        diffs=$((diffs + 1))
        echo "DIFFERS: $dir/$src $*"
        diff -r "$work/ref" "$work/new" | head -20
        diff "$work/ref.out" "$work/new.out" | head -5
        diff "$work/ref.err" "$work/new.err" | head -5
        diff "$work/ref.rc" "$work/new.rc"
    fi
}

while IFS= read -r src; do
    dir=$(dirname "$src"); base=$(basename "$src")
    run_case "$dir" "$base"
    run_case "$dir" "$base" --without-listing
    run_case "$dir" "$base" -p 16F877
    run_case "$dir" "$base" --without-listing -p 16C57
done < <(find "$root/tests/golden" "$root/tests/fixtures" "$root/examples" -type f \
    -iname '*.src' | sort)

# A fuzz finding holds a source and, behind a =====LST===== line, its listing.
for f in "$root"/tests/fixtures/bad/*.fuzz; do
    d="$work/fuzz/$(basename "$f" .fuzz)"; mkdir -p "$d"
    awk -v s="$d/prog.src" -v l="$d/prog.lst" 'BEGIN { o = s; ORS = "" }
        $0 == "=====LST=====" || $0 == "=====LST=====\r" { o = l; next }
        { print $0 "\n" > o }' "$f"
    run_case "$d" prog.src
    run_case "$d" prog.src --without-listing
done

mkdir -p "$work/gen"
for kind in realistic labels longcalls skips longline stress; do
    for seed in 1 2 3; do
        d="$work/gen/$kind-$seed"; mkdir -p "$d"
        "$gen" --kind "$kind" --seed "$seed" "$lines" "$d/prog" >/dev/null
        run_case "$d" prog.src
        run_case "$d" prog.src --without-listing
    done
done
echo "$cases cases, $diffs differ"
[ "$diffs" -eq 0 ]
