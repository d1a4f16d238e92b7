// Programs of several files: where an included file is found, each included Parallax file
// converted into an include file of its own, the set assembled by gpasm and its words
// checked against the assembler of the source, and the runs that must write nothing.
#include "Assembler.h"
#include "Harness.h"
#include "IncludeFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace marnolt::test {
namespace {

namespace fs = std::filesystem;

const fs::path kRoot = MARNOLT_SOURCE_DIR;

/// A program of the fixtures, the folders it needs with -I, and the files it writes.
struct ProgramRow {
    std::string source; // from tests/fixtures/program
    std::vector<std::string> includeDirs;
    std::vector<std::string> written; // the output's name first
};

const std::vector<ProgramRow> kPrograms = {
    {"smallc.src", {"lib"}, {"smallc.asm", "16C84.inc", "GLIBPIC.inc", "SLIBPIC.inc"}},
    {"board/board.src", {}, {"board.asm", "board.inc", "regs.inc", "isr.inc", "far.inc"}},
};

// Each program converted with its listing and without, assembled by gpasm where it was
// written, and every word compared with the words the assembler of the source makes of
// the same files (and, with the listing, with the listing's words).
TEST(Include, ProgramsOfSeveralFilesAssembleToTheWordsOfTheirSource) {
    const fs::path fixtures = kRoot / "tests/fixtures/program";
    for (const ProgramRow& row : kPrograms) {
        for (const bool withListing : {true, false}) {
            SCOPED_TRACE(row.source + (withListing ? " with its listing" : " without a listing"));
            TempDir out;
            std::vector<std::string> args{"-d", out.path().string()};
            std::vector<std::string> dirs;
            for (const std::string& dir : row.includeDirs) {
                dirs.push_back((fixtures / dir).string());
                args.insert(args.end(), {"-I", dirs.back()});
            }
            if (!withListing) {
                args.push_back("--without-listing");
            }
            const std::string source = (fixtures / row.source).string();
            args.push_back(source);
            const CommandResult run = RunCommand(out.path(), args);
            ASSERT_EQ(run.status, 0) << run.err;
            EXPECT_EQ(run.err, "");
            for (const std::string& name : row.written) {
                EXPECT_NE(run.out.find(source + ": wrote " + out / name + "\n"), std::string::npos)
                    << name << "\n"
                    << run.out;
                EXPECT_TRUE(fs::exists(out / name)) << name;
            }
            const Assembly gpasm = AssembleInPlace(out, row.written[0]);
            ASSERT_EQ(gpasm.status, 0) << gpasm.messages;

            pasm::TAssembleOptions options;
            options.includeDirs = dirs;
            const pasm::TAssembly expected = pasm::AssembleFile(source, options);
            ASSERT_TRUE(expected.errors.empty()) << expected.errors[0].text;
            size_t words = 0;
            for (const pasm::TLineWords& line : expected.lines) {
                for (size_t k = 0; k < line.words.size(); ++k, ++words) {
                    const auto at = gpasm.words.find(static_cast<int>(line.address + k));
                    ASSERT_NE(at, gpasm.words.end()) << line.file << ":" << line.fileLine;
                    EXPECT_EQ(at->second, line.words[k]) << line.file << ":" << line.fileLine;
                }
            }
            // Nothing more in program memory than the source's words.
            size_t programWords = 0;
            for (const auto& [address, word] : gpasm.words) {
                programWords += address < 0x2000 ? 1 : 0;
            }
            EXPECT_EQ(programWords, words);
            EXPECT_GT(words, 20u);
            if (withListing) {
                const std::string lst = ReadFile(fs::path(source).replace_extension(".lst"));
                const std::string asmText = ReadFile(out / row.written[0]);
                EXPECT_EQ(ExpectListedWords(gpasm, ListedWords(lst), asmText), words);
            }
        }
    }
}

// The included lines go to their own file, which holds no head and no end; the output
// names it where the include stood; names and local labels run on across the files.
TEST(Include, EachIncludedFileIsWrittenAsAnIncludeFileOfItsOwn) {
    TempDir dir;
    WriteFile(dir / "defs.h", "\tdevice pic16f84\r\nlist\t=\t0Ch\r\nLED\t=\trb.0\t; lamp\r\n");
    WriteFile(dir / "util.src", "wait\tnop\r\n:again\tdjnz\tlist,:again\r\n\tret\r\n");
    WriteFile(dir / "prog.src", "\tinclude 'defs.h'\t; the board\r\n"
                                "start\tsetb\tLED\r\n"
                                "\tcall\twait\r\n"
                                "\tmov\tlist,#3\r\n"
                                "\tjmp\tstart\r\n"
                                "\tINCLUDE util.src\r\n");
    const CommandResult run = RunCommand(dir.path(), {"--without-listing", "prog.src"});
    ASSERT_EQ(run.status, 0) << run.err;
    // The note is made once, at the definition, in the file that holds it.
    EXPECT_EQ(run.err, "defs.h:2: note: 'list' is reserved by MPASM, written as 'list_'\n");
    const std::string main = ReadFile(dir / "prog.asm");
    EXPECT_NE(main.find("LIST P = pic16f84\r\n"), std::string::npos);
    EXPECT_NE(main.find("#include \"defs.inc\"\t; the board\r\n"), std::string::npos) << main;
    EXPECT_NE(main.find("\t#include \"util.inc\"\r\n"), std::string::npos) << main;
    EXPECT_NE(main.find("MOVWF list_\r\n"), std::string::npos) << main;
    const std::string defs = ReadFile(dir / "defs.inc");
    const std::string util = ReadFile(dir / "util.inc");
    EXPECT_NE(defs.find("list_ equ 0Ch"), std::string::npos) << defs;
    EXPECT_NE(util.find("wait_again   DECFSZ list_"), std::string::npos) << util;
    for (const std::string& text : {defs, util}) {
        EXPECT_EQ(text.find("LIST R"), std::string::npos) << text;
        EXPECT_EQ(text.find("end"), std::string::npos) << text;
        EXPECT_EQ(text.find("Hollin"), std::string::npos) << text;
    }
    EXPECT_EQ(AssembleInPlace(dir, "prog.asm").status, 0);
    // --check reads every file and writes none.
    TempDir quiet;
    for (const char* name : {"defs.h", "util.src", "prog.src"}) {
        WriteFile(quiet / name, ReadFile(dir / name));
    }
    const auto before = Snapshot(quiet.path());
    EXPECT_EQ(RunCommand(quiet.path(), {"-n", "--without-listing", "prog.src"}).status, 0);
    EXPECT_EQ(Snapshot(quiet.path()), before);
}

// Beside the including file first, then each -I folder in turn; a name in another case;
// "\" as "/"; nothing for a name that is not there.
TEST(Include, TheLookUpOfAnIncludedFile) {
    TempDir dir;
    fs::create_directories(dir.path() / "src/sub");
    fs::create_directories(dir.path() / "lib");
    fs::create_directories(dir.path() / "lib2");
    WriteFile(dir / "src/here.h", "");
    WriteFile(dir / "src/sub/GLIBPIC.H", "");
    WriteFile(dir / "lib/here.h", "");
    WriteFile(dir / "lib/only.h", "");
    WriteFile(dir / "lib2/only.h", "");
    WriteFile(dir / "lib2/second.h", "");
    const std::string src = dir / "src";
    const std::vector<std::string> dirs{dir / "lib", dir / "lib2"};
    struct Case {
        std::string name;
        std::string found; // from dir, empty for none
    };
    const std::vector<Case> cases = {
        {"here.h", "src/here.h"},               // beside wins over -I
        {"only.h", "lib/only.h"},               // the first -I folder that has it
        {"second.h", "lib2/second.h"},          // the next folder
        {"sub/glibpic.h", "src/sub/GLIBPIC.H"}, // each part in any case
        {"SUB\\GlibPic.H", "src/sub/GLIBPIC.H"},
        {"missing.h", ""},
        {"sub", ""}, // a folder is no file
        {dir / "lib2/second.h", "lib2/second.h"},
    };
    for (const Case& c : cases) {
        const std::string found = text::FindIncludeFile(c.name, src, dirs);
        EXPECT_EQ(found, c.found.empty() ? "" : dir / c.found) << c.name;
    }
    EXPECT_EQ(text::IncludeOperandName(" 'a b.h' ; x"), "a b.h");
    EXPECT_EQ(text::IncludeOperandName("\"GLIBPIC.H\""), "GLIBPIC.H");
    EXPECT_EQ(text::IncludeOperandName("<p16f84.inc>"), "p16f84.inc");
    EXPECT_EQ(text::IncludeOperandName("defs.inc ; bare"), "defs.inc");
}

/// Runs the command in dir on prog.src without a listing.
CommandResult ConvertProgram(const TempDir& dir, std::vector<std::string> args = {}) {
    args.insert(args.end(), {"--without-listing", "prog.src"});
    return RunCommand(dir.path(), args);
}

// Includes that fail their line, with the reason at the include file's line; a header's
// name that is a file of the program is converted as one; a header's name that is none
// names the processor.
TEST(Include, IncludesThatFailAndHeaderNames) {
    TempDir dir;
    WriteFile(dir / "16f84.h", "\tdevice pic16c84\r\nflag\t=\t0Ch\r\n");
    WriteFile(dir / "util.src", "\tnop\r\n\tjmp\t#5\r\n\tinclude 'nope.h'\r\n");
    WriteFile(dir / "self.src", "\tnop\r\n\tinclude 'loop.src'\r\n");
    WriteFile(dir / "loop.src", "\tinclude 'SELF.SRC'\r\n");
    WriteFile(dir / "prog.src", "\tinclude '16f84.h'\r\n"
                                "\tinclude 'util.src'\r\n"
                                "\tinclude 'self.src'\r\n"
                                "\tclrb\tflag.1\r\n");
    const CommandResult run = ConvertProgram(dir);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "util.src:2: cannot translate (JMP takes an address, PC+W or W): \tjmp\t#5\n"
                       "util.src:3: cannot open include file 'nope.h'\n"
                       "loop.src:1: include file 'SELF.SRC' includes itself\n");
    EXPECT_NE(run.out.find("prog.src: 3 error(s) were detected"), std::string::npos) << run.out;
    // The file named like a header is the program's: its DEVICE names the processor.
    const std::string main = ReadFile(dir / "prog.asm");
    EXPECT_NE(main.find("LIST P = pic16c84"), std::string::npos) << main;
    EXPECT_NE(main.find("#include \"16f84.inc\""), std::string::npos) << main;
    EXPECT_NE(ReadFile(dir / "util.inc").find(kMarker + "\r\n             include 'nope.h'"),
              std::string::npos);

    // Without such a file, the header's name names the processor, as it always did.
    TempDir alone;
    WriteFile(alone / "prog.src", "\tinclude '16f877.h'\r\n\tnop\r\n");
    const CommandResult named = ConvertProgram(alone);
    EXPECT_EQ(named.status, 0) << named.err;
    EXPECT_NE(ReadFile(alone / "prog.asm").find("LIST P = pic16f877"), std::string::npos);
    EXPECT_FALSE(fs::exists(alone / "16f877.inc"));
}

// "#include" of a Parallax file of the program is read and converted as "include" is, in
// column 1 too; one of a file the program does not hold is MPASM's own, kept as written.
TEST(Include, AHashIncludeOfAProgramFileIsConverted) {
    TempDir dir;
    WriteFile(dir / "defs.h", "LED\t=\trb.2\r\n");
    WriteFile(dir / "prog.src", "\tdevice pic16f84\r\n#include \"defs.h\"\r\n\tsetb\tLED\r\n");
    const CommandResult run = ConvertProgram(dir, {"--verify"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_NE(run.out.find("prog.src: verified: 1 of 1 program words"), std::string::npos)
        << run.out;
    EXPECT_NE(ReadFile(dir / "prog.asm").find("#include \"defs.inc\""), std::string::npos);

    TempDir mpasm;
    WriteFile(mpasm / "prog.src", "\tdevice pic16f84\r\n\t#include \"macros.inc\"\r\n\tnop\r\n");
    const CommandResult kept = ConvertProgram(mpasm);
    EXPECT_EQ(kept.status, 0) << kept.err;
    EXPECT_NE(ReadFile(mpasm / "prog.asm").find("#include \"macros.inc\""), std::string::npos);
}

// Seventeen files each including the next: the sixteenth level is the last that is read.
TEST(Include, NestingDeeperThanSixteenLevelsFails) {
    TempDir dir;
    for (int k = 1; k <= 18; ++k) {
        WriteFile(dir / ("f" + std::to_string(k) + ".h"), "n" + std::to_string(k) +
                                                              "\tnop\r\n\tinclude 'f" +
                                                              std::to_string(k + 1) + ".h'\r\n");
    }
    WriteFile(dir / "prog.src", "\tdevice pic16f84\r\n\tinclude 'f1.h'\r\n");
    const CommandResult run = ConvertProgram(dir);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "f16.h:2: include file 'f17.h' nested deeper than 16 levels\n");
    EXPECT_TRUE(fs::exists(dir / "f16.inc"));
    EXPECT_FALSE(fs::exists(dir / "f17.inc"));
}

// A file included twice is written once when both readings give the same lines; where its
// local labels take another routine's name the second time, that include fails.
TEST(Include, AFileIncludedTwice) {
    TempDir dir;
    WriteFile(dir / "same.h", "\tnop\r\n");
    WriteFile(dir / "local.h", ":x\tnop\r\n");
    WriteFile(dir / "prog.src", "\tdevice pic16f84\r\n"
                                "one\tinclude 'same.h'\r\n"
                                "\tinclude 'same.h'\r\n"
                                "first\tnop\r\n"
                                "\tinclude 'local.h'\r\n"
                                "second\tnop\r\n"
                                "\tinclude 'local.h'\r\n");
    const CommandResult run = ConvertProgram(dir);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "prog.src:7: include file 'local.h' converts to other lines where it "
                       "is included again\n");
    EXPECT_NE(ReadFile(dir / "local.inc").find("first_x"), std::string::npos);
    // A label in front of an include names the address where its lines begin.
    const std::string main = ReadFile(dir / "prog.asm");
    EXPECT_NE(main.find("\r\none\r\n   \t#include \"same.inc\"\r\n\t#include \"same.inc\"\r\n"),
              std::string::npos)
        << main;
}

// A label in front of an include is written as every use of it: a local one scoped, a
// renamed one renamed.
TEST(Include, ALabelInFrontOfAnIncludeIsWrittenAsItsUses) {
    TempDir dir;
    WriteFile(dir / "lib.h", "\tnop\r\n");
    WriteFile(dir / "prog.src", "\tdevice pic16f84\r\n"
                                "main\tnop\r\n"
                                ":x\tinclude 'lib.h'\r\n"
                                "\tjmp :x\r\n"
                                "Z\tinclude 'lib.h'\r\n"
                                "\tjmp Z\r\n");
    const CommandResult run = ConvertProgram(dir);
    const std::string main = ReadFile(dir / "prog.asm");
    EXPECT_NE(main.find("\r\nmain_x\r\n"), std::string::npos) << main;
    EXPECT_NE(main.find("\r\nZ_\r\n"), std::string::npos) << main << run.err;
    EXPECT_NE(main.find("GOTO Z_ "), std::string::npos) << main;
}

// The lines of a file included twice fail once: the second reading is written nowhere,
// and nothing of it is counted or reported again.
TEST(Include, AFailedLineOfAFileIncludedTwiceCountsOnce) {
    TempDir dir;
    WriteFile(dir / "bad.h", "\tnop\r\n\tjmp #5\r\n");
    WriteFile(dir / "prog.src", "\tdevice pic16f84\r\n"
                                "\tinclude 'bad.h'\r\n"
                                "\tinclude 'bad.h'\r\n");
    const CommandResult run = ConvertProgram(dir);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "bad.h:2: cannot translate (JMP takes an address, PC+W or W): \tjmp #5\n");
    EXPECT_NE(run.out.find("prog.src: 1 error(s) were detected during conversion."),
              std::string::npos)
        << run.out;
}

// No output over an input of the program or over another output: nothing is written.
TEST(Include, OutputsNeverOverwriteInputsOrEachOther) {
    struct Case {
        std::vector<std::pair<std::string, std::string>> files;
        std::vector<std::string> args;
        std::string over; // the end of the message
    };
    const std::vector<Case> cases = {
        // ports.inc would be written over itself.
        {{{"prog.src", "\tinclude 'ports.inc'\r\n"}, {"ports.inc", "\tnop\r\n"}},
         {},
         "ports.inc, would be written over the input ports.inc."},
        // Two includes of one base name in two folders.
        {{{"prog.src", "\tinclude 'a/x.h'\r\n\tinclude 'b/x.h'\r\n"},
          {"a/x.h", "\tnop\r\n"},
          {"b/x.h", "\tclc\r\n"}},
         {},
         "x.inc, would be written over the output x.inc of another file of the program."},
        // The main output would be an included file.
        {{{"prog.src", "\tinclude 'lib.h'\r\n"}, {"lib.h", "\tnop\r\n"}},
         {"-o", "lib.h"},
         "lib.h, would be written over the input lib.h."},
        // The output of an include would be the main output.
        {{{"prog.src", "\tinclude 'main.h'\r\n"}, {"main.h", "\tnop\r\n"}},
         {"-o", "main.inc"},
         "main.inc, would be written over the output main.inc of another file of the program."},
    };
    for (const Case& c : cases) {
        TempDir dir;
        fs::create_directories(dir.path() / "a");
        fs::create_directories(dir.path() / "b");
        for (const auto& [name, text] : c.files) {
            WriteFile(dir / name, text);
        }
        const auto before = Snapshot(dir.path());
        const CommandResult run = ConvertProgram(dir, c.args);
        EXPECT_EQ(run.status, 2) << c.over;
        EXPECT_NE(run.err.find("Nothing written. "), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(c.over), std::string::npos) << run.err;
        EXPECT_EQ(Snapshot(dir.path()), before) << c.over;
    }
}

// Behind END the assembler reads no line: an include there is a comment, and its file is
// neither read nor written, nor named as written.
TEST(Include, AnIncludeBehindEndIsNoFileOfTheProgram) {
    TempDir dir;
    WriteFile(dir / "lib.h", "flag\t=\t0Ch\r\n");
    WriteFile(dir / "prog.src", "\tdevice pic16f84\r\n\tnop\r\nfin\tend\r\n\tinclude 'lib.h'\r\n");
    const CommandResult run = ConvertProgram(dir);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out.find("lib.inc"), std::string::npos) << run.out;
    EXPECT_FALSE(fs::exists(dir / "lib.inc"));
    EXPECT_NE(ReadFile(dir / "prog.asm").find(";\tinclude 'lib.h'"), std::string::npos);
}

// An END in an included file ends the whole program, for both assemblers: where code stands
// behind it, the conversion warns at that END; a library's END at the program's end is
// none of its business.
TEST(Include, AnEndInAnIncludedFileWithCodeBehindItIsWarnedOf) {
    TempDir dir;
    WriteFile(dir / "lib.h", "sub\tret\r\n\tend\r\n");
    WriteFile(dir / "prog.src", "\tdevice pic16f84\r\n\tinclude 'lib.h'\r\nmain\tcall sub\r\n");
    const CommandResult run = ConvertProgram(dir);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "lib.h:2: warning: END in an included file ends the whole program: the "
                       "lines behind it, here and in the files that include it, are not "
                       "assembled\n");
    TempDir last;
    WriteFile(last / "lib.h", "sub\tret\r\n\tend\r\n; the end of the library\r\n");
    WriteFile(last / "prog.src", "\tdevice pic16f84\r\nmain\tcall sub\r\n\tinclude 'lib.h'\r\n");
    const CommandResult quiet = ConvertProgram(last);
    EXPECT_EQ(quiet.status, 0) << quiet.err;
    EXPECT_EQ(quiet.err, "") << quiet.err;
}

// A program of many files: each written, named and assembled in its place; a clash of the
// last file's output with an early one is still found, and nothing is written.
TEST(Include, AProgramOfThreeHundredFiles) {
    constexpr int kFiles = 300;
    TempDir dir;
    std::string source = "\tdevice pic16f84\r\n";
    for (int k = 0; k < kFiles; ++k) {
        const std::string name = "inc" + std::to_string(k) + ".h";
        WriteFile(dir / name, "\tmov\tw,#" + std::to_string(k % 256) + "\r\n");
        source += "\tinclude '" + name + "'\r\n";
    }
    WriteFile(dir / "prog.src", source);
    const CommandResult check = ConvertProgram(dir, {"-n"});
    EXPECT_EQ(check.status, 0) << check.err;
    const CommandResult run = ConvertProgram(dir);
    ASSERT_EQ(run.status, 0) << run.err;
    size_t wrote = 0;
    for (size_t at = run.out.find(": wrote "); at != std::string::npos;
         at = run.out.find(": wrote ", at + 1)) {
        ++wrote;
    }
    EXPECT_EQ(wrote, kFiles + 1u) << run.out;
    const Assembly gpasm = AssembleInPlace(dir, "prog.asm");
    ASSERT_EQ(gpasm.status, 0) << gpasm.messages;
    EXPECT_EQ(gpasm.words.size(), static_cast<size_t>(kFiles));
    for (int k = 0; k < kFiles; ++k) {
        const auto at = gpasm.words.find(k);
        ASSERT_NE(at, gpasm.words.end()) << "inc" << k << ".h";
        EXPECT_EQ(at->second, 0x3000 | (k % 256)) << "inc" << k << ".h";
    }

    fs::create_directories(dir.path() / "sub");
    WriteFile(dir / "sub/inc7.h", "\tnop\r\n");
    WriteFile(dir / "prog.src", source + "\tinclude 'sub/inc7.h'\r\n");
    const auto before = Snapshot(dir.path());
    const CommandResult clash = ConvertProgram(dir);
    EXPECT_EQ(clash.status, 2);
    EXPECT_NE(clash.err.find("The output of sub/inc7.h, inc7.inc, would be written over the "
                             "output inc7.inc of another file of the program."),
              std::string::npos)
        << clash.err;
    EXPECT_EQ(Snapshot(dir.path()), before);
}

// An output that is an input under another name, a hard or a symbolic link to it, is that
// input: nothing is written.
TEST(Include, AnOutputLinkedToAnInputIsThatInput) {
    for (const bool hard : {true, false}) {
        SCOPED_TRACE(hard ? "hard link" : "symbolic link");
        TempDir dir;
        WriteFile(dir / "prog.src", "\tinclude 'lib.h'\r\n");
        WriteFile(dir / "lib.h", "\tnop\r\n");
        if (hard) {
            fs::create_hard_link(dir / "lib.h", dir / "alias.asm");
        } else {
            fs::create_symlink("lib.h", dir / "alias.asm");
        }
        const auto before = Snapshot(dir.path());
        const CommandResult run = ConvertProgram(dir, {"-o", "alias.asm"});
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.err.find("alias.asm, would be written over the input lib.h."),
                  std::string::npos)
            << run.err;
        EXPECT_EQ(Snapshot(dir.path()), before);
    }
}

// Two programs of one batch that share a library: its include file is written again only
// with the same bytes.
TEST(Include, ProgramsOfOneBatchShareALibrary) {
    TempDir dir;
    fs::create_directories(dir.path() / "out");
    WriteFile(dir / "lib.h", "\tnop\r\n:x\tnop\r\n");
    WriteFile(dir / "a.src", "\tdevice pic16f84\r\na\tnop\r\n\tinclude 'lib.h'\r\n");
    WriteFile(dir / "b.src", "\tdevice pic16f84\r\na\tclc\r\n\tinclude 'lib.h'\r\n");
    WriteFile(dir / "c.src", "\tdevice pic16f84\r\nc\tnop\r\n\tinclude 'lib.h'\r\n");
    const CommandResult same =
        RunCommand(dir.path(), {"--without-listing", "-d", "out", "a.src", "b.src"});
    EXPECT_EQ(same.status, 0) << same.err;
    const std::string lib = ReadFile(dir / "out/lib.inc");
    EXPECT_NE(lib.find("a_x"), std::string::npos) << lib;
    const CommandResult other =
        RunCommand(dir.path(), {"--without-listing", "-d", "out", "a.src", "c.src"});
    EXPECT_EQ(other.status, 2);
    EXPECT_NE(other.err.find("marnolt-convert: c.src: Nothing written. The output of lib.h, "
                             "out/lib.inc, differs from the one an earlier source of the run "
                             "wrote."),
              std::string::npos)
        << other.err;
    EXPECT_EQ(ReadFile(dir / "out/lib.inc"), lib);
    EXPECT_FALSE(fs::exists(dir / "out/c.asm"));
    EXPECT_NE(other.out.find("c.src: 0 error(s) were detected during conversion; nothing was "
                             "written.\n"),
              std::string::npos)
        << other.out;
}

TEST(Include, AMainOutputThatCannotBeWrittenBehindItsIncludeFilesSaysSo) {
    TempDir dir;
    WriteFile(dir / "util.src", "wait\tnop\r\n");
    WriteFile(dir / "prog.src", "\tdevice pic16f84\r\n\tcall\twait\r\n\tinclude 'util.src'\r\n");
    fs::create_directory(dir.path() / "prog.asm");
    const CommandResult run = RunCommand(dir.path(), {"--without-listing", "prog.src"});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "prog.src: 0 error(s) were detected during conversion; not everything was "
                       "written.\n");
    EXPECT_EQ(run.err, "marnolt-convert: prog.src: Cannot create file \"prog.asm\". Is a "
                       "directory\n");
    EXPECT_TRUE(fs::exists(dir / "util.inc"));
}

// A word of the listing that an included line does not make is reported at that file's
// line.
TEST(Include, ADifferingWordIsReportedAtTheIncludedFilesLine) {
    TempDir dir;
    const fs::path board = kRoot / "tests/fixtures/program/board";
    for (const auto& e : fs::directory_iterator(board)) {
        WriteFile(dir / e.path().filename().string(), ReadFile(e.path().string()));
    }
    std::string lst = ReadFile(dir / "board.lst");
    const size_t at = lst.find("0004- 00A2");
    ASSERT_NE(at, std::string::npos);
    lst.replace(at, 10, "0004- 00A3");
    WriteFile(dir / "board.lst", lst);
    const CommandResult run = RunCommand(dir.path(), {"--verify", "board.src"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("isr.src:2: verify: the listing has 00A3"), std::string::npos)
        << run.err;
    EXPECT_NE(run.out.find("board.src: not verified: 1 of 31 program words differ"),
              std::string::npos)
        << run.out;
}

// --write-listing lists an included file's lines where they are read, each with its own
// text and words, as the Parallax assembler's listing does: a conversion with that listing
// then finds every long branch of every file, and is proven.
TEST(Include, AWrittenListingListsTheIncludedLinesWhereTheyAreRead) {
    TempDir dir;
    WriteFile(dir / "sub.def", "\tnop\r\nlim\t=\t5\t; a limit\r\n\tlcall\tfar\r\n"
                               "\tmov\tw,#nosuch\r\n");
    WriteFile(dir / "prog.src", "\tDEVICE\tPIC16F877,XT_OSC,WDT_OFF\r\n\torg\t0\r\n"
                                "\tINCLUDE\t'sub.def'\r\n\tlcall\tfar\r\n\torg\t800h\r\n"
                                "far\tret\r\n");
    RunCommand(dir.path(), {"--without-listing", "--write-listing=prog.lst", "prog.src"});
    EXPECT_EQ(ReadFile(dir / "prog.lst"),
              "                            DEVICE  PIC16F877,XT_OSC,WDT_OFF\r\n"
              "                            org     0\r\n"
              "                            INCLUDE 'sub.def'\r\n"
              "0000- 0000                  nop\r\n"
              "0000 =0005          lim     =       5       ; a limit\r\n"
              "0001- 158A 120A 2000         lcall   far\r\n"
              ";*** error: sub.def:4: undefined name 'nosuch'\r\n"
              "                            mov     w,#nosuch\r\n"
              "0005- 158A 120A 2000         lcall   far\r\n"
              "                            org     800h\r\n"
              "0800- 0008          far     ret\r\n"
              "\r\n"
              "0800 =0800          far             ; symbol\r\n");

    WriteFile(dir / "sub.def", "\tnop\r\nlim\t=\t5\t; a limit\r\n\tlcall\tfar\r\n");
    RunCommand(dir.path(), {"--without-listing", "--write-listing=prog.lst", "prog.src"});
    const CommandResult run = RunCommand(dir.path(), {"--verify", "prog.src"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("prog.src: verified: 8 of 8 program words"), std::string::npos)
        << run.out;

    // The listing of a program of five files, as the Parallax assembler lists it: but for
    // the runs of blanks, the same text.
    const fs::path board = kRoot / "tests/fixtures/program/board";
    for (const auto& e : fs::directory_iterator(board)) {
        WriteFile(dir / e.path().filename().string(), ReadFile(e.path().string()));
    }
    RunCommand(dir.path(),
               {"--without-listing", "--write-listing=made.lst", "-o", "made.asm", "board.src"});
    const auto blanksOnce = [](std::string text) {
        text.erase(std::unique(text.begin(), text.end(),
                               [](char a, char b) { return a == ' ' && b == ' '; }),
                   text.end());
        return text;
    };
    EXPECT_EQ(blanksOnce(ReadFile(dir / "made.lst")), blanksOnce(ReadFile(board / "board.lst")));
}

// --verify assembles the set, and reports gpasm's messages in an include file at the
// Parallax file's line that wrote them.
TEST(Include, VerificationNamesTheIncludedFilesLines) {
    TempDir dir;
    WriteFile(dir / "lib.h", "\tnop\r\nget\tmovlw\tnosuch\r\n\tret\r\n");
    WriteFile(dir / "prog.src", "\tdevice pic16f84\r\nstart\tcall\tget\r\n\tjmp\tstart\r\n"
                                "\tinclude 'lib.h'\r\n");
    const CommandResult run = ConvertProgram(dir, {"--verify"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("lib.h:2: gpasm: Symbol not previously defined: \"nosuch\""),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("lib.h:2: assembler: undefined name 'nosuch'"), std::string::npos)
        << run.err;

    WriteFile(dir / "lib.h", "\tnop\r\nget\tmovlw\t5\r\n\tret\r\n");
    const CommandResult proven = ConvertProgram(dir, {"--verify"});
    EXPECT_EQ(proven.status, 0) << proven.err;
    EXPECT_NE(proven.out.find("prog.src: verified: 5 of 5 program words"), std::string::npos)
        << proven.out;
}

} // namespace
} // namespace marnolt::test
