// Test harness: runs whole conversions on files in a temporary directory.
#include "Harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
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
    if (out.size() >= 10) {
        EXPECT_EQ(out[6], kRadix) << "the radix line follows the banner";
        c.body.assign(out.begin() + 7, out.end() - 3);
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

namespace {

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

Assembly Assemble(const std::string& asmText, const std::string& processor) {
    TempDir dir;
    WriteFile(dir / "prog.asm", asmText);
    WriteFile(dir / "wrap.asm",
              "        #include <p" + processor + ".inc>\n        #include \"prog.asm\"\n");
    return RunGpasm(dir, "wrap.asm", processor);
}

Assembly AssembleAlone(const std::string& asmText, const std::string& processor) {
    TempDir dir;
    WriteFile(dir / "prog.asm", asmText);
    return RunGpasm(dir, "prog.asm", processor);
}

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

} // namespace marnolt::test
