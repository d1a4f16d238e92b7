// marnolt-convert --verify and --write-listing as a user runs them, with the real gpasm: the
// files of the repository proven or not, planted faults found at their lines, gpasm's
// errors at the source's lines, gpasm missing, and a written listing read back.
#include "Harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>

namespace marnolt::test {
namespace {

namespace fs = std::filesystem;

const fs::path kRoot = MARNOLT_SOURCE_DIR;

/// How a file's verification must end: proven, with this many words that differ, with
/// gpasm's or the assembler's errors, or with the source not converted at all.
struct Outcome {
    size_t differing = 0;
    size_t gpasmErrors = 0;  // "gpasm reported N error(s)"
    size_t refusedLines = 0; // "N lines the Parallax assembler would refuse ..."
    bool converted = true;
    bool noListedWords = false;        // "the listing shows no program words"
    std::string_view refusedRest = {}; // what the summary says after the refused lines
};

constexpr Outcome kProven{};
constexpr Outcome Differ(size_t n) {
    return {n, 0, 0, true, false};
}
constexpr Outcome Gpasm(size_t n) {
    return {0, n, 0, true, false};
}
/// Lines the assembler of the source refuses, and the rest of the summary after their count.
constexpr Outcome Refused(size_t n, std::string_view rest) {
    return {0, 0, n, true, false, rest};
}
constexpr Outcome kNotConverted{0, 0, 0, false};
constexpr Outcome NoWords() {
    return {0, 0, 0, true, true};
}

/// The start of the summary line a verification with this outcome prints for file.
std::string SummaryStart(const std::string& file, const Outcome& o) {
    if (o.noListedWords) {
        return file + ": not verified: the listing shows no program words\n";
    }
    if (o.refusedLines > 0) {
        return file + ": not verified: " + std::to_string(o.refusedLines) +
               (o.refusedLines == 1 ? " line" : " lines") +
               " the Parallax assembler would refuse " + std::string(o.refusedRest) + "\n";
    }
    if (o.gpasmErrors > 0) {
        return file + ": not verified: gpasm reported " + std::to_string(o.gpasmErrors) +
               " error(s)\n";
    }
    if (o.differing > 0) {
        return file + ": not verified: " + std::to_string(o.differing) + " of ";
    }
    return file + ": verified: ";
}

/// The verification's summary line in out (with its line end), or an empty text.
std::string VerificationLine(const std::string& out, const std::string& file) {
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind(file + ": verified: ", 0) == 0 ||
            line.rfind(file + ": not verified: ", 0) == 0) {
            return line + '\n';
        }
    }
    return {};
}

/// A file of the repository, converted both ways, and how each verification ends.
struct FileRow {
    std::string path;      // from the repository's root
    std::string processor; // for --processor, where the file names none
    bool hasListing;       // a .lst beside it, converted with and verified against
    Outcome withListing;   // ignored without a listing
    Outcome withoutListing;
};

// What each file of the repository proves today. A row that is not proven says so with
// the exact count; the messages behind each are in the test's output when it changes.
// clang-format off
const std::vector<FileRow> kFiles = {
    {"examples/blink.src", "", true, kProven, kProven},
    // Lines that cannot be translated stay in the output behind the marker: gpasm stops at
    // them, and the assembler of the source refuses the same lines.
    // Every other word is compared: where the assembler of the source keeps the room of a
    // refused line, the labels behind it moved, and the jumps to them differ.
    {"tests/golden/families.src", "", true, Gpasm(14),
     Refused(10, "(first at line 25: bad operands for 'mov'); 14 of the other 131 words differ")},
    // "sc" alone in column 1 is that instruction, in the output too.
    {"tests/golden/layout.src", "", true, Gpasm(5),
     Refused(3, "(first at line 11: undefined name 'far:sub'); the other 13 words are as it "
                "made them")},
    {"tests/fixtures/failing_lines.src", "16f877", true, Gpasm(11),
     Refused(5, "(first at line 3: bad operands for 'jmp'); the other 4 words are as it made "
                "them")},
    {"tests/fixtures/conversion.src", "", true, Gpasm(18),
     Refused(13, "(first at line 281: undefined name 'sub'); the other 265 words are as it "
                 "made them")},
    {"tests/fixtures/arith_move.src", "16f877", false, {}, kProven},
    // The listing holds the equates alone: it shows no word to compare with.
    {"tests/fixtures/compare_jump.src", "", true, NoWords(), kProven},
    {"tests/fixtures/bit_equates.src", "", true, kProven, kProven},
    {"tests/fixtures/device_caps.src", "", true, kProven, kProven},
    {"tests/fixtures/device_settings.src", "16f877", true, kProven, kProven},
    {"tests/fixtures/long_branch.src", "16f877", true, kProven, kProven},
    {"tests/fixtures/microchip_lines.src", "", true, kProven, kProven},
    // No processor named: gpasm knows no register and stops at every line that uses one.
    {"tests/fixtures/no_device.src", "", true, Gpasm(5), Gpasm(5)},
    {"tests/fixtures/no_device.src", "16f84", true, kProven, kProven},
    {"tests/fixtures/pages_877.src", "", false, {}, kProven},
    {"tests/fixtures/real_operands.src", "", true, kProven, kProven},
    {"tests/fixtures/storage.src", "", true, kProven, kProven},
    // A listing with a title and page headers, and lines of four and five words.
    {"tests/fixtures/titled.src", "", true, kProven, kProven},
    {"tests/fixtures/sx_device.src", "", true, kNotConverted, kNotConverted},
    {"tests/fixtures/meaning/adc71.src", "", false, {}, kProven},
    {"tests/fixtures/meaning/dollar.src", "", false, {}, kProven},
    {"tests/fixtures/meaning/dot_settings.src", "", false, {}, kProven},
    {"tests/fixtures/meaning/own_names.src", "", false, {}, kProven},
    {"tests/fixtures/meaning/reserved.src", "", false, {}, kProven},
    {"tests/fixtures/meaning/one_page.src", "", true, kProven, kProven},
    {"tests/fixtures/meaning/marks.src", "", false, {}, kProven},
    {"tests/fixtures/meaning/settings_only.src", "16f877", false, {}, kProven},
    // Both read a mnemonic in column 1, a local label further right, a form feed, a RETW
    // text in an expression and a 12-bit part's ID of two characters alike.
    {"tests/fixtures/meaning/column_one.src", "", false, {}, kProven},
    {"tests/fixtures/meaning/form_feeds.src", "", false, {}, kProven},
    {"tests/fixtures/meaning/retw_text.src", "", false, {}, kProven},
    {"tests/fixtures/meaning/id_characters.src", "", false, {}, kProven},
};
// clang-format on

/// Converts the file where it lies, its output into out, and verifies; gives what the
/// command showed.
CommandResult ConvertAndVerify(const FileRow& row, bool withListing, const fs::path& out) {
    const fs::path source = kRoot / row.path;
    std::vector<std::string> args{"--verify", "-o", (out / "out.asm").string()};
    if (!row.processor.empty()) {
        args.push_back("--processor=" + row.processor);
    }
    if (!withListing) {
        args.push_back("--without-listing");
    }
    args.push_back(source.filename().string());
    return RunCommand(source.parent_path(), args);
}

TEST(VerifyCliFiles, EveryFileOfTheRepositoryBothWays) {
    for (const FileRow& row : kFiles) {
        for (const bool withListing : {true, false}) {
            if (withListing && !row.hasListing) {
                continue;
            }
            SCOPED_TRACE(row.path + (row.processor.empty() ? "" : " for " + row.processor) +
                         (withListing ? " with its listing" : " without a listing"));
            TempDir dir;
            const CommandResult r = ConvertAndVerify(row, withListing, dir.path());
            const std::string file = fs::path(row.path).filename().string();
            const Outcome& expected = withListing ? row.withListing : row.withoutListing;
            const std::string summary = VerificationLine(r.out, file);
            if (!expected.converted) {
                EXPECT_EQ(r.status, 2);
                EXPECT_EQ(summary, "");
                continue;
            }
            EXPECT_EQ(summary.rfind(SummaryStart(file, expected), 0), 0u)
                << "summary: " << summary << "messages:\n"
                << r.err;
            const bool proven =
                expected.differing + expected.gpasmErrors + expected.refusedLines == 0 &&
                !expected.noListedWords;
            EXPECT_EQ(r.status, proven ? 0 : 1) << r.err;
        }
    }
}

// gpasm reads nothing behind the program's END: the ID's characters and the data EEPROM's
// bytes, which the output writes last, stand in front of it.
TEST(VerifyCliFuses, WhatIsWrittenLastStandsInFrontOfTheProgramsEnd) {
    TempDir dir;
    WriteFile(dir / "p.src", "\tdevice pic16f84,xt_osc,wdt_off\n\tid 'KP84'\n\teeorg 0\n"
                             "\teedata 1,2\n\tnop\n\tend\n");
    const CommandResult r = RunCommand(dir.path(), {"--without-listing", "--verify", "p.src"});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    const std::string line = VerificationLine(r.out, "p.src");
    EXPECT_NE(line.find("p.src: verified: 1 of 1 program words"), std::string::npos) << line;
    EXPECT_NE(line.find("2 EEPROM bytes"), std::string::npos) << line;
    EXPECT_NE(line.find("4 ID words"), std::string::npos) << line;
}

/// blink.src and its listing in dir.
void LayBlink(const fs::path& dir) {
    WriteFile((dir / "blink.src").string(), ReadFile((kRoot / "examples/blink.src").string()));
    WriteFile((dir / "blink.lst").string(), ReadFile((kRoot / "examples/blink.lst").string()));
}

// Programs of each family converted without a listing, their settings and IDs written as
// the part's header spells them and proven word for word by gpasm's HEX file.
TEST(VerifyCliFuses, EachPartsSettingsAndIdAreProven) {
    struct Row {
        std::string head;   // the lines in front of the program
        std::string output; // lines the output must hold, "|" between them
        std::string counts; // what the summary counts besides the program words
    };
    const std::vector<Row> rows = {
        {"\tdevice pic16f84,xt_osc,wdt_off,pwrt_on,protect_off\n\tid 'MARN'\n",
         "__CONFIG _XT_OSC & _WDT_OFF & _PWRTE_ON & _CP_OFF|org 2000h|DW 'M', 'A', 'R', 'N'",
         ", 1 configuration word and 4 ID words"},
        {"\tdevice pic16c84,hs_osc,pwrt_on,protect_on\n", "__CONFIG _HS_OSC & _PWRTE_ON & _CP_ON",
         " and 1 configuration word"},
        {"\tdevice pic16f628,xt_osc,wdt_off,bor_off\n\tid 1234h\n",
         "__CONFIG _XT_OSC & _WDT_OFF & _BODEN_OFF|__IDLOCS 0x1234",
         ", 1 configuration word and 4 ID words"},
        {"\tdevice pic16f877,hs_osc,protect_half,bor_on\n\tid 'AB'\n",
         "__CONFIG _HS_OSC & _CP_HALF & _BODEN_ON|DW 'A', 'B'",
         ", 1 configuration word and 2 ID words"},
        {"\tdevice pic16c54,rc_osc,wdt_off,protect_on\n\tid '1967'\n",
         "__CONFIG _RC_OSC & _WDT_OFF & _CP_ON|__IDLOCS 0x1967",
         ", 1 configuration word and 4 ID words"},
        {"\tdevice pic16c57,lp_osc\n", "__CONFIG _LP_OSC", " and 1 configuration word"},
        {"\tdevice pic12c508,intrc_osc,wdt_off\n\tid 0BEEFh\n",
         "__CONFIG _IntRC_OSC & _WDT_OFF|__IDLOCS 0x0BEEF",
         ", 1 configuration word and 4 ID words"},
        // Two characters are the word they make, one hex digit of it to each location.
        {"\tdevice pic12c508,intrc_osc,wdt_off\n\tid 'LK'\n",
         "__CONFIG _IntRC_OSC & _WDT_OFF|__IDLOCS 0x4C4B", ", 1 configuration word and 4 ID words"},
        {"\tdevice pic12c509,extrc_osc,protect_on\n", "__CONFIG _ExtRC_OSC & _CP_ON",
         " and 1 configuration word"},
        {"\tdevice pic12f675,xt_osc,wdt_off,pwrt_on,bor_off\n",
         "__CONFIG _XT_OSC & _WDT_OFF & _PWRTE_ON & _BODEN_OFF", " and 1 configuration word"},
        {"\tdevice pic14000,protect_on,hs_osc\n", "__CONFIG _CPC_ON & _CPU_ON & _CPP_ON & _FOSC_HS",
         " and 1 configuration word"},
        // Headers that spell the oscillator otherwise.
        {"\tdevice pic12f520,xt_osc,wdt_off\n", "__CONFIG _OSC_XT & _WDT_OFF",
         " and 1 configuration word"},
        {"\tdevice pic16f628a,rc_osc\n", "__CONFIG _FOSC_EXTRCCLK", " and 1 configuration word"},
        // The other assembler's spelling, a setting behind a label among them.
        {"\tinclude 16f84.h\nl1\t.osc xt\n\t.wdt off\n", "__CONFIG _XT_OSC & _WDT_OFF",
         " and 1 configuration word"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.head);
        TempDir dir;
        WriteFile(dir / "p.src", row.head + "\torg 0\nstart\tnop\n\tjmp start\n");
        const CommandResult r = RunCommand(dir.path(), {"--without-listing", "--verify", "p.src"});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(VerificationLine(r.out, "p.src"), "p.src: verified: 2 of 2 program words" +
                                                        row.counts +
                                                        " as the Parallax assembler made them\n")
            << r.err;
        const std::string output = ReadFile(dir / "p.asm");
        for (size_t at = 0; at <= row.output.size();) {
            const size_t bar = std::min(row.output.find('|', at), row.output.size());
            const std::string line = row.output.substr(at, bar - at);
            EXPECT_NE(output.find(line), std::string::npos) << line << "\n" << output;
            at = bar + 1;
        }
    }
}

TEST(VerifyCliFaults, APlantedWordIsFoundAtItsSourceLine) {
    TempDir dir;
    LayBlink(dir.path());
    // "inc index" assembles to 0A8E at 0007; the listing is made to say 0A8F. The output
    // follows the source: the listing is the one that differs.
    const std::string original = "0A8E";
    const std::string wrong = "0A8F";
    std::string lst = ReadFile(dir / "blink.lst");
    const size_t at = lst.find("0007- " + original);
    ASSERT_NE(at, std::string::npos);
    lst.replace(at + 6, 4, wrong);
    WriteFile(dir / "blink.lst", lst);
    const std::vector<std::string> srcLines = SplitCrLf(ReadFile(dir / "blink.src"));
    size_t sourceLine = 0;
    for (size_t i = 0; i < srcLines.size() && sourceLine == 0; ++i) {
        std::istringstream words(srcLines[i]);
        std::string mnemonic, operand;
        words >> mnemonic >> operand;
        sourceLine = mnemonic == "inc" && operand == "index" ? i + 1 : 0;
    }
    ASSERT_NE(sourceLine, 0u);

    const CommandResult r = RunCommand(dir.path(), {"--verify", "blink.src"});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("blink.src:" + std::to_string(sourceLine) + ": verify: the listing has " +
                         wrong + " (INCF 0Fh,F), the source assembles to " + original +
                         " (INCF 0Eh,F) as the output has it: the listing is not of this "
                         "source\n"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.out.find("blink.src: not verified: 1 of "), std::string::npos) << r.out;

    // Quiet: the summary of an output not proven goes to standard error, nothing to output.
    const CommandResult quiet = RunCommand(dir.path(), {"--verify", "-q", "blink.src"});
    EXPECT_EQ(quiet.status, 1);
    EXPECT_EQ(quiet.out, "");
    EXPECT_NE(quiet.err.find("blink.src: not verified: 1 of "), std::string::npos) << quiet.err;
}

TEST(VerifyCliFaults, AListingOfAnotherSourceIsNeverProven) {
    // Each listing was made before one line of the source changed; every word of the output
    // the converter writes from the source itself is the listing's all the same.
    TempDir dir;
    const std::string head = "\tDEVICE\tPIC16F877,XT_OSC,WDT_OFF\r\n";
    // The target changed: the long call's listing line names the old one, whose page bits
    // the converter must not take for the new.
    WriteFile(dir / "target.src", head + "\torg\t0\r\n\tlcall\tfar2\r\n\torg\t800h\r\n"
                                         "far\tret\r\n\torg\t1000h\r\nfar2\tret\r\n");
    WriteFile(dir / "target.lst", "0000- 158A 120A 2000         lcall   far\r\n"
                                  "0800- 0008          far     ret\r\n"
                                  "1000- 0008          far2    ret\r\n\r\n"
                                  "0800 =0800          far             ; symbol\r\n"
                                  "1000 =1000          far2            ; symbol\r\n");
    const CommandResult target = RunCommand(dir.path(), {"--verify", "target.src"});
    EXPECT_EQ(target.status, 1);
    EXPECT_NE(target.err.find("target.src:3: cannot translate (the listing has LCALL 'far' here: "
                              "it is not the listing of this source): \tlcall\tfar2\n"),
              std::string::npos)
        << target.err;
    EXPECT_NE(target.out.find("target.src: not verified: "), std::string::npos) << target.out;

    // The target moved: the listing line names it still, with the old page's bits, and the
    // source places it on another page.
    WriteFile(dir / "moved.src", head + "\torg\t0\r\n\tlcall\tfar\r\n\torg\t1800h\r\n"
                                        "far\tret\r\n");
    WriteFile(dir / "moved.lst", "0000- 158A 120A 2000         lcall   far\r\n"
                                 "0800- 0008          far     ret\r\n\r\n"
                                 "0800 =0800          far             ; symbol\r\n");
    const CommandResult moved = RunCommand(dir.path(), {"--verify", "moved.src"});
    EXPECT_EQ(moved.status, 1);
    EXPECT_NE(moved.err.find("moved.src:3: cannot translate (the listing selects the page of 0800h "
                             "for 'far', which the source places at 1800h: it is not the listing "
                             "of this source): \tlcall\tfar\n"),
              std::string::npos)
        << moved.err;
    EXPECT_NE(moved.out.find("moved.src: 1 error(s) were detected during conversion.\n"
                             "moved.src: not verified: "),
              std::string::npos)
        << moved.out;

    // The target's value changed: the long call reads the same, its page bits do not, and
    // the output agrees with the listing word for word. The assembler of the source tells.
    WriteFile(dir / "value.src", head + "far\t=\t1000h\r\n\torg\t0\r\n\tlcall\tfar\r\n"
                                        "\torg\t1000h\r\n\tret\r\n");
    WriteFile(dir / "value.lst", "0000 =0800          far     =       800h\r\n"
                                 "0000- 158A 120A 2000         lcall   far\r\n"
                                 "1000- 0008                  ret\r\n");
    const CommandResult value = RunCommand(dir.path(), {"--verify", "value.src"});
    EXPECT_EQ(value.status, 1);
    EXPECT_EQ(value.err, "value.src:4: verify: the listing has 158A (BSF 0Ah,3), the source "
                         "assembles to 118A (BCF 0Ah,3): the listing is not of this source\n");
    EXPECT_EQ(value.out, "value.src: 0 error(s) were detected during conversion.\n"
                         "value.src: not verified: the listing and the source disagree on 2 "
                         "words\n");

    // An equate changed: the output takes the source's value, the listing has the old one.
    // The word differs from the listing's because the listing is not of this source.
    WriteFile(dir / "equate.src", head + "count\t=\t22h\r\n\torg\t0\r\n\tmov\tw,count\r\n");
    WriteFile(dir / "equate.lst", "0000 =0020          count   =       20h\r\n"
                                  "0000- 0820                  mov     w,count\r\n");
    const CommandResult equate = RunCommand(dir.path(), {"--verify", "equate.src"});
    EXPECT_EQ(equate.status, 1);
    EXPECT_EQ(equate.err, "equate.src:4: verify: the listing has 0820 (MOVF 20h,W), the source "
                          "assembles to 0822 (MOVF 22h,W) as the output has it: the listing is "
                          "not of this source\n");
    EXPECT_EQ(equate.out, "equate.src: 0 error(s) were detected during conversion.\n"
                          "equate.src: not verified: 1 of 1 program words differ\n");
}

TEST(VerifyCliFaults, WordsPlantedInATitledListingAreFoundAtTheirSourceLines) {
    TempDir dir;
    WriteFile(dir / "titled.src", ReadFile(kRoot / "tests/fixtures/titled.src"));
    std::string lst = ReadFile(kRoot / "tests/fixtures/titled.lst");
    // One word each of three lines: the fourth word of a line whose label looks like a
    // word, a line after the title, the fifth word of the last line.
    for (const auto& [from, to] :
         {std::pair<std::string, std::string>{"1C03 2800 beef", "1C03 2801 beef"},
          {"0007- 150F", "0007- 158F"},
          {"3404 3405", "3404 3406"}}) {
        const size_t at = lst.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        lst.replace(at, from.size(), to);
    }
    WriteFile(dir / "titled.lst", lst);
    const CommandResult r = RunCommand(dir.path(), {"--verify", "titled.src"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err,
              "titled.src:11: gpasm: warning: Use of this instruction is not recommended: "
              "\"tris\"\n"
              "titled.src:13: verify: the listing has 2801 (GOTO 001h), the source assembles "
              "to 2800 (GOTO 000h) as the output has it: the listing is not of this source\n"
              "titled.src:14: verify: the listing has 158F (BSF 0Fh,3), the source assembles "
              "to 150F (BSF 0Fh,2) as the output has it: the listing is not of this source\n"
              "titled.src:20: verify: the listing has 3406 (RETLW 06h), the source assembles "
              "to 3405 (RETLW 05h) as the output has it: the listing is not of this source\n");
    EXPECT_EQ(r.out, "titled.src: 0 error(s) were detected during conversion.\n"
                     "titled.src: not verified: 3 of 17 program words differ\n");
}

TEST(VerifyCliFaults, ProvenQuietlySaysNothing) {
    TempDir dir;
    LayBlink(dir.path());
    const CommandResult r = RunCommand(dir.path(), {"--verify", "blink.src"});
    EXPECT_EQ(r.status, 0) << r.err;
    // gpasm's warning stays a message: the words are proven all the same.
    const std::string warning =
        "blink.src:10: gpasm: warning: Use of this instruction is not recommended: \"tris\"\n";
    EXPECT_EQ(r.err, warning);
    EXPECT_EQ(r.out, "blink.src: 0 error(s) were detected during conversion.\n"
                     "blink.src: verified: 29 of 29 program words and 1 configuration word "
                     "as the Parallax assembler made them, 4 of them, which the listing does not "
                     "show, as the assembler "
                     "of the source makes them\n");
    const CommandResult quiet = RunCommand(dir.path(), {"--verify", "-q", "blink.src"});
    EXPECT_EQ(quiet.status, 0);
    EXPECT_EQ(quiet.out, "");
    EXPECT_EQ(quiet.err, warning);
}

TEST(VerifyCliFaults, GpasmErrorsAtTheSourcesLines) {
    TempDir dir;
    WriteFile(dir / "prog.src", "\tdevice\tpic16f84\r\n"
                                "start\tnop\r\n"
                                "\tmovwf\tnosuchname\r\n"
                                "\tjmp\tstart\r\n");
    WriteFile(dir / "prog.lst", "\r\n");
    const CommandResult r = RunCommand(dir.path(), {"--verify", "prog.src"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("prog.src:3: gpasm: Symbol not previously defined: \"nosuchname\""),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.out.find("prog.src: not verified: gpasm reported 1 error(s)\n"), std::string::npos)
        << r.out;

    // Without a listing the assembler of the source finds the name undefined too, and
    // nothing can be proven.
    const CommandResult alone =
        RunCommand(dir.path(), {"--verify", "--without-listing", "prog.src"});
    EXPECT_EQ(alone.status, 1);
    EXPECT_NE(alone.err.find("prog.src:3: assembler: "), std::string::npos) << alone.err;
    EXPECT_NE(alone.err.find("prog.src:3: gpasm: Symbol not previously defined"), std::string::npos)
        << alone.err;
    EXPECT_NE(alone.out.find("prog.src: not verified: 1 line the Parallax assembler would refuse "
                             "(first at line 3: undefined name 'nosuchname'); the other "),
              std::string::npos)
        << alone.out;
}

// The summary counts one word in the singular; a part no header describes is reported
// once, at the line that names it.
TEST(VerifyCliFaults, OneWordAndAnUnknownPartAreReportedOnce) {
    TempDir dir;
    WriteFile(dir / "one.src", "\tdevice\tpic16f84\r\n\t.osc\tintrc\r\n\tnop\r\n");
    const CommandResult one = RunCommand(dir.path(), {"--verify", "--without-listing", "one.src"});
    EXPECT_EQ(one.status, 1);
    EXPECT_NE(one.out.find("one.src: not verified: 1 line the Parallax assembler would refuse "
                           "(first at line 2: the PIC16F84 has no setting '.osc intrc'); the "
                           "other 1 word is as it made it\n"),
              std::string::npos)
        << one.out;

    WriteFile(dir / "part.src", "\tdevice\tpic16f48\r\n\torg\t0\r\n\tnop\r\n");
    const CommandResult part =
        RunCommand(dir.path(), {"--verify", "--without-listing", "part.src"});
    EXPECT_EQ(part.status, 1);
    const std::string unknown = "unknown processor 'pic16f48'";
    const size_t at = part.err.find("part.src:1: assembler: " + unknown + "\n");
    EXPECT_NE(at, std::string::npos) << part.err;
    EXPECT_EQ(part.err.find(unknown), part.err.rfind(unknown)) << part.err;
    EXPECT_NE(part.out.find("(first at line 1: " + unknown + ")"), std::string::npos) << part.out;
}

/// PATH set to a directory without gpasm while it lives; the old one back after.
class PathWithoutGpasm {
public:
    PathWithoutGpasm() {
        const char* old = std::getenv("PATH");
        had_ = old != nullptr;
        old_ = had_ ? old : "";
        setenv("PATH", empty_.path().c_str(), 1);
    }
    ~PathWithoutGpasm() {
        if (had_) {
            setenv("PATH", old_.c_str(), 1);
        } else {
            unsetenv("PATH");
        }
    }
    PathWithoutGpasm(const PathWithoutGpasm&) = delete;
    PathWithoutGpasm& operator=(const PathWithoutGpasm&) = delete;

private:
    TempDir empty_;
    bool had_ = false;
    std::string old_;
};

TEST(VerifyCliFaults, GpasmMissingIsOneLineAndStatus2) {
    TempDir dir;
    LayBlink(dir.path());
    WriteFile(dir / "other.src", ReadFile(dir / "blink.src"));
    WriteFile(dir / "other.lst", ReadFile(dir / "blink.lst"));
    CommandResult r;
    {
        const PathWithoutGpasm noGpasm;
        r = RunCommand(dir.path(), {"--verify", "blink.src", "other.src"});
    }
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "marnolt-convert: gpasm not found: install gputils (apt-get install "
                     "gputils) to verify\n");
    // Both are converted all the same.
    EXPECT_TRUE(fs::exists(dir / "blink.asm"));
    EXPECT_TRUE(fs::exists(dir / "other.asm"));
    EXPECT_EQ(r.out.find("verified"), std::string::npos) << r.out;
}

TEST(VerifyCliListing, AWrittenListingConvertsAndAssembles) {
    TempDir dir;
    WriteFile(dir / "blink.src", ReadFile((kRoot / "examples/blink.src").string()));
    const CommandResult made =
        RunCommand(dir.path(), {"--without-listing", "--write-listing=made.lst", "-o", "alone.asm",
                                "blink.src"});
    ASSERT_EQ(made.status, 0) << made.err;
    const std::string lst = ReadFile(dir / "made.lst");
    ASSERT_FALSE(ListedWords(lst).empty()) << lst;

    const CommandResult back =
        RunCommand(dir.path(), {"--listing=made.lst", "--verify", "-o", "back.asm", "blink.src"});
    EXPECT_EQ(back.status, 0) << back.err;
    EXPECT_NE(back.out.find("blink.src: verified: "), std::string::npos) << back.out;
    const std::string asmText = ReadFile(dir / "back.asm");
    const Assembly a = AssembleAlone(asmText);
    EXPECT_EQ(a.status, 0) << a.messages;
    EXPECT_GT(ExpectListedWords(a, ListedWords(lst), asmText), 0u);

    // The written listing is the one the Parallax assembler would have made: the same words
    // as the listing that came with the example.
    const std::vector<ListedLine> written = ListedWords(lst);
    const std::vector<ListedLine> real =
        ListedWords(ReadFile((kRoot / "examples/blink.lst").string()));
    ASSERT_EQ(written.size(), real.size());
    // It shows every word of a line, where the Parallax assembler shows the first two.
    for (size_t i = 0; i < real.size(); ++i) {
        EXPECT_EQ(written[i].address, real[i].address) << i;
        ASSERT_GE(written[i].words.size(), real[i].words.size()) << i;
        EXPECT_TRUE(
            std::equal(real[i].words.begin(), real[i].words.end(), written[i].words.begin()))
            << i;
    }
}

TEST(VerifyCliListing, RefusedNamesAndBadUsage) {
    TempDir dir;
    LayBlink(dir.path());
    struct Refusal {
        std::vector<std::string> args;
        std::string err;
    };
    const std::vector<Refusal> refusals = {
        {{"--write-listing=blink.src", "blink.src"},
         "marnolt-convert: blink.src: Not written. It is the source.\n"},
        {{"--write-listing=./blink.asm", "blink.src"},
         "marnolt-convert: ./blink.asm: Not written. It is the output.\n"},
        {{"--write-listing=blink.lst", "blink.src"},
         "marnolt-convert: blink.lst: Not written. It is the listing the conversion read.\n"},
    };
    for (const Refusal& refusal : refusals) {
        const std::string src = ReadFile(dir / "blink.src");
        const std::string lst = ReadFile(dir / "blink.lst");
        const CommandResult r = RunCommand(dir.path(), refusal.args);
        EXPECT_EQ(r.status, 2) << refusal.args[0];
        EXPECT_EQ(r.err, refusal.err);
        EXPECT_EQ(ReadFile(dir / "blink.src"), src);
        EXPECT_EQ(ReadFile(dir / "blink.lst"), lst);
    }
    const CommandResult noDir =
        RunCommand(dir.path(), {"--write-listing=nodir/x.lst", "blink.src"});
    EXPECT_EQ(noDir.status, 2);
    EXPECT_EQ(noDir.err.rfind("marnolt-convert: nodir/x.lst: Cannot create file", 0), 0u)
        << noDir.err;

    struct Usage {
        std::vector<std::string> args;
        std::string reason;
    };
    const std::vector<Usage> usages = {
        {{"--verify", "-n", "blink.src"},
         "options '--check' and '--verify' cannot be used together"},
        {{"--write-listing=x.lst", "--check", "blink.src"},
         "options '--check' and '--write-listing' cannot be used together"},
        {{"--write-listing=x.lst", "blink.src", "blink.src"},
         "option '--write-listing' takes one source file, but 2 were given"},
        {{"blink.src", "--write-listing"}, "option '--write-listing' requires an argument"},
        {{"--verify=yes", "blink.src"}, "option '--verify' doesn't allow an argument"},
        {{"--ver", "blink.src"},
         "option '--ver' is ambiguous; possibilities: '--verify' '--version'"},
    };
    for (const Usage& usage : usages) {
        const CommandResult r = RunCommand(dir.path(), usage.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, "marnolt-convert: " + usage.reason + "\nTry 'marnolt-convert --help'.\n");
    }
}

} // namespace
} // namespace marnolt::test
