// Translators of one fixed line, CALL and DEVICE.
#include "Harness.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace marnolt::test {
namespace {

TEST(Fixed, OneLineEach) {
    const std::pair<const char*, const char*> rows[] = {
        {"clc", "BCF status,c"},  {"CLZ", "BCF status,z"},   {"stc", "BSF status,c"},
        {"stz", "BSF status,z"},  {"sc", "BTFSS status,c"},  {"snc", "BTFSC status,c"},
        {"sz", "BTFSS status,z"}, {"snz", "BTFSC status,z"}, {"nop", "NOP"},
        {"ret", "RETURN"},        {"reti", "RETFIE"},        {"sleep", "SLEEP"},
    };
    for (const auto& [src, line] : rows) {
        const auto c = Convert("  " + std::string(src) + "\r\n");
        EXPECT_EQ(c.errorCount, 0) << src;
        EXPECT_EQ(c.body, std::vector<std::string>{First(line)}) << src;
    }
    // An operand they do not take fails the line: "ret 1" meant RETW 1, most likely.
    for (const char* src : {"nop 5", "Ret x,y", "ret 1", "sleep ; z"}) {
        const auto c = Convert("  " + std::string(src) + "\r\n");
        EXPECT_EQ(c.errorCount, src[0] == 's' ? 0 : 1) << src;
    }
    EXPECT_EQ(Body({"loop  clc ; clear"}),
              std::vector<std::string>{First("BCF status,c", "loop", "; clear")});
}

TEST(Fixed, Call) {
    EXPECT_EQ(Body({"main nop", "  call :retry"})[1], First("CALL main_retry"));
    EXPECT_EQ(Body({"  call a:b"})[0], First("CALL a_b"));
    EXPECT_EQ(Body({"  call sub"})[0], First("CALL sub"));
    EXPECT_EQ(Body({"  call 10h"})[0], First("CALL 0x10"));
    // W has no value as an address.
    EXPECT_EQ(Body({"  call w"}), Rejected("  call w"));
    for (const char* bad : {"  call #5", "  call", "  call   ; none"}) {
        const auto c = Convert(std::string(bad) + "\r\n");
        EXPECT_EQ(c.errorCount, 1) << bad;
    }
}

// DEVICE names the processor and its header, and turns the settings into __CONFIG; the
// source line follows as a comment. A setting without an MPASM name fails the line.
TEST(Fixed, Device) {
    // LIST P and the header stand at the top, before the first line; the DEVICE line itself
    // gives the settings and the comment.
    const auto device = [](std::vector<std::string> lines, const std::string& source) {
        std::erase_if(lines, [](const std::string& line) {
            return line.rfind("LIST P", 0) == 0 || line.rfind("#include <p", 0) == 0;
        });
        for (auto& line : lines) {
            line = Next(line);
        }
        lines.push_back("; " + source);
        return lines;
    };
    ExpectRows({
        {"device pic16c84, xt_osc, wdt_off ; target",
         device({"LIST P = pic16c84", "#include <p16c84.inc>", "__CONFIG _XT_OSC & _WDT_OFF"},
                "device pic16c84, xt_osc, wdt_off ; target"),
         "the assembler of the source reads a directive in the first column as a label"},
        {"\tdevice\tpic16C84",
         device({"LIST P = pic16c84", "#include <p16c84.inc>"}, " device pic16C84")},
        {"DEVICE PIC16C84, XT_OSC, WDT_off",
         device({"LIST P = pic16c84", "#include <p16c84.inc>", "__CONFIG _XT_OSC & _WDT_OFF"},
                "DEVICE PIC16C84, XT_OSC, WDT_off"),
         "the assembler of the source reads a directive in the first column as a label"},
        {"Device Pic16F84A,hs_osc,Pwrt_Off,Protect_Off",
         device({"LIST P = pic16f84a", "#include <p16f84a.inc>",
                 "__CONFIG _HS_OSC & _PWRTE_OFF & _CP_OFF"},
                "Device Pic16F84A,hs_osc,Pwrt_Off,Protect_Off"),
         "the assembler of the source reads a directive in the first column as a label"},
        {"device pic16c71,rc_osc,wdt_on,protect_on",
         device(
             {"LIST P = pic16c71", "#include <p16c71.inc>", "__CONFIG _RC_OSC & _WDT_ON & _CP_ON"},
             "device pic16c71,rc_osc,wdt_on,protect_on"),
         "the assembler of the source reads a directive in the first column as a label"},
        // The 16F877's header names full protection _CP_ALL.
        {"DEVICE PIC16F877, HS_OSC, PROTECT_ON",
         device({"LIST P = pic16f877", "#include <p16f877.inc>", "__CONFIG _HS_OSC & _CP_ALL"},
                "DEVICE PIC16F877, HS_OSC, PROTECT_ON"),
         "the assembler of the source reads a directive in the first column as a label"},
        {"DEVICE XT_OSC, WDT_ON, PWRT_ON, PROTECT_ON",
         device({"__CONFIG _XT_OSC & _WDT_ON & _PWRTE_ON & _CP_ON"},
                "DEVICE XT_OSC, WDT_ON, PWRT_ON, PROTECT_ON"),
         "settings alone name no processor: the names of the header they need are unknown"},
    });
    // A DEVICE that fails writes none of its settings: the error block alone. Two settings
    // of one part would make a third (LP_OSC and RC_OSC: LP, PWRT_ON and PWRT_OFF: on).
    for (const std::string line :
         {"device pic16c84, xt_osc, bor_on", "device turbo", "device 16c84", "device",
          "device #pic", "Device Pic16F84A,hs_osc,Pwrt_On,Pwrt_Off,Protect_Off",
          "device pic16c71,lp_osc,rc_osc,wdt_on,protect_on"}) {
        const auto c = Convert(line + "\r\n");
        EXPECT_EQ(c.errorCount, 1) << line;
        EXPECT_EQ(c.body, Rejected(line)) << line;
    }
    // The processor is the first one named, for the whole program: settings on later lines
    // take its names, and together make one configuration word, where the first stands.
    const auto later =
        Body({"device pic16f877", "device protect_on", "device pic16f84", "device protect_on"});
    ASSERT_EQ(later.size(), 5u);
    EXPECT_EQ(later[1], Next("__CONFIG _CP_ALL"));
    EXPECT_EQ(std::count(later.begin(), later.end(), Next("__CONFIG _CP_ALL")), 1);
}

// A DEVICE naming an SX processor ends the run: nothing is written or saved.
TEST(Fixed, SxProcessorsAreRefused) {
    for (const char* src : {"  device SX28AC, OSC4MHZ, TURBO\r\n", "main nop\r\nDEVICE sx18\r\n",
                            "  Device Sx52BD\r\n", "  device sx48, xt_osc\r\n"}) {
        const auto c = Convert(src);
        EXPECT_FALSE(c.saved) << src;
        ASSERT_EQ(c.messages.size(), 1u) << src;
        EXPECT_EQ(c.messages[0].first, MessageKind::Error);
        EXPECT_EQ(c.messages[0].second, "Cannot convert. SX processors are not supported.");
        EXPECT_TRUE(c.body.empty()) << src;
    }
    // Names that merely begin like one are settings without a name, and fail as such.
    EXPECT_EQ(Convert("  device sx\r\n").errorCount, 1);
}

} // namespace
} // namespace marnolt::test
