// Fuzz target: one whole conversion run on a source and listing cut from the input.
//
// The input is the source, then the separator line, then the listing. Without the
// separator the whole input is the source and the listing is one empty line, so that
// every input reaches the conversion loop. Both files are written to a directory made
// once per process, and the real StartButtClick converts them.
//
// Besides crashes, hangs, leaks and sanitizer reports, a run must not lose anything:
// neither input may be changed, an error box may only be the expected refusal of an
// empty listing, and a saved output must be whole (banner, lines, closing lines).
#include "TForm1.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <unistd.h>

namespace {

using marnolt::MessageKind;

constexpr std::string_view kSeparator = "\n=====LST=====\n";
constexpr std::string_view kListFileEmpty = "Cannot convert. List file empty.";
constexpr std::string_view kClosing = "             \r\n             \r\n             end\r\n";

class FuzzServices : public marnolt::TNullWindowServices {
public:
    std::string file;
    std::string error;
    bool ChooseSourceFile(std::string& fileName) override {
        fileName = file;
        return true;
    }
    void ShowMessage(MessageKind kind, const std::string& text) override {
        if (kind == MessageKind::Error) {
            error = text;
        }
    }
};

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "ConvertFuzz: %s\n", what.c_str());
    std::abort();
}

/// The directory is made on the first call and removed at exit; its name lives in static
/// storage so that the exit handler can still read it.
const char* WorkDir() {
    static char dir[] = "/tmp/marnolt-fuzz-XXXXXX";
    static const bool made = [] {
        if (mkdtemp(dir) == nullptr) {
            Fail("cannot create the work directory");
        }
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(dir, ec);
        });
        return true;
    }();
    (void)made;
    return dir;
}

void Write(const std::string& name, std::string_view bytes) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        Fail("cannot write " + name);
    }
}

std::string Read(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const size_t cut = input.find(kSeparator);
    const std::string_view src = input.substr(0, cut);
    const std::string_view lst = cut == std::string_view::npos
                                     ? std::string_view("\r\n")
                                     : input.substr(cut + kSeparator.size());

    const std::string dir = WorkDir();
    const std::string srcName = dir + "/prog.src";
    const std::string lstName = dir + "/prog.lst";
    const std::string asmName = dir + "/prog.asm";
    Write(srcName, src);
    Write(lstName, lst);
    std::remove(asmName.c_str());

    FuzzServices services;
    services.file = srcName;
    {
        marnolt::TForm1 form(services);
        form.StartButtClick();
        if (!services.error.empty() && services.error != kListFileEmpty) {
            Fail("unexpected error box: " + services.error);
        }
        if (form.OutputSaved() != services.error.empty()) {
            Fail("a run without an error box must save its output, and only such a run");
        }
        form.FormClose();
    }
    if (Read(srcName) != src || Read(lstName) != lst) {
        Fail("an input file was changed");
    }
    if (services.error.empty()) {
        const std::string out = Read(asmName);
        if (out.rfind(";\r\n; ****", 0) != 0 || out.size() < kClosing.size() ||
            out.compare(out.size() - kClosing.size(), kClosing.size(), kClosing) != 0) {
            Fail("the output file is not whole");
        }
        // Every source line leaves at least one output line behind the six banner lines
        // and before the three closing lines.
        std::string_view text = src;
        while (!text.empty() && text.back() == '\x1A') {
            text.remove_suffix(1);
        }
        size_t lines = 0;
        marnolt::ForEachLine(text, [&](std::string_view) { ++lines; });
        size_t written = 0;
        for (size_t at = out.find("\r\n"); at != std::string::npos; at = out.find("\r\n", at + 2)) {
            ++written;
        }
        if (written < lines + 9) {
            Fail("a source line was lost");
        }
    }
    // A save goes through a temporary file beside the output; none may be left behind.
    const auto entries = std::distance(std::filesystem::directory_iterator(dir),
                                       std::filesystem::directory_iterator());
    if (entries != (services.error.empty() ? 3 : 2)) {
        Fail("a temporary file was left in the directory");
    }
    return 0;
}
