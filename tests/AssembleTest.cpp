// Converted programs are accepted by a real MPASM-compatible assembler.
#include "Harness.h"

#include <gtest/gtest.h>

namespace marnolt::test {
namespace {

TEST(Assemble, HarnessAssemblesAndReadsWords) {
    const auto a =
        Assemble("             NOP\r\n             BSF status,c\r\n             end\r\n");
    EXPECT_EQ(a.status, 0) << a.messages;
    EXPECT_EQ(a.words.at(0), 0x0000);
    EXPECT_EQ(a.words.at(1), 0x1403);
}

} // namespace
} // namespace marnolt::test
