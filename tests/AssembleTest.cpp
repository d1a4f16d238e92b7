// Converted programs are accepted by a real MPASM-compatible assembler.
#include "Harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <sstream>

namespace marnolt::test {
namespace {

// Checks the harness on words that can be worked out by hand: BSF is 0x1400 plus the bit number
// shifted left by 7 plus the register, so bit 0 of register 3 gives 0x1403.
TEST(Assemble, HarnessAssemblesAndReadsWords) {
    const auto a =
        Assemble("             NOP\r\n             BSF status,c\r\n             end\r\n");
    EXPECT_EQ(a.status, 0) << a.messages;
    EXPECT_EQ(a.words.at(0), 0x0000);
    EXPECT_EQ(a.words.at(1), 0x1403);
}

TEST(Assemble, BundledExampleAssemblesToItsListedWords) {
    const std::string dir = std::string(MARNOLT_SOURCE_DIR) + "/examples/";
    const auto c = Convert(ReadFile(dir + "blink.src"), ReadFile(dir + "blink.lst").c_str());
    ASSERT_TRUE(c.saved);
    EXPECT_EQ(c.errorCount, 0);
    const auto a = Assemble(c.asmText);
    // Stops here on failure, as the word comparison below needs a finished assembly.
    ASSERT_EQ(a.status, 0) << a.messages;
    EXPECT_EQ(a.messages.find("Error"), std::string::npos) << a.messages;
    // Every word the listing shows for an instruction is what gpasm made of its translation.
    std::istringstream listing(ReadFile(dir + "blink.lst"));
    std::string line;
    int checked = 0;
    while (std::getline(listing, line)) {
        // A word line reads "0005- 3005 0782": address, dash at index 4, first word at index 6, so
        // at least 10 characters. Equate lines such as "0000 =000C" have a blank at index 4 and
        // are skipped.
        if (line.size() < 10 || line[4] != '-') {
            continue;
        }
        const int address = std::stoi(line.substr(0, 4), nullptr, 16);
        std::istringstream words(line.substr(6));
        std::string word;
        const auto isWord = [](const std::string& w) {
            return w.size() == 4 && std::all_of(w.begin(), w.end(), [](unsigned char ch) {
                       return std::isxdigit(ch) != 0;
                   });
        };
        // The k-th word belongs to address + k; the first token that is not four hex digits ends
        // the words.
        for (int k = 0; words >> word && isWord(word); ++k) {
            EXPECT_EQ(a.words.at(address + k), std::stoi(word, nullptr, 16)) << line;
            ++checked;
        }
    }
    // Without this, a listing in which no line matched would pass with nothing compared.
    EXPECT_GT(checked, 20);
}

} // namespace
} // namespace marnolt::test
