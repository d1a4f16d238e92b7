// The headless command as a user runs it: options, messages that name their file, the
// exit status, and exactly which files a call writes.
#include "Harness.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <set>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace marnolt::test {
namespace {

namespace fs = std::filesystem;

std::string Summary(const std::string& file, int errors) {
    return file + ": " + std::to_string(errors) + " error(s) were detected during conversion.\n";
}

std::string Totals(int files, int converted, int errors) {
    return "marnolt-convert: " + std::to_string(files) + " file(s): " + std::to_string(converted) +
           " converted, " + std::to_string(files - converted) + " not converted; " +
           std::to_string(errors) + " error(s) were detected during conversion.\n";
}

std::string Error(const std::string& file, const std::string& text) {
    return "marnolt-convert: " + file + ": " + text + "\n";
}

/// The note on stderr for a converted source that names no processor.
std::string NoProcessor(const std::string& file) {
    return file + ": no processor named: give one with --processor\n";
}

/// The refusal of a source without its listing, as it ends.
std::string ListingMissing(const std::string& lookedFor) {
    return "Cannot convert. List file missing. (looked for " + lookedFor +
           "); to convert from the source alone, use --without-listing";
}

const std::string kBadLines =
    "bad.src:2: cannot translate (CALL takes an address):   call #1\n"
    "bad.src:3: cannot translate (JMP takes an address, PC+W or W): \tjmp\t#2   \n";
/// What stderr shows for bad.src: its failed lines, then the note that it names no
/// processor.
const std::string kBadReport = kBadLines + NoProcessor("bad.src");

/// The files every case starts from.
void Lay(const fs::path& dir) {
    const auto put = [&dir](const std::string& name, const std::string& bytes) {
        fs::create_directories((dir / name).parent_path());
        WriteFile((dir / name).string(), bytes);
    };
    put("good.src", "  nop\r\n");
    put("good.lst", "\r\n");
    put("good.x", "  sleep\r\n"); // its output is good.src's, good.asm
    put("bad.src", "  nop\r\n  call #1\r\n\tjmp\t#2   \r\n  nop\r\n");
    put("bad.lst", "\r\n");
    put("nolist.src", "  nop\r\n");
    put("far.src", "  lcall far\r\n");
    put("far.lst", "\r\n");
    put("far-spasm.lst", "0000- 158A 120A 2000          lcall   far\r\n");
    put("a/prog.src", "  clc\r\n");
    put("a/prog.lst", "\r\n");
    put("a/lonely.src", "  nop\r\n");
    put("b/prog.src", "  stc\r\n");
    put("b/prog.lst", "\r\n");
    put("-odd.src", "  nop\r\n");
    put("-odd.lst", "\r\n");
    put("nodir", "a file, not a directory\r\n");
    fs::create_directory(dir / "out");
    fs::create_symlink("good.src", dir / "alias.src");
}

/// The names of the entries that a call added, changed or removed.
std::set<std::string> Changes(const std::map<std::string, std::string>& before,
                              const std::map<std::string, std::string>& after) {
    std::set<std::string> changed;
    for (const auto& [name, bytes] : after) {
        const auto it = before.find(name);
        if (it == before.end() || it->second != bytes) {
            changed.insert(name);
        }
    }
    for (const auto& [name, bytes] : before) {
        if (after.count(name) == 0) {
            changed.insert(name);
        }
    }
    return changed;
}

struct Case {
    const char* what;
    std::vector<std::string> args;
    int status;
    std::string out;
    std::string err;
    std::set<std::string> written; // made or changed; every other file stays as it was
};

void RunCases(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        Lay(dir.path());
        const auto before = Snapshot(dir.path());
        const CommandResult r = RunCommand(dir.path(), c.args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(Changes(before, Snapshot(dir.path())), c.written);
    }
}

TEST(Cli, MessagesNameTheirFile) {
    RunCases({
        {"clean source",
         {"good.src"},
         0,
         Summary("good.src", 0),
         NoProcessor("good.src"),
         {"good.asm"}},
        {"failing lines", {"bad.src"}, 1, Summary("bad.src", 2), kBadReport, {"bad.asm"}},
        {"listing missing",
         {"nolist.src"},
         2,
         "",
         Error("nolist.src", ListingMissing("nolist.lst")),
         {}},
        {"listing missing, in a directory",
         {"./a/lonely.src"},
         2,
         "",
         Error("./a/lonely.src", ListingMissing("./a/lonely.lst")),
         {}},
        {"named listing missing",
         {"-l", "none.lst", "good.src"},
         2,
         "",
         Error("good.src", ListingMissing("none.lst")),
         {}},
        {"source missing",
         {"absent.src"},
         2,
         "",
         Error("absent.src", "Cannot convert. Source file missing."),
         {}},
        {"a listing as the source",
         {"good.lst"},
         2,
         "",
         Error("good.lst", "Cannot convert. The source file has the extension .lst."),
         {}},
        {"a listing as the source, in capitals, missing",
         {"GOOD.LST"},
         2,
         "",
         Error("GOOD.LST", "Cannot convert. The source file has the extension .lst."),
         {}},
        {"an .asm source",
         {"good.Asm"},
         2,
         "",
         Error("good.Asm", "Cannot convert. The source file already has the extension .asm."),
         {}},
        {"source in a directory",
         {"a/prog.src"},
         0,
         Summary("a/prog.src", 0),
         NoProcessor("a/prog.src"),
         {"a/prog.asm"}},
    });
}

TEST(Cli, OutputThatIsAnInputIsRefused) {
    const std::string source = "Cannot convert. The output file is the source file. (output ";
    const std::string listing = "Cannot convert. The output file is the list file. (output ";
    RunCases({
        {"the source",
         {"-o", "good.src", "good.src"},
         2,
         "",
         Error("good.src", source + "good.src)"),
         {}},
        {"the source by another path",
         {"-o", "out/../good.src", "good.src"},
         2,
         "",
         Error("good.src", source + "out/../good.src)"),
         {}},
        {"the source through a link",
         {"-o", "alias.src", "good.src"},
         2,
         "",
         Error("good.src", source + "alias.src)"),
         {}},
        {"the listing",
         {"-o", "good.lst", "good.src"},
         2,
         "",
         Error("good.src", listing + "good.lst)"),
         {}},
        {"the listing named by -l",
         {"-l", "far-spasm.lst", "-o", "far-spasm.lst", "far.src"},
         2,
         "",
         Error("far.src", listing + "far-spasm.lst)"),
         {}},
        {"the source, checked only",
         {"-n", "-o", "good.src", "good.src"},
         2,
         "",
         Error("good.src", source + "good.src)"),
         {}},
    });
}

TEST(Cli, OptionsChooseWhatIsReadAndWritten) {
    const std::string cleanAndBad = Summary("good.src", 0) + Summary("bad.src", 2);
    RunCases({
        {"-o",
         {"-o", "out/x.asm", "good.src"},
         0,
         Summary("good.src", 0),
         NoProcessor("good.src"),
         {"out/x.asm"}},
        {"-oFILE",
         {"-oout/x.asm", "good.src"},
         0,
         Summary("good.src", 0),
         NoProcessor("good.src"),
         {"out/x.asm"}},
        {"--output FILE",
         {"good.src", "--output", "out/x.asm"},
         0,
         Summary("good.src", 0),
         NoProcessor("good.src"),
         {"out/x.asm"}},
        {"--output=FILE",
         {"--output=out/x.asm", "good.src"},
         0,
         Summary("good.src", 0),
         NoProcessor("good.src"),
         {"out/x.asm"}},
        {"-d",
         {"-d", "out", "good.src", "bad.src"},
         1,
         cleanAndBad + Totals(2, 2, 2),
         NoProcessor("good.src") + kBadReport,
         {"out/good.asm", "out/bad.asm"}},
        {"--output-dir=DIR/, a source in a directory",
         {"--output-dir=out/", "a/prog.src"},
         0,
         Summary("a/prog.src", 0),
         NoProcessor("a/prog.src"),
         {"out/prog.asm"}},
        {"-d, no such directory",
         {"-d", "nowhere", "good.src"},
         2,
         "",
         "marnolt-convert: nowhere: Cannot write into the directory. No such file or "
         "directory\n",
         {}},
        {"-d, a file",
         {"--output-dir", "nodir", "good.src"},
         2,
         "",
         "marnolt-convert: nodir: Cannot write into the directory. Not a directory\n",
         {}},
        {"-l",
         {"-l", "far-spasm.lst", "far.src"},
         0,
         Summary("far.src", 0),
         NoProcessor("far.src"),
         {"far.asm"}},
        {"without -l, the listing beside",
         {"far.src"},
         1,
         Summary("far.src", 1),
         "far.src:1: cannot translate (the listing shows no words for this LCALL):   lcall far\n" +
             NoProcessor("far.src"),
         {"far.asm"}},
        {"--listing=FILE",
         {"--listing=far-spasm.lst", "far.src"},
         0,
         Summary("far.src", 0),
         NoProcessor("far.src"),
         {"far.asm"}},
        {"--without-listing, none beside",
         {"--without-listing", "nolist.src"},
         0,
         Summary("nolist.src", 0),
         NoProcessor("nolist.src"),
         {"nolist.asm"}},
        {"--without-listing reads not the listing beside",
         {"--without-listing", "far.src", "bad.src"},
         1,
         Summary("far.src", 0) + Summary("bad.src", 2) + Totals(2, 2, 2),
         NoProcessor("far.src") + kBadReport,
         {"far.asm", "bad.asm"}},
        {"--list FILE, shortened",
         {"--list", "far-spasm.lst", "far.src"},
         0,
         Summary("far.src", 0),
         NoProcessor("far.src"),
         {"far.asm"}},
        {"--check",
         {"--check", "good.src", "bad.src"},
         1,
         cleanAndBad + Totals(2, 2, 2),
         NoProcessor("good.src") + kBadReport,
         {}},
        {"-n, with -d and -l",
         {"-n", "-d", "out", "-l", "far-spasm.lst", "far.src"},
         0,
         Summary("far.src", 0),
         NoProcessor("far.src"),
         {}},
        {"-n, an output in a folder that is not there: the status of the run that writes",
         {"-n", "-o", "nowhere/x.asm", "good.src"},
         2,
         Summary("good.src", 0),
         NoProcessor("good.src") +
             Error("good.src", "Cannot create file \"nowhere/x.asm\". No such file or directory"),
         {}},
        {"-n, listing missing",
         {"-n", "nolist.src"},
         2,
         "",
         Error("nolist.src", ListingMissing("nolist.lst")),
         {}},
        {"-q, clean", {"-q", "good.src"}, 0, "", NoProcessor("good.src"), {"good.asm"}},
        {"--quiet keeps what went wrong",
         {"--quiet", "bad.src", "nolist.src"},
         2,
         "",
         kBadReport + Error("nolist.src", ListingMissing("nolist.lst")),
         {"bad.asm"}},
        {"-nq grouped", {"-nq", "bad.src"}, 1, "", kBadReport, {}},
        {"-qnoFILE grouped", {"-qnoout/x.asm", "bad.src"}, 1, "", kBadReport, {}},
        {"an option after the sources",
         {"good.src", "-q"},
         0,
         "",
         NoProcessor("good.src"),
         {"good.asm"}},
        {"-- ends the options",
         {"--", "-odd.src"},
         0,
         Summary("-odd.src", 0),
         NoProcessor("-odd.src"),
         {"-odd.asm"}},
    });
}

TEST(Cli, SeveralSources) {
    RunCases({
        {"each converted, the worst status counts, totals last",
         {"good.src", "nolist.src", "bad.src"},
         2,
         Summary("good.src", 0) + Summary("bad.src", 2) + Totals(3, 2, 2),
         NoProcessor("good.src") + Error("nolist.src", ListingMissing("nolist.lst")) + kBadReport,
         {"good.asm", "bad.asm"}},
        {"a source given twice",
         {"good.src", "./good.src"},
         0,
         Summary("good.src", 0) + Totals(1, 1, 0),
         NoProcessor("good.src") +
             Error("./good.src", "Skipped. It is the same file as good.src, given before."),
         {"good.asm"}},
        {"a source and a link to it",
         {"good.src", "alias.src"},
         0,
         Summary("good.src", 0) + Totals(1, 1, 0),
         NoProcessor("good.src") +
             Error("alias.src", "Skipped. It is the same file as good.src, given before."),
         {"good.asm"}},
        {"a missing source given twice",
         {"absent.src", "absent.src"},
         2,
         Totals(1, 0, 0),
         Error("absent.src", "Cannot convert. Source file missing.") +
             Error("absent.src", "Skipped. It is the same file as absent.src, given before."),
         {}},
        {"two sources, one output",
         {"good.src", "good.x"},
         2,
         Summary("good.src", 0) + Totals(2, 1, 0),
         NoProcessor("good.src") +
             Error("good.x", "Not converted. Its output good.asm is also the output of good.src."),
         {"good.asm"}},
        {"two sources, one output in a directory",
         {"-d", "out", "a/prog.src", "b/prog.src"},
         2,
         Summary("a/prog.src", 0) + Totals(2, 1, 0),
         NoProcessor("a/prog.src") +
             Error("b/prog.src",
                   "Not converted. Its output out/prog.asm is also the output of a/prog.src."),
         {"out/prog.asm"}},
        {"two sources, one output, checked only",
         {"-n", "-d", "out", "a/prog.src", "b/prog.src"},
         2,
         Summary("a/prog.src", 0) + Totals(2, 1, 0),
         NoProcessor("a/prog.src") +
             Error("b/prog.src",
                   "Not converted. Its output out/prog.asm is also the output of a/prog.src."),
         {}},
        {"a refused source claims no output",
         {"good.lst", "good.src"},
         2,
         Summary("good.src", 0) + Totals(2, 1, 0),
         Error("good.lst", "Cannot convert. The source file has the extension .lst.") +
             NoProcessor("good.src"),
         {"good.asm"}},
        {"a source whose run failed claims no output",
         {"-l", "none.lst", "good.src"},
         2,
         "",
         Error("good.src", ListingMissing("none.lst")),
         {}},
        {"totals stay out of a quiet run",
         {"-q", "good.src", "a/prog.src"},
         0,
         "",
         NoProcessor("good.src") + NoProcessor("a/prog.src"),
         {"good.asm", "a/prog.asm"}},
    });
}

TEST(Cli, OutputIsTheSameWhereverItGoes) {
    TempDir dir;
    Lay(dir.path());
    ASSERT_EQ(RunCommand(dir.path(), {"-d", "out", "b/prog.src", "a/prog.src"}).status, 2);
    const std::string first = ReadFile(dir / "out/prog.asm");
    ASSERT_EQ(RunCommand(dir.path(), {"b/prog.src"}).status, 0);
    ASSERT_EQ(RunCommand(dir.path(), {"-o", "out/x.asm", "b/prog.src"}).status, 0);
    // Of two sources with one output, the first given is the one converted.
    EXPECT_NE(first.find("BSF status,c"), std::string::npos) << first;
    EXPECT_EQ(ReadFile(dir / "b/prog.asm"), first);
    EXPECT_EQ(ReadFile(dir / "out/x.asm"), first);
}

TEST(Cli, FailedLinesByFileAndLine) {
    const std::string dirName = MARNOLT_SOURCE_DIR "/tests/fixtures/";
    TempDir dir;
    fs::create_directory(dir.path() / "sub");
    for (const char* ext : {".src", ".lst"}) {
        fs::copy_file(dirName + "failing_lines" + ext, dir / ("failing_lines" + std::string(ext)));
    }
    for (const std::string name : {"failing_lines.src", "./sub/../failing_lines.src"}) {
        SCOPED_TRACE(name);
        const CommandResult r = RunCommand(dir.path(), {name});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, Summary(name, 5));
        // The lines as read: tabs, a comment and blanks at the end kept.
        EXPECT_EQ(r.err, name +
                             ":3: cannot translate (JMP takes an address, PC+W or W): "
                             "\tjmp\t#5\t\t; a literal target\n" +
                             name + ":6: cannot translate (CALL takes an address): \tcall\n" +
                             name +
                             ":7: cannot translate (MOV takes W, a register or !port, and W, a "
                             "register or a literal): \tmov\tw,++  \n" +
                             name +
                             ":8: cannot translate (CJB takes a register, a register or a literal, "
                             "and an address): \tcjb\tcount,#1\t; no target\n" +
                             name +
                             ":10: cannot translate (the listing shows no words for this LCALL): "
                             "\tlcall\tnowhere\n" +
                             NoProcessor(name));
        const std::string asmText = ReadFile(dir / "failing_lines.asm");
        size_t markers = 0;
        for (size_t at = 0; (at = asmText.find(kMarker, at)) != std::string::npos; ++at) {
            ++markers;
        }
        EXPECT_EQ(markers, 5u);
    }
    // Lines are counted alike whatever ends them.
    const std::pair<std::string, std::string> ends[] = {
        {"; a\n  call #1\n\n  jmp #2\n",
         "p.src:2: cannot translate (CALL takes an address):   call #1\n"
         "p.src:4: cannot translate (JMP takes an address, PC+W or W):   jmp #2\n"},
        {"; a\r  call #1\r\r  jmp #2",
         "p.src:2: cannot translate (CALL takes an address):   call #1\n"
         "p.src:4: cannot translate (JMP takes an address, PC+W or W):   jmp #2\n"},
        {"\r\n\n\r  call #1\r\n", "p.src:4: cannot translate (CALL takes an address):   call #1\n"},
    };
    for (const auto& [src, err] : ends) {
        WriteFile(dir / "p.src", src);
        WriteFile(dir / "p.lst", "\r\n");
        EXPECT_EQ(RunCommand(dir.path(), {"p.src"}).err, err + NoProcessor("p.src"));
    }
}

TEST(Cli, BadUsage) {
    const std::pair<std::vector<std::string>, std::string> rows[] = {
        {{}, "no source file given"},
        {{"--"}, "no source file given"},
        {{"-q", "-n"}, "no source file given"},
        {{""}, "a source file name is empty"},
        {{"--frobnicate", "good.src"}, "unrecognized option '--frobnicate'"},
        {{"good.src", "--bogus", "--help"}, "unrecognized option '--bogus'"},
        {{"-x", "good.src"}, "invalid option -- 'x'"},
        {{"-nqx", "good.src"}, "invalid option -- 'x'"},
        {{"good.src", "-o"}, "option requires an argument -- 'o'"},
        {{"good.src", "--output"}, "option '--output' requires an argument"},
        {{"good.src", "--listing"}, "option '--listing' requires an argument"},
        {{"--out=x.asm", "good.src"},
         "option '--out' is ambiguous; possibilities: '--output' '--output-dir'"},
        {{"--quiet=yes", "good.src"}, "option '--quiet' doesn't allow an argument"},
        {{"--output=", "good.src"}, "the name given to '--output' is empty"},
        {{"-d", "", "good.src"}, "the name given to '-d' is empty"},
        {{"-o", "x.asm", "good.src", "bad.src"},
         "option '--output' takes one source file, but 2 were given"},
        {{"-l", "good.lst", "good.src", "good.src"},
         "option '--listing' takes one source file, but 2 were given"},
        {{"-o", "x.asm", "-d", "out", "good.src"},
         "options '--output' and '--output-dir' cannot be used together"},
        {{"-l", "far-spasm.lst", "--without-listing", "far.src"},
         "options '--listing' and '--without-listing' cannot be used together"},
    };
    for (const auto& [args, reason] : rows) {
        SCOPED_TRACE(reason);
        TempDir dir;
        Lay(dir.path());
        const auto before = Snapshot(dir.path());
        const CommandResult r = RunCommand(dir.path(), args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "marnolt-convert: " + reason + "\nTry 'marnolt-convert --help'.\n");
        EXPECT_EQ(Snapshot(dir.path()), before);
    }
}

TEST(Cli, HelpAndVersion) {
    TempDir dir;
    const CommandResult help = RunCommand(dir.path(), {"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.err, "");
    EXPECT_EQ(help.out.rfind("Usage: marnolt-convert [OPTION]... FILE.src...\n", 0), 0u);
    for (const char* option :
         {"-o, --output=FILE", "-d, --output-dir=DIR", "-l, --listing=FILE", "-n, --check",
          "-q, --quiet", "-h, --help", "-V, --version", "--  ", "Exit status: 0"}) {
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
    }
    EXPECT_EQ(RunCommand(dir.path(), {"-h"}).out, help.out);
    // Help ends the reading: nothing after it counts, nothing is converted.
    WriteFile(dir / "prog.src", "  nop\r\n");
    WriteFile(dir / "prog.lst", "\r\n");
    const CommandResult late = RunCommand(dir.path(), {"prog.src", "--help", "--bogus"});
    EXPECT_EQ(late.status, 0);
    EXPECT_EQ(late.out, help.out);
    EXPECT_FALSE(fs::exists(dir / "prog.asm"));
    const CommandResult version = RunCommand(dir.path(), {"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "marnolt-convert " MARNOLT_PROJECT_VERSION "\n");
    EXPECT_EQ(RunCommand(dir.path(), {"-V"}).out, version.out);
}

TEST(Cli, ManualPageHasEveryOptionOfTheHelp) {
    TempDir dir;
    const std::string help = RunCommand(dir.path(), {"--help"}).out;
    const std::string page = ReadFile(MARNOLT_SOURCE_DIR "/docs/marnolt-convert.1");
    ASSERT_NE(page.find(".SH EXIT STATUS"), std::string::npos);
    // Every word of the help that starts with "-" or "--" and a letter names an option;
    // the page writes each hyphen as "\-". (No std::regex: GCC's sanitized -Werror build
    // rejects its headers.)
    int seen = 0;
    std::istringstream words(help);
    for (std::string word; words >> word;) {
        const size_t dashes = word.rfind("--", 0) == 0 ? 2 : word.rfind('-', 0) == 0 ? 1 : 0;
        if (dashes == 0 || word.size() == dashes ||
            !std::isalpha(static_cast<unsigned char>(word[dashes]))) {
            continue;
        }
        const size_t end =
            word.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ-", dashes);
        std::string name;
        for (const char c : word.substr(0, end)) {
            name += c == '-' ? "\\-" : std::string(1, c);
        }
        EXPECT_NE(page.find(name), std::string::npos) << word;
        ++seen;
    }
    EXPECT_GE(seen, 14);
    for (const char* status : {".B 0\n", ".B 1\n", ".B 2\n", ".SH FILES"}) {
        EXPECT_NE(page.find(status), std::string::npos) << status;
    }
}

/// Runs the command with its standard error on a terminal; what the terminal showed.
std::string RunOnTerminal(const fs::path& dir, const std::vector<std::string>& args) {
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
        ADD_FAILURE() << "no pseudo-terminal";
        return {};
    }
    // Opened here, so that the terminal has a user until the child is gone; before that
    // a read would end at once.
    const int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
    std::vector<char*> argv = {const_cast<char*>(MARNOLT_CONVERT)};
    for (const std::string& arg : args) {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        dup2(slave, 2);
        close(slave);
        close(master);
        if (chdir(dir.c_str()) == 0) {
            execv(MARNOLT_CONVERT, argv.data());
        }
        _exit(127);
    }
    close(slave);
    std::string shown;
    char buffer[4096];
    // Read until the terminal's last user is gone (EIO), so that the child never blocks.
    for (ssize_t got; (got = read(master, buffer, sizeof buffer)) != 0;) {
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            break;
        }
        shown.append(buffer, static_cast<size_t>(got));
    }
    int raw = 0;
    waitpid(pid, &raw, 0);
    close(master);
    EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0);
    return shown;
}

/// Writes prog.src of count NOP lines, and an empty listing beside it.
void WriteNopProgram(const TempDir& dir, int count) {
    std::string src;
    for (int i = 0; i < count; ++i) {
        src += "  nop\r\n";
    }
    WriteFile(dir / "prog.src", src);
    WriteFile(dir / "prog.lst", "\r\n");
}

TEST(Cli, ProgressBarOnATerminalOnly) {
    TempDir dir;
    WriteNopProgram(dir, 40);
    const std::string shown = RunOnTerminal(dir.path(), {"prog.src"});
    EXPECT_NE(shown.find("\r[####"), std::string::npos) << shown;
    EXPECT_NE(shown.find("%"), std::string::npos);
    // The bar is wiped before the next line is written: the note that the source names no
    // processor, its line end as the terminal writes it.
    const std::string note = "prog.src: no processor named: give one with --processor\r\n";
    ASSERT_GE(shown.size(), note.size() + 4) << shown;
    EXPECT_EQ(shown.substr(shown.size() - note.size() - 4), "\r\033[K" + note) << shown;
    EXPECT_EQ(RunOnTerminal(dir.path(), {"-q", "prog.src"}), note);
    EXPECT_EQ(RunCommand(dir.path(), {"prog.src"}).err, NoProcessor("prog.src"))
        << "no bar off a terminal";
}

// A long run writes its output to a temporary file as it goes; stopped by a signal, it
// removes that file, and the previous output stays as it was.
TEST(Cli, StoppedRunLeavesNoTemporaryFile) {
    TempDir dir;
    WriteNopProgram(dir, 1500000);
    WriteFile(dir / "prog.asm", "previous\r\n");
    const auto temporaries = [&dir] {
        int count = 0;
        for (const auto& e : fs::directory_iterator(dir.path())) {
            count += e.path().filename().string().rfind("prog.asm.", 0) == 0 ? 1 : 0;
        }
        return count;
    };
    for (const int stop : {SIGTERM, SIGINT, SIGHUP}) {
        const pid_t pid = fork();
        if (pid == 0) {
            const int null = open("/dev/null", O_RDWR);
            dup2(null, 0);
            dup2(null, 1);
            dup2(null, 2);
            if (chdir(dir.path().c_str()) == 0) {
                execl(MARNOLT_CONVERT, MARNOLT_CONVERT, "prog.src", static_cast<char*>(nullptr));
            }
            _exit(127);
        }
        // Wait until the first block of output is on its way.
        int raw = 0;
        bool seen = false;
        for (int wait = 0; wait < 20000 && !seen; ++wait) {
            seen = temporaries() > 0;
            if (!seen && waitpid(pid, &raw, WNOHANG) == pid) {
                break;
            }
            usleep(500);
        }
        ASSERT_TRUE(seen) << "the run ended before its temporary file was seen";
        kill(pid, stop);
        waitpid(pid, &raw, 0);
        EXPECT_TRUE(WIFSIGNALED(raw) && WTERMSIG(raw) == stop) << "signal " << stop;
        EXPECT_EQ(temporaries(), 0) << "signal " << stop;
        EXPECT_EQ(ReadFile(dir / "prog.asm"), "previous\r\n") << "signal " << stop;
    }
}

} // namespace
} // namespace marnolt::test
