#!/bin/sh
# The benchmark of the headless command: builds it in Release, generates the programs,
# times the conversions with hyperfine and weighs their peak memory with GNU time, then
# prints a markdown summary of every figure against its target. bench/README.md explains
# the figures.
set -u

usage() {
    cat <<'EOF'
Usage: bench/run.sh [options]
Builds marnolt-convert and marnolt-generate in Release (build-bench/, or
$MARNOLT_BENCH_BUILD), generates the benchmark's programs, times the conversions
with hyperfine, pinned to one processor, and measures their peak memory with
/usr/bin/time. Prints a markdown summary on standard output (hyperfine's own
output goes to standard error) and leaves it, with hyperfine's JSON, markdown
and CSV exports, in the work directory.

  --quick         divide every size by 10
  --workdir DIR   the work directory (default: build-bench/bench-work)
  --runs N        timed runs per command (default 10)
  --warmup N      untimed runs before them (default 2)
  --cpu N         the processor the commands are pinned to (default 0)
  --seed N        seed of the generated programs (default 1)
  --no-window     leave out the run through the window
  --keep          keep the generated programs and their conversions
  --check         exit with 1 when a target is missed, too
  --help          show this text

Exit status: 0 every conversion did what was expected (and with --check, every
target was met), 1 otherwise, 2 the benchmark could not run.
EOF
}

die() {
    echo "run.sh: $*" >&2
    exit 2
}

number() {
    case $2 in
    '' | *[!0-9]*) die "$1 needs a number, not '$2'" ;;
    esac
}

root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/bench/common.sh"
build=${MARNOLT_BENCH_BUILD:-$root/build-bench}
work=$build/bench-work
scale=1
runs=10
warmup=2
cpu=0
seed=1
window=yes
keep=no
check=no
while [ $# -gt 0 ]; do
    case $1 in
    --help | -h)
        usage
        exit 0
        ;;
    --quick) scale=10 ;;
    --no-window) window=no ;;
    --keep) keep=yes ;;
    --check) check=yes ;;
    --workdir | --runs | --warmup | --cpu | --seed)
        [ $# -ge 2 ] || die "$1 needs a value"
        case $1 in
        --workdir) work=$2 ;;
        --runs) number "$1" "$2" && runs=$2 ;;
        --warmup) number "$1" "$2" && warmup=$2 ;;
        --cpu) number "$1" "$2" && cpu=$2 ;;
        --seed) number "$1" "$2" && seed=$2 ;;
        esac
        shift
        ;;
    *)
        usage >&2
        die "unknown argument '$1'"
        ;;
    esac
    shift
done
[ "$runs" -ge 2 ] || die "--runs must be at least 2"
for tool in cmake hyperfine taskset awk /usr/bin/time; do
    command -v "$tool" >/dev/null 2>&1 || die "$tool is missing (scripts/setup.sh installs it)"
done
mkdir -p "$work" || die "cannot make the work directory $work"
work=$(cd "$work" && pwd)

# --- Build -----------------------------------------------------------------------------

log=$work/build.log
jobs=$(nproc 2>/dev/null || echo 2)
echo "building in $build (log: $log) ..." >&2
if ! {
    cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DMARNOLT_BUILD_TESTS=OFF &&
        cmake --build "$build" -j"$jobs" --target marnolt-convert marnolt-generate
} >"$log" 2>&1; then
    cat "$log" >&2
    die "the build failed"
fi
convert=$build/marnolt-convert
generate=$build/bench/marnolt-generate
driver=
# The window driver needs Qt 6; without it the window comparison is left out.
if [ "$window" = yes ] &&
    cmake --build "$build" -j"$jobs" --target marnolt-bench-window >"$work/window-build.log" 2>&1; then
    driver=$build/bench/marnolt-bench-window
fi

# --- Helpers ---------------------------------------------------------------------------

# The argument quoted for a command line that hyperfine splits like a shell.
q() {
    printf "'%s'" "$(printf '%s' "$1" | sed "s/'/'\\\\''/g")"
}

# Arithmetic and comparisons on decimals, through awk.
calc() {
    awk "BEGIN { printf \"$1\", $2 }"
}
at_most() {
    awk "BEGIN { exit !(($1) <= ($2)) }"
}

style=basic
[ -t 2 ] && style=full
# measure NAME -n LABEL COMMAND ...: one hyperfine run over the commands, every one pinned
# to the same processor; the exports land in the work directory as NAME.json, .md and
# .csv. The commands run without a shell, their output sent to /dev/null. The exit
# status of the converter (1 when lines were untranslatable) is checked on its own runs.
measure() {
    measure_name=$1
    shift
    echo "timing $measure_name ..." >&2
    taskset -c "$cpu" hyperfine -N --ignore-failure --output=null --style "$style" \
        --warmup "$warmup" --runs "$runs" --export-json "$work/$measure_name.json" \
        --export-markdown "$work/$measure_name.md" --export-csv "$work/$measure_name.csv" \
        "$@" >&2 || die "hyperfine failed on $measure_name"
    tail -n +2 "$work/$measure_name.csv" >>"$work/medians.csv"
}

# The median time in seconds of the command labelled $1, from the latest measure of it, or
# from the exports $2 when given.
median() {
    awk -F, -v label="$1" '$1 == label { m = $4 } END { printf "%.4f", m }' \
        "${2:-$work/medians.csv}"
}

# The mean processor time (user and system) in seconds of the command labelled $1: on a
# busy machine it shows what the wall time hides.
cpu_time() {
    awk -F, -v label="$1" '$1 == label { c = $5 + $6 } END { printf "%.4f", c }' "$work/medians.csv"
}

missed=0
failed=0
summary=$work/summary.md
# verdict CHECK FIGURE TARGET MET: a row of the summary. MET is yes or no for a target,
# failed for a conversion that went wrong, - where there is no target.
verdict() {
    case $4 in
    yes) result=PASS ;;
    no)
        result=FAIL
        missed=$((missed + 1))
        ;;
    failed)
        result=FAIL
        failed=$((failed + 1))
        ;;
    *) result=- ;;
    esac
    printf '| %s | %s | %s | %s |\n' "$1" "$2" "$3" "$result" >>"$work/checks.md"
}

# --- Inputs ----------------------------------------------------------------------------

inputs="realistic:10000 realistic:100000 realistic:1000000 labels:10000 labels:100000
longcalls:10000 longcalls:100000 skips:10000 skips:100000 longline:1000000 longline:10000000
stress:100000 stress:1000000"
scaled=
for input in $inputs; do
    scaled="$scaled ${input%%:*}:$((${input#*:} / scale))"
done
inputs=$scaled
small=realistic-$((10000 / scale))
middle=realistic-$((100000 / scale))
large=realistic-$((1000000 / scale))
stress=stress-$((1000000 / scale))

cleanup() {
    if [ "$keep" = no ]; then
        for input in $inputs; do
            base=$work/${input%%:*}-${input#*:}
            rm -f "$base.src" "$base.lst" "$base.asm" "$base.out" "$base.err" "$base.gen" \
                "$base.mem" "$base.awk"
        done
    fi
}
trap cleanup EXIT
trap 'exit 2' INT TERM HUP
# The exports of an earlier run, which may have had other sizes, would mislead.
for prefix in vs-awk growth window; do
    rm -f "$work/$prefix"-*.json "$work/$prefix"-*.md "$work/$prefix"-*.csv
done
rm -f "$work/medians.csv" "$work/checks.md" "$summary"

# --- Conversions checked, peak memory -------------------------------------------------

# The memory a conversion may take: 64 MiB, and four bytes for each byte of its source,
# listing and output.
printf '| Input | Source lines | Source + listing MB | Output MB | Median s | Lines/s | Input MB/s | Peak MiB | Limit MiB | Errors |\n|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n' >"$work/inputs.md"
: >"$work/inputs.txt"
for input in $inputs; do
    name=${input%%:*}-${input#*:}
    base=$work/$name
    echo "generating and converting $name ..." >&2
    expected=$(bench_generate "$generate" "${input%%:*}" "${input#*:}" "$base" "$seed")
    [ -n "$expected" ] || die "marnolt-generate failed on $name"
    status=0
    taskset -c "$cpu" /usr/bin/time -o "$base.mem" -f %M "$convert" "$base.src" \
        >"$base.out" 2>"$base.err" || status=$?
    if ! problem=$(bench_check_conversion "$base" "$status" "$expected"); then
        echo "run.sh: $name: $problem" >&2
        verdict "conversion of $name" "$problem" "exit status and $expected error(s)" failed
        continue
    fi
    lines=$(sed -n 's/.*\.src: \([0-9][0-9]*\) lines,.*/\1/p' "$base.gen")
    bytes=$(($(wc -c <"$base.src") + $(wc -c <"$base.lst")))
    output=$(wc -c <"$base.asm")
    peak=$(tail -n 1 "$base.mem")
    limit=$((65536 + 4 * (bytes + output) / 1024))
    echo "$name $lines $bytes $output $peak $limit $expected" >>"$work/inputs.txt"
    # The program of a million lines is held to 24 MiB whatever its size.
    [ "$lines" -ge 1000000 ] && [ "${input%%:*}" != longline ] && [ "$limit" -gt 24576 ] &&
        limit=24576
    met=no
    [ "$peak" -le "$limit" ] && met=yes
    verdict "peak memory, $name" "$(calc %.1f "$peak / 1024") MiB" \
        "at most $(calc %.1f "$limit / 1024") MiB" $met
done

# --- Times -----------------------------------------------------------------------------

# converter_vs_awk NAME TARGET: the converter and a plain copy of the same lines into a
# file, as the converter writes one (the source and the listing twice, the yardstick the
# targets were set with), in one hyperfine run.
converter_vs_awk() {
    base=$work/$1
    measure "vs-awk-$1" -n "marnolt-convert $1" "$(q "$convert") $(q "$base.src")" \
        -n "awk $1" "awk -v out=$(q "$base.awk") '{ print > out }' $(q "$base.src") $(q "$base.lst") $(q "$base.lst")"
    own=$(median "marnolt-convert $1")
    copy=$(median "awk $1")
    ratio=$(calc %.2f "$own / ($copy > 1e-6 ? $copy : 1e-6)")
    met=no
    at_most "$ratio" "$2" && met=yes
    busy="processor time $(cpu_time "marnolt-convert $1") s / $(cpu_time "awk $1") s"
    verdict "marnolt-convert / awk, $1 ($own s / $copy s; $busy)" "$ratio" "at most $2" $met
}
converter_vs_awk "$large" 1.0
converter_vs_awk "$stress" 1.2
converter_vs_awk "$small" 1.5

# The time at ten times the size, for each kind of input.
for kind in realistic labels longcalls skips longline stress; do
    sizes=
    for input in $inputs; do
        [ "${input%%:*}" = "$kind" ] && sizes="$sizes ${input#*:}"
    done
    # shellcheck disable=SC2086 # the sizes are words on purpose
    set -- $sizes
    # realistic comes in three sizes: its growth is taken from the two largest.
    [ $# -eq 3 ] && shift
    one=$kind-$1
    ten=$kind-$2
    measure "growth-$kind" -n "marnolt-convert $one" "$(q "$convert") $(q "$work/$one.src")" \
        -n "marnolt-convert $ten" "$(q "$convert") $(q "$work/$ten.src")"
    first=$(median "marnolt-convert $one")
    second=$(median "marnolt-convert $ten")
    ratio=$(calc %.2f "$second / ($first > 1e-6 ? $first : 1e-6)")
    met=no
    at_most "$ratio" 10.5 && met=yes
    verdict "growth, $one to $ten ($first s / $second s)" "$ratio" "at most 10.5" $met
done

# The same conversion through the window, off screen when there is no display.
if [ -n "$driver" ]; then
    [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] || export QT_QPA_PLATFORM=offscreen
    base=$work/$middle
    expected=$(awk -v n="$middle" '$1 == n { print $7 }' "$work/inputs.txt")
    status=0
    "$driver" "$base.src" >"$base.out" 2>"$base.err" || status=$?
    if ! problem=$(bench_check_conversion "$base" "$status" "${expected:--1}"); then
        echo "run.sh: window, $middle: $problem" >&2
        verdict "conversion of $middle through the window" "$problem" \
            "exit status and ${expected:-?} error(s)" failed
    else
        measure "window-$middle" -n "marnolt-convert $middle" "$(q "$convert") $(q "$base.src")" \
            -n "marnolt-bench-window $middle" "$(q "$driver") $(q "$base.src")"
        own=$(median "marnolt-convert $middle")
        shown=$(median "marnolt-bench-window $middle")
        verdict "window / headless, $middle ($shown s / $own s, Qt's start included)" \
            "$(calc %.2f "$shown / ($own > 1e-6 ? $own : 1e-6)")" "none" -
    fi
fi

# --- Summary ---------------------------------------------------------------------------

# The exports an input's time is taken from: its growth run, where it has one.
timed_in() {
    if grep -q "^marnolt-convert $1," "$work/growth-${1%%-*}.csv" 2>/dev/null; then
        echo "$work/growth-${1%%-*}.csv"
    else
        echo "$work/medians.csv"
    fi
}
while read -r name lines bytes output peak limit expected; do
    awk -v name="$name" -v lines="$lines" -v bytes="$bytes" -v output="$output" \
        -v time="$(median "marnolt-convert $name" "$(timed_in "$name")")" -v peak="$peak" \
        -v limit="$limit" -v errors="$expected" '
        function grouped(n,   s) {
            s = sprintf("%.0f", n)
            while (s ~ /[0-9][0-9][0-9][0-9]/)
                sub(/[0-9][0-9][0-9]($|,)/, ",&", s)
            return s
        }
        BEGIN {
            t = time > 1e-6 ? time : 1e-6
            # A single long line has no meaningful rate in lines.
            rate = lines >= 100 ? grouped(lines / t) : "-"
            printf "| %s | %s | %.1f | %.1f | %.3f | %s | %.1f | %.1f | %.1f | %s |\n", name,
                grouped(lines), bytes / 1e6, output / 1e6, time, rate, bytes / 1e6 / t,
                peak / 1024, limit / 1024, grouped(errors)
        }'
done <"$work/inputs.txt" >>"$work/inputs.md"

sizes_said="full sizes"
[ "$scale" -eq 1 ] || sizes_said="sizes divided by $scale"
cpu_name=$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo 2>/dev/null | head -n 1)
{
    echo "# Benchmark of marnolt-convert, $(date '+%Y-%m-%d %H:%M')"
    echo
    echo "${cpu_name:-unknown processor}, $(nproc 2>/dev/null || echo '?') processor(s);" \
        "every command pinned to processor $cpu; median of $runs runs after $warmup warm-up" \
        "run(s); $sizes_said."
    echo
    cat "$work/inputs.md"
    echo
    echo "| Check | Figure | Target | Result |"
    echo "|---|---:|---|---|"
    cat "$work/checks.md"
    echo
    echo "$failed failed conversion(s), $missed missed target(s)."
    [ -n "$driver" ] ||
        echo "The window was not measured (--no-window, or marnolt-bench-window not built)."
} >"$summary"
rm -f "$work/inputs.md" "$work/inputs.txt" "$work/checks.md" "$work/medians.csv"
cat "$summary"
echo "Exports of hyperfine and this summary: $work" >&2
[ "$keep" = yes ] && echo "Generated programs kept in $work" >&2

[ "$failed" -eq 0 ] || exit 1
[ "$check" = no ] || [ "$missed" -eq 0 ] || exit 1
exit 0
