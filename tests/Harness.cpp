// Test harness: runs whole conversions on files in a temporary directory.
#include "Harness.h"

#include <atomic>
#include <fstream>
#include <sstream>
#include <stdexcept>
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
    const auto& out = form.OutputLines;
    if (out.size() >= 9) {
        c.body.assign(out.begin() + 6, out.end() - 3);
    }
    return c;
}

std::vector<std::string> Body(const std::vector<std::string>& srcLines, const std::string& lst) {
    std::string src;
    for (const auto& line : srcLines) {
        src += line + "\r\n";
    }
    return Convert(src, lst.c_str()).body;
}

} // namespace marnolt::test
