// Conversion from the source alone: symbols from the source's own equates, page selection
// left to the assembler, skips by a bit that always reads the same. The converted programs
// are assembled by gpasm and run on the model of the 14-bit core, its paging included.
#include "Harness.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace marnolt::test {
namespace {

const std::string kFixtures = std::string(MARNOLT_SOURCE_DIR) + "/tests/fixtures/";

/// What a program did on the core from address 0: the address of every instruction run,
/// every value MOVLW put in W, and where it stopped (at SLEEP, a word the core does not
/// know, the end of the program, or after maxSteps).
struct Trace {
    std::vector<int> visited;
    std::vector<int> loads;
    int end = 0;
};

Trace RunProgram(const std::map<int, int>& program, int maxSteps) {
    PicCore core;
    Trace run;
    for (int step = 0; step < maxSteps; ++step) {
        const auto at = program.find(core.pc);
        if (at == program.end()) {
            break;
        }
        run.visited.push_back(core.pc);
        if ((at->second & 0x3C00) == 0x3000) { // MOVLW k
            run.loads.push_back(at->second & 0xFF);
        }
        if (!core.Step(at->second)) {
            break;
        }
    }
    run.end = core.pc;
    return run;
}

Conversion ConvertFixture(const std::string& name, bool withListing) {
    const std::string src = ReadFile(kFixtures + name + ".src");
    if (withListing) {
        const std::string lst = ReadFile(kFixtures + name + ".lst");
        return Convert(src, lst.c_str());
    }
    return Convert(src, nullptr, true);
}

TEST(WithoutListing, CallsJumpsAndSkipsReachTheirOwnPlacesOnEveryPage) {
    const Conversion c = ConvertFixture("pages_877", false);
    ASSERT_TRUE(c.saved) << testing::PrintToString(c.messages);
    EXPECT_EQ(c.errorCount, 0) << c.asmText;
    const Assembly a = Assemble(c.asmText, "16f877");
    ASSERT_EQ(a.status, 0) << a.messages << c.asmText;

    const Trace core = RunProgram(a.words, 1000);
    EXPECT_EQ(core.loads, (std::vector<int>{1, 11, 2, 21, 22, 3, 31, 4, 41, 12, 23, 24, 50}))
        << "a 99 is a skip that did not skip; a missing number a branch that went astray\n"
        << c.asmText;
    ASSERT_TRUE(a.words.count(core.end)) << "the run left the program";
    EXPECT_EQ(a.words.at(core.end), 0x0063) << "the run ended before SLEEP";

    // The labels lie on all four pages, and the skips stand at even and odd addresses.
    std::array<bool, 4> pages{};
    std::array<bool, 2> parities{};
    for (const int address : core.visited) {
        pages[static_cast<size_t>(address >> 11)] = true;
        if (a.words.at(address) == 0x1B8A) { // BTFSC PCLATH,7
            parities[static_cast<size_t>(address & 1)] = true;
        }
    }
    EXPECT_EQ(pages, (std::array<bool, 4>{true, true, true, true}));
    EXPECT_EQ(parities, (std::array<bool, 2>{true, true}));
}

TEST(WithoutListing, ProgramWithAListingBehavesTheSameConvertedWithout) {
    const Conversion listed = ConvertFixture("long_branch", true);
    const Conversion alone = ConvertFixture("long_branch", false);
    ASSERT_TRUE(listed.saved && alone.saved);
    EXPECT_EQ(listed.errorCount, 0);
    EXPECT_EQ(alone.errorCount, 0);
    const Assembly a = Assemble(listed.asmText, "16f877");
    const Assembly b = Assemble(alone.asmText, "16f877");
    ASSERT_EQ(a.status, 0) << a.messages;
    ASSERT_EQ(b.status, 0) << b.messages << alone.asmText;

    // The program ends in a loop: the same places are reached in the same order for as
    // long as it runs, whatever page-select words each program holds.
    const Trace withListing = RunProgram(a.words, 300);
    const Trace withoutListing = RunProgram(b.words, 300);
    EXPECT_EQ(withListing.visited.size(), 300u);
    EXPECT_EQ(withoutListing.visited, withListing.visited) << alone.asmText;
}

TEST(WithoutListing, LongBranchesAndSkipsAreLeftToTheAssembler) {
    const auto body = [](const std::vector<std::string>& lines) {
        std::string src;
        for (const auto& line : lines) {
            src += line + "\r\n";
        }
        return Convert(src, nullptr, true).body;
    };
    EXPECT_EQ(body({"main lcall :far ; go"}),
              (std::vector<std::string>{First("PAGESEL main_far", "main", "; go"),
                                        Next("CALL main_far")}));
    EXPECT_EQ(body({"  ljmp Far"}),
              (std::vector<std::string>{First("PAGESEL Far"), Next("GOTO Far")}));
    EXPECT_EQ(body({"here lset there"}),
              (std::vector<std::string>{First("PAGESEL there", "here")}));
    EXPECT_EQ(body({"  skip ; next"}),
              (std::vector<std::string>{First("BTFSC PCLATH,7", "", "; next")}));
    // A 12-bit part has no PCLATH: bit 7 of FSR reads 1 there. The 16C55x are 14-bit.
    const std::vector<std::pair<std::string, std::string>> parts = {
        {"pic16c54", "BTFSS FSR,7"},    {"PIC16C57C", "BTFSS FSR,7"},
        {"pic12c508a", "BTFSS FSR,7"},  {"pic16c554", "BTFSC PCLATH,7"},
        {"pic16f84", "BTFSC PCLATH,7"},
    };
    for (const auto& [part, test] : parts) {
        EXPECT_EQ(body({"  device " + part, "  skip"}).back(), First(test)) << part;
    }
    // Without a target there is nothing to select.
    EXPECT_EQ(body({"  lcall"}), Rejected("  lcall"));
}

TEST(WithoutListing, A12BitCallIntoTheUpperHalfOfItsPageFails) {
    // A CALL of the 12-bit core holds eight bits of its target: gpasm would call the lower
    // half. Where the source tells the target's address, the line fails as the assembler
    // of the source refuses it; elsewhere the line converts as before.
    const struct {
        const char* device;
        const char* origin;  // of the target
        const char* between; // a line between the ORG and the target
        bool fails;
    } rows[] = {
        {"pic16c56", "100h", "", true},      {"pic16c56", "300h", "", true},
        {"pic16c56", "0FFh", "", false},     {"pic16c56", "200h", "", false},
        {"pic16f84", "100h", "", false},     {"pic16c56", "100h", "  nop", false},
        {"pic16c56", "100h", "; sub", true},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(std::string(r.device) + " " + r.origin + " " + r.between);
        const std::string src = std::string("  device ") + r.device +
                                "\r\n  org 0\r\nstart call sub\r\n  lcall sub\r\n  org " +
                                r.origin + "\r\n" + r.between + "\r\nsub ret\r\n";
        const auto c = Convert(src, nullptr, true);
        if (!r.fails) {
            EXPECT_EQ(c.errorCount, 0) << c.asmText;
            continue;
        }
        const std::string reason = "CALL target 'sub' (0" + std::string(r.origin).substr(0, 3) +
                                   "h) lies in the upper half of its page";
        EXPECT_EQ(c.reasons, (std::vector<std::string>{reason, reason}));
        // With a listing the CALL is refused the same, before the long call looks for its
        // words: the assembler listed none for it, and the next long call takes its own.
        const auto listed =
            Convert(src + "  lcall start\r\n", "0000 =0000  start ; symbol\r\n"
                                               "0003- 04A3 04C3 0900  lcall start\r\n");
        EXPECT_EQ(listed.reasons, (std::vector<std::string>{reason, reason}));
        EXPECT_NE(listed.asmText.find("BCF 0x03, 5h"), std::string::npos) << listed.asmText;
    }
}

TEST(WithoutListing, BitNamesComeFromTheSourceItself) {
    // A bit equate, an alias of it, an equate in capitals, and a name used above the line
    // that defines it: each resolves as the listing would have it.
    const std::string src = "  setb late\r\n"
                            "led = ra.2\r\n"
                            "lamp EQU led ; alias\r\n"
                            "  setb lamp\r\n"
                            "  clrb led\r\n"
                            "late = portb.7\r\n"
                            "count = 12\r\n"
                            "odd = .5\r\n"
                            "  setb odd\r\n";
    const Conversion c = Convert(src, nullptr, true);
    ASSERT_TRUE(c.saved);
    EXPECT_EQ(c.body[0], First("BSF portb,d'7'"));
    EXPECT_EQ(c.body[3], First("BSF porta,d'2'"));
    EXPECT_EQ(c.body[4], First("BCF porta,d'2'"));
    // A name whose value is no bit stays an error, as it would with a listing.
    EXPECT_EQ(c.errorCount, 1) << c.asmText;
}

} // namespace
} // namespace marnolt::test
