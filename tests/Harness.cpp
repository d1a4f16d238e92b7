// Test harness: runs whole conversions on files in a temporary directory.
#include "Harness.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace marnolt::test {

namespace fs = std::filesystem;

TempDir::TempDir() {
    static std::atomic<int> counter{0};
    path_ = fs::temp_directory_path() /
            ("marnolt-test-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
    fs::remove_all(path_);
    fs::create_directories(path_);
}

TempDir::~TempDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
}

void WriteFile(const std::string& fileName, const std::string& bytes) {
    std::ofstream out(fileName, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        throw std::runtime_error("cannot write " + fileName);
    }
}

std::string ReadFile(const std::string& fileName) {
    std::ifstream in(fileName, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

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

std::string First(const std::string& text, const std::string& label, const std::string& comment) {
    std::string line = label;
    line += label.size() >= 13 ? std::string(2, ' ') : std::string(13 - label.size(), ' ');
    line += text;
    line += line.size() > 40 ? std::string(2, ' ') : std::string(40 - line.size(), ' ');
    return line + comment;
}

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
    for (int open = 2; open > 0;) {
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            ADD_FAILURE() << "poll failed";
            return;
        }
        for (int k = 0; k < 2; ++k) {
            if (fds[k].fd < 0 || fds[k].revents == 0) {
                continue;
            }
            const ssize_t got = read(fds[k].fd, buffer, sizeof buffer);
            if (got > 0) {
                texts[k]->append(buffer, static_cast<size_t>(got));
            } else if (got == 0 || errno != EINTR) {
                fds[k].fd = -1;
                --open;
            }
        }
    }
}

} // namespace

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
        const int null = open("/dev/null", O_RDONLY);
        dup2(null, 0);
        if (noRoom) {
            signal(SIGXFSZ, SIG_IGN);
            const rlimit none{0, 0};
            setrlimit(RLIMIT_FSIZE, &none);
        }
        if (chdir(dir.c_str()) == 0) {
            execv(MARNOLT_CONVERT, argv.data());
        }
        _exit(127);
    }
    close(out[1]);
    close(err[1]);
    CommandResult r;
    DrainBoth(out[0], err[0], r.out, r.err);
    close(out[0]);
    close(err[0]);
    int raw = 0;
    waitpid(pid, &raw, 0);
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return r;
}

Conversion Convert(const std::string& src, const char* lst) {
    TempDir dir;
    WriteFile(dir / "prog.src", src);
    if (lst != nullptr) {
        WriteFile(dir / "prog.lst", lst);
    }
    RecordingServices services;
    services.file = dir / "prog.src";
    TForm1 form(services);
    form.StartButtClick();
    Conversion c;
    c.saved = form.OutputSaved();
    c.errorCount = form.ErrorCount;
    c.messages = services.messages;
    if (c.saved) {
        c.asmText = ReadFile(dir / "prog.asm");
    }
    const auto out = form.OutputLines.Lines();
    if (out.size() >= 9) {
        c.body.assign(out.begin() + 6, out.end() - 3);
    }
    return c;
}

void ExpectRows(const std::vector<Row>& rows, const std::string& lst) {
    for (const Row& row : rows) {
        EXPECT_EQ(Body({row.source}, lst), row.expected) << "source: " << row.source;
    }
}

std::vector<std::string> Body(const std::vector<std::string>& srcLines, const std::string& lst) {
    std::string src;
    for (const auto& line : srcLines) {
        src += line + "\r\n";
    }
    return Convert(src, lst.c_str()).body;
}

Assembly Assemble(const std::string& asmText, const std::string& processor) {
    TempDir dir;
    WriteFile(dir / "prog.asm", asmText);
    WriteFile(dir / "wrap.asm",
              "        #include <p" + processor + ".inc>\n        #include \"prog.asm\"\n");
    const std::string command = "cd '" + dir.path().string() +
                                "' && '" GPASM_EXECUTABLE "' -i -p p" + processor +
                                " wrap.asm > gpasm.out 2>&1";
    Assembly result;
    const int raw = std::system(command.c_str());
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    result.messages = ReadFile(dir / "gpasm.out");
    // Intel hex: each data record holds byte-addressed little-endian words.
    std::istringstream hex(ReadFile(dir / "wrap.hex"));
    std::string record;
    while (std::getline(hex, record)) {
        if (record.size() < 11 || record[0] != ':' || record.substr(7, 2) != "00") {
            continue;
        }
        const int count = std::stoi(record.substr(1, 2), nullptr, 16);
        const int address = std::stoi(record.substr(3, 4), nullptr, 16);
        for (int k = 0; k + 1 < count; k += 2) {
            const int lo = std::stoi(record.substr(9 + 2 * static_cast<size_t>(k), 2), nullptr, 16);
            const int hi =
                std::stoi(record.substr(11 + 2 * static_cast<size_t>(k), 2), nullptr, 16);
            result.words[(address + k) / 2] = lo | (hi << 8);
        }
    }
    return result;
}

} // namespace marnolt::test
