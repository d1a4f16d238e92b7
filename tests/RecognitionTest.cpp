// Mnemonic recognition: first or second word, both tables, labels and operand start.
#include "Harness.h"
#include "Text.h"

#include <gtest/gtest.h>

#include <random>

namespace marnolt::test {
namespace {

struct Recognised {
    int32_t index;
    bool microchip;
    std::string label;
    int32_t operandStart;
    std::string line;
};

Recognised Recognise(const std::string& line) {
    TNullWindowServices services;
    TForm1 form(services);
    form.CurrentLine = line;
    const auto semi = line.find(';');
    form.CodeLength = static_cast<int32_t>(semi == std::string::npos ? line.size() : semi);
    form.OperandStart = -7;
    const int32_t index = form.ExtractParallaxInstruction();
    return {index, form.MicrochipLine, form.LabelField, form.OperandStart, form.CurrentLine};
}

TEST(Recognition, Table) {
    const struct {
        const char* line;
        int32_t index;
        bool microchip;
        const char* label;
        int32_t operandStart; // -7: not set
    } rows[] = {
        {"MOV w,#1", 36, false, "", 4},
        {"Mov w,#1", 36, false, "", 4},
        {"Loop MOV w,#1", 36, false, "Loop", 9},
        {"call x", 3, false, "", 5},
        {"nop", 39, false, "", 4},
        {"sleep", 51, false, "", 6},
        {"start goto main", 26, true, "start", 11},
        {"goto main", 26, true, "", 5},
        {"org 10h", -1, false, "org", -7},
        {"count = 5", -1, false, "count", -7},
        {"      ", -1, false, "", -7},
        {"mov,x", -1, false, "mov,x", -7},
        {"a b mov x", 56, true, "a", 4}, // b is a Microchip mnemonic
        {"x y mov z", -1, false, "x", -7},
        {"\tmov\tw,#1", 36, false, "", 5},
        {"  device pic16c84", 63, false, "", 9},
        {"lbl skpnz", 48, true, "lbl", 10},
        {"abc ; mov x", -1, false, "abc", -7},
    };
    for (const auto& r : rows) {
        const auto got = Recognise(r.line);
        EXPECT_EQ(got.index, r.index) << r.line;
        EXPECT_EQ(got.microchip, r.microchip) << r.line;
        EXPECT_EQ(got.label, r.label) << r.line;
        EXPECT_EQ(got.operandStart, r.operandStart) << r.line;
    }
}

TEST(Recognition, TabsBecomeBlanksUpToTheCodeLength) {
    // 10-character code part with 3 tabs, comment with 2: all 5 become blanks.
    EXPECT_EQ(Recognise("\tmov\tw,\t1;\tc\t").line, " mov w, 1; c ");
    // 3-character code part of 3 tabs, comment with one more: that one stays.
    EXPECT_EQ(Recognise("\t\t\t;\tx").line, "   ;\tx");
    // Tabs dense and sparse, and a count that runs out anywhere: the same as turning them
    // one at a time.
    std::mt19937 random(5);
    for (int round = 0; round < 3000; ++round) {
        std::string line(random() % 70, 'a');
        const unsigned density = random() % 4 + 1;
        for (char& c : line) {
            c = random() % density == 0 ? '\t' : 'a';
        }
        const auto count = static_cast<int32_t>(random() % 40) - 2;
        std::string expected = line;
        int32_t left = count;
        for (char& c : expected) {
            if (left > 0 && c == '\t') {
                c = ' ';
                --left;
            }
        }
        TabsToBlanks(line, static_cast<size_t>(std::max(count, 0)));
        ASSERT_EQ(line, expected) << count;
    }
}

} // namespace
} // namespace marnolt::test
