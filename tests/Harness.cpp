// Test harness: runs whole conversions on files in a temporary directory.
#include "Harness.h"

#include "Assembler.h"
#include "Tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <set>
#include <sstream>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace marnolt::test {

namespace fs = std::filesystem;

// The process id keeps test processes running at the same time apart, and the counter keeps
// directories within one process apart. The counter is atomic so that threads cannot draw the same
// number.
TempDir::TempDir() {
    static std::atomic<int> counter{0};
    path_ = fs::temp_directory_path() /
            ("marnolt-test-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
    // Process ids are reused, so a directory left by an earlier run may have this name.
    fs::remove_all(path_);
    fs::create_directories(path_);
}

TempDir::~TempDir() {
    std::error_code ec;
    // The overload with an error code is used because a destructor must not throw when the removal
    // fails.
    fs::remove_all(path_, ec);
}

void WriteFile(const std::string& fileName, const std::string& bytes) {
    std::ofstream out(fileName, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        throw std::runtime_error("cannot write " + fileName);
    }
}

// A file that cannot be opened reads as an empty string, with no error. RunGpasm builds on this:
// when the assembler made no hex file or listing, the words and symbols simply stay empty.
std::string ReadFile(const std::string& fileName) {
    std::ifstream in(fileName, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Only the pair CR LF ends a line; a lone CR or LF stays in the text. A closing CR LF adds no
// empty line, so "a\r\nb\r\n" gives a and b, and a last line without an end is kept.
std::vector<std::string> SplitCrLf(const std::string& text) {
    std::vector<std::string> lines;
    size_t i = 0;
    while (i < text.size()) {
        const size_t j = text.find("\r\n", i);
        if (j == std::string::npos) {
            lines.push_back(text.substr(i));
            break;
        }
        lines.push_back(text.substr(i, j - i));
        i = j + 2;
    }
    return lines;
}

// Lays a line out in the converter's columns: label at 0, text at 13, comment at 40. A label of 12
// characters is followed by one blank, one of 13 or more by two. The padding up to column 40 is
// there even without a comment, so the expected lines end in blanks that a comparison must
// include.
std::string First(const std::string& text, const std::string& label, const std::string& comment) {
    std::string line = label;
    line += label.size() >= 13 ? std::string(2, ' ') : std::string(13 - label.size(), ' ');
    line += text;
    line += line.size() > 40 ? std::string(2, ' ') : std::string(40 - line.size(), ' ');
    return line + comment;
}

// Unlike First, this adds no blanks behind the text, so the two are not interchangeable even for a
// line without label and comment.
std::string Next(const std::string& text) {
    return std::string(13, ' ') + text;
}

std::vector<std::string> Rejected(const std::string& line, const std::string& label,
                                  const std::string& comment) {
    return {Next(kMarker), First(line, label, comment)};
}

std::map<std::string, std::string> Snapshot(const fs::path& root) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        const std::string name = fs::relative(e.path(), root).string();
        // Links are tested first because the directory and regular file checks follow them; a link
        // to a file would otherwise be recorded with its target's bytes.
        if (e.is_symlink()) {
            files[name] = "<link to " + fs::read_symlink(e.path()).string() + ">";
        } else if (e.is_directory()) {
            files[name] = "<dir>";
        } else if (e.is_regular_file()) {
            files[name] = ReadFile(e.path().string());
        } else {
            files[name] = "<special>";
        }
    }
    return files;
}

namespace {

/// Reads both descriptors to their ends at once, so that neither stream's volume can
/// hold the child up.
void DrainBoth(int outFd, int errFd, std::string& out, std::string& err) {
    pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
    std::string* texts[2] = {&out, &err};
    char buffer[65536];
    // open counts the streams that have not ended. Reading one to its end before the other could
    // deadlock: the child would block on the full second pipe while this side waits on the first.
    for (int open = 2; open > 0;) {
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            ADD_FAILURE() << "poll failed";
            return;
        }
        for (int k = 0; k < 2; ++k) {
            // Any event leads to a read, not just POLLIN, because a closed pipe may report only a
            // hang-up; the read then returns 0.
            if (fds[k].fd < 0 || fds[k].revents == 0) {
                continue;
            }
            const ssize_t got = read(fds[k].fd, buffer, sizeof buffer);
            if (got > 0) {
                texts[k]->append(buffer, static_cast<size_t>(got));
            } else if (got == 0 || errno != EINTR) {
                // poll ignores negative descriptors, so a finished stream drops out without moving
                // the other. An interrupted read leaves the stream in for the next round.
                fds[k].fd = -1;
                --open;
            }
        }
    }
}

} // namespace

// Runs the real command in dir as a child process and collects status and both streams. The
// argument array is built before the fork and borrows its pointers from args, which outlives the
// exec.
CommandResult RunCommand(const fs::path& dir, const std::vector<std::string>& args, bool noRoom) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(MARNOLT_CONVERT));
    for (const std::string& arg : args) {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);
    int out[2];
    int err[2];
    if (pipe(out) != 0 || pipe(err) != 0) {
        ADD_FAILURE() << "pipe";
        return {};
    }
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], 1);
        dup2(err[1], 2);
        for (const int fd : {out[0], out[1], err[0], err[1]}) {
            close(fd);
        }
        // With standard input at /dev/null, a command that reads it meets the end at once instead
        // of waiting on the terminal.
        const int null = open("/dev/null", O_RDONLY);
        dup2(null, 0);
        // A file size limit of 0 makes writes to regular files fail, much like a full disk. The
        // signal has to be ignored, or its default action would kill the child before it could
        // report the error; an ignored signal stays ignored across exec. Pipes are not subject to
        // the limit, so the messages still arrive.
        if (noRoom) {
            signal(SIGXFSZ, SIG_IGN);
            const rlimit none{0, 0};
            setrlimit(RLIMIT_FSIZE, &none);
        }
        if (chdir(dir.c_str()) == 0) {
            execv(MARNOLT_CONVERT, argv.data());
        }
        // Reached only when chdir or execv failed. _exit leaves out the exit handlers and buffers
        // inherited from the test process, which would otherwise run or be flushed twice.
        _exit(127);
    }
    // The parent's write ends must be closed before draining. While one is open the pipe never
    // reports its end, and DrainBoth would wait forever.
    close(out[1]);
    close(err[1]);
    CommandResult r;
    // Draining comes before waitpid, since a child blocked on a full pipe would never exit.
    DrainBoth(out[0], err[0], r.out, r.err);
    close(out[0]);
    close(err[0]);
    int raw = 0;
    waitpid(pid, &raw, 0);
    // A child ended by a signal gives -1, which no exit status can equal.
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return r;
}

Conversion Convert(const std::string& src, const char* lst, bool withoutListing) {
    TempDir dir;
    WriteFile(dir / "prog.src", src);
    if (lst != nullptr) {
        WriteFile(dir / "prog.lst", lst);
    }
    RecordingServices services;
    services.file = dir / "prog.src";
    TForm1 form(services);
    form.WithoutListing = withoutListing;
    form.RecordOutputSources = true;
    form.StartButtClick();
    Conversion c;
    c.saved = form.OutputSaved();
    c.errorCount = form.ErrorCount;
    c.outputSources = form.OutputSourceLines;
    c.messages = services.messages;
    for (const TDiagnostic& d : form.Report().diagnostics) {
        if (d.untranslated) {
            c.reasons.push_back(d.text);
        }
    }
    if (c.saved) {
        c.asmText = ReadFile(dir / "prog.asm");
    }
    // The saved file holds all the output; the list holds only what was not yet handed to
    // it, which for a run that saved nothing is all there is.
    const auto out = c.saved ? SplitCrLf(c.asmText) : form.OutputLines.Lines();
    // Banner, radix line, the processor's header when the source names one and, from the
    // source alone, the note that says so.
    size_t head = 7;
    while (head < out.size() && (out[head].rfind("             LIST P = ", 0) == 0 ||
                                 out[head].rfind("             #include <p", 0) == 0)) {
        ++head;
    }
    head += withoutListing ? 1 : 0;
    if (out.size() >= head + 3) {
        EXPECT_EQ(out[6], kRadix) << "the radix line follows the banner";
        if (withoutListing) {
            EXPECT_EQ(out[head - 1], kWithoutListingNote) << "the note follows the header";
        }
        c.body.assign(out.begin() + static_cast<std::ptrdiff_t>(head), out.end() - 3);
    }
    return c;
}

void ExpectRows(const std::vector<Row>& rows, const std::string& lst) {
    for (const Row& row : rows) {
        const Conversion c = Convert(row.source + "\r\n", lst.c_str());
        EXPECT_EQ(c.body, row.expected) << "source: " << row.source;
        const bool converted = c.saved && c.errorCount == 0;
        if (converted && row.unassembled == nullptr) {
            SCOPED_TRACE("source: " + row.source);
            ExpectSameWords(row.source, c, lst);
        }
    }
}

namespace {

/// The processor a row is assembled for when it names none: the one whose names the
/// converter's built-in table holds.
constexpr const char* kRowProcessor = "16f877";

/// The name of an error of the assembler of the source about a name it does not know, or
/// an empty text.
std::string UndefinedName(const std::string& error) {
    const std::string head = "undefined name '";
    const size_t at = error.find(head);
    if (at == std::string::npos) {
        return {};
    }
    const size_t from = at + head.size();
    return error.substr(from, error.find('\'', from) - from);
}

/// The program words of the assembler of the source by address.
std::map<int, int> SourceWords(const pasm::TAssembly& a) {
    std::map<int, int> words;
    for (const pasm::TLineWords& line : a.lines) {
        for (size_t k = 0; k < line.words.size(); ++k) {
            words[static_cast<int>(line.address + k)] = line.words[k];
        }
    }
    return words;
}

/// The words of program memory alone: the configuration word is the processor header's
/// business, not the row's.
std::map<int, int> ProgramMemory(std::map<int, int> words) {
    words.erase(words.lower_bound(0x2000), words.end());
    return words;
}

/// The routine the last label in the first column of the lines opens.
std::string Routine(const std::string& source) {
    std::string routine;
    std::istringstream in(source);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line[0] != ' ' && line[0] != '\t' && line[0] != ';' &&
            line[0] != ':') {
            routine = line.substr(0, line.find_first_of(" \t\r"));
        }
    }
    return routine;
}

/// The equates a listing prints ("0000 =0005   led = ra.2 ; lamp"), by name in lower case:
/// the source's text of each, and its value in hexadecimal.
std::map<std::string, std::pair<std::string, std::string>> ListedEquates(const std::string& lst) {
    std::map<std::string, std::pair<std::string, std::string>> equates;
    std::istringstream in(lst);
    for (std::string line; std::getline(in, line);) {
        if (line.size() < 11 || line.compare(4, 2, " =") != 0) {
            continue;
        }
        std::string text = line.substr(
            10, line.find(';') == std::string::npos ? std::string::npos : line.find(';') - 10);
        std::istringstream words(text);
        std::string name;
        words >> name;
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
        equates[name] = {text, "0x" + line.substr(6, 4)};
    }
    return equates;
}

/// The names a source uses without defining them, defined for both assemblers.
struct TDefinitions {
    std::string prelude;  // for the assembler of the source, in front of the lines
    std::string postlude; // its local names, behind the routine that holds them
    std::string equates;  // for gpasm, in front of the converted lines
    std::set<std::string> names;

    /// Defines name, as the listing prints it or with a value of its own; false when it
    /// is no name or defined already.
    bool Define(const std::string& name, const std::string& source,
                const std::map<std::string, std::pair<std::string, std::string>>& listed) {
        std::string lower = name;
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
        if (name.empty() || !names.insert(name).second) {
            return false;
        }
        // Registers of bank 0 and addresses of page 0, apart from the header's.
        char value[8];
        std::snprintf(value, sizeof value, "%03Xh", 0x21 + static_cast<int>(names.size()));
        if (name.size() > 1 && name[0] == ':') {
            // A local name of the last routine the lines open, as the converter names it.
            postlude += name + " = " + value + "\r\n";
            equates += Routine(source) + "_" + name.substr(1) + " equ " + value + "\r\n";
        } else if (const auto it = listed.find(lower); it != listed.end()) {
            prelude += it->second.first + "\r\n";
            equates += name + " equ " + it->second.second + "\r\n";
        } else {
            // A label of another routine ("a:b") is written "a_b".
            std::string written = name;
            std::replace(written.begin(), written.end(), ':', '_');
            prelude += name + " = " + value + "\r\n";
            equates += written + " equ " + value + "\r\n";
        }
        return true;
    }
};

} // namespace

void ExpectSameWords(const std::string& source, const Conversion& c, const std::string& lst) {
    const auto listed = ListedEquates(lst);
    const bool namesProcessor = c.asmText.find("             LIST P = ") != std::string::npos;
    pasm::TAssembleOptions options;
    options.processor = namesProcessor ? "" : kRowProcessor;
    // The undefined names defined, until the assembler of the source knows every name the
    // lines use.
    TDefinitions d;
    pasm::TAssembly ours;
    for (bool more = true; more;) {
        ours = pasm::AssembleText(d.prelude + source + "\r\n" + d.postlude, options);
        more = false;
        for (const pasm::TMessage& m : ours.errors) {
            more = d.Define(UndefinedName(m.text), source, listed) || more;
        }
    }
    for (const pasm::TMessage& m : ours.errors) {
        ADD_FAILURE() << "the assembler of the source refuses the line: " << m.text;
    }
    // The same names for gpasm, in front of the converted lines.
    std::string asmText = c.asmText;
    const std::string radix = kRadix + "\r\n";
    const size_t at = asmText.find(radix);
    ASSERT_NE(at, std::string::npos) << asmText;
    asmText.insert(at + radix.size(), d.equates);
    const Assembly theirs =
        namesProcessor ? AssembleAlone(asmText) : Assemble(asmText, kRowProcessor);
    ASSERT_EQ(theirs.status, 0) << theirs.messages << asmText;
    EXPECT_EQ(ProgramMemory(theirs.words), ProgramMemory(SourceWords(ours)))
        << "gpasm's words, then the assembler of the source's, for\n"
        << d.prelude << source << "\n"
        << d.postlude << "converted to\n"
        << asmText;
}

std::vector<std::string> Body(const std::vector<std::string>& srcLines, const std::string& lst) {
    std::string src;
    for (const auto& line : srcLines) {
        src += line + "\r\n";
    }
    return Convert(src, lst.c_str()).body;
}

namespace {

// Lower-case digits do not count, so "00ff" is no listed word.
bool IsListedWord(const std::string& w) {
    return w.size() == 4 && std::all_of(w.begin(), w.end(), [](char ch) {
               return (ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'F');
           });
}

/// Runs gpasm on main in dir and reads what it made: status, messages, hex file, symbols.
Assembly RunGpasm(const TempDir& dir, const std::string& main, const std::string& processor) {
    const std::string stem = main.substr(0, main.rfind('.'));
    const std::string command = "cd '" + dir.path().string() + "' && '" GPASM_EXECUTABLE "' -i " +
                                (processor.empty() ? "" : "-p p" + processor + " ") + main +
                                " > gpasm.out 2>&1";
    Assembly result;
    const int raw = std::system(command.c_str());
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    result.messages = ReadFile(dir / "gpasm.out");
    // Intel hex: each data record holds byte-addressed little-endian words.
    std::istringstream hex(ReadFile(dir / (stem + ".hex")));
    std::string record;
    int upper = 0; // the upper half of the byte address, from extended address records
    while (std::getline(hex, record)) {
        if (record.size() >= 15 && record[0] == ':' && record.substr(7, 2) == "04") {
            upper = std::stoi(record.substr(9, 4), nullptr, 16) << 16;
            continue;
        }
        if (record.size() < 11 || record[0] != ':' || record.substr(7, 2) != "00") {
            continue;
        }
        const int count = std::stoi(record.substr(1, 2), nullptr, 16);
        const int address = upper + std::stoi(record.substr(3, 4), nullptr, 16);
        for (int k = 0; k + 1 < count; k += 2) {
            const int lo = std::stoi(record.substr(9 + 2 * static_cast<size_t>(k), 2), nullptr, 16);
            const int hi =
                std::stoi(record.substr(11 + 2 * static_cast<size_t>(k), 2), nullptr, 16);
            result.words[(address + k) / 2] = lo | (hi << 8);
        }
    }
    // The listing's symbol table: "name   value" rows between its heading and the memory map.
    std::istringstream listing(ReadFile(dir / (stem + ".lst")));
    std::string line;
    bool inTable = false;
    while (std::getline(listing, line)) {
        if (line.find("SYMBOL TABLE") != std::string::npos) {
            inTable = true;
        } else if (line.find("MEMORY USAGE MAP") != std::string::npos) {
            inTable = false;
        } else if (inTable && !line.empty() && line[0] != ' ') {
            std::istringstream row(line);
            std::string name;
            std::string value;
            row >> name >> value;
            std::transform(name.begin(), name.end(), name.begin(),
                           [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
            result.symbols[name] = value;
        }
    }
    return result;
}

} // namespace

// The wrapper includes the processor's header in front of the text, for output that does not name
// a processor itself.
Assembly Assemble(const std::string& asmText, const std::string& processor) {
    TempDir dir;
    WriteFile(dir / "prog.asm", asmText);
    WriteFile(dir / "wrap.asm",
              "        #include <p" + processor + ".inc>\n        #include \"prog.asm\"\n");
    return RunGpasm(dir, "wrap.asm", processor);
}

Assembly AssembleInPlace(const TempDir& dir, const std::string& main) {
    return RunGpasm(dir, main, "");
}

// No wrapper here: the text has to bring its own header. With an empty processor no -p option is
// passed either.
Assembly AssembleAlone(const std::string& asmText, const std::string& processor) {
    TempDir dir;
    WriteFile(dir / "prog.asm", asmText);
    return RunGpasm(dir, "prog.asm", processor);
}

// Returns how many listed words were looked up, those with nothing assembled included. A caller
// can check it to be sure that an empty listing did not pass by comparing nothing.
size_t ExpectListedWords(const Assembly& a, const std::vector<ListedLine>& listed,
                         const std::string& asmText) {
    size_t compared = 0;
    for (const ListedLine& l : listed) {
        for (size_t k = 0; k < l.words.size(); ++k, ++compared) {
            const int address = l.address + static_cast<int>(k);
            const auto at = a.words.find(address);
            if (at == a.words.end()) {
                ADD_FAILURE() << std::hex << "nothing assembled at 0x" << address << "\n"
                              << asmText;
                continue;
            }
            EXPECT_EQ(at->second, l.words[k]) << std::hex << "address 0x" << address << "\n"
                                              << asmText;
        }
    }
    return compared;
}

// Takes lines of the form "0010- 0C05 002A ...", here address 0x10 with two words. Reading stops
// at the first token that is not four upper-case hex digits, which is where the source text
// begins.
std::vector<ListedLine> ListedWords(const std::string& lst) {
    std::vector<ListedLine> listed;
    std::istringstream in(lst);
    std::string line;
    while (std::getline(in, line)) {
        if (line.size() < 10 || !IsListedWord(line.substr(0, 4)) || line.compare(4, 2, "- ") != 0) {
            continue;
        }
        ListedLine l{std::stoi(line.substr(0, 4), nullptr, 16), {}};
        std::istringstream words(line.substr(6));
        std::string w;
        while (words >> w && IsListedWord(w)) {
            l.words.push_back(std::stoi(w, nullptr, 16));
        }
        listed.push_back(l);
    }
    return listed;
}

void PicCore::SetFlag(int mask, bool on) {
    file[kStatus] = static_cast<uint8_t>(on ? file[kStatus] | mask : file[kStatus] & ~mask);
}

// Sets both carries but not the zero flag, which is left to the caller. Subtraction uses it with
// the complement and a carry in of 1: 5 - 5 is 5 + 0xFA + 1 = 0x100, so carry set and result 0,
// while 5 - 7 is 5 + 0xF8 + 1 = 0xFE with the carry clear, meaning a borrow.
int PicCore::Add(int a, int b, int carryIn) {
    const int sum = a + b + carryIn;
    SetFlag(kCarry, sum > 0xFF);
    SetFlag(kDigitCarry, (a & 0x0F) + (b & 0x0F) + carryIn > 0x0F);
    return sum & 0xFF;
}

// Bit 7 of the instruction is the destination: set stores to the file register, clear stores to W.
void PicCore::Store(int word, int value) {
    const auto v = static_cast<uint8_t>(value & 0xFF);
    if ((word & 0x80) != 0) {
        file[word & 0x7F] = v;
    } else {
        w = v;
    }
}

// Executes one instruction word and returns false when it cannot go on: an unknown word, a full or
// empty stack, or a bit write to PCL. Branches set pc and return at once; the rest fall through to
// the common increment. Registers are addressed by the seven bits in the word alone, with no
// regard to bank selection.
bool PicCore::Step(int word) {
    const int f = word & 0x7F;
    const int bit = (word >> 7) & 7;
    const int k = word & 0xFF;
    const auto setZero = [this](int r) { SetFlag(kZero, (r & 0xFF) == 0); };
    if ((word & 0x3C00) == 0x3000) { // 11 00xx kkkk kkkk  MOVLW k
        w = static_cast<uint8_t>(k);
    } else if ((word & 0x3E00) == 0x3E00) { // 11 111x kkkk kkkk  ADDLW k
        w = static_cast<uint8_t>(Add(w, k, 0));
        setZero(w);
    } else if ((word & 0x3E00) == 0x3C00) { // 11 110x kkkk kkkk  SUBLW k: k - W
        // Subtraction is addition of the complement plus one: no borrow sets the carry.
        w = static_cast<uint8_t>(Add(k, ~w & 0xFF, 1));
        setZero(w);
    } else if ((word & 0x3C00) == 0x3400) { // 11 01xx kkkk kkkk  RETLW k
        w = static_cast<uint8_t>(k);
        return Return();
    } else if (word == 0x0008) { // 00 0000 0000 1000  RETURN
        return Return();
    } else if ((word & 0x3F80) == 0x0080) { // 00 0000 1fff ffff  MOVWF f
        file[f] = w;
    } else if ((word & 0x3F00) == 0x0800) { // 00 1000 dfff ffff  MOVF f,d
        setZero(file[f]);
        Store(word, file[f]);
    } else if ((word & 0x3F00) == 0x0200) { // 00 0010 dfff ffff  SUBWF f,d: f - W
        const int r = Add(file[f], ~w & 0xFF, 1);
        setZero(r);
        Store(word, r);
    } else if ((word & 0x3F00) == 0x0700) { // 00 0111 dfff ffff  ADDWF f,d
        const int r = Add(file[f], w, 0);
        setZero(r);
        Store(word, r);
    } else if ((word & 0x3800) == 0x1000) { // 01 0sbb bfff ffff  BCF f,b (s 0), BSF f,b (s 1)
        if (f == kPcl) {
            return false; // a computed jump, which no sequence here makes
        }
        const auto mask = static_cast<uint8_t>(1 << bit);
        file[f] = (word & 0x0400) != 0 ? static_cast<uint8_t>(file[f] | mask)
                                       : static_cast<uint8_t>(file[f] & ~mask);
        file[kPclath] &= 0x1F;              // bits 5 to 7 are unimplemented and read 0
    } else if ((word & 0x3C00) == 0x1800) { // 01 10bb bfff ffff  BTFSC f,b
        // A skip adds one here and the increment at the end adds another, so pc moves by two.
        pc += ((Read(f) >> bit) & 1) == 0 ? 1 : 0;
    } else if ((word & 0x3C00) == 0x1C00) { // 01 11bb bfff ffff  BTFSS f,b
        pc += ((Read(f) >> bit) & 1) != 0 ? 1 : 0;
    } else if ((word & 0x3800) == 0x2800) { // 10 1kkk kkkk kkkk  GOTO k
        pc = Target(word);
        return true;
    } else if ((word & 0x3800) == 0x2000) { // 10 0kkk kkkk kkkk  CALL k
        if (stack.size() == 8) {
            return false; // the hardware stack would wrap
        }
        // The return address must be pushed before pc is overwritten by the target.
        stack.push_back(pc + 1);
        pc = Target(word);
        return true;
    } else if (word != 0x0000) { // anything but NOP
        return false;
    }
    ++pc;
    return true;
}

int PicCore::Read(int f) const {
    // PCL is taken from pc, not from file, and reads as the low byte of the following
    // instruction's address, because the hardware has already advanced.
    return f == kPcl ? (pc + 1) & 0xFF : file[static_cast<size_t>(f)];
}

int PicCore::Target(int word) const {
    // A jump word holds only 11 address bits; bits 3 and 4 of PCLATH supply bits 11 and 12. With
    // PCLATH = 0x08 the word 0x2805 goes to 0x805.
    return ((file[kPclath] & 0x18) << 8) | (word & 0x7FF);
}

bool PicCore::Return() {
    if (stack.empty()) {
        return false;
    }
    pc = stack.back();
    stack.pop_back();
    return true;
}

std::vector<int> ProgramWords(const Assembly& a, int size) {
    // Places where nothing was assembled hold -1, and words beyond size, such as a configuration
    // word at 0x2007, are dropped. Check for -1 before calling Step, whose masks would take it for
    // an ADDLW.
    std::vector<int> program(static_cast<size_t>(size), -1);
    for (const auto& [address, word] : a.words) {
        if (address >= 0 && address < size) {
            program[static_cast<size_t>(address)] = word;
        }
    }
    return program;
}

} // namespace marnolt::test
