#!/usr/bin/env bash
# Makes docs/conversion.md, the table of what each Parallax instruction becomes, by
# converting tests/fixtures/conversion.src (with conversion.lst) with marnolt-convert.
#
#   scripts/conversion-doc.sh                    build marnolt-convert in build/ (or in
#                                                $MARNOLT_BUILD_DIR), write the page
#   scripts/conversion-doc.sh CONVERT            use that marnolt-convert, write the page
#   scripts/conversion-doc.sh --check [CONVERT]  fail when the page differs from what it makes
#
# In the fixture, ";#" starts a section, ";>" is a line of its text, ";|" starts a row (the
# source lines up to the next such line) and ";." ends the rows. These comment lines pass
# through the conversion unchanged, so they mark the same places in the output.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
fixture=$root/tests/fixtures/conversion.src
page=$root/docs/conversion.md
regenerate="scripts/conversion-doc.sh"

check=0
if [ "${1:-}" = --check ]; then
  check=1
  shift
fi
if [ "${1:-}" = --help ] || [ $# -gt 1 ]; then
  sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//'
  exit 2
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

convert=${1:-}
if [ -z "$convert" ]; then
  build=${MARNOLT_BUILD_DIR:-$root/build}
  if ! { cmake -S "$root" -B "$build" &&
         cmake --build "$build" -j2 --target marnolt-convert; } >"$work/build.log" 2>&1; then
    cat "$work/build.log" >&2
    echo "conversion-doc: building marnolt-convert in $build failed" >&2
    exit 1
  fi
  convert=$build/marnolt-convert
fi

# Lines that cannot be translated are part of the page: status 1 is expected.
status=0
"$convert" -q -o "$work/conversion.asm" "$fixture" 2>"$work/convert.err" || status=$?
if [ "$status" -gt 1 ]; then
  cat "$work/convert.err" >&2
  echo "conversion-doc: marnolt-convert could not convert $fixture" >&2
  exit 1
fi

LC_ALL=C awk '
function norm(s) {
  sub(/\r$/, "", s); gsub(/\t/, " ", s); gsub(/  +/, " ", s)
  sub(/^ /, "", s); sub(/ $/, "", s)
  return s
}
function marker(s) { return s ~ /^;[#>|.]/ }
function code(s) {
  gsub(/\|/, "\\|", s)
  return index(s, "`") ? "`` " s " ``" : "`" s "`"
}
function cell(lines,    n, parts, k, out) {
  n = split(lines, parts, "\n")
  out = ""
  for (k = 1; k <= n; ++k) {
    if (parts[k] != "") out = out (out == "" ? "" : "<br>") code(parts[k])
  }
  return out == "" ? "*(nothing)*" : out
}
FNR == 1 { ++file; k = 0; started = 0; ended = 0 }
{
  line = norm($0)
  if (marker(line)) {
    if (ended) next
    ++k; started = 1
    if (file == 1) { mark[k] = line; count = k }
    else if (mark[k] != line) {
      printf "conversion-doc: the output lost the place of \"%s\"\n", mark[k] > "/dev/stderr"
      bad = 1; exit 1
    }
    if (line == ";.") ended = 1
    next
  }
  if (!started || ended || line == "") next
  if (file == 1) src[k] = src[k] (src[k] == "" ? "" : "\n") line
  else out[k] = out[k] (out[k] == "" ? "" : "\n") line
}
END {
  if (bad) exit 1
  if (k != count || !ended) {
    print "conversion-doc: the output does not hold every row of the fixture" > "/dev/stderr"
    exit 1
  }
  print "# What each Parallax instruction becomes"
  print ""
  print "<!-- Made by scripts/conversion-doc.sh from tests/fixtures/conversion.src; do not edit. -->"
  table = 0
  for (i = 1; i <= count; ++i) {
    kind = substr(mark[i], 2, 1); text = substr(mark[i], 3); sub(/^ /, "", text)
    if (kind == "|") {
      if (!table) { print ""; print "| Shape | Parallax | MPASM |"; print "|---|---|---|" }
      gsub(/\|/, "\\|", text)
      print "| " text " | " cell(src[i]) " | " cell(out[i]) " |"
      table = 1
    } else if (kind == ">") {
      print ""; print text
      table = 0
    } else if (kind == "#") {
      print ""; print "## " text
      table = 0
    }
  }
  while ((getline rule < rules) > 0) print rule
}' rules="$root/docs/conversion-rules.md" "$fixture" "$work/conversion.asm" >"$work/conversion.md"

if [ $check = 0 ]; then
  cp "$work/conversion.md" "$page"
  echo "wrote $page"
elif ! cmp -s "$work/conversion.md" "$page"; then
  diff -u "$page" "$work/conversion.md" | head -60 >&2 || true
  echo "docs/conversion.md is not what the converter makes of tests/fixtures/conversion.src." >&2
  echo "Regenerate it with: $regenerate" >&2
  exit 1
fi
