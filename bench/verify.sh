#!/bin/sh
# Converts small generated programs of every kind and checks that each converts with
# exactly the error count its generator intended. No timing is checked.
# Usage: verify.sh MARNOLT-GENERATE MARNOLT-CONVERT
set -u
if [ $# -ne 2 ]; then
    echo "Usage: $0 MARNOLT-GENERATE MARNOLT-CONVERT" >&2
    exit 2
fi
. "$(dirname "$0")/common.sh"
generate=$1
convert=$2
dir=$(mktemp -d "${TMPDIR:-/tmp}/marnolt-verify-XXXXXX") || exit 2
trap 'rm -rf "$dir"' EXIT

failed=0
for input in realistic:3000 labels:2000 longcalls:2000 skips:2000 longline:100000 stress:3000; do
    kind=${input%%:*}
    size=${input#*:}
    base=$dir/$kind-$size
    if ! expected=$(bench_generate "$generate" "$kind" "$size" "$base") || [ -z "$expected" ]; then
        echo "FAIL $kind $size: the generator failed"
        failed=1
        continue
    fi
    status=0
    "$convert" "$base.src" >"$base.out" 2>"$base.err" || status=$?
    if problem=$(bench_check_conversion "$base" "$status" "$expected"); then
        echo "ok   $kind $size: $expected error(s)"
    else
        echo "FAIL $kind $size: $problem"
        failed=1
    fi
done
exit $failed
