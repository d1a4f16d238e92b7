// The data EEPROM: EEORG and EEDATA converted, the output assembled by gpasm, and the
// bytes read back from the hex file (EEPROM byte n is the low byte of word 2100h + n).
#include "Assembler.h"
#include "Harness.h"
#include "TForm1.h"

#include <gtest/gtest.h>

#include <map>

namespace marnolt::test {
namespace {

constexpr int kEeprom = 0x2100;
constexpr int kF84Bytes = 64;

/// The data EEPROM of an assembly, by address: the bytes the hex file holds.
std::map<int, int> EepromBytes(const Assembly& a, int region = kEeprom) {
    std::map<int, int> bytes;
    for (const auto& [address, word] : a.words) {
        if (address >= region && address < region + 0x100) {
            bytes[address - region] = word & 0xFF;
        }
    }
    return bytes;
}

/// The bytes expected: those given, and the erased value in every gap below the last.
std::map<int, int> Filled(const std::map<int, int>& given) {
    std::map<int, int> bytes = given;
    for (int n = 0; !given.empty() && n < given.rbegin()->first; ++n) {
        bytes.emplace(n, 0xFF);
    }
    return bytes;
}

struct EepromRow {
    const char* what;
    std::string source; // behind the DEVICE line of a 16F84
    std::map<int, int> bytes;
};

std::string Text(int first, int count) {
    std::string text;
    for (int k = 0; k < count; ++k) {
        text += static_cast<char>(first + k);
    }
    return text;
}

std::map<int, int> Ascending(int address, int first, int count) {
    std::map<int, int> bytes;
    for (int k = 0; k < count; ++k) {
        bytes[address + k] = first + k;
    }
    return bytes;
}

// Each program converted from the source alone and assembled by gpasm: the data EEPROM
// holds the bytes the source gives it at the addresses the source gives them, and the
// program words stay where they were.
TEST(Eeprom, TheBytesLandWhereTheSourcePutsThem) {
    const std::vector<EepromRow> rows = {
        {"from 0", "\tnop\r\n\teeorg\t0\r\n\teedata\t1,2,3\r\n", {{0, 1}, {1, 2}, {2, 3}}},
        {"without EEORG", "\teedata\t7\r\n\tnop\r\n", {{0, 7}}},
        {"at 10h, past a gap", "\tnop\r\n\tEEORG\t10h\r\n\tEEDATA\t1\r\n", Filled({{0x10, 1}})},
        {"at an odd address", "\teeorg\t1Fh\r\n\teedata\t5,6\r\n\tnop\r\n",
         Filled({{0x1F, 5}, {0x20, 6}})},
        {"40 bytes over three lines",
         "\teedata\t'" + Text('A', 16) + "'\r\n\teedata\t'" + Text('a', 16) + "'\r\n\teedata\t'" +
             Text('0', 8) + "'\r\n",
         [] {
             auto b = Ascending(0, 'A', 16);
             b.merge(Ascending(16, 'a', 16));
             b.merge(Ascending(32, '0', 8));
             return b;
         }()},
        {"all 64 bytes, the last by EEORG",
         "\teedata\t'" + Text('0', 63) + "'\r\n\teeorg 3Fh\r\n\teedata 0\r\n",
         [] {
             auto b = Ascending(0, '0', 63);
             b[63] = 0;
             return b;
         }()},
        {"split over lines with code between, and backwards",
         "\teedata\t1\r\n\tnop\r\n\tmov\tw,#2\r\n\teedata\t2\r\n\teeorg\t30h\r\n"
         "\teedata\t3\r\n\tnop\r\n\teeorg\t5\r\n\teedata\t4\r\n",
         Filled({{0, 1}, {1, 2}, {5, 4}, {0x30, 3}})},
        {"a backslash, a double quote and a tab in a text",
         "\teedata\t'a\\\"\tb','\t','\\'\r\n",
         {{0, 'a'}, {1, '\\'}, {2, '"'}, {3, 9}, {4, 'b'}, {5, 9}, {6, '\\'}}},
        {"escapes stay two bytes",
         "\teedata\t'\\n\\0x'\r\n",
         {{0, '\\'}, {1, 'n'}, {2, '\\'}, {3, '0'}, {4, 'x'}}},
        {"an equate, a sum and notations",
         "base\t=\t8\r\nnext\tequ\tbase+2\r\n\teeorg\tnext\r\n\teedata\t1\r\n"
         "\teeorg\t$0+(2*%10)-1\r\n\teedata\t3\r\n\teeorg\t0x10/2*3\r\n\teedata\t4\r\n",
         Filled({{3, 3}, {0x0A, 1}, {0x18, 4}})},
        {"the data EEPROM origin",
         "\teedata\t1\r\n\teeorg\t%+1\r\n\teedata\t2\r\n",
         {{0, 1}, {1, 0xFF}, {2, 2}}},
        // "%" is a value wherever one stands, as "$" is: in EEDATA, an equate and a literal.
        {"the data EEPROM origin as a value",
         "\teeorg\t10h\r\n\teedata\t%,%+1\r\nnext\t=\t%\r\n\teedata\tnext\r\n"
         "\tmov\tw,#%\r\n\tmov\tw,#next+%1\r\n",
         Filled({{0x10, 0x10}, {0x11, 0x11}, {0x12, 0x12}})},
        // gpasm reads nothing behind END: the bytes go in front of it, a label on it too.
        {"a program that ends with END", "\teedata\t1,2\r\n\tnop\r\n\tend\r\n", {{0, 1}, {1, 2}}},
        {"a label on END", "\teedata\t3\r\nfin\tend\r\n\tnot converted\r\n", {{0, 3}}},
        {"$ is the program's origin at the line",
         "\tnop\r\n\tnop\r\n\teedata\t$,$+1\r\n\tnop\r\n",
         {{0, 2}, {1, 3}}},
    };
    for (const EepromRow& row : rows) {
        SCOPED_TRACE(row.what);
        const std::string source = "\tdevice\tpic16f84,xt_osc,wdt_off\r\n" + row.source;
        const Conversion c = Convert(source, nullptr, true);
        ASSERT_EQ(c.errorCount, 0) << c.asmText;
        const Assembly a = AssembleAlone(c.asmText);
        ASSERT_EQ(a.status, 0) << a.messages << c.asmText;
        EXPECT_EQ(a.messages, "") << c.asmText;
        EXPECT_EQ(EepromBytes(a), row.bytes) << c.asmText;
        ExpectSameWords(source, c);
    }
}

// Parts with more data EEPROM, and an enhanced part, whose data EEPROM starts at F000h.
TEST(Eeprom, OtherPartsKeepTheirOwnRegion) {
    const Conversion big =
        Convert("\tdevice\tpic16f877\r\n\teeorg\t0FEh\r\n\teedata\t1,2\r\n", nullptr, true);
    ASSERT_EQ(big.errorCount, 0) << big.asmText;
    const Assembly a = AssembleAlone(big.asmText);
    ASSERT_EQ(a.status, 0) << a.messages;
    EXPECT_EQ(EepromBytes(a), Filled({{0xFE, 1}, {0xFF, 2}}));

    const Conversion enhanced =
        Convert("\tlist\tp=16f1847\r\n\tnop\r\n\teeorg\t2\r\n\teedata\t'ok'\r\n", nullptr, true);
    ASSERT_EQ(enhanced.errorCount, 0) << enhanced.asmText;
    EXPECT_NE(enhanced.asmText.find("org 0F000h\r\n"), std::string::npos) << enhanced.asmText;
    const Assembly e = AssembleAlone(enhanced.asmText);
    ASSERT_EQ(e.status, 0) << e.messages << enhanced.asmText;
    EXPECT_EQ(EepromBytes(e, 0xF000), Filled({{2, 'o'}, {3, 'k'}}));
    EXPECT_EQ(EepromBytes(e), (std::map<int, int>{}));
}

// The bytes are written once at the end, before "end": one ORG, then the lines in address
// order, each with its comment, each noted with the source line that gave it.
TEST(Eeprom, TheContentsFollowAtTheEndInAddressOrder) {
    const Conversion c = Convert("\tdevice\tpic16f84\r\n"
                                 "\teeorg\t4\r\n"
                                 "\teedata\t'AB'\t; second\r\n"
                                 "\tnop\r\n"
                                 "\teeorg\t0\r\n"
                                 "\teedata\t1\t; first\r\n",
                                 nullptr, true);
    ASSERT_EQ(c.errorCount, 0);
    EXPECT_EQ(c.body, (std::vector<std::string>{
                          ";  device pic16f84",
                          ";  eeorg 4",
                          ";  eedata 'AB' ; second",
                          First("NOP"),
                          ";  eeorg 0",
                          ";  eedata 1 ; first",
                          Next("org 2100h"),
                          First("DE 1", "", "; first"),
                          Next("DE 0FFh,0FFh,0FFh"),
                          First("DE \"AB\"", "", "; second"),
                      }));
    const std::vector<std::string> lines = SplitCrLf(c.asmText);
    std::map<std::string, uint32_t> sources;
    for (size_t k = 0; k < lines.size() && k < c.outputSources.size(); ++k) {
        sources[lines[k]] = c.outputSources[k];
    }
    EXPECT_EQ(sources[First("DE 1", "", "; first")], 6u);
    EXPECT_EQ(sources[First("DE \"AB\"", "", "; second")], 3u);
    EXPECT_EQ(sources[Next("org 2100h")], 0u);
}

struct FailRow {
    const char* what;
    std::string source; // behind the DEVICE line
    std::string message;
};

// A line whose bytes the output cannot place as the source means fails, with its reason;
// the rest of the data EEPROM is still written.
TEST(Eeprom, LinesThatCannotBePlacedFail) {
    const std::vector<FailRow> rows = {
        {"an address of a name that is no equate", "\teeorg\tdata\r\n\teedata\t1\r\n",
         "prog.src:2: cannot translate (EEORG needs an address of numbers and equates: 'data' "
         "is none the converter can work out): \teeorg\tdata"},
        {"an address of a label", "here\tnop\r\n\teeorg\there\r\n",
         "prog.src:3: cannot translate (EEORG needs an address of numbers and equates: 'here' "
         "is none the converter can work out): \teeorg\there"},
        {"an equate that names itself", "loop\t=\tloop+1\r\n\teeorg\tloop\r\n",
         "prog.src:3: cannot translate (EEORG needs an address"},
        {"a byte written twice", "\teedata\t1,2,3\r\n\teeorg\t2\r\n\teedata\t9\r\n",
         "prog.src:4: cannot translate (EEDATA writes data EEPROM byte 02h, which line 2 "
         "writes already): \teedata\t9"},
        {"a run that covers an earlier one",
         "\teeorg\t5\r\n\teedata\t1\r\n\teeorg\t0\r\n"
         "\teedata\t'abcdefgh'\r\n",
         "prog.src:5: cannot translate (EEDATA writes data EEPROM byte 05h, which line 3 "
         "writes already)"},
        {"past the end of the part's data EEPROM", "\teeorg\t3Fh\r\n\teedata\t1,2\r\n",
         "prog.src:3: cannot translate (EEDATA writes past the end of the 16F84's 64 bytes "
         "of data EEPROM (byte 40h)): \teedata\t1,2"},
        {"an empty item", "\teedata\t1,,2\r\n", "prog.src:2: cannot translate (an empty item"},
        {"an empty string", "\teedata\t1,''\r\n", "prog.src:2: cannot translate (an empty string"},
        {"a quote left open", "\teedata\t'abc\r\n", "prog.src:2: cannot translate (a quote left"},
    };
    for (const FailRow& row : rows) {
        SCOPED_TRACE(row.what);
        TempDir dir;
        WriteFile(dir / "prog.src", "\tdevice\tpic16f84\r\n" + row.source);
        const CommandResult run = RunCommand(dir.path(), {"--without-listing", "prog.src"});
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find(row.message), std::string::npos) << run.err;
        const Assembly a = AssembleInPlace(dir, "prog.asm");
        EXPECT_NE(a.status, 0); // the marked line stops gpasm
    }
    // The sound lines around a failed one keep their bytes, and the lines behind it the
    // addresses the source gives them.
    const Conversion c =
        Convert("\tdevice\tpic16f84\r\n\teedata\t1,2\r\n\teeorg\t1\r\n\teedata\t3\r\n"
                "\teedata\t4\r\n",
                nullptr, true);
    EXPECT_EQ(c.errorCount, 1);
    // gpasm stops at the marked line: the marker and the line behind it go.
    std::string sound;
    const std::vector<std::string> lines = SplitCrLf(c.asmText);
    for (size_t k = 0; k < lines.size(); ++k) {
        if (lines[k].find(kMarker) != std::string::npos) {
            ++k;
        } else {
            sound += lines[k] + "\r\n";
        }
    }
    const Assembly a = AssembleAlone(sound);
    ASSERT_EQ(a.status, 0) << a.messages << sound;
    EXPECT_EQ(EepromBytes(a), (std::map<int, int>{{0, 1}, {1, 2}, {2, 4}})) << sound;
}

// EEDATA in an included file: its bytes go to the end of the main output, noted with the
// main file's include line, and the included file's output keeps the lines as comments.
TEST(Eeprom, DataOfAnIncludedFile) {
    TempDir dir;
    WriteFile(dir / "table.src", "\teeorg\t4\r\n\teedata\t'hi'\t; greeting\r\n");
    WriteFile(dir / "prog.src", "\tdevice\tpic16f84\r\n"
                                "\teedata\t1\r\n"
                                "\tnop\r\n"
                                "\tinclude\t'table.src'\r\n"
                                "\tnop\r\n");
    const CommandResult run = RunCommand(dir.path(), {"--without-listing", "--verify", "prog.src"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("prog.src: verified: 2 of 2 program words and 3 EEPROM bytes as the "
                           "Parallax assembler made them"),
              std::string::npos)
        << run.out;
    const std::string table = ReadFile(dir / "table.inc");
    EXPECT_EQ(table.find("DE"), std::string::npos) << table;
    EXPECT_NE(table.find(";  eedata 'hi' ; greeting\r\n"), std::string::npos) << table;
    const Assembly a = AssembleInPlace(dir, "prog.asm");
    ASSERT_EQ(a.status, 0) << a.messages;
    EXPECT_EQ(EepromBytes(a), Filled({{0, 1}, {4, 'h'}, {5, 'i'}}));
    EXPECT_EQ(a.words.at(1), 0); // the second NOP, behind the included file's lines

    RecordingServices services;
    services.file = dir / "prog.src";
    TForm1 form(services);
    form.WithoutListing = true;
    form.RecordOutputSources = true;
    form.StartButtClick();
    const std::vector<std::string> lines = SplitCrLf(ReadFile(dir / "prog.asm"));
    bool found = false;
    for (size_t k = 0; k < lines.size() && k < form.OutputSourceLines.size(); ++k) {
        if (lines[k].find("DE \"hi\"") != std::string::npos) {
            EXPECT_EQ(form.OutputSourceLines[k], 4u);
            found = true;
        }
    }
    EXPECT_TRUE(found);
}

// The assembler of the source reads the data EEPROM on its own: each EEDATA line's bytes at
// the origin EEORG sets, a value's low byte, a string's characters as they stand.
TEST(Eeprom, TheAssemblerOfTheSourceRecordsEachLinesBytes) {
    pasm::TAssembleOptions options;
    const pasm::TAssembly a = pasm::AssembleText("\tdevice\tpic16f84\n"
                                                 "\teedata\t1\n"
                                                 "\teeorg\t3\n"
                                                 "\teedata\t300,'a\\\tb'\n",
                                                 options);
    ASSERT_TRUE(a.errors.empty()) << a.errors[0].text;
    ASSERT_EQ(a.eeprom.size(), 2u);
    EXPECT_EQ(a.eeprom[0].line, 2u);
    EXPECT_EQ(a.eeprom[0].address, 0u);
    EXPECT_EQ(a.eeprom[0].words, (std::vector<uint16_t>{1}));
    EXPECT_EQ(a.eeprom[1].line, 4u);
    EXPECT_EQ(a.eeprom[1].address, 3u);
    EXPECT_EQ(a.eeprom[1].words, (std::vector<uint16_t>{0x2C, 'a', '\\', 9, 'b'}));
    for (const char* past : {"\teeorg\t40h\n", "\teeorg\t3Fh\n\teedata\t1,2\n"}) {
        const pasm::TAssembly p =
            pasm::AssembleText(std::string("\tdevice\tpic16f84\n") + past, options);
        ASSERT_EQ(p.errors.size(), 1u) << past;
        EXPECT_TRUE(p.eeprom.empty());
    }
}

} // namespace
} // namespace marnolt::test
