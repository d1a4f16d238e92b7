// Translators of one fixed line, CALL and DEVICE.
#include "Harness.h"

#include <gtest/gtest.h>

namespace marnolt::test {
namespace {

std::string Pad(std::string s) {
    s.resize(std::max<size_t>(40, s.size()), ' ');
    return s;
}

TEST(Fixed, OneLineEach) {
    const std::pair<const char*, const char*> rows[] = {
        {"clc", "BCF status,c"},  {"CLZ", "BCF status,z"},   {"stc", "BSF status,c"},
        {"stz", "BSF status,z"},  {"sc", "BTFSS status,c"},  {"snc", "BTFSC status,c"},
        {"sz", "BTFSS status,z"}, {"snz", "BTFSC status,z"}, {"nop", "NOP"},
        {"ret", "RETURN"},        {"reti", "RETFIE"},        {"sleep", "SLEEP"},
        {"nop 5", "NOP"},         {"Ret x,y", "RETURN"},
    };
    for (const auto& [src, line] : rows) {
        const auto c = Convert("  " + std::string(src) + "\r\n");
        EXPECT_EQ(c.errorCount, 0) << src;
        EXPECT_EQ(c.body, std::vector<std::string>{Pad("             " + std::string(line))})
            << src;
    }
    EXPECT_EQ(Body({"loop  clc ; clear"}),
              std::vector<std::string>{Pad("loop         BCF status,c") + "; clear"});
}

TEST(Fixed, Call) {
    EXPECT_EQ(Body({"main nop", "  call :retry"})[1], Pad("             CALL main_retry"));
    EXPECT_EQ(Body({"  call a:b"})[0], Pad("             CALL a_b"));
    EXPECT_EQ(Body({"  call sub"})[0], Pad("             CALL sub"));
    EXPECT_EQ(Body({"  call 10h"})[0], Pad("             CALL 0x10"));
    for (const char* bad : {"  call #5", "  call", "  call   ; none"}) {
        const auto c = Convert(std::string(bad) + "\r\n");
        EXPECT_EQ(c.errorCount, 1) << bad;
    }
}

TEST(Fixed, Device) {
    EXPECT_EQ(Body({"device pic16c84, xt_osc, wdt_off ; target"}),
              (std::vector<std::string>{"             LIST P = pic16c84, R = DEC",
                                        "; device pic16c84, xt_osc, wdt_off ; target"}));
    EXPECT_EQ(Body({"\tdevice\tpic16C84"}),
              (std::vector<std::string>{"             LIST P = pic16c84, R = DEC",
                                        ";  device pic16C84"}));
    for (const char* bad : {"device PIC16C84", "device 16c84", "device", "device #pic"}) {
        const auto c = Convert(std::string(bad) + "\r\n");
        EXPECT_EQ(c.errorCount, 1) << bad;
    }
}

} // namespace
} // namespace marnolt::test
