// The converter's built-in tables and the texts the user sees.
#include "Tables.h"

#include "Text.h"

namespace marnolt {

// clang-format off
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

// What each Parallax mnemonic with operands takes, for the reason of a line that fails.
const std::array<TMnemonicOperands, 51> MnemonicOperands = {{
    {"add", "W or a register, and W, a register or a literal"},
    {"addb", "a register and a bit"},
    {"and", "W or a register, and W, a register or a literal"},
    {"call", "an address"},
    {"cja", "a register, a register or a literal, and an address"},
    {"cjae", "a register, a register or a literal, and an address"},
    {"cjb", "a register, a register or a literal, and an address"},
    {"cjbe", "a register, a register or a literal, and an address"},
    {"cje", "a register, a register or a literal, and an address"},
    {"cjne", "a register, a register or a literal, and an address"},
    {"clr", "W, WDT or a register"},
    {"clrb", "a bit"},
    {"csa", "a register, and a register or a literal"},
    {"csae", "a register, and a register or a literal"},
    {"csb", "a register, and a register or a literal"},
    {"csbe", "a register, and a register or a literal"},
    {"cse", "a register, and a register or a literal"},
    {"csne", "a register, and a register or a literal"},
    {"dec", "a register"},
    {"decsz", "a register"},
    {"device", "a part and its settings"},
    {"djnz", "a register and an address"},
    {"ijnz", "a register and an address"},
    {"inc", "a register"},
    {"incsz", "a register"},
    {"jb", "a bit and an address"},
    {"jc", "an address"},
    {"jmp", "an address, PC+W or W"},
    {"jnb", "a bit and an address"},
    {"jnc", "an address"},
    {"jnz", "an address"},
    {"jz", "an address"},
    {"lcall", "an address"},
    {"ljmp", "an address"},
    {"lset", "an address"},
    {"mov", "W, a register or !port, and W, a register or a literal"},
    {"movb", "two bits"},
    {"movsz", "W, and a register behind ++ or --"},
    {"not", "W or a register"},
    {"or", "W or a register, and W, a register or a literal"},
    {"retw", "literals"},
    {"rl", "a register"},
    {"rr", "a register"},
    {"sb", "a bit"},
    {"setb", "a bit"},
    {"snb", "a bit"},
    {"sub", "a register, and W, a register or a literal"},
    {"subb", "a register and a bit"},
    {"swap", "a register"},
    {"test", "W or a register"},
    {"xor", "W or a register, and W, a register or a literal"},
}};

// clang-format on

// The timer was called RTCC, and its interrupt bits RTIF and RTIE, before the headers
// renamed them; INDIRECT is the Parallax assembler's own name for INDF, OPTION its name for
// the register the headers call OPTION_REG.

// The headers call the power-down and time-out bits NOT_PD and NOT_TO.
const std::array<TNameAlias, 4> ParallaxBits{{
    {"rtif", "intcon.t0if"},
    {"rtie", "intcon.t0ie"},
    {"pd", "status.not_pd"},
    {"to", "status.not_to"},
}};

// Built-in bits of the Parallax assembler that a part's header spells otherwise or not at
// all: NOT_RBPU for RBPU; TMR0IF and TMR0IE for the timer's interrupt bits on the newer
// parts; no name for the page bits of the 12-bit parts with fewer pages (p16c54.inc has no
// PA0), which stand by their place.
const std::array<TBitSpelling, 8> ParallaxBitSpellings{{
    {"rbpu", "option_reg.not_rbpu", 14},
    {"t0if", "intcon.tmr0if", 14},
    {"t0ie", "intcon.tmr0ie", 14},
    {"rtif", "intcon.tmr0if", 14},
    {"rtie", "intcon.tmr0ie", 14},
    {"pa0", "status.5", 12},
    {"pa1", "status.6", 12},
    {"pa2", "status.7", 12},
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

std::string WhatMnemonicTakes(std::string_view word) {
    for (const TMnemonicOperands& m : MnemonicOperands) {
        if (EqualsLower(word, m.word)) {
            return text::UpperCase(m.word) + " takes " + std::string(m.operands);
        }
    }
    return {};
}

} // namespace marnolt
