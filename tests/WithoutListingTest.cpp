// Conversion from the source alone: symbols from the source's own equates, page selection
// left to the assembler, skips by a bit that always reads the same. The converted programs
// are assembled by gpasm and run on a model of the 14-bit core's paging.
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

/// The part of a 14-bit core that long branches and skips use: the 13-bit program counter
/// with PCLATH, the return stack, W loaded by MOVLW, and the bit instructions on the
/// register file. Reading PCL gives the low byte of the next instruction's address, as the
/// pipeline has it; bits 5 to 7 of PCLATH are unimplemented and read 0.
struct PagedCore {
    static constexpr int kPcl = 0x02;
    static constexpr int kPclath = 0x0A;

    const std::map<int, int>& program;
    std::array<uint8_t, 128> file{};
    std::vector<int> stack;
    int pc = 0;
    std::vector<int> loads;   // every value MOVLW put in W, in order
    std::vector<int> visited; // the address of every instruction run, in order

    int Read(int f) const { return f == kPcl ? (pc + 1) & 0xFF : file[static_cast<size_t>(f)]; }

    /// Runs one instruction; false at SLEEP, at a word the model does not know, or off the
    /// program.
    bool Step() {
        const auto at = program.find(pc);
        if (at == program.end()) {
            return false;
        }
        visited.push_back(pc);
        const int word = at->second;
        const int f = word & 0x7F;
        const int bit = (word >> 7) & 7;
        const int page = (file[kPclath] & 0x18) << 8;
        int next = pc + 1;
        if (word == 0x0000) {                                     // NOP
        } else if (word == 0x0008 || (word & 0x3C00) == 0x3400) { // RETURN, RETLW k
            if (stack.empty()) {
                return false;
            }
            next = stack.back();
            stack.pop_back();
        } else if ((word & 0x3C00) == 0x3000) { // MOVLW k
            loads.push_back(word & 0xFF);
        } else if ((word & 0x3800) == 0x2000 || (word & 0x3800) == 0x2800) { // CALL, GOTO
            if ((word & 0x3800) == 0x2000) {
                stack.push_back(pc + 1);
            }
            next = page | (word & 0x7FF);
        } else if ((word & 0x3800) == 0x1000) { // BCF, BSF f,b
            if (f == kPcl) {
                return false;
            }
            const auto mask = static_cast<uint8_t>(1 << bit);
            uint8_t& r = file[static_cast<size_t>(f)];
            r = (word & 0x0400) != 0 ? static_cast<uint8_t>(r | mask)
                                     : static_cast<uint8_t>(r & ~mask);
            file[kPclath] &= 0x1F;
        } else if ((word & 0x3800) == 0x1800) { // BTFSC, BTFSS f,b
            const bool set = ((Read(f) >> bit) & 1) != 0;
            next += set == ((word & 0x0400) != 0) ? 1 : 0;
        } else { // SLEEP and anything else ends the run
            return false;
        }
        pc = next & 0x1FFF;
        return true;
    }

    void Run(int maxSteps) {
        for (int i = 0; i < maxSteps && Step(); ++i) {
        }
    }
};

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

    PagedCore core{a.words, {}, {}, 0, {}, {}};
    core.Run(1000);
    EXPECT_EQ(core.loads, (std::vector<int>{1, 11, 2, 21, 22, 3, 31, 4, 41, 12, 23, 24, 50}))
        << "a 99 is a skip that did not skip; a missing number a branch that went astray\n"
        << c.asmText;
    ASSERT_TRUE(a.words.count(core.pc)) << "the run left the program";
    EXPECT_EQ(a.words.at(core.pc), 0x0063) << "the run ended before SLEEP";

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
    PagedCore withListing{a.words, {}, {}, 0, {}, {}};
    PagedCore withoutListing{b.words, {}, {}, 0, {}, {}};
    withListing.Run(300);
    withoutListing.Run(300);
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
    EXPECT_EQ(c.body[0], First("BSF 6h,d'7'"));
    EXPECT_EQ(c.body[3], First("BSF 5h,d'2'"));
    EXPECT_EQ(c.body[4], First("BCF 5h,d'2'"));
    // A name whose value is no bit stays an error, as it would with a listing.
    EXPECT_EQ(c.errorCount, 1) << c.asmText;
}

} // namespace
} // namespace marnolt::test
