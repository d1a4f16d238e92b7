// The MPASM lines a Parallax source may hold, read by the assembler of the source: each row's
// text is assembled by it and by gpasm, and the program words must be the same, and so must
// the configuration and ID words.
#include "Assembler.h"
#include "Harness.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace marnolt::pasm {
namespace {

/// Lines valid for both assemblers, on a processor; named when the lines name it or include
/// its header themselves (else the processor and its header come first).
struct TMicrochipRow {
    std::string processor;
    std::string lines;
    bool named = false;
};

const std::vector<TMicrochipRow> kRows = {
    // CBLOCK with a start, with sizes, names one to a line or several, and going on from
    // where the last one stopped
    {"16f84", "\tcblock 0x20\n\tva, vb:2, vc\n\tendc\n\tmovwf va\n\tmovwf vb\n\tmovwf vc\n"},
    {"16f84", "\tcblock 0x0C\nfirst\nsecond:2\nthird\n\tendc\n\tmovwf third\n"},
    {"16f84",
     "\tcblock 0x20\n\tva:3\n\tendc\n\tcblock\n\tvb, vc\n\tendc\n\tmovwf vb\n\tmovwf vc\n"},
    {"16f84", "\tcblock\n\tva, vb\n\tendc\n\tmovlw va\n\tmovlw vb\n"},
    {"16f84", "n equ 4\n\tcblock 0x10 + n\n\tx:n, y\n\tendc\n\tmovwf y\n"},
    // equates, variables, text
    {"16f84", "k equ 5\n\tmovlw k\nj EQU k*2\n\tmovlw j\n"},
    {"16f84", "v set 1\n\tmovlw v\nv set v+1\n\tmovlw v\n"},
    {"16f84", "k = 7\n\tmovlw k\n"},
    {"16f84", "#define LED PORTB,3\n\tbsf LED\n\tbcf LED\n"},
    {"16f84", "#define COUNT 0x0C\n\tincf COUNT,f\n"},
    // where the words go
    {"16f84", "\torg 0x10\n\tnop\n\torg 0x004\nisr\tretfie\n\tgoto isr\n"},
    {"16f84", "\tnop\n\tres 3\nhere\tgoto here\n"}, // RES leaves its words blank
    {"16c57", "\tres 2\n\tnop\n"},
    // directives that make no program word
    {"16f84", "#include <p16f84.inc>\n\t__config _XT_OSC & _WDT_OFF & _PWRTE_ON\n\tnop\n", true},
    {"16f84", "\tinclude \"p16f84.inc\"\n\t__config 0x3FF1\n\tmovwf TMR0\n", true},
    {"16f84", "\t__idlocs 0x1234\n\tnop\n"},
    {"16f877", "\t__config _HS_OSC & _WDT_OFF & _BOREN_OFF & _CP_HALF\n\t__idlocs 0xBEEF\n"},
    {"16c54", "\t__config _XT_OSC & _WDT_OFF & _CP_ON\n\t__idlocs 0x1967\n\tnop\n"},
    {"12c509", "\t__config _IntRC_OSC & _MCLRE_OFF\n\t__idlocs 0xA5\n\tnop\n"},
    {"16f88", "\t__config _CONFIG1, _XT_OSC & _WDT_OFF\n\t__config _CONFIG2, _IESO_OFF\n\tnop\n"},
    {"16f84", "\terrorlevel -302\n\terrorlevel -305, -306\n\tnop\n"},
    {"16f877", "\tprocessor 16f877\n#include <p16f877.inc>\n\tmovwf PORTD\n\tbsf EECON1,WR\n",
     true},
    {"16f877", "\tlist p=16f877, r=dec\n#include \"p16f877.inc\"\n\tmovlw 10\n\tmovwf PORTD\n",
     true},
    {"16f84", "\tlist r=hex\n\tmovlw 10\n"},
    // in the hexadecimal radix a last digit b or d is a digit
    {"16f84", "\tradix hex\n\tmovlw 10\n\tgoto 10b\n\tgoto 12d\n\tradix oct\n\tmovlw 17\n"},
    {"16f84", "\tradix dec\n\tmovlw 17\n\tmovlw 11b\n\tmovlw 17o\n"},
    // tables
    {"16f84", "\tdt 1, 2, \"AB\", 'C'\n\tdt \"x;y, z\"\n"},
    {"16c57", "\tdt 0x10, .20\n"},
    // bank and page selection as gpasm writes it for the part
    {"16f84", "\tbanksel 0x25\n\tbanksel 0x85\n\tbankisel 0x125\n\tbankisel 0x25\n"},
    {"16f877", "\tbanksel 0x25\n\tbanksel 0xA5\n\tbanksel 0x125\n\tbanksel 0x1A5\n"},
    {"16f628a", "\tbanksel 0x125\n\tbanksel 0xA0\n"},
    // A part gpasm describes no banks of: as many as its registers reach into.
    {"16c62", "\tbanksel 0x20\n\tbanksel 0xA0\n"},
    {"16f877", "\tpagesel 0\n\tpagesel 0x800\n\tpagesel 0x1000\n\tpagesel 0x1800\n"},
    {"16f877", "far equ 0x1805\n\tpagesel far\n\tcall far\n\tbankisel 0x125\n"},
    {"16f84", "\tpagesel 0x200\n\tnop\n"},
    {"16c57", "\tbanksel 0x25\n\tbanksel 0x5F\n\tpagesel 0x200\n\tpagesel 0x600\n"},
    {"16c54", "\tbanksel 0x10\n\tpagesel 0x100\n\tnop\n"},
    // HIGH and LOW bind tighter than + and -
    {"16f84", "tbl equ 0x1234\n\tmovlw high tbl\n\tmovlw low tbl\n\tmovlw high (tbl+0x100)\n"
              "\tmovlw low tbl + 1\n\tmovlw HIGH 1 + low tbl\n\tmovlw low(tbl)\n"},
    // every notation of a number
    {"16f84", "\tmovlw .7\n\tmovlw .255\n\tmovlw d'10'\n\tmovlw D'200'\n\tmovlw h'1F'\n"
              "\tmovlw H'a0'\n\tmovlw 0x1F\n\tmovlw 0X2e\n\tmovlw 1Fh\n\tmovlw 0A5H\n"},
    {"16f84", "\tmovlw b'0101'\n\tmovlw B'11111111'\n\tmovlw o'17'\n\tmovlw O'377'\n"
              "\tmovlw a'A'\n\tmovlw A'z'\n\tmovlw 'C'\n\taddlw .100 + h'10'\n"},
};

/// The program words of an assembly, by address, below top.
std::map<int, int> OurWords(const TAssembly& a, int top) {
    std::map<int, int> words;
    for (const TLineWords& line : a.lines) {
        for (size_t k = 0; k < line.words.size(); ++k) {
            const int address = static_cast<int>(line.address + k);
            if (address < top) {
                words[address] = line.words[k];
            }
        }
    }
    return words;
}

/// The configuration and ID words of an assembly, by address.
std::map<int, int> OurFuses(const TAssembly& a) {
    std::map<int, int> words;
    for (const TConfigWord& c : a.config) {
        words[static_cast<int>(c.address)] = c.value;
    }
    for (const TLineWords& line : a.ids) {
        for (size_t k = 0; k < line.words.size(); ++k) {
            words[static_cast<int>(line.address + k)] = line.words[k];
        }
    }
    return words;
}

std::map<int, int> Below(const std::map<int, int>& words, int top) {
    std::map<int, int> below;
    for (const auto& [address, word] : words) {
        if (address < top) {
            below.emplace(address, word);
        }
    }
    return below;
}

TEST(AssemblerMicrochip, EveryMpasmLineMakesTheWordsGpasmMakes) {
    for (const TMicrochipRow& row : kRows) {
        const std::string header =
            "\tlist p=" + row.processor + "\n#include <p" + row.processor + ".inc>\n";
        const std::string text =
            (row.named ? "" : header) + "\tradix dec\n" + row.lines + "\tend\n";
        TAssembleOptions options;
        options.processor = row.processor;
        const TAssembly ours = AssembleText(text, options);
        ASSERT_NE(ours.chip, nullptr) << row.processor;
        for (const TMessage& m : ours.errors) {
            ADD_FAILURE() << row.lines << "line " << m.line << ": " << m.text;
        }
        const test::Assembly theirs = test::AssembleAlone(text, row.processor);
        if (theirs.status != 0) {
            ADD_FAILURE() << text << theirs.messages;
            continue;
        }
        const int top = static_cast<int>(ours.chip->programWords);
        EXPECT_FALSE(theirs.words.empty() && !row.lines.empty()) << text;
        EXPECT_EQ(OurWords(ours, top), Below(theirs.words, top)) << text;
        std::map<int, int> fuses = theirs.words;
        std::erase_if(fuses, [top](const auto& w) { return w.first < top; });
        EXPECT_EQ(OurFuses(ours), fuses) << text;
    }
}

TEST(AssemblerMicrochip, AnOpenOrStrayCblockIsAnError) {
    const TAssembly open = AssembleText("\tcblock 0x20\n\ta\n", {});
    ASSERT_EQ(open.errors.size(), 1u);
    EXPECT_EQ(open.errors[0].text, "CBLOCK without ENDC");
    const TAssembly stray = AssembleText("\tnop\n\tendc\n\tnop\n", {});
    ASSERT_EQ(stray.errors.size(), 1u);
    EXPECT_EQ(stray.errors[0].line, 2u);
    EXPECT_EQ(stray.errors[0].text, "ENDC without CBLOCK");
    ASSERT_EQ(stray.lines.size(), 2u);
    EXPECT_EQ(stray.lines[1].address, 1u);
}

} // namespace
} // namespace marnolt::pasm
