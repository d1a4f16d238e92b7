#!/usr/bin/env bash
# Writes chips/ChipData.cpp, the names of every 12- and 14-bit PIC part, from the gputils
# processor headers and what gpasm says of each part.
#
# Usage: bash chips/make-chip-data.sh [OUTPUT]     (OUTPUT defaults to chips/ChipData.cpp)
# Environment: GPASM (the gpasm to ask), GPUTILS_HEADER_DIR (where the p*.inc headers are).
#
# Which parts: every part gpasm lists as 12-bit (-l12, -l12e), 14-bit (-l14) or enhanced
# mid-range (-l14e) that has a processor header of its own (p16f84.inc, pmcv08a.inc,
# rf675f.inc); no PIC18 and no 16-bit part. Skipped: 16c5x, whose header serves a whole family
# through IFDEFs and so names no one part's registers.
#
# Where the figures come from: `gpasm -s` gives each part's class, program size, page size,
# first ID location, first configuration word, number of data memory banks and the first
# address and size of the data EEPROM (its "EEPROM Range"). gpasm keeps no description of a few parts
# (14000, 16c61, 16c84, 16f1458 ...: "no entries in the config db"); for those the class is
# the list gpasm names them in, the program size is what gpasm reports when asked to assemble
# past the end of program memory, the page size is the core's (512 or 2048 words), and the ID
# and configuration addresses are the header's _IDLOC0 and _CONFIG values, else the core's,
# and the number of banks and the data EEPROM's address and size are left at 0 (not known).
#
# How a header is read: the section line ";----- Register Files ---" opens the registers
# (";-----BankN---" lines stay in it); ";----- NAME Bits ---" (or ";----- NAME ---") opens
# the bits of register NAME, kept as spelled there, in lower case; sections named "...
# Options" or "... Equates" hold configuration names. A "NAME EQU H'xxxx'" line is a register
# or a bit of the open section; a name beginning with "_" is a configuration name wherever it
# stands, except the address names _CONFIG, _CONFIGn, _IDLOCn and _DEVIDn, which are kept
# apart with their addresses. The options of a section "CONFIGn Options" belong to the
# configuration word _CONFIGn ("CONFIG Options": _CONFIG). W and F, given
# before the registers, are not registers. Registers and bits are stored in lower case,
# configuration names as spelled.
#
# What is written: each header's groups of names (a bank of registers, the bits of one
# register, one configuration word's options, the address names) in the header's order, each distinct group once
# for all parts, as numbers into one pool of names: no pointers, so nothing to relocate when the
# program starts, and a few hundred kilobytes of source. Chips.cpp makes a part's sorted lists
# from its groups when the part is first asked for, keeping the first listing of a name (a bit
# under the first register that lists it).
set -euo pipefail
export LC_ALL=C

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
out=${1:-$here/ChipData.cpp}
gpasm=${GPASM:-gpasm}
headers=${GPUTILS_HEADER_DIR:-/usr/share/gputils/header}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The family of every part gpasm knows, one "name family" a line (14e before 14: -l14 lists
# the enhanced parts too).
for family in 12 12e 14e 14; do
    "$gpasm" -l"$family" | awk -v f="$family" '{ for (i = 1; i <= NF; i++) print $i, f }'
done | awk '!seen[$1]++' >"$work/families"

# Every part gpasm describes, one tab-separated row: name class program page id config banks
# eeprom eepromsize header (the header last: it may be empty).
"$gpasm" -s 2>/dev/null | awk -F' *: *' '
    function hex(s,    i, v) {
        s = tolower(s); sub(/^0x/, "", s); v = 0
        for (i = 1; i <= length(s); i++) v = v * 16 + index("0123456789abcdef", substr(s, i, 1)) - 1
        return v
    }
    function flush() {
        if (name != "") print name, cls, prog, page, id, cfg, banks, eeprom, eepromsize, hdr
        name = ""; cls = ""; prog = 0; page = 0; id = 0; cfg = 0; hdr = ""; banks = 0; eeprom = 0; eepromsize = 0
    }
    BEGIN { OFS = "\t" }
    /^Names/ { flush(); n = split($2, a, /, */); name = tolower(a[n]) }
    /^Class/ { cls = $2 }
    /^Program Size/ { split($2, a, " "); prog = a[1] }
    /^Page Size/ { split($2, a, " "); page = a[1] }
    /^Bank Number/ { banks = $2 + 0 }
    /^Idlocs Range/ { split($2, a, " "); id = hex(a[1]) }
    /^Config  / || /^Config Range/ { split($2, a, " "); cfg = hex(a[1]) }
    /^Header File/ { hdr = $2 }
    /^EEPROM Range/ { split($2, a, " "); eeprom = hex(a[1]); eepromsize = hex(a[3]) - hex(a[1]) + 1 }
    END { flush() }
' >"$work/described"

# A part gpasm cannot describe: the class from its list, the program size from assembling
# past its end.
probe_program_words() { # part family
    local past=0x1fff
    case $2 in 12 | 12e) past=0x7ff ;; 14e) past=0x7fff ;; esac
    printf '\tprocessor %s\n\torg %s\n\tnop\n\tend\n' "$1" "$past" >"$work/probe.asm"
    { (cd "$work" && "$gpasm" probe.asm 2>&1) || true; } | awk -v past="$past" '
        function hex(s,    i, v) {
            s = tolower(s); sub(/^0x/, "", s); v = 0
            for (i = 1; i <= length(s); i++) v = v * 16 + index("0123456789abcdef", substr(s, i, 1)) - 1
            return v
        }
        match($0, /MAXROM\{0x[0-9a-fA-F]+\}/) { n = hex(substr($0, RSTART + 7, RLENGTH - 8)) + 1 }
        match($0, /BADROM_START\{0x[0-9a-fA-F]+\}/) { n = hex(substr($0, RSTART + 13, RLENGTH - 14)) }
        END { print (n ? n : hex(past) + 1) }'
}

# The parts, one tab-separated row: name core enhanced program page id config header banks
# eeprom eepromsize (banks and the data EEPROM's figures 0 where gpasm does not describe the
# part).
declare -A described family_headers
while IFS= read -r row; do described[${row%%$'\t'*}]=$row; done <"$work/described"
# A family header names its parts' registers only under IFDEFs.
while IFS= read -r file; do family_headers[${file##*/}]=1; done < <(grep -liE '^[[:space:]]*ifdef[[:space:]]' "$headers"/*.inc || true)
while read -r listed family; do
    name=$listed
    [[ $name =~ ^p[0-9] ]] && name=${name#p}
    row=${described[$name]:-}
    header=
    banks=0
    eeprom=0
    eepromsize=0
    if [[ -n $row ]]; then
        IFS=$'\t' read -r _ cls program page id config banks eeprom eepromsize header <<<"$row"
        case $cls in PIC12 | PIC12E) family=12 ;; PIC14) family=14 ;; PIC14E) family=14e ;; *) continue ;; esac
    fi
    if [[ -z $header ]]; then
        for candidate in "$listed.inc" "p$name.inc" "$name.inc"; do
            [[ -f $headers/$candidate ]] && header=$candidate && break
        done
    fi
    [[ -n $header && -f $headers/$header ]] || continue
    [[ -z ${family_headers[$header]:-} ]] || continue
    if [[ -z $row ]]; then
        program=$(probe_program_words "$name" "$family")
        case $family in 12 | 12e) page=512 id=0 config=0xfff ;; 14) page=2048 id=0x2000 config=0x2007 ;; 14e) page=2048 id=0x8000 config=0x8007 ;; esac
        id=$((id)) config=$((config))
        header_id=$(awk '$1 == "_IDLOC0" && $2 == "EQU" { v = $3; gsub(/[H'\'']/, "", v); print v; exit }' "$headers/$header")
        header_config=$(awk '$1 ~ /^_CONFIG1?$/ && $2 == "EQU" { v = $3; gsub(/[H'\'']/, "", v); print v; exit }' "$headers/$header")
        [[ -n $header_id ]] && id=$((16#$header_id))
        [[ -n $header_config ]] && config=$((16#$header_config))
    fi
    case $family in 12 | 12e) core=12 enhanced=false ;; 14) core=14 enhanced=false ;; *) core=14 enhanced=true ;; esac
    printf '%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\n' "$name" "$core" "$enhanced" "$program" "$page" "$id" "$config" "$headers/$header" "$banks" "$eeprom" "$eepromsize"
done <"$work/families" | sort -t$'\t' -k1,1 >"$work/parts"

# Every part's names as the header groups them (a bank of registers, the bits of one
# register, one configuration word's options), in the header's order: one tab-separated row
# per group: part kind(r, b, c) register(of bits) names(name=value, space-separated).
mapfile -t part_headers < <(cut -f8 "$work/parts")
awk '
    function hex(s,    i, v) {
        s = tolower(s); v = 0
        for (i = 1; i <= length(s); i++) v = v * 16 + index("0123456789abcdef", substr(s, i, 1)) - 1
        return v
    }
    function flush() {
        if (body != "") print part, kind, owner, body
        body = ""
    }
    function add(k, entry) {
        if (k != kind) flush()
        if (body == "") owner = (k == "b" ? reg : k == "c" && word != "" ? word : "-")
        kind = k
        body = body (body == "" ? "" : " ") entry
    }
    BEGIN { OFS = "\t" }
    FILENAME == partsFile { split($0, p, "\t"); part_of[p[8]] = p[1]; next }
    FNR == 1 { flush(); part = part_of[FILENAME]; state = ""; kind = ""; word = "" }
    /^;-----/ {
        flush()
        title = $0; sub(/^;-+ */, "", title); sub(/[ -]*$/, "", title)
        if (title ~ /^Register Files/) state = "r"
        else if (title ~ /^Bank[0-9]+$/ || title == "") { }
        else if (title ~ /Options$/ || title ~ /Equates$/) {
            state = "c"
            word = title ~ /^CONFIG[0-9]* Options$/ ? "_" substr(title, 1, index(title, " ") - 1) : ""
        }
        else { state = "b"; split(title, w, /[ -]/); reg = tolower(w[1]) }
        next
    }
    $1 ~ /^[A-Za-z_][A-Za-z0-9_]*$/ && $2 == "EQU" && $3 ~ /^H\047[0-9A-Fa-f]+\047/ {
        v = $3; sub(/^H\047/, "", v); sub(/\047.*/, "", v); v = hex(v)
        if ($1 ~ /^_/) {
            add($1 ~ /^_(CONFIG|IDLOC|DEVID)[0-9]*$/ ? "a" : "c", $1 "=" v)
        } else if (state == "r") {
            if ($1 != "W" && $1 != "F") add("r", tolower($1) "=" v)
        } else if (state == "b") {
            add("b", tolower($1) "=" v)
        }
    }
    END { flush() }
' partsFile="$work/parts" "$work/parts" "${part_headers[@]}" >"$work/groups"

# The pool: every distinct name, sorted, numbered from 0 in that order.
{
    cut -f1 "$work/parts"
    cut -f3 "$work/groups" | grep -vx -- -
    cut -f4 "$work/groups" | tr ' ' '\n' | sed 's/=.*//'
} | sort -u >"$work/pool"

# The C++ text. No pointers in it, so that the tables are read-only data that costs nothing
# when the program starts: names are numbers into one pool of names, each distinct group is
# stored once, and each part lists its groups.
awk -F'\t' -v poolFile="$work/pool" -v partsFile="$work/parts" '
    BEGIN {
        while ((getline n < poolFile) > 0) { index_of[n] = poolCount++; pool[poolCount] = n }
        kindCode["r"] = 0; kindCode["b"] = 1; kindCode["c"] = 2; kindCode["a"] = 3
    }
    {
        key = $2 "\t" $3 "\t" $4
        g = group_of[key]
        if (g == "") {
            g = groupCount++
            group_of[key] = g
            n = split($4, entries, " ")
            rowText = ""
            for (i = 1; i <= n; i++) {
                split(entries[i], nv, "=")
                rowText = rowText index_of[nv[1]] "," nv[2] ","
            }
            groupRows[g] = rowText
            groupText[g] = "{" kindCode[$2] ", " ($3 == "-" ? 65535 : index_of[$3]) ", " rowCount + 0 ", " n "},"
            rowCount += n
        }
        refs[$1] = refs[$1] g ","
        refCount[$1]++
    }
    END {
        print "// The names of every 12- and 14-bit PIC part, made by chips/make-chip-data.sh from the"
        print "// gputils processor headers: do not edit, run the script again."
        print "#include \"ChipTables.h\""
        print ""
        print "namespace marnolt::chips {"
        print ""
        print "namespace {"
        print ""
        print "// clang-format off"
        print "constexpr char kNamePool[] ="
        line = ""
        for (i = 1; i <= poolCount; i++) {
            line = line pool[i] " "
            if (length(line) > 90 || i == poolCount) { print "\"" line "\""; line = "" }
        }
        print ";"
        # Where each name starts in the pool, and behind the last the size of the pool: a name is
        # found from its number without the pool being split when the program starts.
        print "constexpr uint32_t kNameStarts[] = {"
        line = ""
        start = 0
        for (i = 1; i <= poolCount + 1; i++) {
            line = line start ","
            if (i <= poolCount) start += length(pool[i]) + 1
            if (length(line) > 90 || i == poolCount + 1) { print line; line = "" }
        }
        print "};"
        print "constexpr uint16_t kRows[] = {"
        for (g = 0; g < groupCount; g++) print groupRows[g]
        print "};"
        print "constexpr TNameGroup kGroups[] = {"
        for (g = 0; g < groupCount; g++) print groupText[g]
        print "};"
        print "constexpr uint16_t kGroupLists[] = {"
        listCount = 0
        while ((getline line < partsFile) > 0) {
            split(line, p, "\t")
            r = refs[p[1]]
            if (!(r in list_of)) { list_of[r] = listCount; listCount += refCount[p[1]]; print r }
            partText[++partCount] = sprintf("{%d, %s, %s, %s, %s, 0x%x, 0x%x, %d, %d, %d, 0x%x, %d},", index_of[p[1]], p[2], p[3], p[4], p[5], p[6], p[7], list_of[r], refCount[p[1]], p[9], p[10], p[11])
        }
        print "};"
        print "constexpr TPartRow kParts[] = {"
        for (i = 1; i <= partCount; i++) print partText[i]
        print "};"
        print "// clang-format on"
        print ""
        print "} // namespace"
        print ""
        print "const TChipTables& ChipTables() {"
        print "    static constexpr TChipTables kTables{std::string_view(kNamePool, sizeof kNamePool - 1),"
        print "                                         kNameStarts, kRows, kGroups, kGroupLists, kParts};"
        print "    return kTables;"
        print "}"
        print ""
        print "} // namespace marnolt::chips"
    }
' "$work/groups" >"$work/ChipData.cpp"

mv "$work/ChipData.cpp" "$out"
