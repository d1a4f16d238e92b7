#!/bin/sh
# Converts every golden file, fixture, example and generated benchmark program with two
# builds of marnolt-convert and reports every difference in the output file, standard
# output, standard error or exit status. Used to show that a change to the converter
# leaves its results as they were.
#
# Usage: scripts/compare-outputs.sh OLD-CONVERT NEW-CONVERT [GENERATE]
# GENERATE is marnolt-generate (default: build/bench/marnolt-generate).
# Exit status: 0 no difference, 1 some difference, 2 could not run.
set -u
[ $# -ge 2 ] || { echo "usage: $0 OLD-CONVERT NEW-CONVERT [GENERATE]" >&2; exit 2; }
old=$(realpath "$1") || exit 2
new=$(realpath "$2") || exit 2
root=$(cd "$(dirname "$0")/.." && pwd)
generate=${3:-$root/build/bench/marnolt-generate}
work=$(mktemp -d) || exit 2
trap 'rm -rf "$work"' EXIT
mkdir "$work/inputs" "$work/old" "$work/new"

# Every source to convert, copied under a short name with its listing beside it.
n=0
for src in "$root"/tests/golden/*.src "$root"/tests/fixtures/*.src \
    "$root"/tests/fixtures/*/*.src "$root"/examples/*.src; do
    [ -f "$src" ] || continue
    n=$((n + 1))
    name=in$n-$(basename "$src" .src)
    cp "$src" "$work/inputs/$name.src"
    [ -f "${src%.src}.lst" ] && cp "${src%.src}.lst" "$work/inputs/$name.lst"
done
for kind in realistic labels longcalls skips longline stress; do
    for seed in 1 2 3; do
        size=3000
        [ "$kind" = longline ] && size=20000
        "$generate" --kind "$kind" --seed "$seed" "$size" "$work/inputs/$kind-$seed" \
            >/dev/null || { echo "$0: marnolt-generate failed" >&2; exit 2; }
    done
done

# run BIN DIR NAME MODE: one conversion in DIR, by relative names, so that the messages of
# both builds name the same files.
run() {
    (
        cd "$2" || exit 2
        if [ "$4" = listing ]; then
            "$1" -o "$3.$4.asm" "$3.src" >"$3.$4.out" 2>"$3.$4.err"
        else
            "$1" --without-listing -o "$3.$4.asm" "$3.src" >"$3.$4.out" 2>"$3.$4.err"
        fi
        echo $? >"$3.$4.status"
    )
}

cp "$work"/inputs/* "$work/old/"
cp "$work"/inputs/* "$work/new/"
different=0
count=0
for src in "$work"/inputs/*.src; do
    name=$(basename "$src" .src)
    for mode in listing alone; do
        run "$old" "$work/old" "$name" "$mode"
        run "$new" "$work/new" "$name" "$mode"
        count=$((count + 1))
        for part in asm out err status; do
            a=$work/old/$name.$mode.$part
            b=$work/new/$name.$mode.$part
            if [ -e "$a" ] || [ -e "$b" ]; then
                if ! cmp -s "$a" "$b"; then
                    echo "differs: $name ($mode) .$part"
                    different=$((different + 1))
                fi
            fi
        done
    done
done
echo "$count conversion(s) compared, $different difference(s)"
[ "$different" -eq 0 ]
