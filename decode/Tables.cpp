// The converter's built-in tables and the texts the user sees.
#include "Tables.h"

#include "Text.h"

namespace marnolt {

// clang-format off
const std::array<std::string_view, 64> VarsMemo = {
    "add", "addb", "and", "call", "cja", "cjae", "cjb", "cjbe",
    "cje", "cjne", "clc", "clr", "clrb", "clz", "csa", "csae",
    "csb", "csbe", "cse", "csne", "dec", "decsz", "djnz", "ijnz",
    "inc", "incsz", "jb", "jc", "jmp", "jnb", "jnc", "jnz",
    "jz", "lcall", "ljmp", "lset", "mov", "movb", "movsz", "nop",
    "not", "or", "ret", "reti", "retw", "rl", "rr", "sb",
    "sc", "setb", "skip", "sleep", "snb", "snc", "snz", "stc",
    "stz", "sub", "subb", "swap", "sz", "test", "xor", "device",
};

const std::array<std::string_view, 63> MChipMemo = {
    "addwf", "andwf", "clrf", "clrw", "comf", "decf", "decfsz", "incf",
    "incfsz", "iorwf", "movf", "movwf", "nop", "rlf", "rrf", "subwf",
    "swapf", "xorwf", "bcf", "bsf", "btfsc", "btfss", "addlw", "andlw",
    "call", "clrwdt", "goto", "iorlw", "movlw", "option", "retfie", "retlw",
    "return", "sleep", "sublw", "tris", "xorlw", "clrc", "setc", "clrdc",
    "setdc", "clrz", "setz", "skpc", "skpnc", "skpdc", "skpndc", "skpz",
    "skpnz", "tstf", "movfw", "negf", "addcf", "subcf", "adddcf", "subdcf",
    "b", "bc", "bnc", "bdc", "bndc", "bz", "bnz",
};

const std::array<std::string_view, 202> Defaultmemo = {
    ":status", "c", "dc", "z", "pd", "to", "pa0", "pa1", "pa2", "rp0", "rp1", "irp",
    ":porta", "ra0", "ra1", "ra2", "ra3", "ra4", "ra5",
    ":portb", "rb0", "rb1", "rb2", "rb3", "rb4", "rb5", "rb6", "rb7",
    ":portc", "rc0", "rc1", "rc2", "rc3", "rc4", "rc5", "rc6", "rc7",
    ":portd", "rd0", "rd1", "rd2", "rd3", "rd4", "rd5", "rd6", "rd7",
    ":porte", "re0", "re1", "re2",
    ":intcon", "rbif", "intf", "t0if", "rbie", "inte", "t0ie", "peie", "gie",
    ":option_reg", "ps0", "ps1", "ps2", "psa", "t0se", "t0cs", "intedg", "rbpu",
    ":pir1", "cmif", "tmr1if", "tmr2if", "ccp1if", "sspif", "adif", "txif", "rcif", "pspif",
    ":pir2", "ccp2if",
    ":t1con", "tmr1on", "tmr1cs", "t1sync", "t1oscen", "t1ckps0", "t1ckps1",
    ":t2con", "t2ckps0", "t2ckps1", "tmr2on", "toutps0", "toutps1", "toutps2", "toutps3",
    ":sspcon", "sspm0", "sspm1", "sspm2", "sspm3", "ckp", "sspen", "sspov", "wcol",
    ":ccp1con", "ccp1m0", "ccp1m1", "ccp1m2", "ccp1m3", "ccp1y", "ccp1x",
    ":trise", "trise0", "trise1", "trise2", "pspmode", "ibov", "obf", "ibf",
    ":pie1", "cmie", "tmr1ie", "tmr2ie", "ccp1ie", "sspie", "adie", "txie", "rcie", "pspie",
    ":pcon", "bo", "por",
    ":sspstat", "bf", "ua", "rw", "s", "p", "da",
    ":rcsta", "rcd8", "oerr", "ferr", "cren", "sren", "rc89", "spen",
    ":ccp2con", "ccp2m0", "ccp2m1", "ccp2m2", "ccp2m3", "ccp2y", "ccp2x",
    ":pie2", "ccp2ie",
    ":txsta", "txd8", "trmt", "brgh", "sync", "txen", "tx89", "csrc",
    ":adcon0", "adon", "adif", "chs0", "chs1", "chs2", "adcs0", "adcs1", "go_done", "chs0", "chs1", "adcs0", "adcs1",
    ":adcon1", "pcfg0", "pcfg1", "pcfg2",
    ":eecon1", "rd", "wr", "wren", "wrerr", "eeif",
    ":cmcon", "cm0", "cm1", "cm2", "cis", "c1out", "c2out",
    ":vrcon", "vr0", "vr1", "vr2", "vr3", "vr4", "vroe", "vren",
};

// From the MPASM processor headers: full protection is "_CP_ALL" on these parts.
const std::array<std::string_view, 65> CpAllProcessors = {
    "12c671", "12c672", "12ce673", "12ce674", "16c432", "16c433", "16c557", "16c558", "16c62",
    "16c621", "16c621a", "16c622", "16c622a", "16c62a", "16c62b", "16c63", "16c63a", "16c64",
    "16c642", "16c64a", "16c65", "16c65a", "16c65b", "16c66", "16c662", "16c67", "16c712",
    "16c715", "16c716", "16c717", "16c72", "16c72a", "16c73", "16c73a", "16c73b", "16c74",
    "16c745", "16c74a", "16c74b", "16c76", "16c765", "16c77", "16c770", "16c771", "16c773",
    "16c774", "16c781", "16c782", "16c923", "16c924", "16c925", "16c926", "16ce624", "16ce625",
    "16cr62", "16cr63", "16cr64", "16cr65", "16cr72", "16f627", "16f628", "16f873", "16f874",
    "16f876", "16f877",
};

const std::array<TDirective, 1> Directives = {{
    {"include", "#include", true},
}};

const std::array<std::string_view, 68> KnownDirectives = {
    // the Parallax assembler's
    "include", "device", "id", "org", "ds", "reset", "eeorg", "eedata", "end", "equ", "=",
    // MPASM's
    "list", "nolist", "radix", "errorlevel", "processor", "__config", "__idlocs", "__badram",
    "__maxram", "config", "cblock", "endc", "constant", "variable", "set", "#define",
    "#undefine", "#include", "if", "ifdef", "ifndef", "else", "endif", "#if", "#ifdef",
    "#ifndef", "#else", "#endif", "while", "endw", "macro", "endm", "exitm", "local",
    "expand", "noexpand", "res", "fill", "dt", "dw", "db", "de", "data", "banksel",
    "pagesel", "bankisel", "pageselw", "title", "subtitle", "stitle", "space", "messg",
    "error", "page", "code", "udata", "idata",
};
// clang-format on

bool IsKnownDirective(std::string_view word) {
    for (const std::string_view d : KnownDirectives) {
        if (d.size() == word.size() && EqualsLower(word, d)) {
            return true;
        }
    }
    return false;
}

// The timer was called RTCC, and its interrupt bits RTIF and RTIE, before the headers
// renamed them; INDIRECT is the Parallax assembler's own name for INDF, OPTION its name for
// the register the headers call OPTION_REG.
const std::array<TNameAlias, 3> ParallaxRegisters{{
    {"rtcc", "tmr0"},
    {"indirect", "indf"},
    {"option", "option_reg"},
}};

// The headers call the power-down and time-out bits NOT_PD and NOT_TO.
const std::array<TNameAlias, 4> ParallaxBits{{
    {"rtif", "intcon.t0if"},
    {"rtie", "intcon.t0ie"},
    {"pd", "status.not_pd"},
    {"to", "status.not_to"},
}};

const std::array<std::string_view, 40> HelpTextHead = {
    "Marnolt was created to convert Parallax style mnemonics ",
    "to PIC style mnemonics for the 14 bit PIC series.",
    "",
    "How to Use.",
    "",
    "Press the Start button.",
    "",
    "This will show a file dialog box so that you can choose the ",
    "parallax .src file to convert.",
    "",
    "Click on the file you wish to convert. For example - ",
    "myfile.src. The software will convert it to PIC style ",
    "mnemonics and save it as myfile.asm.",
    "",
    "If there are errors encountered while converting, then ",
    "these will be listed in the newly created myfile.asm as a ",
    "Marnolt Error.",
    "",
    "The software needs a Parallax myfile.src file as well as ",
    "a Parallax myfile.lst file to function correctly.",
    "",
    "If you do not have a myfile.lst available, then run the ",
    "SPASM assembler from a DOS box with the following ",
    "syntax.",
    "",
    "spasm myfile /L",
    "",
    "This will assemble the parallax source code and generate ",
    "the list file as well.",
    "",
    "The parallax assembler is not case sensitive. Please ",
    "disable this option when reassembling with MPASM.",
    "",
    "If Marnolt cannot translate a code line then it will include ",
    "that line in the .asm file with an error message above it.",
    "Some lines cannot be translated, and will not generate ",
    "errors. MPASM will pick these up in the .asm file and it ",
    "should be fixed by you.",
    "",
    "",
};

std::vector<std::string> HelpText() {
    std::vector<std::string> lines(HelpTextHead.begin(), HelpTextHead.end());
    lines.push_back("Any problems please visit " + std::string(kMakerWebAddress) + " or ");
    lines.push_back("email " + std::string(kMakerEmailAddress));
    return lines;
}

} // namespace marnolt
