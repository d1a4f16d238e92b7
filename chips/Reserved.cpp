// The words gpasm (as MPASM) reserves: a label or an equate by one of these names is taken for
// the directive, instruction or operator and the line fails.
//
// Where the list comes from: gpasm 1.4's directives (its keyword table, as `strings` shows it
// in /usr/bin/gpasm, and MPASM's documented directives), the instruction mnemonics of the 12-bit,
// 14-bit and enhanced 14-bit cores, the special mnemonics gpasm accepts for them (addcf ...
// tstf, lcall, lgoto, halt), and the operators high, low and upper. Each word was tried as
// "WORD equ 5" / "movwf WORD" with gpasm -i on a 16F1847 and failed; words that gpasm takes as
// ordinary names were left out: the PIC18 instructions (movff, lfsr ...), MPASM's section
// operators (scnsz_low ...), elif, W, F, and names written with '#' or '.' (#define, .def),
// which cannot be names anyway. ChipsTest checks every word again with gpasm.
#include "Chips.h"
#include "SharedText.h"

#include <algorithm>
#include <array>
#include <string>

namespace marnolt::chips {

namespace {

// Sorted, lower case.
constexpr std::array<std::string_view, 151> kReservedWords{
    "__badram",   "__badrom",   "__config", "__fuses",   "__idlocs",  "__maxram",  "__maxrom",
    "access_ovr", "addcf",      "adddcf",   "addfsr",    "addlw",     "addwf",     "addwfc",
    "andlw",      "andwf",      "asrf",     "b",         "bankisel",  "banksel",   "bc",
    "bcdirect",   "bcf",        "bdc",      "bnc",       "bndc",      "bnz",       "bra",
    "brw",        "bsf",        "btfsc",    "btfss",     "bz",        "call",      "callw",
    "cblock",     "clrc",       "clrdc",    "clrf",      "clrw",      "clrwdt",    "clrz",
    "code",       "code_pack",  "comf",     "config",    "constant",  "da",        "data",
    "db",         "de",         "decf",     "decfsz",    "dt",        "dtm",       "dw",
    "else",       "end",        "endc",     "endif",     "endm",      "endw",      "equ",
    "error",      "errorlevel", "exitm",    "expand",    "extern",    "fill",      "global",
    "goto",       "halt",       "high",     "idata",     "idata_acs", "idlocs",    "if",
    "ifdef",      "ifndef",     "incf",     "incfsz",    "include",   "iorlw",     "iorwf",
    "lcall",      "lgoto",      "list",     "local",     "low",       "lslf",      "lsrf",
    "macro",      "messg",      "movf",     "movfw",     "moviw",     "movlb",     "movlp",
    "movlw",      "movwf",      "movwi",    "negf",      "noexpand",  "nolist",    "nop",
    "option",     "org",        "page",     "pagesel",   "pageselw",  "processor", "radix",
    "res",        "reset",      "retfie",   "retlw",     "return",    "rlf",       "rrf",
    "set",        "setc",       "setdc",    "setz",      "skpc",      "skpdc",     "skpnc",
    "skpndc",     "skpnz",      "skpz",     "sleep",     "space",     "stitle",    "subcf",
    "subdcf",     "sublw",      "subtitle", "subwf",     "subwfb",    "swapf",     "title",
    "tris",       "tstf",       "udata",    "udata_acs", "udata_ovr", "udata_shr", "upper",
    "variable",   "while",      "xorlw",    "xorwf",
};

} // namespace

std::span<const std::string_view> MpasmReservedWords() {
    return kReservedWords;
}

bool IsReservedByMpasm(std::string_view word) {
    const std::string key = text::LowerCase(word);
    return std::binary_search(kReservedWords.begin(), kReservedWords.end(), key);
}

} // namespace marnolt::chips
