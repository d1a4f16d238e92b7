// Errors of the assembler of the Parallax source at their lines, the assembly going on past
// them; names by scope and by processor; directives.
#include "Assembler.h"
#include "Harness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace marnolt::pasm {
namespace {

/// A line of a program that must give one error with that text in it.
struct TErrorRow {
    std::string line;
    std::string error;
    std::string processor = "16f84";
};

std::string Errors(const TAssembly& a) {
    std::string s;
    for (const TMessage& m : a.errors) {
        s += std::to_string(m.line) + ": " + m.text + "\n";
    }
    return s;
}

TEST(AssemblerErrors, EachAtItsLineAndTheRestAssembled) {
    const std::vector<TErrorRow> rows = {
        {"\tjmp #5", "bad operands"},
        // W is no register: the converter's MOVWF w, SUBWF w, INCF w write register 0.
        {"\tsub w,#5", "bad operands"},
        {"\tinc w", "bad operands"},
        {"\tcje w,#0FFh,0", "bad operands"},
        {"\tcje count,#1,#5", "bad operands"},
        {"\t.osc", ".osc needs a value"},
        {"\t.speed 4", "unknown mnemonic"},
        {"#define", "#define needs a name"},
        {"#define 5x 1", "bad label '5x'"},
        {"count\tds 1", "'count' is already defined"},
        {"\tmov w,w", "bad operands"},
        {"\tadd count", "bad operands"},
        {"\tmov ptr,++count", "bad operands"},
        {"\tcjb count,#1", "bad operands"},
        {"\tfoo 1", "unknown mnemonic"},
        {"\tmov w,#300", "out of range"},
        {"\tmov w,#-256", "out of range"},
        {"\tretlw 256", "out of range"},
        {"\tjmp nowhere", "undefined name 'nowhere'"},
        {"\tjmp :nowhere", "undefined name"},
        {"\tmovb count,rb.1", "is not a bit"},
        {"\tbcf count", "needs a bit"},
        {"\tmov 200h,w", "register 200h out of range"},
        {"\tbcf count,8", "bit number 8"},
        {"\tsetb count.8", "bit number 8"},
        {"\taddwf count,2", "destination"},
        {"\tmov !count,w", "TRIS port"},
        // The 16F84 has no port D or E: EEDATA and EEADR stand at their addresses.
        {"\tmov re,w", "undefined name 're'"},
        {"\tmov w,portd", "undefined name 'portd'"},
        {"\tmov w,#1 +", "missing value"},
        {"\tmov w,#(1", "missing ')'"},
        {"\tmov w,#1/0", "division by zero"},
        {"\tgoto 400h", "address 400h out of range"},
        {"\tcall 100h", "upper half", "16c57"},
        {"\tmov w,#1-w", "12-bit", "16c57"},
        {"\torg 10000h", "origin"},
        {"\tds -1", "DS size"},
        {"\tinclude 'missing.inc'", "cannot find 'missing.inc'"},
        {"\tinclude", "INCLUDE needs a file name"},
        {"\tdevice pic99x99", "unknown processor"},
        {"\tdevice sx28l", "SX"},
        {"\tdevice pic16f84,foo_osc", "unknown DEVICE setting 'foo_osc'"},
        {"\treset start", "12-bit"},
        {"\tretw", "RETW needs values"},
        {"\t= 5", "an equate needs a name"},
        {"9bad\tnop", "bad label"},
        {":\tnop", "bad label"},
        {"start\tnop", "'start' is already defined"},
        {"count = 1", "'count' is already defined"},
    };
    for (const TErrorRow& row : rows) {
        // The bad line is line 4; the NOP behind it must still be assembled at address 1.
        const std::string source = "count\t=\t0Ch\n"
                                   "ptr\t=\t0Dh\n"
                                   "start\tnop\n" +
                                   row.line + "\n\tnop\n";
        TAssembleOptions options;
        options.processor = row.processor;
        const TAssembly a = AssembleText(source, options);
        ASSERT_EQ(a.errors.size(), 1u) << row.line << "\n" << Errors(a);
        EXPECT_EQ(a.errors[0].line, 4u) << row.line;
        EXPECT_NE(a.errors[0].text.find(row.error), std::string::npos)
            << row.line << ": " << a.errors[0].text;
        ASSERT_FALSE(a.lines.empty()) << row.line;
        EXPECT_EQ(a.lines.back().line, 5u) << row.line;
        for (const TLineWords& w : a.lines) {
            EXPECT_NE(w.line, 4u) << row.line << ": a line with an error gives no words";
        }
    }
}

TEST(AssemblerErrors, AnIncludedFileReportsAtTheIncludeLine) {
    test::TempDir dir;
    test::WriteFile(dir / "sub.inc", "sub\tnop\n\tfoo\n\tret\n");
    const std::string source = "\tdevice pic16f84\n"
                               "start\tcall sub\n"
                               "\tinclude 'sub.inc'\n"
                               "\tjmp start\n";
    test::WriteFile(dir / "main.src", source);
    const TAssembly a = AssembleFile(dir / "main.src", {});
    ASSERT_EQ(a.errors.size(), 1u) << Errors(a);
    EXPECT_EQ(a.errors[0].line, 3u);
    EXPECT_EQ(a.errors[0].text.rfind("sub.inc:2: unknown mnemonic", 0), 0u) << a.errors[0].text;
    // The included words belong to the INCLUDE line; its label is known before and after.
    ASSERT_EQ(a.lines.size(), 4u);
    EXPECT_EQ(a.lines[0].words, (std::vector<uint16_t>{0x2001}));
    EXPECT_EQ(a.lines[1].line, 3u);
    EXPECT_EQ(a.lines[2].line, 3u);
    EXPECT_EQ(a.lines[2].words, (std::vector<uint16_t>{0x0008}));
    EXPECT_EQ(a.lines[3].address, 3u);

    // The file beside the including one comes first; the folders of the options after it.
    test::TempDir other;
    test::WriteFile(other / "sub.inc", "sub\tnop\n");
    TAssembleOptions options;
    options.includeDirs = {other.path().string()};
    EXPECT_NE(Errors(AssembleFile(dir / "main.src", options)), "");
    std::filesystem::remove(dir / "sub.inc");
    EXPECT_EQ(Errors(AssembleFile(dir / "main.src", options)), "");
}

TEST(AssemblerErrors, IncludesThatIncludeThemselvesStop) {
    test::TempDir dir;
    test::WriteFile(dir / "self.inc", "\tnop\n\tinclude 'self.inc'\n");
    test::WriteFile(dir / "main.src", "\tinclude 'self.inc'\n");
    const TAssembly a = AssembleFile(dir / "main.src", {});
    ASSERT_EQ(a.errors.size(), 1u) << Errors(a);
    EXPECT_NE(a.errors[0].text.find("nested too deeply"), std::string::npos);
}

/// The words of a program, one vector per line that made words.
std::vector<std::vector<uint16_t>> Words(const std::string& source,
                                         const std::string& processor = "") {
    TAssembleOptions options;
    options.processor = processor;
    const TAssembly a = AssembleText(source, options);
    EXPECT_EQ(Errors(a), "") << source;
    std::vector<std::vector<uint16_t>> words;
    for (const TLineWords& w : a.lines) {
        words.push_back(w.words);
    }
    return words;
}

TEST(AssemblerNames, LabelsLocalsAndForwardReferences) {
    // Forward jumps, a local name in two routines, a local of another routine by its full
    // name, labels with a colon, equates further right, names in any case.
    EXPECT_EQ(Words("\tjmp Later\n"
                    "one\tnop\n"
                    ":loop\tjmp :loop\n"
                    "two:\n"
                    ":loop\tjmp :LOOP\n"
                    "\tcall one:loop\n"
                    "  limit equ 7\n"
                    "LATER\tmov w,#limit\n"),
              (std::vector<std::vector<uint16_t>>{
                  {0x2805}, {0x0000}, {0x2802}, {0x2803}, {0x2002}, {0x3007}}));
}

TEST(AssemblerNames, AMnemonicInColumnOneIsTheInstructionUnlessAMnemonicFollowsIt) {
    struct TRow {
        std::string source;
        std::vector<std::vector<uint16_t>> words;
    };
    const std::vector<TRow> rows = {
        {"ret\nsleep\nclrw\nskip\n", {{0x0008}, {0x0063}, {0x0103}, {0x1B8A}}},
        {"mov w,#1\nmov 0Ch,#2\nmovlw 3\n", {{0x3001}, {0x3002, 0x008C}, {0x3003}}},
        // A label where the mnemonic behind it is no operand of it.
        {"sub nop\n\tcall sub\n", {{0x0000}, {0x2000}}},
        {"sleep ret\n\tjmp sleep\n", {{0x0008}, {0x2800}}},
        {"test mov w,#1\n\tjmp test\n", {{0x3001}, {0x2800}}},
        {"\tnop\ncall test\ntest nop\n", {{0x0000}, {0x2002}, {0x0000}}},
        // An equate's and a storage's name; a label with a colon.
        {"option = 7\ninc ds 1\nret:\tmov w,#option+inc\n\tjmp ret\n", {{0x3007}, {0x2801}}},
    };
    for (const TRow& row : rows) {
        EXPECT_EQ(Words(row.source, "16f84"), row.words) << row.source;
    }
}

TEST(AssemblerNames, ALocalLabelFurtherRightIsTheLabelOfItsLine) {
    EXPECT_EQ(Words("main\tnop\n"
                    "  :ramp nop\n"
                    "\t:loop\tdjnz 0Ch,:loop\n"
                    "  :done\n"
                    "\tjmp :ramp\n"
                    "\tjmp main:done\n"),
              (std::vector<std::vector<uint16_t>>{
                  {0x0000}, {0x0000}, {0x0B8C, 0x2802}, {0x2801}, {0x2804}}));
}

TEST(AssemblerNames, AFormFeedIsABlank) {
    // The page breaks of a source printed from DOS, in a quoted text too.
    EXPECT_EQ(Words("\f\n"
                    "\f; page 2\n"
                    "start\f\tnop\f\n"
                    "\f\tjmp\fstart\n"
                    "\tretw '\f'\n"),
              (std::vector<std::vector<uint16_t>>{{0x0000}, {0x2800}, {0x3420}}));
}

TEST(AssemblerNames, TheSourceFirstThenTheBuiltInsThenTheChip) {
    // ADIF is ADCON0.1 on the 16C71 and PIR1.6 on the 16F877.
    EXPECT_EQ(Words("\tdevice pic16c71\n\tsetb adif\n"),
              (std::vector<std::vector<uint16_t>>{{0x1488}}));
    EXPECT_EQ(Words("\tdevice pic16f877\n\tsetb adif\n"),
              (std::vector<std::vector<uint16_t>>{{0x170C}}));
    // The options' processor wins over DEVICE's.
    EXPECT_EQ(Words("\tdevice pic16c71\n\tsetb adif\n", "16f877"),
              (std::vector<std::vector<uint16_t>>{{0x170C}}));
    // The built-in names, the older ones too, with and without a processor.
    for (const std::string device : {"", "\tdevice pic16f84\n"}) {
        EXPECT_EQ(Words(device + "\tmov rtcc,w\n\tmov w,indirect\n\tsetb rtie\n\tclrb rtif\n"
                                 "\tmov option,w\n\tsetb rb0\n\tclrb intcon.7\n"),
                  (std::vector<std::vector<uint16_t>>{
                      {0x0081}, {0x0800}, {0x168B}, {0x110B}, {0x0081}, {0x1406}, {0x138B}}));
    }
    // A name of the source takes the place of a built-in one.
    EXPECT_EQ(Words("rb = 7\nc = 20h.1\n\tmov rb,w\n\tsetb c\n"),
              (std::vector<std::vector<uint16_t>>{{0x0087}, {0x14A0}}));
}

TEST(AssemblerNames, DefinitionsThatDifferOnlyByCaseStayApart) {
    // The source was written for an assembler that tells D4 from d4; a use spelled like
    // neither takes the first of them.
    EXPECT_EQ(Words("D4 = rb.4\n"
                    "\torg 0Ch\n"
                    "d4\tds 1\n"
                    "\torg 0\n"
                    "\tsetb D4\n"
                    "\tinc d4\n"
                    "\tclrb D4\n"
                    "Loop\tmov w,d4\n"
                    "loop\tjmp Loop\n"
                    "\tjmp loop\n"
                    "\tjmp LOOP\n"),
              (std::vector<std::vector<uint16_t>>{
                  {0x1606}, {0x0A8C}, {0x1206}, {0x080C}, {0x2803}, {0x2804}, {0x2803}}));
}

TEST(AssemblerNames, DefinesReplaceWholeWordsInLaterLines) {
    struct TCase {
        std::string source;
        std::vector<std::vector<uint16_t>> words;
    };
    const std::vector<TCase> cases = {
        {"#define z 03,2\n\tbtfss z\n", {{0x1D03}}},
        {"#define p rb\n\tmov p,w\n\tmov w,#'p'\n", {{0x0086}, {0x3070}}},
        // Only the whole word, spelled exactly: bb and Z are names of their own.
        {"#define b 5\nbb = 7\n\tmov bb,w\n#define Z 1\n\tsnb z\n", {{0x0087}, {0x1903}}},
        // A later #define of the name takes the place of the first.
        {"#define k 1\n\tmov w,#k\n#define k 2\n\tmov w,#k\n", {{0x3001}, {0x3002}}},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(Words(c.source), c.words) << c.source;
    }
}

TEST(AssemblerNames, ThePortNamesOfTheParallaxAssemblerComeBeforeTheChipsBits) {
    // RD is port D, not EECON1's read bit; RE.1 its pin.
    EXPECT_EQ(Words("\tdevice pic16f877\n\tmov rd,w\n\tsetb re.1\n"),
              (std::vector<std::vector<uint16_t>>{{0x0088}, {0x1489}}));
    // On a part without port D, RD is the read bit; port C keeps its address.
    EXPECT_EQ(Words("\tdevice pic16f84\n\tsetb rd\n\tsetb eecon1.rd\n\tmov rc,w\n"),
              (std::vector<std::vector<uint16_t>>{{0x1408}, {0x1408}, {0x0087}}));
}

TEST(AssemblerDirectives, AnIncludeOfAProcessorHeaderAndDotSettings) {
    // The header's name selects the processor and no file is read; the settings and the
    // ID make no program words.
    const std::string settings = "\t.osc xt\n\t.wdt off\n\t.pwrt on\n\t.protect off\n"
                                 "\t.bod on\n\tID '1967'\n\tid 1234h\n";
    for (const std::string include :
         {"\t.include 16f877.h\n", "\tINCLUDE '16F877.H'\n", "\t.Include \"pic16f877.h\"\n"}) {
        const TAssembly a = AssembleText(include + settings + "\tsetb adif\n", {});
        EXPECT_EQ(Errors(a), "") << include;
        ASSERT_NE(a.chip, nullptr) << include;
        ASSERT_EQ(a.lines.size(), 1u);
        EXPECT_EQ(a.lines[0].words, (std::vector<uint16_t>{0x170C})) << include;
    }
    // The options' processor wins over the header's.
    EXPECT_EQ(Words("\tinclude 16c71.h\n\tsetb adif\n"),
              (std::vector<std::vector<uint16_t>>{{0x1488}}));
    EXPECT_EQ(Words("\tinclude 16c71.h\n\tsetb adif\n", "16f877"),
              (std::vector<std::vector<uint16_t>>{{0x170C}}));
}

// The configuration word of DEVICE's settings, the dot settings and __CONFIG, and the ID
// words, with the bits each part's data sheet gives: an unnamed setting stays erased (1).
TEST(AssemblerDirectives, TheConfigurationAndIdWordsOfEachPart) {
    struct TRow {
        std::string source;
        uint32_t address; // of the configuration word; 0: none set
        uint16_t config;
        std::vector<uint16_t> ids = {}; // at the first ID location
        uint32_t idAddress = 0;
        std::string errors = {};
    };
    const std::vector<TRow> rows = {
        // FOSC1:0 = 01 (XT), WDTE = 0, /PWRTE = 0 (on), CP off
        {"\tdevice pic16f84,xt_osc,wdt_off,pwrt_on,protect_off\n", 0x2007, 0x3FF1},
        {"\tDEVICE PIC16F84, HS_OSC, PROTECT_ON\n", 0x2007, 0x000E}, // CP clears bits 4-13
        // The 16C84's power-up timer bit is set to turn it on; CP is bit 4 alone.
        {"\tdevice pic16c84,xt_osc,pwrt_on,protect_on\n", 0x2007, 0x3FED},
        {"\tdevice pic16f877,hs_osc,wdt_off,bor_off,protect_half\n", 0x2007, 0x1F9A},
        {"\tdevice pic16f628,lp_osc,bor_off,protect_off\n", 0x2007, 0x3FAC},
        {"\tdevice pic12f675,xt_osc,wdt_off,bor_off\n", 0x2007, 0x3FB1},
        // The 12-bit parts keep it at 0FFFh.
        {"\tdevice pic16c54,rc_osc,wdt_off,protect_on\n", 0x0FFF, 0x0FF3},
        {"\tdevice pic12c508,intrc_osc,wdt_off\n", 0x0FFF, 0x0FFA},
        {"\tdevice pic12c509,extrc_osc\n", 0x0FFF, 0x0FFF},
        {"\tdevice pic12c508,rc_osc,protect_on\n", 0x0FFF, 0x0FF7},
        // Several lines make one word; the dot settings of the other assembler too.
        {"\tdevice pic16f84,xt_osc\n\tdevice wdt_off\n", 0x2007, 0x3FF9},
        {"\t.include 16f877.h\n\t.osc xt\n\t.wdt off\n\t.pwrt on\n\t.protect off\n\t.bod on\n",
         0x2007, 0x3FF1},
        {"\tdevice pic16f84\nl1\t.osc\tHS\n", 0x2007, 0x3FFE},
        {"\tdevice pic16f84\n\t__config _HS_OSC & _WDT_OFF\n", 0x2007, 0x3FFA},
        {"\tdevice pic16f84\n\t__config 3FF1h\n", 0x2007, 0x3FF1},
        // The PIC14000 protects three areas apart: PROTECT_ON protects them all.
        {"\tdevice pic14000,protect_on\n", 0x2007, 0x004F},
        // Each ID location takes one character on a 14-bit part, one hex digit of a word on a
        // 12-bit part; __IDLOCS one hex digit of its value on both.
        {"\tdevice pic16f84\n\tid 'MARN'\n", 0, 0, {0x4D, 0x41, 0x52, 0x4E}, 0x2000},
        {"\tdevice pic16f84\n\tid '1967'\n", 0, 0, {0x31, 0x39, 0x36, 0x37}, 0x2000},
        {"\tdevice pic16f877\n\tid 'AB'\n", 0, 0, {0x41, 0x42}, 0x2000},
        {"\tdevice pic16f84\n\tid 1234h\n", 0, 0, {1, 2, 3, 4}, 0x2000},
        {"\tdevice pic16c57\n\tid '1967'\n", 0, 0, {1, 9, 6, 7}, 0x0800},
        {"\tdevice pic12c509\n\tid 0ABCDh\n", 0, 0, {0xA, 0xB, 0xC, 0xD}, 0x0400},
        // Another text of one or two characters on a 12-bit part: the word they make.
        {"\tdevice pic12c508\n\tid 'LK'\n", 0, 0, {0x4, 0xC, 0x4, 0xB}, 0x0200},
        {"\tdevice pic16c57\n\tid 'k'\n", 0, 0, {0, 0, 0x6, 0xB}, 0x0800},
        {"\tdevice pic16f84\n\t__idlocs 0x1967\n", 0, 0, {1, 9, 6, 7}, 0x2000},
        // Refused: a part set twice over, a setting the part lacks, an ID it cannot hold.
        {"\tdevice pic16f84,xt_osc\n\tdevice hs_osc\n",
         0x2007,
         0x3FFD,
         {},
         0,
         "2: 'hs_osc' sets the oscillator again: an earlier setting is XT_OSC\n"},
        {"\tdevice pic16c54,pwrt_on\n", 0, 0, {}, 0, "1: the PIC16C54 has no setting 'pwrt_on'\n"},
        {"\tdevice pic16f84,bor_on\n", 0, 0, {}, 0, "1: the PIC16F84 has no setting 'bor_on'\n"},
        {"\tdevice pic16c57\n\tid 'MARN'\n",
         0,
         0,
         {},
         0,
         "2: the ID of a 12-bit part is a word: 'MARN' is neither four hex digits nor two "
         "characters\n"},
        {"\tdevice pic16f84\n\tid 'MARNOLT'\n",
         0,
         0,
         {},
         0,
         "2: ID takes one to four characters\n"},
        {"\tdevice pic16f84\n\tid 12345h\n",
         0,
         0,
         {},
         0,
         "2: ID value out of range: the ID is one word\n"},
    };
    for (const TRow& row : rows) {
        const TAssembly a = AssembleText(row.source + "\tnop\n", {});
        EXPECT_EQ(Errors(a), row.errors) << row.source;
        if (row.address == 0) {
            EXPECT_TRUE(a.config.empty()) << row.source;
        } else {
            ASSERT_EQ(a.config.size(), 1u) << row.source;
            EXPECT_EQ(a.config[0].address, row.address) << row.source;
            EXPECT_EQ(a.config[0].value, row.config) << row.source;
        }
        if (row.ids.empty()) {
            EXPECT_TRUE(a.ids.empty()) << row.source;
        } else {
            ASSERT_EQ(a.ids.size(), 1u) << row.source;
            EXPECT_EQ(a.ids[0].address, row.idAddress) << row.source;
            EXPECT_EQ(a.ids[0].words, row.ids) << row.source;
        }
    }
}

// Each line that sets bits is kept with them, for the verifier to report a difference at.
TEST(AssemblerDirectives, TheLinesThatSetTheConfigurationWord) {
    const TAssembly a =
        AssembleText("\tdevice pic16f84,xt_osc\n\t.wdt off\n\tnop\n\t__config 3FF1h\n", {});
    ASSERT_EQ(a.config.size(), 1u);
    const std::vector<TConfigSetter>& s = a.config[0].setters;
    ASSERT_EQ(s.size(), 3u);
    EXPECT_EQ(s[0].line, 1u);
    EXPECT_EQ(s[0].bits, 0x0003); // FOSC1:0
    EXPECT_EQ(s[1].line, 2u);
    EXPECT_EQ(s[1].bits, 0x0004); // WDTE
    EXPECT_EQ(s[2].line, 4u);
    EXPECT_EQ(s[2].bits, 0x3FFF); // the whole word
}

TEST(AssemblerDirectives, StorageOriginsResetAndEnd) {
    TAssembleOptions options;
    const TAssembly a = AssembleText("\tdevice pic16c57\n"
                                     "\treset start\n"
                                     "\torg 8\n"
                                     "var\tds 2\n"
                                     "var2\tds 1\n"
                                     "\teeorg 0\n"
                                     "\teedata 1,'AB'\n"
                                     "\tid 1234h\n"
                                     "\torg 200h\n"
                                     "start\tmov w,#var2\n"
                                     "\tend\n"
                                     "\tthis is no instruction\n",
                                     options);
    EXPECT_EQ(Errors(a), "");
    ASSERT_NE(a.chip, nullptr);
    EXPECT_EQ(a.coreBits, 12);
    ASSERT_EQ(a.lines.size(), 2u);
    // RESET: a jump at the last program word, its address cut to the 9 bits of GOTO.
    EXPECT_EQ(a.lines[0].address, 0x7FFu);
    EXPECT_EQ(a.lines[0].words, (std::vector<uint16_t>{0x0A00}));
    EXPECT_EQ(a.lines[1].address, 0x200u);
    EXPECT_EQ(a.lines[1].words, (std::vector<uint16_t>{0x0C0A}));
    ASSERT_EQ(a.storage.size(), 2u);
    EXPECT_EQ(a.storage[1].address, 0x0Au);
    EXPECT_EQ(a.storage[1].line, 5u);
}

TEST(AssemblerDirectives, WithoutAProcessorA14BitPartIsAssumed) {
    const TAssembly a = AssembleText("\tdevice xt_osc,wdt_on\n\tlset 1800h\n\tret\n", {});
    EXPECT_EQ(Errors(a), "");
    EXPECT_EQ(a.chip, nullptr);
    EXPECT_EQ(a.coreBits, 14);
    ASSERT_EQ(a.lines.size(), 2u);
    EXPECT_EQ(a.lines[0].words, (std::vector<uint16_t>{0x158A, 0x160A}));
}

} // namespace
} // namespace marnolt::pasm
