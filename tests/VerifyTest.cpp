// The verifier against real gpasm runs: words compared and reported at their source lines,
// gpasm's messages at the source's lines, the listing's words, the disassembler's table.
#include "Verify.h"
#include "Assembler.h"
#include "Chips.h"
#include "ConfigWords.h"
#include "Harness.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace marnolt::test {
namespace {

using verify::Disassemble;
using verify::ListingWords;
using verify::TExpectedLine;
using verify::TVerifyReport;
using verify::TVerifyRequest;
using verify::Verify;

/// Sets an environment variable for the life of the object, then puts back what was there.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) {
            old_ = old;
        }
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (old_) {
            setenv(name_, old_->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

/// PATH with gpasm's directory in front, so that Verify finds the gpasm the build found.
std::string PathWithGpasm() {
    const std::string dir = std::filesystem::path(GPASM_EXECUTABLE).parent_path().string();
    const char* old = std::getenv("PATH");
    return dir + (old != nullptr ? std::string(":") + old : "");
}

// Output lines 4 to 7 come from source lines 10 to 12; the others from none.
const std::string kSmallProgram = "\tLIST P=16F84\n"           // 1
                                  "\tinclude \"p16f84.inc\"\n" // 2
                                  "\torg 0\n"                  // 3
                                  "start\tmovlw 0FEh\n"        // 4  -> 10
                                  "\tmovwf 06h\n"              // 5  -> 10
                                  "\tbsf 0Ch,1\n"              // 6  -> 11
                                  "loop\tgoto loop\n"          // 7  -> 12
                                  "\tEND\n";                   // 8
const std::vector<uint32_t> kSmallSources{0, 0, 0, 10, 10, 11, 12, 0};
const std::vector<TExpectedLine> kSmallWords{
    {10, 0, {0x30FE, 0x0086}}, {11, 2, {0x148C}}, {12, 3, {0x2803}}};

TVerifyReport VerifyText(const std::string& asmText, const std::vector<uint32_t>& sources,
                         const std::vector<TExpectedLine>& expected, bool fromListing = false,
                         const chips::TChip* chip = nullptr,
                         const std::vector<TExpectedLine>& eeprom = {},
                         const std::vector<verify::TExpectedConfig>& config = {},
                         const std::vector<TExpectedLine>& ids = {}) {
    TempDir dir;
    WriteFile(dir / "prog.asm", asmText);
    TVerifyRequest r;
    r.sourceName = "prog.src";
    r.outputPath = dir / "prog.asm";
    r.includeDir = dir.path().string();
    r.chip = chip;
    r.outputLineSources = sources;
    r.expected = expected;
    r.eeprom = eeprom;
    r.config = config;
    r.ids = ids;
    r.fromListing = fromListing;
    ScopedEnv path("PATH", PathWithGpasm());
    return Verify(r);
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string s;
    for (const std::string& l : lines) {
        s += l + '\n';
    }
    return s;
}

TEST(VerifyWords, SameWordsAreProven) {
    const TVerifyReport r = VerifyText(kSmallProgram, kSmallSources, kSmallWords);
    EXPECT_TRUE(r.proven) << Joined(r.messages);
    EXPECT_FALSE(r.gpasmMissing);
    EXPECT_TRUE(r.messages.empty()) << Joined(r.messages);
    EXPECT_EQ(r.compared, 4u);
    EXPECT_EQ(r.same, 4u);
    EXPECT_EQ(r.summary,
              "prog.src: verified: 4 of 4 program words as the Parallax assembler made them");
}

TEST(VerifyWords, EachDifferenceIsNamedAtItsSourceLineOnce) {
    struct Case {
        const char* what;
        std::vector<TExpectedLine> expected;
        std::vector<std::string> messages;
        size_t differing;
        size_t compared;
    };
    const std::vector<Case> cases{
        {"one wrong word",
         {{10, 0, {0x30FE, 0x0086}}, {11, 2, {0x1489}}, {12, 3, {0x2803}}},
         {"prog.src:11: verify: expected 1489 (BSF 09h,1), output has 148C (BSF 0Ch,1)"},
         1,
         4},
        {"two wrong words of one line: the first is named",
         {{10, 0, {0x30FF, 0x0085}}, {11, 2, {0x148C}}, {12, 3, {0x2803}}},
         {"prog.src:10: verify: expected 30FF (MOVLW 0FFh), output has 30FE (MOVLW 0FEh)"},
         2,
         4},
        {"a word the output lacks",
         {{10, 0, {0x30FE, 0x0086}}, {11, 2, {0x148C}}, {12, 3, {0x2803, 0x0008}}},
         {"prog.src:12: verify: expected 0008 (RETURN), output has nothing"},
         1,
         5},
        {"a word no expected line covers, found at its line through gpasm's listing",
         {{10, 0, {0x30FE, 0x0086}}, {11, 2, {0x148C}}},
         {"prog.src:12: verify: expected nothing, output has 2803 (GOTO 003h)"},
         1,
         4},
    };
    for (const Case& c : cases) {
        const TVerifyReport r = VerifyText(kSmallProgram, kSmallSources, c.expected);
        EXPECT_FALSE(r.proven) << c.what;
        EXPECT_EQ(r.messages, c.messages) << c.what;
        EXPECT_EQ(r.differing, c.differing) << c.what;
        EXPECT_EQ(r.summary, "prog.src: not verified: " + std::to_string(c.differing) + " of " +
                                 std::to_string(c.compared) + " program words differ")
            << c.what;
    }
}

TEST(VerifyWords, WordsOfALineNoSourceLineWroteAreNamedAtTheOutputLine) {
    std::vector<uint32_t> sources = kSmallSources;
    sources[6] = 0; // "loop goto loop" written by no source line
    const TVerifyReport r = VerifyText(kSmallProgram, sources, {{10, 0, {0x30FE, 0x0086}}});
    EXPECT_EQ(r.messages,
              (std::vector<std::string>{
                  "prog.src:11: verify: expected nothing, output has 148C (BSF 0Ch,1)",
                  "prog.asm:7: verify: expected nothing, output has 2803 (GOTO 003h)"}));
}

TEST(VerifyWords, WordsOfAnIncludedFileOrAMacroAreNamedAtTheLineThatBroughtThem) {
    TempDir dir;
    WriteFile(dir / "code.inc", "\tnop\n\tclrwdt\n");
    WriteFile(dir / "prog.asm", "\tLIST P=16F84\n"         // 1
                                "mm\tmacro\n"              // 2
                                "\tnop\n"                  // 3
                                "\tclrw\n"                 // 4
                                "\tendm\n"                 // 5
                                "\torg 0\n"                // 6
                                "\tinclude \"code.inc\"\n" // 7 -> 20: 0, 1
                                "\tmm\n"                   // 8 -> 21: 2, 3
                                "\tsleep\n"                // 9 -> 22: 4
                                "\tEND\n");
    TVerifyRequest q;
    q.sourceName = "prog.src";
    q.outputPath = dir / "prog.asm";
    q.includeDir = dir.path().string();
    q.outputLineSources = {0, 0, 0, 0, 0, 0, 20, 21, 22, 0};
    // As a listing gives them: by address, with no source line.
    q.expected = {{0, 0, {0x0000, 0x0065}}, {0, 2, {0x0000, 0x0102}}, {0, 4, {0x0063, 0x0008}}};
    q.fromListing = true;
    ScopedEnv path("PATH", PathWithGpasm());
    const TVerifyReport r = Verify(q);
    EXPECT_EQ(r.messages,
              (std::vector<std::string>{
                  "prog.src:20: verify: expected 0065 (TRIS 05h), output has 0064 (CLRWDT)",
                  "prog.src:21: verify: expected 0102 (CLRW), output has 0103 (CLRW)",
                  "prog.src:22: verify: expected 0008 (RETURN), output has nothing"}));
    EXPECT_EQ(r.summary, "prog.src: not verified: 3 of 6 program words differ");
}

TEST(VerifyWords, ALineTooLongForGpasmsListingIsFoundAllTheSame) {
    // gpasm's listing goes on with the rest of a long line on lines of its own.
    const std::string comment = " ; " + std::string(300, 'x') + " the end";
    const std::string program = "\tLIST P=16F84\n\torg 0\n\tnop\n\tclrw" + comment + "\n\tEND\n";
    const TVerifyReport r = VerifyText(program, {0, 0, 3, 4, 0}, {{0, 0, {0x0000, 0x0102}}}, true);
    EXPECT_EQ(r.messages, (std::vector<std::string>{
                              "prog.src:4: verify: expected 0102 (CLRW), output has 0103 (CLRW)"}));
}

TEST(VerifyWords, NothingToCompareIsNotProven) {
    const TVerifyReport r = VerifyText("\tLIST P=16F84\n\tEND\n", {0, 0}, {});
    EXPECT_FALSE(r.proven);
    EXPECT_EQ(r.summary, "prog.src: not verified: no program words to compare");
}

TEST(VerifyWords, ConfigurationAndDataMemoryAreNoProgramWords) {
    const TVerifyReport r = VerifyText("\tLIST P=16F84\n\tinclude \"p16f84.inc\"\n"
                                       "\t__CONFIG 3FF1h\n\torg 2100h\n\tde 1,2\n\torg 0\n"
                                       "\tnop\n\tEND\n",
                                       {0, 0, 0, 0, 4, 0, 5, 0}, {{5, 0, {0x0000}}}, false, nullptr,
                                       {{4, 0, {1, 2}}}, {{0x2007, 0x3FF1, {{0x3FFF, 3}}}});
    EXPECT_TRUE(r.proven) << Joined(r.messages);
    EXPECT_EQ(r.compared, 1u);
    EXPECT_EQ(r.eepromCompared, 2u);
    EXPECT_EQ(r.configCompared, 1u);
}

// The data EEPROM's bytes are compared with the source's, each difference named at the
// line that writes the byte; the erased value stands where nothing is written.
TEST(VerifyWords, DataEepromBytesAreComparedAtTheirSourceLines) {
    const std::string head = "\tLIST P=16F84\n\tnop\n\torg 2100h\n";
    const std::vector<uint32_t> sources{0, 5, 0, 6, 7, 0};
    const std::vector<TExpectedLine> words{{5, 0, {0x0000}}};
    struct Case {
        const char* what;
        std::string data; // output lines 4 and 5
        std::vector<TExpectedLine> eeprom;
        std::vector<std::string> messages;
        size_t compared;
        std::string summary;
    };
    const std::vector<Case> cases = {
        {"the same, over an erased gap",
         "\tde 1,0FFh\n\tde 3\n",
         {{6, 0, {1}}, {7, 2, {3}}},
         {},
         2,
         "prog.src: verified: 1 of 1 program words and 2 EEPROM bytes as the Parallax "
         "assembler made them"},
        {"one byte",
         "\tde 9\n; nothing\n",
         {{6, 0, {9}}},
         {},
         1,
         "prog.src: verified: 1 of 1 program words and 1 EEPROM byte as the Parallax "
         "assembler made them"},
        // gpasm's "org 2110h" is byte 08h: the source's 10h differs.
        {"at half the address",
         "\tde 1\n\torg 2110h\n\tde 2\n",
         {{6, 0, {1}}, {7, 0x10, {2}}},
         {"prog.src: verify: output has 02h at data EEPROM byte 08h, which no source line "
          "writes",
          "prog.src:7: verify: expected 02h at data EEPROM byte 10h, output has nothing"},
         3,
         "prog.src: not verified: 2 of 3 EEPROM bytes differ"},
        {"a byte of another value",
         "\tde 1,2\n; nothing\n",
         {{6, 0, {1, 5}}},
         {"prog.src:6: verify: expected 05h at data EEPROM byte 01h, output has 02h"},
         2,
         "prog.src: not verified: 1 of 2 EEPROM bytes differ"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TVerifyReport r =
            VerifyText(head + c.data + "\tEND\n", sources, words, false, nullptr, c.eeprom);
        EXPECT_EQ(r.messages, c.messages);
        EXPECT_EQ(r.eepromCompared, c.compared);
        EXPECT_EQ(r.summary, c.summary);
    }
}

// The configuration word and the ID words beside the program words: each difference at the
// line that set the bits, the header's names of the bits; a word one side does not set is
// the erased one.
TEST(VerifyFuses, ConfigurationAndIdWordsAreComparedAtTheLinesThatSetThem) {
    using Config = verify::TExpectedConfig;
    struct Case {
        const char* what;
        std::string processor;
        std::string lines; // line 3 of the output
        std::vector<Config> config;
        std::vector<TExpectedLine> ids;
        std::vector<std::string> messages;
        std::string summary;
        bool fromListing = false;
    };
    const std::string proven = " as the Parallax assembler made them";
    const std::vector<Case> cases = {
        {"the same word",
         "16f84",
         "\t__CONFIG 3FF1h\n",
         {{0x2007, 0x3FF1, {{0x3FFF, 2}}}},
         {},
         {},
         "prog.src: verified: 1 of 1 program words and 1 configuration word" + proven},
        {"the watchdog left on",
         "16f84",
         "\t__CONFIG 3FF5h\n",
         {{0x2007, 0x3FF1, {{0x0003, 1}, {0x0004, 2}}}},
         {},
         {"prog.src:2: verify: configuration word: expected 3FF1, output has 3FF5 (WDT)"},
         "prog.src: not verified: 1 of 1 configuration word differ"},
        {"no word in the output",
         "16f84",
         "; none\n",
         {{0x2007, 0x3FF1, {{0x3FFF, 1}}}},
         {},
         {"prog.src:1: verify: configuration word: expected 3FF1, output has none (3FFF, "
          "erased) (FOSC, WDT, PWRTE)"},
         "prog.src: not verified: 1 of 1 configuration word differ"},
        {"a word the source does not set",
         "16c84",
         "\t__CONFIG 3FEDh\n",
         {},
         {},
         {"prog.src: verify: configuration word: expected 3FFF (erased: the source sets none), "
          "output has 3FED (OSC, CP)"},
         "prog.src: not verified: 1 of 1 configuration word differ"},
        {"a 12-bit part's, at 0FFFh",
         "16c54",
         "\t__CONFIG 0FF9h\n",
         {{0x0FFF, 0x0FFD, {{0x0FFF, 1}}}},
         {},
         {"prog.src:1: verify: configuration word: expected 0FFD, output has 0FF9 (WDT)"},
         "prog.src: not verified: 1 of 1 configuration word differ"},
        {"the listing's word before the assembler's",
         "16f84",
         "\t__CONFIG 3FF5h\n",
         {{0x2007, 0x3FF1, {{0x3FFF, 1}}}},
         {},
         {},
         "prog.src: verified: 1 of 1 program words and 1 configuration word" + proven,
         true},
        {"the same ID words",
         "16f84",
         "\t__IDLOCS 1967h\n",
         {},
         {{2, 0x2000, {1, 9, 6, 7}}},
         {},
         "prog.src: verified: 1 of 1 program words and 4 ID words" + proven},
        {"ID words of characters written as digits",
         "16f84",
         "\t__IDLOCS 1967h\n",
         {},
         {{2, 0x2000, {0x31, 0x39, 0x36, 0x37}}},
         {"prog.src:2: verify: ID words: expected 0031 0039 0036 0037, output has 0001 0009 "
          "0006 0007"},
         "prog.src: not verified: 4 of 4 ID words differ"},
        {"ID words the output lacks",
         "16c57",
         "; none\n",
         {},
         {{2, 0x0800, {0xA, 0xB}}},
         {"prog.src:2: verify: ID words: expected 000A 000B 0FFF 0FFF, output has 0FFF 0FFF "
          "0FFF 0FFF"},
         "prog.src: not verified: 2 of 2 ID words differ"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string text = "\tLIST P=" + c.processor + "\n\tinclude \"p" + c.processor +
                                 ".inc\"\n" + c.lines + "\torg 0\n\tnop\n\tEND\n";
        // A listing shows the configuration word where it shows the program's.
        const std::vector<TExpectedLine> words =
            c.fromListing ? std::vector<TExpectedLine>{{0, 0, {0x0000}}, {0, 0x2007, {0x3FF5}}}
                          : std::vector<TExpectedLine>{{5, 0, {0x0000}}};
        const TVerifyReport r = VerifyText(text, {0, 0, 0, 0, 5, 0}, words, c.fromListing, nullptr,
                                           {}, c.config, c.ids);
        std::vector<std::string> differences;
        for (const std::string& m : r.messages) {
            if (m.find(": verify: ") != std::string::npos) {
                differences.push_back(m);
            }
        }
        EXPECT_EQ(differences, c.messages);
        EXPECT_EQ(r.summary, c.summary);
    }
}

TEST(VerifyFuses, TheBitsThatDifferAreNamedAsTheHeaderNamesThem) {
    struct Row {
        const char* part;
        uint16_t bits;
        const char* names;
    };
    const Row rows[] = {
        {"16f84", 0x0004, "WDT"},               // _WDT_OFF beside _WDTE_OFF
        {"16f84", 0x0001, "FOSC"},              // _FOSC_XT ... beside _XT_OSC ...
        {"16f84", 0x3FF0, "CP"},                // one setting clears them all
        {"16c84", 0x0002, "OSC"},               // _LP_OSC, _XT_OSC, _HS_OSC alone
        {"16f877", 0x1000, "CP"},               // _CP_ALL, _CP_HALF, _CP_UPPER_256
        {"16f877", 0x0044, "WDT, BOREN/BODEN"}, // two parts
        {"12c508", 0x0010, "MCLRE"},            //
        {"16c54", 0x0010, "bits 0010"},         // no setting clears it
        {"16c54", 0x0018, "CP, bits 0010"},     //
    };
    for (const Row& row : rows) {
        const chips::TChip* chip = chips::FindChip(row.part);
        ASSERT_NE(chip, nullptr) << row.part;
        EXPECT_EQ(verify::ConfigBitNames(*chip, row.bits), row.names) << row.part;
    }
}

TEST(VerifyWords, APartTheChipTableLacksIsAsGpasmDescribesIt) {
    // The 16C57 has 12-bit words and 2048 of them: its configuration word at 0FFFh is none.
    const TVerifyReport r =
        VerifyText("\tLIST P=16C57\n\tinclude \"p16c57.inc\"\n\t__CONFIG 0FFAh\n\torg 0\n"
                   "\tmovlw 3Fh\n\tEND\n",
                   {0, 0, 0, 0, 5, 0}, {{5, 0, {0x0C3E}}}, false, nullptr, {},
                   {{0x0FFF, 0x0FFA, {{0x0FFF, 3}}}});
    EXPECT_EQ(r.messages, (std::vector<std::string>{"prog.src:5: verify: expected 0C3E (MOVLW "
                                                    "3Eh), output has 0C3F (MOVLW 3Fh)"}));
    EXPECT_EQ(r.compared, 1u);
}

TEST(VerifyWords, ThousandsAreSeparatedByCommas) {
    std::string program = "\tLIST P=16F84\n\torg 0\n";
    std::vector<uint32_t> sources{0, 0};
    std::vector<TExpectedLine> expected;
    for (uint32_t i = 0; i < 1023; ++i) {
        program += "\tclrw\n";
        sources.push_back(i + 1);
        expected.push_back({i + 1, i, {0x0103}}); // gpasm writes CLRW so
    }
    program += "\tEND\n";
    const TVerifyReport r = VerifyText(program, sources, expected);
    EXPECT_EQ(r.summary,
              "prog.src: verified: 1,023 of 1,023 program words as the Parallax assembler "
              "made them")
        << (r.messages.empty() ? "" : r.messages.front());
}

TEST(VerifyGpasm, MessagesAreNamedAtTheSourceLines) {
    TempDir dir;
    std::filesystem::create_directory(dir.path() / "inc");
    WriteFile(dir / "inc/extra.inc", "\tmovlw undefined2\n");
    WriteFile(dir / "prog.asm", "\tLIST P=16F84\n"           // 1
                                "\tinclude \"p16f84.inc\"\n" // 2
                                "\tinclude \"extra.inc\"\n"  // 3 -> 7
                                "\tmovlw pir1\n"             // 4 -> 12
                                "\tmovlw 300\n"              // 5 -> 13
                                "\tmovlw undefined3\n"       // 6, no source line
                                "\tEND\n");
    TVerifyRequest q;
    q.sourceName = "prog.src";
    q.outputPath = dir / "prog.asm";
    q.includeDir = (dir.path() / "inc").string();
    q.outputLineSources = {0, 0, 7, 12, 13, 0, 0};
    ScopedEnv path("PATH", PathWithGpasm());
    const TVerifyReport r = Verify(q);
    EXPECT_EQ(r.messages,
              (std::vector<std::string>{
                  "extra.inc:1: gpasm: Symbol not previously defined: \"undefined2\"",
                  "prog.src:12: gpasm: Symbol not previously defined: \"pir1\"",
                  "prog.src:13: gpasm: warning: Argument out of range. Least significant bits "
                  "used. 768 (0x300) => 0 (0)",
                  "prog.asm:6: gpasm: Symbol not previously defined: \"undefined3\""}));
    EXPECT_EQ(r.gpasmErrors, 3u);
    EXPECT_FALSE(r.proven);
    EXPECT_EQ(r.summary, "prog.src: not verified: gpasm reported 3 error(s)");
}

TEST(VerifyGpasm, WithoutGpasmOnThePathNothingElseIsTried) {
    TempDir dir;
    std::filesystem::create_directory(dir.path() / "empty");
    WriteFile(dir / "prog.asm", kSmallProgram);
    TVerifyRequest q;
    q.sourceName = "prog.src";
    q.outputPath = dir / "prog.asm";
    q.expected = kSmallWords;
    ScopedEnv path("PATH", (dir.path() / "empty").string());
    const TVerifyReport r = Verify(q);
    EXPECT_TRUE(r.gpasmMissing);
    EXPECT_FALSE(r.proven);
    EXPECT_TRUE(r.messages.empty());
    EXPECT_EQ(r.compared, 0u);
    EXPECT_EQ(r.summary, "prog.src: not verified: gpasm not found: install gputils (apt-get "
                         "install gputils) to verify");
}

TEST(VerifyGpasm, TheProcessorOfTheRequestAndOddFileNames) {
    TempDir dir;
    // A name with a colon, a blank, a quote and a control byte; no LIST in the program.
    const std::string name = "we:ird \"name\x01.asm";
    WriteFile(dir / name, "\torg 0\n\tmovlw 0FEh\n\tmovwf 06h\n\tbsf 0Ch,1\n"
                          "loop\tgoto loop\n\tEND\n");
    TVerifyRequest q;
    q.sourceName = "prog.src";
    q.outputPath = dir / name;
    q.processor = "PIC16F84";
    q.outputLineSources = {0, 10, 10, 11, 12, 0};
    q.expected = kSmallWords;
    ScopedEnv path("PATH", PathWithGpasm());
    ScopedEnv tmp("TMPDIR", dir.path().string());
    const TVerifyReport r = Verify(q);
    EXPECT_TRUE(r.proven) << r.summary << '\n' << Joined(r.messages);
    // The temporary directory is gone: only the program is left.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                            std::filesystem::directory_iterator()),
              1);
}

TEST(VerifyGpasm, AnUnknownProcessorIsAnError) {
    TempDir dir;
    WriteFile(dir / "prog.asm", "\tnop\n\tEND\n");
    TVerifyRequest q;
    q.sourceName = "prog.src";
    q.outputPath = dir / "prog.asm";
    q.processor = "16f999";
    ScopedEnv path("PATH", PathWithGpasm());
    const TVerifyReport r = Verify(q);
    EXPECT_EQ(r.messages, (std::vector<std::string>{
                              "prog.asm: gpasm: Didn't find any processor named: 16f999"}));
    EXPECT_EQ(r.summary, "prog.src: not verified: gpasm reported 1 error(s)");
}

TEST(VerifyListing, TheExampleListingsWordsByAddress) {
    const std::vector<TExpectedLine> lines =
        ListingWords(std::string(MARNOLT_SOURCE_DIR) + "/examples/blink.lst");
    const std::vector<std::pair<uint32_t, std::vector<uint16_t>>> want{
        {0x00, {0x30FE, 0x0066}}, {0x02, {0x018E}},         {0x03, {0x080E}},
        {0x04, {0x200E}},         {0x05, {0x0086}},         {0x06, {0x2013}},
        {0x07, {0x0A8E}},         {0x08, {0x3004, 0x020E}}, {0x0C, {0x018E}},
        {0x0D, {0x2803}},         {0x0E, {0x0782}},         {0x0F, {0x3401, 0x3400}},
        {0x13, {0x30C8, 0x008C}}, {0x15, {0x30FA, 0x008D}}, {0x17, {0x0000}},
        {0x18, {0x0B8D, 0x2817}}, {0x1A, {0x0B8C, 0x2815}}, {0x1C, {0x0008}},
    };
    ASSERT_EQ(lines.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(lines[i].line, 0u) << i;
        EXPECT_EQ(lines[i].address, want[i].first) << i;
        EXPECT_EQ(lines[i].words, want[i].second) << i;
    }
}

TEST(VerifyListing, TitlesPageHeadersAndLinesOfManyWords) {
    TempDir dir;
    WriteFile(dir / "prog.lst",
              "SPASM 4.7  PROG.SRC  Fri Jan 01 1999                     page 1\r\n"
              "BEEF-BOARD charger firmware 1999  ADD1 0001\r\n"
              "\r\n"
              "                    \t\tdevice\tpic16f84\r\n"
              "0000 =000C          count = 0Ch\r\n"
              "0000- 0000          \t\tnop\r\n"
              "0001- 3004 020E 1C03 2803      cjb index,#4,main\r\n" // four words, all shown
              "\f\r\n"
              "SPASM listing                                            page 2\r\n"
              "0005- 1111 2222 3333 4444 5555 beef nop\r\n" // label "beef": five words
              "000A- 3401 3400 3401\r\n"                    // a line's words, continued
              "000D- 3402\r\n"
              "000E- 0064 0000 ADD1 add1 clr wdt\r\n" // label "add1": three words
              "0011-               done\r\n"          // a label's line, no words
              "                    \t\torg\t100h\r\n"
              "0100- 0008                          ret\r\n"
              "0101-\t158A\t120A\tlset far\r\n"); // tabs between and behind the words
    const std::vector<TExpectedLine> lines = ListingWords(dir / "prog.lst");
    const std::vector<std::pair<uint32_t, std::vector<uint16_t>>> want{
        {0x0000, {0x0000}},
        {0x0001, {0x3004, 0x020E, 0x1C03, 0x2803}},
        {0x0005, {0x1111, 0x2222, 0x3333, 0x4444, 0x5555}},
        {0x000A, {0x3401, 0x3400, 0x3401}},
        {0x000D, {0x3402}},
        {0x000E, {0x0064, 0x0000, 0xADD1}},
        {0x0100, {0x0008}},
        {0x0101, {0x158A, 0x120A}},
    };
    ASSERT_EQ(lines.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(lines[i].address, want[i].first) << i;
        EXPECT_EQ(lines[i].words, want[i].second) << i;
    }
}

/// The example's conversion, assembled, with the words of its listing and of the assembler
/// of the source.
struct ExampleRun {
    Conversion conversion;
    std::vector<TExpectedLine> listed;
    std::vector<TExpectedLine> assembled;
    std::vector<verify::TExpectedConfig> config;
};

ExampleRun ConvertExample() {
    const std::string dir = std::string(MARNOLT_SOURCE_DIR) + "/examples/";
    ExampleRun run{Convert(ReadFile(dir + "blink.src"), ReadFile(dir + "blink.lst").c_str()),
                   ListingWords(dir + "blink.lst"),
                   {},
                   {}};
    const pasm::TAssembly assembly = pasm::AssembleFile(dir + "blink.src", {});
    for (const pasm::TLineWords& line : assembly.lines) {
        run.assembled.push_back({line.line, line.address, line.words});
    }
    for (const pasm::TConfigWord& word : assembly.config) {
        run.config.push_back({word.address, word.value, {{0x3FFF, word.setters.at(0).line}}});
    }
    return run;
}

TVerifyReport VerifyExample(const ExampleRun& run, const std::string& asmText) {
    TempDir dir;
    WriteFile(dir / "prog.asm", asmText);
    TVerifyRequest r;
    r.sourceName = "prog.src";
    r.outputPath = dir / "prog.asm";
    r.outputLineSources = run.conversion.outputSources;
    r.expected = run.listed;
    r.assembled = run.assembled;
    r.config = run.config;
    r.fromListing = true;
    ScopedEnv path("PATH", PathWithGpasm());
    return Verify(r);
}

TEST(VerifyListing, TheConvertedExampleIsProvenAgainstItsListing) {
    const ExampleRun run = ConvertExample();
    ASSERT_TRUE(run.conversion.saved);
    const TVerifyReport r = VerifyExample(run, run.conversion.asmText);
    EXPECT_TRUE(r.proven) << r.summary << '\n' << Joined(r.messages);
    // cjb and retw show two of their four words each: the other four are compared with the
    // assembler's.
    EXPECT_EQ(r.unlisted, 4u);
    EXPECT_EQ(
        r.summary,
        "prog.src: verified: 29 of 29 program words and 1 configuration "
        "word as the Parallax assembler made them, 4 of them, which the listing does not show, "
        "as the assembler of the source makes them");
}

TEST(VerifyListing, AWordTheListingDoesNotShowIsComparedAtItsSourceLine) {
    const ExampleRun run = ConvertExample();
    // cjb index,#4,main (line 17): its third word, BTFSS STATUS,C, which the listing does not
    // show, made BTFSC in the output; and the last RETLW of retw 1,0,1,1 (line 22) changed.
    std::string asmText = run.conversion.asmText;
    for (const auto& [from, to] :
         {std::pair<std::string, std::string>{"BTFSS status,c", "BTFSC status,c"},
          {"RETLW d'1'\r\n\r\n", "RETLW d'2'\r\n\r\n"}}) {
        const size_t at = asmText.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        asmText.replace(at, from.size(), to);
    }
    TVerifyReport r = VerifyExample(run, asmText);
    EXPECT_FALSE(r.proven);
    // The differences, gpasm's own messages aside.
    std::vector<std::string> differences;
    for (const TDiagnostic& d : r.diagnostics) {
        if (d.origin == TOrigin::Verifier) {
            differences.push_back(FormatDiagnostic(d));
        }
    }
    const std::string unshown =
        " (the listing does not show it: as the assembler of the source makes it)";
    EXPECT_EQ(differences,
              (std::vector<std::string>{"prog.src:17: verify: expected 1C03 (BTFSS 03h,0)" +
                                            unshown + ", output has 1803 (BTFSC 03h,0)",
                                        "prog.src:22: verify: expected 3401 (RETLW 01h)" + unshown +
                                            ", output has 3402 (RETLW 02h)"}));
    EXPECT_EQ(r.summary, "prog.src: not verified: 2 of 29 program words differ");
}

TEST(VerifyDisassemble, BothCores) {
    struct Row {
        uint16_t word;
        int core;
        const char* text;
    };
    const std::vector<Row> rows{
        {0x148C, 14, "BSF 0Ch,1"},   {0x1489, 14, "BSF 09h,1"},    {0x303F, 14, "MOVLW 3Fh"},
        {0x2813, 14, "GOTO 013h"},   {0x2FFF, 14, "GOTO 7FFh"},    {0x2000, 14, "CALL 000h"},
        {0x080C, 14, "MOVF 0Ch,W"},  {0x078C, 14, "ADDWF 0Ch,F"},  {0x0008, 14, "RETURN"},
        {0x0066, 14, "TRIS 06h"},    {0x0061, 14, "DW 0061h"},     {0x0062, 14, "OPTION"},
        {0x0000, 14, "NOP"},         {0x0020, 14, "NOP"},          {0x0100, 14, "CLRW"},
        {0x018E, 14, "CLRF 0Eh"},    {0x0086, 14, "MOVWF 06h"},    {0x1B8A, 14, "BTFSC 0Ah,7"},
        {0x1C03, 14, "BTFSS 03h,0"}, {0x3EFF, 14, "ADDLW 0FFh"},   {0x3C05, 14, "SUBLW 05h"},
        {0x3401, 14, "RETLW 01h"},   {0x0009, 14, "RETFIE"},       {0x0064, 14, "CLRWDT"},
        {0x0063, 14, "SLEEP"},       {0x0B8D, 14, "DECFSZ 0Dh,F"}, {0x000A, 14, "DW 000Ah"},
        {0xFFFF, 14, "DW 0FFFFh"},   {0x07E4, 12, "BTFSS 04h,7"},  {0x05A3, 12, "BSF 03h,5"},
        {0x0A13, 12, "GOTO 013h"},   {0x0BFF, 12, "GOTO 1FFh"},    {0x09FF, 12, "CALL 0FFh"},
        {0x0C3F, 12, "MOVLW 3Fh"},   {0x020C, 12, "MOVF 0Ch,W"},   {0x01EC, 12, "ADDWF 0Ch,F"},
        {0x0800, 12, "RETLW 00h"},   {0x0006, 12, "TRIS 06h"},     {0x0002, 12, "OPTION"},
        {0x0004, 12, "CLRWDT"},      {0x0040, 12, "CLRW"},         {0x0066, 12, "CLRF 06h"},
        {0x0026, 12, "MOVWF 06h"},   {0x0001, 12, "DW 001h"},      {0x0FFF, 12, "XORLW 0FFh"},
        {0x2000, 12, "DW 2000h"},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(Disassemble(r.word, r.core), r.text) << std::hex << r.word << ' ' << r.core;
    }
}

// Parts with several pages, as the chip table would hold them.
constexpr chips::TChip k16f877{"16f877", 14, false, 8192, 2048, 0x2000, 0x2007, {}, {}, {}, {}};
constexpr chips::TChip k16f1847{"16f1847", 14, true, 8192, 2048, 0x8000, 0x8007, {}, {}, {}, {}};
constexpr chips::TChip k16c57{"16c57", 12, false, 2048, 512, 0x800, 0xFFF, {}, {}, {}, {}};

TEST(VerifyEquivalence, PageSelectionsAndSkips) {
    // PAGESEL far: BSF PCLATH,3 (158A), BSF PCLATH,4 (160A); GOTO far (2800).
    const std::string pages877 = "\tLIST P=16F877\n\torg 0\n\tPAGESEL far\n\tgoto far\n"
                                 "\torg 1800h\nfar\tnop\n\tEND\n";
    const std::vector<uint32_t> pagesLines{0, 0, 3, 4, 0, 6, 0};
    // PAGESEL far on the 16C57: BSF STATUS,5 (5A3), BSF STATUS,6 (5C3); GOTO far (A00).
    const std::string pages57 = "\tLIST P=16C57\n\torg 0\n\tPAGESEL far\n\tgoto far\n"
                                "\torg 600h\nfar\tnop\n\tEND\n";
    const std::string skip877 = "\tLIST P=16F877\n\torg 0\n\tbtfsc 0Ah,5\n\tnop\n\tEND\n";
    const std::string skip877b = "\tLIST P=16F877\n\torg 0\n\tbtfsc 0Ah,4\n\tnop\n\tEND\n";
    const std::string skip1847 = "\tLIST P=16F1847\n\torg 0\n\tbtfsc 0Ah,5\n\tnop\n\tEND\n";
    const std::string skip57 = "\tLIST P=16C57\n\torg 0\n\tbtfss 04h,6\n\tnop\n\tEND\n";
    const std::vector<uint32_t> skipLines{0, 0, 3, 4, 0};
    struct Case {
        const char* what;
        const std::string& program;
        const std::vector<uint32_t>& lines;
        const chips::TChip* chip;
        std::vector<TExpectedLine> expected;
        bool fromListing;
        size_t equivalent;
        size_t differing;
    };
    const std::vector<Case> cases{
        {"the page bits set in the other order",
         pages877,
         pagesLines,
         &k16f877,
         {{3, 0, {0x160A, 0x158A}}, {4, 2, {0x2800}}, {6, 0x1800, {0x0000}}},
         false,
         2,
         0},
        {"the same, but from a listing, where every word must be the same",
         pages877,
         pagesLines,
         &k16f877,
         {{3, 0, {0x160A, 0x158A}}, {4, 2, {0x2800}}, {6, 0x1800, {0x0000}}},
         true,
         0,
         2},
        {"another page",
         pages877,
         pagesLines,
         &k16f877,
         {{3, 0, {0x120A, 0x158A}}, {4, 2, {0x2800}}, {6, 0x1800, {0x0000}}},
         false,
         0,
         2},
        {"no GOTO or CALL behind the page bits",
         pages877,
         pagesLines,
         &k16f877,
         {{3, 0, {0x160A, 0x158A}}, {4, 2, {0x0000}}, {6, 0x1800, {0x0000}}},
         false,
         0,
         3},
        {"one page-select word fewer: the words behind have moved",
         pages877,
         pagesLines,
         &k16f877,
         {{3, 0, {0x160A}}, {4, 1, {0x2800}}, {6, 0x1800, {0x0000}}},
         false,
         0,
         3},
        {"12-bit page bits in the other order",
         pages57,
         pagesLines,
         &k16c57,
         {{3, 0, {0x5C3, 0x5A3}}, {4, 2, {0xA00}}, {6, 0x600, {0x000}}},
         false,
         2,
         0},
        {"a skip on a bit PCLATH does not have",
         skip877,
         skipLines,
         &k16f877,
         {{3, 0, {0x1B8A}}, {4, 1, {0x0000}}},
         false,
         1,
         0},
        {"a page bit of PCLATH is no skip",
         skip877b,
         skipLines,
         &k16f877,
         {{3, 0, {0x1B8A}}, {4, 1, {0x0000}}},
         false,
         0,
         1},
        {"PCLATH bit 5 exists on the enhanced parts",
         skip1847,
         skipLines,
         &k16f1847,
         {{3, 0, {0x1B8A}}, {4, 1, {0x0000}}},
         false,
         0,
         1},
        {"FSR bit 6 is a bank bit of the 16C57",
         skip57,
         skipLines,
         &k16c57,
         {{3, 0, {0x7E4}}, {4, 1, {0x000}}},
         false,
         0,
         1},
    };
    for (const Case& c : cases) {
        const TVerifyReport r = VerifyText(c.program, c.lines, c.expected, c.fromListing, c.chip);
        EXPECT_EQ(r.gpasmErrors, 0u) << c.what << '\n' << Joined(r.messages);
        EXPECT_EQ(r.equivalent, c.equivalent) << c.what << '\n' << Joined(r.messages);
        EXPECT_EQ(r.differing, c.differing) << c.what << '\n' << Joined(r.messages);
        EXPECT_EQ(r.proven, c.differing == 0) << c.what;
    }
    const TVerifyReport r = VerifyText(pages877, pagesLines, cases[0].expected, false, &k16f877);
    EXPECT_EQ(r.summary, "prog.src: verified: 4 of 4 program words as the Parallax assembler "
                         "made them, 2 of them page selections or skips written differently");
}

} // namespace
} // namespace marnolt::test
