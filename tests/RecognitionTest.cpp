// Mnemonic recognition: first or second word, both tables, labels and operand start.
#include "Harness.h"
#include "Text.h"

#include <gtest/gtest.h>

#include <random>
#include <set>

namespace marnolt::test {
namespace {

struct Recognised {
    std::string word; // the mnemonic's row, "" for none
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
    const TLineWord* const row = form.ExtractParallaxInstruction();
    return {row == nullptr ? "" : std::string(row->word), form.MicrochipLine, form.LabelField,
            form.OperandStart, form.CurrentLine};
}

TEST(Recognition, Table) {
    const struct {
        const char* line;
        const char* word;
        bool microchip;
        const char* label;
        int32_t operandStart; // -7: not set
    } rows[] = {
        {"MOV w,#1", "mov", false, "", 4},
        {"Mov w,#1", "mov", false, "", 4},
        {"Loop MOV w,#1", "mov", false, "Loop", 9},
        {"call x", "call", false, "", 5},
        {"nop", "nop", false, "", 4},
        {"sleep", "sleep", false, "", 6},
        {"start goto main", "goto", true, "start", 11},
        {"goto main", "goto", true, "", 5},
        {"org 10h", "", false, "org", -7},
        {"count = 5", "", false, "count", -7},
        {"      ", "", false, "", -7},
        {"mov,x", "", false, "mov,x", -7},
        {"a b mov x", "b", true, "a", 4}, // b is a Microchip mnemonic
        {"x y mov z", "", false, "x", -7},
        {"\tmov\tw,#1", "mov", false, "", 5},
        {"  device pic16c84", "device", false, "", 9},
        {"lbl skpnz", "skpnz", true, "lbl", 10},
        {"abc ; mov x", "", false, "abc", -7},
        // A mnemonic in column 1 before a mnemonic that is no operand of it is a label.
        {"test mov w,#1", "mov", false, "test", 9},
        {"sub nop", "nop", false, "sub", 8},
        {"call test", "call", false, "", 5},
        {"jmp add", "jmp", false, "", 4},
        {"option ds 1", "", false, "option", -7},
        // A directive behind blanks keeps its operand, whatever its spelling.
        {"  radix dec", "", false, "radix", -7},
        {"  org sub", "", false, "org", -7},
    };
    for (const auto& r : rows) {
        const auto got = Recognise(r.line);
        EXPECT_EQ(got.word, r.word) << r.line;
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
    // The walk over a line's words turns its tabs on the way: the first code-length tabs
    // of the line, wherever the words end and the comment starts.
    for (int round = 0; round < 3000; ++round) {
        std::string line(random() % 40, 'a');
        const unsigned density = random() % 4 + 1;
        for (char& c : line) {
            const unsigned pick = random() % (density + 3);
            c = pick == 0 ? '\t' : pick == 1 ? ' ' : pick == 2 && random() % 4 == 0 ? ';' : 'a';
        }
        std::string expected = line;
        const size_t semi = line.find(';');
        TabsToBlanks(expected, semi == std::string::npos ? line.size() : semi);
        ASSERT_EQ(Recognise(line).line, expected) << line;
    }
}

// The one walk over a line finds what the comment's split and the walk over the words find
// one after the other, wherever it takes the line at all.
TEST(Recognition, OneWalkSplitsALineAsTheTwoStepsDo) {
    TNullWindowServices services;
    TForm1 walked(services);
    TForm1 stepped(services);
    std::mt19937 random(11);
    const std::string bytes = std::string("adsequ= \t;'\"") + '\0';
    size_t taken = 0;
    for (int round = 0; round < 20000; ++round) {
        std::string line(random() % 24, 'a');
        for (char& c : line) {
            c = random() % 3 == 0 ? 'a' : bytes[random() % bytes.size()];
        }
        if (!walked.SplitLine(line)) {
            continue;
        }
        ++taken;
        stepped.SplitComment(line);
        stepped.FindLineParts(true);
        ASSERT_EQ(walked.CurrentLine, stepped.CurrentLine) << line;
        ASSERT_EQ(walked.CodeLength, stepped.CodeLength) << line;
        ASSERT_EQ(walked.CommentPos, stepped.CommentPos) << line;
        ASSERT_EQ(walked.CommentField, stepped.CommentField) << line;
        ASSERT_EQ(walked.IsEquateLine(), stepped.IsEquateLine()) << line;
        for (size_t k = 0; k < 3; ++k) {
            ASSERT_EQ(walked.Word(k), stepped.Word(k)) << line;
            ASSERT_EQ(walked.AfterWord(k), stepped.AfterWord(k)) << line;
        }
    }
    EXPECT_GT(taken, 2000u); // the walk takes most lines of ordinary bytes
}

// Each word is one row, found in any spelling; a Parallax mnemonic has its translator, a
// Microchip one none, and the words the converter writes itself their handler.
TEST(Recognition, LineWords) {
    std::set<std::string_view> seen;
    for (const TLineWord& row : LineWords()) {
        EXPECT_TRUE(seen.insert(row.word).second) << row.word;
        EXPECT_EQ(LowerCase(row.word), row.word);
        std::string upper(row.word);
        for (char& c : upper) {
            c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
        }
        EXPECT_EQ(FindLineWord(upper), &row) << upper;
        EXPECT_EQ(row.translate != nullptr, row.kind == TWordKind::Parallax) << row.word;
    }
    EXPECT_EQ(FindLineWord("call")->kind, TWordKind::Parallax);
    EXPECT_EQ(FindLineWord("Sleep")->kind, TWordKind::Parallax);
    EXPECT_TRUE(IsKnownDirective("DEVICE") && IsKnownMnemonic("device"));
    EXPECT_TRUE(IsParallaxDirective("retw") && !IsKnownDirective("retw"));
    EXPECT_TRUE(IsDotDirective(".Osc") && !IsDotDirective("osc"));
    EXPECT_EQ(FindLineWord("errorlevels"), nullptr);
    EXPECT_EQ(FindLineWord(""), nullptr);
    EXPECT_NE(FindLineWord(".bor")->directive, nullptr);
}

} // namespace
} // namespace marnolt::test
