# Shell functions shared by bench/run.sh and bench/verify.sh; sourced, not run.
# POSIX sh.

# bench_generate GENERATE KIND SIZE BASE [SEED]: writes BASE.src and BASE.lst, keeps what the
# generator said in BASE.gen and prints the number of lines it made untranslatable on
# purpose.
bench_generate() {
    "$1" --kind "$2" --seed "${5:-1}" "$3" "$4" >"$4.gen" || return 1
    sed -n 's/.*; \([0-9][0-9]*\) line(s) untranslatable$/\1/p' "$4.gen"
}

# bench_reported_errors FILE: the count in the conversion's closing line
# "FILE: N error(s) were detected during conversion." (the window's has no "FILE: "), or
# nothing when that line is missing.
bench_reported_errors() {
    sed -n 's/^\(.*: \)\{0,1\}\([0-9][0-9]*\) error(s) were detected during conversion\.$/\2/p' "$1" |
        tail -n 1
}

# bench_check_conversion BASE STATUS EXPECTED: whether a conversion of BASE.src, which
# exited with STATUS and wrote its standard output to BASE.out, did what the generator
# intended. Prints what went wrong, if anything, and returns 1 then.
bench_check_conversion() {
    bench_reported=$(bench_reported_errors "$1.out")
    # The command exits with 1 exactly when some line could not be translated.
    bench_status=0
    [ "$3" -eq 0 ] || bench_status=1
    if [ "$2" -ne "$bench_status" ]; then
        echo "exit status $2, expected $bench_status: $(head -c 300 "$1.err" 2>/dev/null)"
        return 1
    fi
    if [ -z "$bench_reported" ]; then
        echo "no error count in the output, expected $3"
        return 1
    fi
    if [ "$bench_reported" != "$3" ]; then
        echo "reported $bench_reported error(s), expected $3"
        return 1
    fi
    if [ ! -s "$1.asm" ]; then
        echo "no output file $1.asm"
        return 1
    fi
    return 0
}
