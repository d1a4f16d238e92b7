// The compares must mean what they say: every member, in both shapes, is converted,
// assembled by gpasm, and its machine words are run on a small model of the PIC core for
// every unsigned byte value of the register (and, in the register shape, every pair).
#include "Harness.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace marnolt::test {
namespace {

constexpr int kStatus = PicCore::kStatus;
constexpr int kX = 0x0C; // the compared register
constexpr int kY = 0x0D; // the second register of the register shape

enum class Outcome { Next, Branch, Fault };

/// One compare block: its code starts at start; the line behind it is at next, and the
/// place a jump or skip leads to is at branch.
struct Block {
    std::string mnemonic;
    std::string literal; // empty for the register shape
    int value = 0;       // the literal's value
    int start = 0, next = 0, branch = 0;
};

/// Runs a block until it reaches the line behind it or its branch. A block that writes a
/// file register other than status, or runs off, is a fault.
Outcome RunBlock(const std::vector<int>& program, const Block& b, int x, int y, uint8_t status) {
    PicCore m;
    m.file[kX] = static_cast<uint8_t>(x);
    m.file[kY] = static_cast<uint8_t>(y);
    m.file[kStatus] = status;
    m.w = 0xA5;
    m.pc = b.start;
    for (int steps = 0; steps < 8; ++steps) {
        if (m.pc == b.next || m.pc == b.branch) {
            auto after = m.file;
            after[kStatus] = status;
            auto before = std::array<uint8_t, 128>{};
            before[kX] = static_cast<uint8_t>(x);
            before[kY] = static_cast<uint8_t>(y);
            before[kStatus] = status;
            return after != before  ? Outcome::Fault
                   : m.pc == b.next ? Outcome::Next
                                    : Outcome::Branch;
        }
        if (m.pc < 0 || m.pc >= static_cast<int>(program.size()) || !m.Step(program[m.pc])) {
            return Outcome::Fault;
        }
    }
    return Outcome::Fault;
}

/// The condition a mnemonic names, on unsigned bytes.
bool Holds(std::string_view mnemonic, int a, int b) {
    const std::string_view ending = mnemonic.substr(2);
    if (ending == "a") {
        return a > b;
    }
    if (ending == "ae") {
        return a >= b;
    }
    if (ending == "b") {
        return a < b;
    }
    if (ending == "be") {
        return a <= b;
    }
    return ending == "e" ? a == b : a != b;
}

constexpr std::array<std::string_view, 12> kMnemonics{"cja", "cjae", "cjb", "cjbe", "cje", "cjne",
                                                      "csa", "csae", "csb", "csbe", "cse", "csne"};

struct Literal {
    std::string text;
    int value;
};

/// Boundary literals, and expressions whose complement goes wrong unless grouped.
const std::vector<Literal> kLiterals{
    {"0", 0},     {"1", 1},       {"2", 2},       {"127", 127},   {"128", 128},   {"254", 254},
    {"255", 255}, {"250+5", 255}, {"100|1", 101}, {"<big", 0x12}, {">big", 0x34}, {"2*3-6", 0},
};

/// Writes the Parallax program of all blocks and notes where each one will stand.
std::string Program(std::vector<Block>& blocks) {
    std::string src = "        device pic16f84\r\nx = 0Ch\r\ny = 0Dh\r\nbig = 1234h\r\n";
    int address = 0;
    for (Block& b : blocks) {
        const bool jump = b.mnemonic[1] == 'j';
        const std::string label = "b" + std::to_string(address);
        const std::string second = b.literal.empty() ? "y" : "#" + b.literal;
        src += label + " " + b.mnemonic + " x," + second + (jump ? ",:t" : "") + "\r\n";
        src += "        nop\r\n";
        src += jump ? ":t      nop\r\n" : "        nop\r\n";
        b.start = address;
        b.next = address + (jump ? 4 : 3);
        b.branch = b.next + 1;
        address = b.branch + 1;
    }
    return src;
}

TEST(CompareSemantics, EveryMemberBranchesExactlyWhenItsConditionHolds) {
    std::vector<Block> blocks;
    for (const std::string_view m : kMnemonics) {
        blocks.push_back({std::string(m), "", 0});
        for (const Literal& k : kLiterals) {
            blocks.push_back({std::string(m), k.text, k.value});
        }
    }
    const auto c = Convert(Program(blocks));
    ASSERT_TRUE(c.saved);
    ASSERT_EQ(c.errorCount, 0);
    const auto a = Assemble(c.asmText);
    ASSERT_EQ(a.status, 0) << a.messages;
    ASSERT_EQ(a.messages.find("Error"), std::string::npos) << a.messages;

    const std::vector<int> program = ProgramWords(a, 0x400);
    int failures = 0;
    for (const Block& b : blocks) {
        // The lines behind each block are the two NOPs it was written with.
        ASSERT_EQ(program[static_cast<size_t>(b.next)], 0) << b.mnemonic << " at " << b.start;
        ASSERT_EQ(program[static_cast<size_t>(b.branch)], 0) << b.mnemonic << " at " << b.start;
        const int pairs = b.literal.empty() ? 256 : 1;
        for (int x = 0; x < 256; ++x) {
            for (int p = 0; p < pairs; ++p) {
                const int y = b.literal.empty() ? p : b.value;
                const Outcome want = Holds(b.mnemonic, x, y) ? Outcome::Branch : Outcome::Next;
                // Flags left by earlier code must not matter.
                for (const uint8_t status : {uint8_t{0x18}, uint8_t{0x1F}}) {
                    const Outcome got = RunBlock(program, b, x, y, status);
                    if (got != want && ++failures <= 20) {
                        ADD_FAILURE()
                            << b.mnemonic << " x," << (b.literal.empty() ? "y" : "#" + b.literal)
                            << " with x=" << x << " y=" << y << ": "
                            << (got == Outcome::Fault    ? "fault"
                                : got == Outcome::Branch ? "branched"
                                                         : "fell through");
                    }
                }
            }
        }
    }
    EXPECT_EQ(failures, 0);
}

} // namespace
} // namespace marnolt::test
