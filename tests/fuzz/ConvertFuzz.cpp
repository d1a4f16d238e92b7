// Fuzz target: one whole conversion run on a source and listing cut from the input.
//
// Both files are written to a directory made once per process, and the real
// StartButtClick converts them (ConvertCheck.h). Besides crashes, hangs, leaks and
// sanitizer reports, a run that loses anything (an input changed, an unexpected error,
// an output that is not whole or lacks a source line) aborts with what it broke. The
// source is then assembled by the assembler of the source, which verification runs on
// every source that converts, and listed as --write-listing lists it.
#include "Assembler.h"
#include "ConvertCheck.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <unistd.h>

namespace {

/// The work directory; its name lives in static storage so that the exit handler can
/// still read it.
char workDir[] = "/tmp/marnolt-fuzz-XXXXXX";

void RemoveWorkDir() {
    std::error_code ec;
    std::filesystem::remove_all(workDir, ec);
}

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "ConvertFuzz: %s\n", what.c_str());
    // libFuzzer keeps the input; the directory would only be left behind in /tmp.
    RemoveWorkDir();
    std::abort();
}

/// Made on the first call and removed at exit.
const char* WorkDir() {
    static const bool made = [] {
        if (mkdtemp(workDir) == nullptr) {
            std::fprintf(stderr, "ConvertFuzz: cannot create %s\n", workDir);
            std::abort();
        }
        std::atexit(RemoveWorkDir);
        return true;
    }();
    (void)made;
    return workDir;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    if (const std::string broken = marnolt::fuzz::CheckConversion(input, WorkDir());
        !broken.empty()) {
        Fail(broken);
    }
    const std::string_view source = input.substr(0, input.find(marnolt::fuzz::kSeparator));
    const marnolt::pasm::TAssembly assembly = marnolt::pasm::AssembleText(source, {});
    if (assembly.errors.empty()) {
        const std::string listing = marnolt::pasm::ListingText(assembly, source);
        if (!assembly.lines.empty() && listing.empty()) {
            Fail("an assembly with words gave an empty listing");
        }
    }
    return 0;
}
