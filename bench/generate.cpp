// marnolt-generate: writes a made-up Parallax-style program and its listing, of any size.
#include "Generator.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr const char* kUsage =
    "Usage: marnolt-generate [--kind KIND] [--seed N] SIZE BASE\n"
    "Writes BASE.src and the listing BASE.lst that goes with it (CR LF line ends).\n"
    "\n"
    "  --kind KIND  realistic (default): SIZE source lines of every mnemonic and shape\n"
    "               labels:    SIZE labels, bit equates and aliases, each looked up\n"
    "               longcalls: SIZE long branches, the long calls without listing words\n"
    "               skips:     SIZE skips behind SIZE/10 long calls\n"
    "               longline:  one literal table line of SIZE bytes\n"
    "               stress:    SIZE source lines defining and using a few names again and\n"
    "                          again, most of them renamed, one in ten untranslatable\n"
    "  --seed N     the same kind, size and seed give the same bytes (default 1)\n";

bool ParseNumber(const char* text, int64_t& value) {
    char* end = nullptr;
    errno = 0;
    const long long v = std::strtoll(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || v < 0) {
        return false;
    }
    value = v;
    return true;
}

int Fail(const std::string& message) {
    std::fprintf(stderr, "marnolt-generate: %s\n%s", message.c_str(), kUsage);
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    marnolt::bench::ProgramKind kind = marnolt::bench::ProgramKind::Realistic;
    int64_t seed = 1;
    int64_t size = -1;
    std::string base;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (arg == "--kind" && i + 1 < argc) {
            if (!marnolt::bench::ParseProgramKind(argv[++i], kind)) {
                return Fail(std::string("unknown kind '") + argv[i] + "'");
            }
        } else if (arg == "--seed" && i + 1 < argc) {
            if (!ParseNumber(argv[++i], seed)) {
                return Fail("the seed must be a number");
            }
        } else if (size < 0) {
            if (!ParseNumber(arg.c_str(), size)) {
                return Fail("SIZE must be a number, not '" + arg + "'");
            }
        } else if (base.empty()) {
            base = arg;
        } else {
            return Fail("unexpected argument '" + arg + "'");
        }
    }
    if (size < 0 || base.empty()) {
        return Fail("SIZE and BASE are needed");
    }
    const auto text = marnolt::bench::GenerateProgram(kind, size, static_cast<uint64_t>(seed));
    if (!marnolt::bench::WriteProgram(base, text)) {
        return Fail("cannot write " + base + ".src or .lst: " + std::strerror(errno));
    }
    std::printf("%s.src: %lld lines, %zu bytes; %s.lst: %zu bytes; %lld line(s) untranslatable\n",
                base.c_str(), static_cast<long long>(text.sourceLines), text.source.size(),
                base.c_str(), text.listing.size(), static_cast<long long>(text.expectedErrors));
    return 0;
}
