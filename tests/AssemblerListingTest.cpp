// The listing the assembler of the Parallax source writes: the shape of the Parallax
// assembler's own, every word of a line, and a listing the converter reads.
#include "Assembler.h"
#include "Harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace marnolt::pasm {
namespace {

const std::string kRoot = MARNOLT_SOURCE_DIR;

std::vector<std::string> LinesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        lines.push_back(line);
    }
    return lines;
}

/// A listing line as the Parallax assembler printed it: two words at most in front of the
/// source, which starts at column 20.
std::string TwoWordsAtMost(const std::string& line) {
    if (line.size() < 6 || line.substr(4, 2) != "- ") {
        return line;
    }
    size_t end = 5;
    while (end + 5 <= line.size() && line[end] == ' ' && line[end + 1] != ' ') {
        end += 5;
    }
    if (end <= 15) {
        return line;
    }
    const std::string kept = line.substr(0, 15);
    if (line.find_first_not_of(' ', end) == std::string::npos) {
        return kept;
    }
    return kept + std::string(5, ' ') + line.substr(end + 1);
}

TEST(AssemblerListing, BlinkAsTheParallaxAssemblerListedIt) {
    const std::string src = test::ReadFile(kRoot + "/examples/blink.src");
    const TAssembly a = AssembleText(src, {});
    ASSERT_TRUE(a.errors.empty());
    const std::string ours = ListingText(a, src);
    EXPECT_NE(ours.find("0008- 3004 020E 1C03 2803"), std::string::npos) << ours;
    EXPECT_NE(ours.find("000F- 3401 3400 3401 3401"), std::string::npos) << ours;
    EXPECT_NE(ours.find("\r\n"), std::string::npos);

    std::vector<std::string> mine = LinesOf(ours);
    std::transform(mine.begin(), mine.end(), mine.begin(), TwoWordsAtMost);
    std::vector<std::string> theirs = LinesOf(test::ReadFile(kRoot + "/examples/blink.lst"));
    // The symbol lines at the end stand in another order.
    const auto symbols = [](std::vector<std::string>& lines) {
        const auto first = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
            return l.find("; symbol") != std::string::npos;
        });
        std::sort(first, lines.end());
    };
    symbols(mine);
    symbols(theirs);
    EXPECT_EQ(mine, theirs);
}

TEST(AssemblerListing, StorageEquatesAndIncludedWords) {
    const std::string src = "flag\t=\trb.6\n"
                            "\torg\t0Ch\n"
                            "buf\tds\t4\n"
                            "\torg\t0\n"
                            "start\tjmp\tstart\n";
    const TAssembly a = AssembleText(src, {});
    const std::vector<std::string> lines = LinesOf(ListingText(a, src));
    ASSERT_GE(lines.size(), 8u);
    EXPECT_EQ(lines[0], "0000 =0006          flag    =       rb.6");
    EXPECT_EQ(lines[2], "000C                buf     ds      4");
    EXPECT_EQ(lines[4], "0000- 2800          start   jmp     start");
    EXPECT_EQ(lines[6], "000C =000C          buf             ; symbol");
    EXPECT_EQ(lines[7], "0000 =0000          start           ; symbol");
}

/// The fixtures whose listings the converter reads, with the part for gpasm.
struct TConverted {
    std::string source;
    std::string processor;
};

TEST(AssemblerListing, TheConverterReadsItAndGpasmMakesTheSameWords) {
    // The source converted with our listing, and the conversion assembled by gpasm, gives
    // every word that we assembled, and no other.
    const std::vector<TConverted> fixtures = {
        {"examples/blink", "16f84"},
        {"tests/fixtures/storage", "16f84"},
        {"tests/fixtures/real_operands", "16f84"},
        {"tests/fixtures/bit_equates", "16f84"},
        {"tests/fixtures/microchip_lines", "16f84"},
        {"tests/fixtures/device_caps", "16c84"},
        {"tests/fixtures/long_branch", "16f877"},
        {"tests/fixtures/pages_877", "16f877"},
    };
    for (const TConverted& f : fixtures) {
        SCOPED_TRACE(f.source);
        const std::string src = test::ReadFile(kRoot + "/" + f.source + ".src");
        TAssembleOptions options;
        options.processor = f.processor;
        const TAssembly a = AssembleText(src, options);
        ASSERT_TRUE(a.errors.empty()) << a.errors[0].line << ": " << a.errors[0].text;
        const std::string lst = ListingText(a, src);
        const test::Conversion c = test::Convert(src, lst.c_str());
        ASSERT_TRUE(c.saved);
        EXPECT_EQ(c.errorCount, 0) << c.asmText;
        const test::Assembly g = test::Assemble(c.asmText, f.processor);
        ASSERT_EQ(g.status, 0) << g.messages << c.asmText;
        std::map<int, int> ours;
        for (const TLineWords& w : a.lines) {
            for (size_t k = 0; k < w.words.size(); ++k) {
                ours[static_cast<int>(w.address + k)] = w.words[k];
            }
        }
        // gpasm's words up to the configuration word, which we do not make.
        std::map<int, int> theirs(g.words.begin(), g.words.lower_bound(0x2000));
        EXPECT_EQ(theirs, ours) << c.asmText;
    }
}

} // namespace
} // namespace marnolt::pasm
