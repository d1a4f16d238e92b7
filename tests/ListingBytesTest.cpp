// The verifier's reading of a listing: bytes that only look like hex digits once folded
// (0x10 to 0x19 with the 32 bit set read as "0" to "9") are no address and no word.
#include "Verify.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

namespace marnolt::test {
namespace {

TEST(ListingBytes, ControlBytesAreNoHexDigits) {
    const std::string path = testing::TempDir() + "control_bytes.lst";
    {
        std::ofstream out(path, std::ios::binary);
        out << "\x11\x12\x13\x14- 0000          nop\n"
            << "0001- \x10\x10\x10\x10          nop\n"
            << "0002- 0064          clrwdt\n";
    }
    const std::vector<verify::TExpectedLine> expected = verify::ListingWords(path);
    ASSERT_FALSE(expected.empty());
    for (const verify::TExpectedLine& line : expected) {
        EXPECT_TRUE(line.address == 2 ? line.words == std::vector<uint16_t>{0x0064}
                                      : line.words.empty())
            << line.address;
    }
    std::remove(path.c_str());
}

} // namespace
} // namespace marnolt::test
