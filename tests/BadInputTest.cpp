// Bad input through the headless command: what the user sees, the exit status, and that
// no file is lost. A run that fails must leave both inputs and any earlier output exactly
// as they were and no stray file behind; a run that succeeds passes odd bytes through.
#include "Harness.h"
#include "fuzz/ConvertCheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace marnolt::test {
namespace {

namespace fs = std::filesystem;

/// Runs the command on one path, taken as a source whatever its first character.
CommandResult RunOn(const fs::path& dir, const std::string& arg, bool noRoom = false) {
    return RunCommand(dir, {"--", arg}, noRoom);
}

const std::string kPrevious = "; the previous output, kept when a run fails\r\n";
const std::string kNop = "  nop\r\n";
const std::string kEmptyListing = "\r\n";

/// An instruction line as laid out: the label in 13 columns, the text, blanks up to
/// column 40, the comment. Columns count bytes.
std::string Laid(const std::string& label, const std::string& text, const std::string& comment) {
    std::string line = label;
    line.resize(std::max<size_t>(line.size(), 13), ' ');
    line += text;
    line.resize(std::max<size_t>(line.size(), 40), ' ');
    return line + comment;
}

/// "  nop" converted.
const std::string kNopLine = Laid("", "NOP", "");

/// The body of a saved output, between banner and radix line and the closing lines.
std::vector<std::string> BodyOf(const std::string& asmText) {
    auto lines = SplitCrLf(asmText);
    if (lines.size() < 10) {
        ADD_FAILURE() << "output too short: " << lines.size() << " lines";
        return {};
    }
    EXPECT_EQ(lines[6], kRadix);
    EXPECT_EQ(lines.back(), "             end");
    return {lines.begin() + 7, lines.end() - 3};
}

// ---------------------------------------------------------------------------------------
// Inputs the command refuses. Nothing may change on disk.

struct Refusal {
    const char* what;
    std::function<void(const fs::path&)> setup; // files of the case, beside prog.asm
    std::string arg;                            // the path given to the command
    const char* message;                        // what stderr shows behind "marnolt-convert: ARG: "
    bool noRoom = false;
    const char* out = "";    // what stdout shows: the summary where the save came to fail
    const char* before = ""; // what stderr shows ahead of the error: notes of the conversion
};

std::string Repeated(const std::string& text, int times) {
    std::string all;
    for (int i = 0; i < times; ++i) {
        all += text;
    }
    return all;
}

/// The summary of a conversion whose save failed.
const char* const kSummary =
    "prog.src: 0 error(s) were detected during conversion; nothing was written.\n";
/// The note on stderr for a converted source that names no processor.
const char* const kNoProcessorNote = "prog.src: no processor named: give one with --processor\n";

void Put(const fs::path& dir, const std::string& name, const std::string& bytes) {
    fs::create_directories((dir / name).parent_path());
    WriteFile((dir / name).string(), bytes);
}

TEST(BadInput, RefusalsChangeNothing) {
    const Refusal rows[] = {
        {"source missing", [](const fs::path& d) { Put(d, "prog.lst", kEmptyListing); }, "prog.src",
         "Cannot convert. Source file missing."},
        {"listing missing", [](const fs::path& d) { Put(d, "prog.src", kNop); }, "prog.src",
         "Cannot convert. List file missing. (looked for prog.lst); to convert from the source "
         "alone, use --without-listing"},
        {"both missing", [](const fs::path&) {}, "prog.src",
         "Cannot convert. Source file missing."},
        {"source is a directory",
         [](const fs::path& d) {
             fs::create_directory(d / "prog.src");
             Put(d, "prog.lst", kEmptyListing);
         },
         "prog.src", "Cannot open file \"prog.src\". Is a directory"},
        {"source is a pipe",
         [](const fs::path& d) {
             ASSERT_EQ(mkfifo((d / "prog.src").c_str(), 0644), 0);
             Put(d, "prog.lst", kEmptyListing);
         },
         "prog.src", "Cannot open file \"prog.src\". Not a regular file"},
        {"source is a device without end",
         [](const fs::path& d) {
             fs::create_symlink("/dev/zero", d / "prog.src");
             Put(d, "prog.lst", kEmptyListing);
         },
         "prog.src", "Cannot open file \"prog.src\". Not a regular file"},
        {"listing is a pipe",
         [](const fs::path& d) {
             Put(d, "prog.src", kNop);
             ASSERT_EQ(mkfifo((d / "prog.lst").c_str(), 0644), 0);
         },
         "prog.src",
         "Cannot convert. List file missing. (looked for prog.lst); to convert from the source "
         "alone, use --without-listing"},
        {"listing is a directory",
         [](const fs::path& d) {
             Put(d, "prog.src", kNop);
             fs::create_directory(d / "prog.lst");
         },
         "prog.src",
         "Cannot convert. List file is a directory. (looked for prog.lst); to convert from the "
         "source alone, use --without-listing"},
        {"source path through a regular file",
         [](const fs::path& d) { Put(d, "notadir", "plain file\r\n"); }, "notadir/prog.src",
         "Cannot convert. Source file missing."},
        {"empty listing",
         [](const fs::path& d) {
             Put(d, "prog.src", kNop);
             Put(d, "prog.lst", "");
         },
         "prog.src", "Cannot convert. List file empty."},
        {"listing of a lone Ctrl-Z",
         [](const fs::path& d) {
             Put(d, "prog.src", kNop);
             Put(d, "prog.lst", "\x1A");
         },
         "prog.src", "Cannot convert. List file empty."},
        {"source named .asm",
         [](const fs::path& d) {
             Put(d, "prog.lst", kEmptyListing);
             Put(d, "prog.asm", kNop);
         },
         "prog.asm", "Cannot convert. The source file already has the extension .asm."},
        {"source named .lst",
         [](const fs::path& d) {
             Put(d, "prog.src", kNop);
             Put(d, "prog.lst", kEmptyListing);
         },
         "prog.lst", "Cannot convert. The source file has the extension .lst."},
        {"source named .LsT", [](const fs::path& d) { Put(d, "prog.LsT", kEmptyListing); },
         "prog.LsT", "Cannot convert. The source file has the extension .lst."},
        // Writing through such a link would put the conversion over its own input.
        {"output is a symbolic link to the source",
         [](const fs::path& d) {
             Put(d, "prog.src", kNop);
             Put(d, "prog.lst", kEmptyListing);
             fs::remove(d / "prog.asm");
             fs::create_symlink("prog.src", d / "prog.asm");
         },
         "prog.src", "Cannot convert. The output file is the source file. (output prog.asm)"},
        {"output is a hard link to the source",
         [](const fs::path& d) {
             Put(d, "prog.src", kNop);
             Put(d, "prog.lst", kEmptyListing);
             fs::remove(d / "prog.asm");
             fs::create_hard_link(d / "prog.src", d / "prog.asm");
         },
         "prog.src", "Cannot convert. The output file is the source file. (output prog.asm)"},
        {"output is a link to the listing",
         [](const fs::path& d) {
             Put(d, "prog.src", kNop);
             Put(d, "prog.lst", kEmptyListing);
             fs::remove(d / "prog.asm");
             fs::create_symlink("prog.lst", d / "prog.asm");
         },
         "prog.src", "Cannot convert. The output file is the list file. (output prog.asm)"},
        {"output path is a directory",
         [](const fs::path& d) {
             Put(d, "prog.src", kNop);
             Put(d, "prog.lst", kEmptyListing);
             fs::remove(d / "prog.asm");
             fs::create_directory(d / "prog.asm");
             Put(d, "prog.asm/keep", kPrevious);
         },
         "prog.src", "Cannot create file \"prog.asm\". Is a directory", false, kSummary,
         kNoProcessorNote},
        {"no room for the output",
         [](const fs::path& d) {
             Put(d, "prog.src", kNop);
             Put(d, "prog.lst", kEmptyListing);
         },
         "prog.src", "Cannot create file \"prog.asm\". File too large", true, kSummary,
         kNoProcessorNote},
        // Output of many blocks: the first block already finds no room.
        {"no room for a long output",
         [](const fs::path& d) {
             Put(d, "prog.src", Repeated(kNop, 50000));
             Put(d, "prog.lst", kEmptyListing);
         },
         "prog.src", "Cannot create file \"prog.asm\". File too large", true, kSummary,
         kNoProcessorNote},
        // Blocks of output are written before the DEVICE line is reached.
        {"an SX part named late",
         [](const fs::path& d) {
             Put(d, "prog.src", Repeated(kNop, 50000) + "\tdevice\tSX28\r\n");
             Put(d, "prog.lst", kEmptyListing);
         },
         "prog.src", "Cannot convert. SX processors are not supported."},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        TempDir dir;
        WriteFile(dir / "prog.asm", kPrevious);
        r.setup(dir.path());
        const auto before = Snapshot(dir.path());
        const CommandResult result = RunOn(dir.path(), r.arg, r.noRoom);
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.err,
                  std::string(r.before) + "marnolt-convert: " + r.arg + ": " + r.message + "\n");
        EXPECT_EQ(result.out, r.out);
        EXPECT_EQ(Snapshot(dir.path()), before) << "a file was changed, added or removed";
    }
}

TEST(BadInput, OutputDirectoryThatCannotBeWritten) {
    TempDir dir;
    const fs::path sub = dir.path() / "locked";
    Put(sub, "prog.src", kNop);
    Put(sub, "prog.lst", kEmptyListing);
    Put(sub, "prog.asm", kPrevious);
    fs::permissions(sub, fs::perms::owner_read | fs::perms::owner_exec);
    const auto before = Snapshot(dir.path());
    // Permissions do not bind root (as in CI): there a file size limit of 0 stands in for
    // the locked directory, so that the save fails in either case.
    const bool root = geteuid() == 0;
    const CommandResult r = RunOn(sub, "prog.src", root);
    fs::permissions(sub, fs::perms::owner_all);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, kSummary);
    EXPECT_EQ(r.err,
              std::string(kNoProcessorNote) +
                  (root ? "marnolt-convert: prog.src: Cannot create file \"prog.asm\". File too "
                          "large\n"
                        : "marnolt-convert: prog.src: Cannot create file \"prog.asm\". "
                          "Permission denied\n"));
    EXPECT_EQ(Snapshot(dir.path()), before);
}

// ---------------------------------------------------------------------------------------
// Odd but readable inputs: the conversion runs, and the inputs stay untouched.

struct Odd {
    const char* what;
    std::string src;
    std::string lst;
    int status;
    std::vector<std::string> body; // the expected lines between banner and closing lines
    std::string err = "";          // the report of the lines that failed
};

TEST(BadInput, OddBytesConvert) {
    const std::string nul("a\0b", 3);
    const std::vector<std::string> nopBody = {kNopLine};
    const std::string latinLabel = "m\xFC"
                                   "de";
    const std::string latinComment = "gr\xFC\xDF"
                                     "e";
    const std::string utfLabel = "\xC3\xA9t\xC3\xA9";
    const std::string utfLocal = "\xC3\xA0";
    const std::string utfComment = "\xE2\x82\xAC \xF0\x9F\x98\x80";
    const std::vector<std::string> twoLines = {"; one", "; two"};
    const Odd rows[] = {
        {"empty source", "", kEmptyListing, 0, {}},
        // A NUL byte in front of a comment ends gpasm's reading of the line (of the file,
        // at the start of a line): the line fails and is copied without it. In a comment it
        // is harmless and stays.
        {"NUL bytes in source and listing",
         "; " + nul + "\r\n  nop\r\n" + nul + "\r\n",
         nul + "\r\n",
         1,
         {"; " + nul, nopBody[0], std::string(13, ' ') + "<<<<<<< Marnolt ERROR Found >>>>>>>>",
          Laid("", "a b", "")},
         "prog.src:3: cannot translate (a NUL byte, where the assembler stops reading): " + nul +
             "\n"},
        {"NUL bytes in an instruction",
         "  mov " + nul + ",#1\r\n",
         kEmptyListing,
         1,
         {std::string(13, ' ') + "<<<<<<< Marnolt ERROR Found >>>>>>>>",
          Laid("", "  mov a b,#1", "")},
         "prog.src:1: cannot translate (a NUL byte, where the assembler stops reading):   mov " +
             nul + ",#1\n"},
        {"CR only", "; one\r; two\r", kEmptyListing, 0, twoLines},
        {"LF only", "; one\n; two\n", "\n", 0, twoLines},
        {"mixed line ends", "; one\r\n\n; two\r", "\r", 0, {"; one", "", "; two"}},
        {"no end to the last line", "; one\r\n; two", kEmptyListing, 0, twoLines},
        {"final Ctrl-Z", "; one\r\n; two\r\n\x1A", "\r\n\x1A", 0, twoLines},
        {"Ctrl-Z without a line end", "; one\r\n; two\x1A", kEmptyListing, 0, twoLines},
        {"Ctrl-Z inside a line stays", "; o\x1Ane\r\n", kEmptyListing, 0, {"; o\x1Ane"}},
        // Bytes beyond ASCII in labels and comments pass through; columns count bytes.
        {"Latin-1 label and comment",
         latinLabel + "  nop ; " + latinComment + "\r\n",
         kEmptyListing,
         0,
         {Laid(latinLabel, "NOP", "; " + latinComment)}},
        {"UTF-8 label and comment",
         utfLabel + "  nop ; " + utfComment + "\r\n",
         kEmptyListing,
         0,
         {Laid(utfLabel, "NOP", "; " + utfComment)}},
        {"UTF-8 local label under a UTF-8 scope",
         utfLabel + "  nop\r\n:" + utfLocal + "  nop\r\n",
         kEmptyListing,
         0,
         {Laid(utfLabel, "NOP", ""), Laid(utfLabel + "_" + utfLocal, "NOP", "")}},
        {"byte 0xFF and DEL", "\xFF\x7F  nop\r\n", kEmptyListing, 0, {Laid("\xFF\x7F", "NOP", "")}},
        {"untranslatable binary line",
         "\x01\x02  call #\xFE\r\n",
         kEmptyListing,
         1,
         {std::string(13, ' ') + "<<<<<<< Marnolt ERROR Found >>>>>>>>",
          Laid("\x01\x02", "\x01\x02  call #\xFE", "")},
         "prog.src:1: cannot translate (CALL takes an address): \x01\x02  call #\xFE\n"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        TempDir dir;
        WriteFile(dir / "prog.src", r.src);
        WriteFile(dir / "prog.lst", r.lst);
        const CommandResult result = RunOn(dir.path(), "prog.src");
        EXPECT_EQ(result.status, r.status) << result.err;
        // None of the sources names a processor: the note follows the failed lines.
        EXPECT_EQ(result.err, r.err + kNoProcessorNote);
        EXPECT_EQ(result.out, "prog.src: " + std::to_string(r.status) +
                                  " error(s) were detected during conversion.\n");
        EXPECT_EQ(BodyOf(ReadFile(dir / "prog.asm")), r.body);
        EXPECT_EQ(ReadFile(dir / "prog.src"), r.src);
        EXPECT_EQ(ReadFile(dir / "prog.lst"), r.lst);
    }
}

// A Parallax mnemonic given operands of none of its forms fails its line with a reason,
// whichever way its operands are wrong: missing, a literal alone, an empty one, too many.
TEST(BadInput, EveryRefusedMnemonicSaysWhy) {
    const std::vector<std::string> operands = {"", "#", "0Ch,", ",0Ch", "0Ch,0Dh,0Eh,0Fh"};
    std::string src = "\tdevice\tpic16f84\r\n";
    size_t mnemonics = 0;
    for (const TLineWord& word : LineWords()) {
        if (word.kind != TWordKind::Parallax || (word.marks & kNoOperand) != 0 ||
            word.word == "device") {
            continue;
        }
        ++mnemonics;
        for (const std::string& operand : operands) {
            src += "\t" + std::string(word.word) + "\t" + operand + "\r\n";
        }
    }
    const Conversion c = Convert(src, nullptr, true);
    ASSERT_EQ(c.reasons.size(), static_cast<size_t>(c.errorCount));
    EXPECT_GE(c.reasons.size(), mnemonics * 3);
    for (size_t i = 0; i < c.reasons.size(); ++i) {
        EXPECT_FALSE(c.reasons[i].empty()) << "failed line " << i + 1 << " of\n" << src;
    }
    EXPECT_NE(std::find(c.reasons.begin(), c.reasons.end(), "DJNZ takes a register and an address"),
              c.reasons.end());
}

TEST(BadInput, PathsWithBlanksAndNonAsciiCharacters) {
    const char* names[] = {"my prog.src",
                           "pr\xC3\xBC"
                           "f ung.src",
                           "\xE4\xF6.src", " lead and trail .src", "quote'\"$(x).src"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        TempDir dir;
        const fs::path sub = dir.path() / "a dir \xC3\xA9t\xC3\xA9";
        const std::string base = std::string(name).substr(0, std::string(name).size() - 4);
        Put(sub, name, kNop);
        Put(sub, base + ".lst", kEmptyListing);
        // The path as given, absolute, with the blanks and bytes in the directory too.
        const CommandResult r = RunOn(dir.path(), (sub / name).string());
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, (sub / name).string() + ": 0 error(s) were detected during conversion.\n");
        EXPECT_EQ(BodyOf(ReadFile((sub / (base + ".asm")).string())),
                  std::vector<std::string>{kNopLine});
    }
}

TEST(BadInput, LongFileNameStillSaves) {
    // The longest name a directory holds: the save must not need a longer one.
    TempDir dir;
    const std::string base(251, 'n');
    Put(dir.path(), base + ".src", kNop);
    Put(dir.path(), base + ".lst", kEmptyListing);
    const CommandResult r = RunOn(dir.path(), base + ".src");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::is_regular_file(dir.path() / (base + ".asm")));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 3);
}

// ---------------------------------------------------------------------------------------
// Inputs kept from fuzzing (tests/fixtures/bad, in the fuzz target's form: the source,
// the separator line, the listing) convert in process, where the sanitizers watch the
// converter itself, and lose nothing.

TEST(BadInput, FuzzFixturesConvertWithoutLoss) {
    int seen = 0;
    for (const auto& e : fs::directory_iterator(MARNOLT_SOURCE_DIR "/tests/fixtures/bad")) {
        SCOPED_TRACE(e.path().filename().string());
        ++seen;
        TempDir dir;
        EXPECT_EQ(fuzz::CheckConversion(ReadFile(e.path().string()), dir.path().string()), "");
    }
    EXPECT_GT(seen, 0);
}

// ---------------------------------------------------------------------------------------
// Big inputs convert whole, and fast (seconds, also under the sanitizers).

TEST(BadInput, OneLineOfSixteenMegabytes) {
    constexpr size_t kSize = 16u << 20;
    const std::string comment = "; " + std::string(kSize, 'c');
    const std::string label(kSize, 'L');
    const std::string operand(kSize, 'o');
    const struct {
        const char* what;
        std::string line;
        std::vector<std::string> body;
    } rows[] = {
        {"comment", comment, {comment}},
        {"label alone", label, {label}},
        // Past column 40 the layout appends two blanks where the comment would start.
        {"label before an instruction", label + " nop", {label + "  NOP  "}},
        {"operand", "  mov " + operand + ",w", {"             MOVWF " + operand + "  "}},
        {"blanks", std::string(kSize, ' '), {std::string(kSize, ' ')}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        TempDir dir;
        WriteFile(dir / "prog.src", r.line + "\r\n");
        WriteFile(dir / "prog.lst", r.line + "\r\n");
        const CommandResult result = RunOn(dir.path(), "prog.src");
        EXPECT_EQ(result.status, 0) << result.err;
        // Compared whole but not printed: a failure message of 16 MB helps nobody.
        const auto body = BodyOf(ReadFile(dir / "prog.asm"));
        EXPECT_TRUE(body == r.body) << body.size() << " lines, the first of "
                                    << (body.empty() ? 0 : body[0].size()) << " bytes";
    }
}

TEST(BadInput, AMillionEmptyLines) {
    constexpr size_t kLines = 1000000;
    std::string src;
    src.reserve(2 * kLines);
    for (size_t i = 0; i < kLines; ++i) {
        src += "\r\n";
    }
    TempDir dir;
    WriteFile(dir / "prog.src", src);
    WriteFile(dir / "prog.lst", src);
    const CommandResult r = RunOn(dir.path(), "prog.src");
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string out = ReadFile(dir / "prog.asm");
    const auto body = BodyOf(out);
    EXPECT_EQ(body.size(), kLines);
    EXPECT_TRUE(body == std::vector<std::string>(kLines)) << "a line is not empty";
}

} // namespace
} // namespace marnolt::test
