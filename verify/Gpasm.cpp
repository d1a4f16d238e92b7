// Running gpasm with no shell between, in a temporary directory, and reading its messages,
// its HEX file and its listing.
#include "Gpasm.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace marnolt::verify {

namespace {

using text::IsDigit;

/// The value of `digits` hex digits at `at`, or -1 when any is no hex digit.
long HexValue(std::string_view s, size_t at, size_t digits) {
    if (at + digits > s.size()) {
        return -1;
    }
    long value = 0;
    for (size_t i = at; i < at + digits; ++i) {
        const int d = text::HexValue(s[i]);
        if (d < 0) {
            return -1;
        }
        value = value * 16 + d;
    }
    return value;
}

bool IsExecutableFile(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

/// Writes all of a text to a descriptor, as far as it goes (in the child, after fork).
void WriteAll(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t n = write(fd, text.data(), text.size());
        if (n <= 0) {
            return;
        }
        text.remove_prefix(static_cast<size_t>(n));
    }
}

} // namespace

std::string NormalizeBlanks(std::string_view text) {
    std::string s;
    bool blank = false;
    for (const char c : text) {
        if (c == ' ' || c == '\t' || c == '\r') {
            blank = true;
            continue;
        }
        if (blank && !s.empty()) {
            s += ' ';
        }
        blank = false;
        s += c;
    }
    return s;
}

std::string FindOnPath(std::string_view name) {
    const char* env = std::getenv("PATH");
    // The search execvp makes when PATH is not set.
    std::string_view path = env != nullptr ? env : "/bin:/usr/bin";
    while (true) {
        const size_t colon = path.find(':');
        std::string dir(path.substr(0, colon));
        if (dir.empty()) {
            dir = "."; // an empty entry is the current directory
        }
        const std::string candidate = dir + '/' + std::string(name);
        if (IsExecutableFile(candidate)) {
            return candidate;
        }
        if (colon == std::string_view::npos) {
            return {};
        }
        path.remove_prefix(colon + 1);
    }
}

TTempDir::TTempDir() {
    const char* env = std::getenv("TMPDIR");
    std::string base = env != nullptr && *env != '\0' ? env : "/tmp";
    std::string pattern = base + "/marnolt-verify-XXXXXX";
    if (mkdtemp(pattern.data()) != nullptr) {
        path_ = pattern;
    }
}

TTempDir::~TTempDir() {
    if (!path_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
}

TRunResult RunProgram(const std::string& program, const std::vector<std::string>& argv,
                      const std::string& workDir) {
    TRunResult result;
    std::vector<char*> args;
    for (const std::string& a : argv) {
        args.push_back(const_cast<char*>(a.c_str()));
    }
    args.push_back(nullptr);
    // Made before fork: the child only calls what is safe between fork and exec.
    const std::string failure = "could not run " + program + "\n";
    int fds[2];
    if (pipe(fds) != 0) {
        return result;
    }
    const pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return result;
    }
    if (pid == 0) {
        // The child: output and error output into the pipe, nothing to read, then gpasm.
        close(fds[0]);
        dup2(fds[1], STDOUT_FILENO);
        dup2(fds[1], STDERR_FILENO);
        close(fds[1]);
        close(STDIN_FILENO);
        if (chdir(workDir.c_str()) == 0) {
            execv(program.c_str(), args.data());
        }
        WriteAll(STDERR_FILENO, failure);
        _exit(127);
    }
    close(fds[1]);
    result.started = true;
    char buffer[4096];
    while (true) {
        const ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n > 0) {
            result.output.append(buffer, static_cast<size_t>(n));
        } else if (n == 0 || errno != EINTR) {
            break;
        }
    }
    close(fds[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            return result;
        }
    }
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

std::vector<TGpasmMessage> ParseGpasmMessages(std::string_view output) {
    static constexpr std::string_view kKinds[] = {"Error[", "Warning[", "Message["};
    std::vector<TGpasmMessage> messages;
    for (const std::string& line : SplitLines(output)) {
        // "file:LINE:Kind[NNN] text": the first ":LINE:Kind[" decides, as the file name may
        // hold colons too.
        bool found = false;
        for (size_t colon = line.find(':'); colon != std::string::npos && !found;
             colon = line.find(':', colon + 1)) {
            size_t end = colon + 1;
            while (end < line.size() && IsDigit(line[end])) {
                ++end;
            }
            if (end == colon + 1 || end >= line.size() || line[end] != ':') {
                continue;
            }
            const std::string_view rest = std::string_view(line).substr(end + 1);
            for (const std::string_view kind : kKinds) {
                if (rest.substr(0, kind.size()) != kind) {
                    continue;
                }
                const size_t close = rest.find(']');
                TGpasmMessage m;
                m.file = line.substr(0, colon);
                m.line = std::strtoul(line.c_str() + colon + 1, nullptr, 10);
                m.error = kind == kKinds[0];
                m.text = NormalizeBlanks(close == std::string_view::npos ? rest
                                                                         : rest.substr(close + 1));
                messages.push_back(std::move(m));
                found = true;
                break;
            }
        }
        if (!found &&
            (line.find("Error") != std::string::npos || line.find("error") != std::string::npos)) {
            TGpasmMessage m;
            m.error = true;
            m.text = NormalizeBlanks(line);
            messages.push_back(std::move(m));
        }
    }
    return messages;
}

bool ReadHexWords(std::string_view hex, std::map<uint32_t, uint16_t>& words) {
    uint32_t upper = 0; // the address bits the extended address records set
    std::map<uint32_t, uint8_t> bytes;
    for (const std::string& line : SplitLines(hex)) {
        if (line.empty()) {
            continue;
        }
        // :LLAAAATT DD... CC
        const long count = HexValue(line, 1, 2);
        const long offset = HexValue(line, 3, 4);
        const long type = HexValue(line, 7, 2);
        if (line[0] != ':' || count < 0 || offset < 0 || type < 0 ||
            line.size() < 11 + 2 * static_cast<size_t>(count)) {
            return false;
        }
        unsigned sum = 0;
        for (size_t i = 1; i < 11 + 2 * static_cast<size_t>(count); i += 2) {
            const long b = HexValue(line, i, 2);
            if (b < 0) {
                return false;
            }
            sum += static_cast<unsigned>(b);
        }
        if ((sum & 0xFF) != 0) {
            return false;
        }
        if (type == 0) {
            for (long i = 0; i < count; ++i) {
                const auto at = static_cast<size_t>(9 + 2 * i);
                bytes[upper + static_cast<uint32_t>(offset + i)] =
                    static_cast<uint8_t>(HexValue(line, at, 2));
            }
        } else if (type == 1) {
            break;
        } else if (type == 2 && count == 2) {
            upper = static_cast<uint32_t>(HexValue(line, 9, 4)) << 4;
        } else if (type == 4 && count == 2) {
            upper = static_cast<uint32_t>(HexValue(line, 9, 4)) << 16;
        }
    }
    // Words are little-endian byte pairs; the word address is the byte address halved.
    for (const auto& [address, value] : bytes) {
        uint16_t& word = words[address / 2];
        word = static_cast<uint16_t>((address % 2 == 0) ? ((word & 0xFF00) | value)
                                                        : ((word & 0x00FF) | (value << 8)));
    }
    return true;
}

namespace {

/// Where gpasm's listing prints a line's number when the line shows no address.
constexpr size_t kLineNumberColumn = 22;
/// Where the rest of a line too long for gpasm's listing goes on, on the lines after it.
constexpr size_t kContinuationColumn = 28;

/// True for a line of gpasm's listing that goes on with the text of the line before.
bool IsContinuation(const std::string& line) {
    return line.size() > kContinuationColumn && line.find_first_not_of(' ') == kContinuationColumn;
}

/// The number of a line of gpasm's listing (five digits at at), or 0.
size_t LineNumberAt(const std::string& line, size_t at) {
    size_t end = at;
    while (end < line.size() && IsDigit(line[end])) {
        ++end;
    }
    if (end - at != 5 || (end < line.size() && line[end] != ' ')) {
        return 0;
    }
    return std::strtoul(line.c_str() + at, nullptr, 10);
}

} // namespace

std::map<uint32_t, size_t> ListingAddressLines(std::string_view listing,
                                               const std::vector<std::string>& mainLines) {
    // "0002   29F0           00005         goto far": the address, the words, the line of
    // its file (five digits), the text; "0003   0000               M         nop" a word
    // of a macro's expansion; "                      00009 #include ..." a line of no word.
    std::map<uint32_t, size_t> lines;
    size_t lastMain = 0; // the last line of the main file listed: a macro's call, an INCLUDE
    const std::vector<std::string> listed = SplitLines(listing);
    for (size_t i = 0; i < listed.size(); ++i) {
        const std::string& line = listed[i];
        const long address = HexValue(line, 0, 4);
        const bool located = address >= 0 && line.size() >= 5 && line[4] == ' ';
        size_t at = located ? 4 : 0;
        bool hasWords = false;
        while (located) {
            while (at < line.size() && line[at] == ' ') {
                ++at;
            }
            if (HexValue(line, at, 4) < 0 || (at + 4 != line.size() && line[at + 4] != ' ')) {
                break;
            }
            hasWords = true;
            at += 4;
        }
        if (!located) {
            at = kLineNumberColumn;
        }
        // A line of the main file shows its number and its text (the start of it, when it
        // goes on on the lines below); an included file's lines show theirs, which seldom
        // match both.
        const size_t number = LineNumberAt(line, at);
        const bool wrapped = i + 1 < listed.size() && IsContinuation(listed[i + 1]);
        const bool mainLine =
            number != 0 && number <= mainLines.size() && number > lastMain &&
            (wrapped ? NormalizeBlanks(mainLines[number - 1])
                           .starts_with(NormalizeBlanks(std::string_view(line).substr(at + 5)))
                     : NormalizeBlanks(std::string_view(line).substr(at + 5)) ==
                           NormalizeBlanks(mainLines[number - 1]));
        if (mainLine) {
            lastMain = number;
        }
        if (hasWords && lastMain != 0) {
            lines.emplace(static_cast<uint32_t>(address), lastMain);
        }
    }
    return lines;
}

std::map<uint32_t, uint16_t> ListingWordsByAddress(std::string_view listing) {
    // "0002   29F0 1683      00005         goto far": the address, then the line's words.
    std::map<uint32_t, uint16_t> words;
    for (const std::string& line : SplitLines(listing)) {
        const long address = HexValue(line, 0, 4);
        if (address < 0 || line.size() < 5 || line[4] != ' ') {
            continue;
        }
        size_t at = 4;
        for (auto next = static_cast<uint32_t>(address);; ++next) {
            while (at < line.size() && line[at] == ' ') {
                ++at;
            }
            const long word = HexValue(line, at, 4);
            if (word < 0 || (at + 4 != line.size() && line[at + 4] != ' ')) {
                break;
            }
            words[next] = static_cast<uint16_t>(word);
            at += 4;
        }
    }
    return words;
}

} // namespace marnolt::verify
