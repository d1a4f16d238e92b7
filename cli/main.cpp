// marnolt-convert: converts Parallax-style PIC sources to MPASM syntax without a window.
#include "ConsoleServices.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr const char* kUsage =
    "Usage: marnolt-convert FILE.src [FILE.src ...]\n"
    "Converts each Parallax-style source, with the SPASM listing of the same name\n"
    "(FILE.lst), into MPASM syntax in FILE.asm beside it.\n"
    "\n"
    "Exit status: 0 all files converted, 1 a file had lines that could not be\n"
    "translated (marked in its .asm), 2 a file was not converted.\n"
    "\n"
    "  --help     show this text\n"
    "  --version  show the version\n";

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> files;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (!optionsEnded && arg == "--") {
            optionsEnded = true;
        } else if (!optionsEnded && arg == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (!optionsEnded && arg == "--version") {
            std::printf("marnolt-convert %s\n", MARNOLT_VERSION);
            return 0;
        } else if (!optionsEnded && arg.size() > 1 && arg[0] == '-') {
            std::fprintf(stderr, "marnolt-convert: unknown option '%s'\n%s", arg.c_str(), kUsage);
            return 2;
        } else {
            files.push_back(arg);
        }
    }
    if (files.empty()) {
        std::fputs("marnolt-convert: no source file given\n", stderr);
        std::fputs(kUsage, stderr);
        return 2;
    }
    marnolt::TConsoleServices services(stdout, stderr);
    int status = 0;
    for (const auto& file : files) {
        status = std::max(status, marnolt::ConvertFile(services, file));
    }
    return status;
}
