// RETW: lists of values, strings and expressions become tables of RETLW lines.
#include "Harness.h"

#include <gtest/gtest.h>

namespace marnolt::test {
namespace {

/// The body for RETLW texts: the first one laid out as a first line, the rest continued.
std::vector<std::string> Lines(std::initializer_list<std::string> texts) {
    std::vector<std::string> body;
    for (const auto& t : texts) {
        body.push_back(body.empty() ? First(t) : Next(t));
    }
    return body;
}

TEST(Retw, ValuesStringsAndExpressions) {
    const struct {
        const char* operands;
        std::vector<std::string> body;
    } rows[] = {
        {"10,20h,'A'", Lines({"RETLW d'10'", "RETLW 0x20", "RETLW 'A'"})},
        {"'Hi there'", Lines({"RETLW 'H'", "RETLW 'i'", "RETLW ' '", "RETLW 't'", "RETLW 'h'",
                              "RETLW 'e'", "RETLW 'r'", "RETLW 'e'"})},
        {"1+'AB'+1", Lines({"RETLW 1+'A'", "RETLW 'B'+1"})},
        {"'A'+1", Lines({"RETLW 'A'+1"})},
        {"'A' + 1 , x", Lines({"RETLW 'A'+1", "RETLW x"})},
        // Every term is written as in any other operand.
        {"x+10", Lines({"RETLW x+10"})},
        {"10+x", Lines({"RETLW 10+x"})},
        {"x+10-y", Lines({"RETLW x+10-y"})},
        {"x+10h-%11", Lines({"RETLW x+10h-b'00000011'"})},
        {"$10+1", Lines({"RETLW 0x10+1"})},
        {"<tbl,>tbl+1", Lines({"RETLW High tbl", "RETLW Low tbl+1"})},
        {"1+'AB'+$10", Lines({"RETLW 1+'A'", "RETLW 'B'+0x10"})},
        {"x<<2", Lines({"RETLW x<<2"})},
        {"ra,101b,7", Lines({"RETLW porta", "RETLW b'00000101'", "RETLW d'7'"})},
        {"10 , 20", Lines({"RETLW d'10'", "RETLW d'20'"})},
        {"'a'", Lines({"RETLW 'a'"})},
        {"' '", Lines({"RETLW ' '"})},
        {"'a'+'b'", Lines({"RETLW 'a'+'b'"})},
        // A comma between quotes is a character of the string.
        {"'a,b'", Lines({"RETLW 'a'", "RETLW ','", "RETLW 'b'"})},
        {"'x,', 5", Lines({"RETLW 'x'", "RETLW ','", "RETLW d'5'"})},
        {"',',','", Lines({"RETLW ','", "RETLW ','"})},
        // The Parallax assembler's own number notations, registers and indexes.
        {"$FF,%1010,1_00", Lines({"RETLW 0xFF", "RETLW b'00001010'", "RETLW d'100'"})},
        {"x+$10", Lines({"RETLW x+0x10"})},
        {"tbl[2],rtcc", Lines({"RETLW tbl+2", "RETLW tmr0"})},
        {"'<','>'", Lines({"RETLW '<'", "RETLW '>'"})},
    };
    for (const auto& r : rows) {
        const auto c = Convert("  retw " + std::string(r.operands) + "\r\n");
        EXPECT_EQ(c.errorCount, 0) << r.operands;
        EXPECT_EQ(c.body, r.body) << r.operands;
        // The assembler of the source reads a string of two characters inside an expression
        // as a number of two bytes, where the converter gives each character its RETLW.
        if (std::string_view(r.operands).find("'AB'") == std::string_view::npos) {
            SCOPED_TRACE(r.operands);
            ExpectSameWords("  retw " + std::string(r.operands), c);
        }
    }
}

TEST(Retw, LabelAndCommentOnTheFirstLineOnly) {
    EXPECT_EQ(
        Body({"table retw 1+'AB'+1 ; digits"}),
        (std::vector<std::string>{First("RETLW 1+'A'", "table", "; digits"), Next("RETLW 'B'+1")}));
    EXPECT_EQ(Body({"\tretw\t'a b'\t;\tx"}),
              (std::vector<std::string>{First("RETLW 'a'", "", ";\tx"), Next("RETLW ' '"),
                                        Next("RETLW 'b'")}));
}

TEST(Retw, AListThatHoldsNoValueWhereOneBelongsFailsItsLine) {
    // An empty item, no item at all, an empty string, a string beside another, a quote left
    // open: nothing is written for the line, not even its good items.
    for (const char* operands : {"1,,2", "2,", ",1", "", "   ", "''", "1,''", "'ab'x'c'",
                                 "'ab'+'c'", "'a,b", "1,'a", "w", "1,w+1"}) {
        const std::string line = "lbl retw " + std::string(operands) + " ; none";
        const auto c = Convert(line + "\r\n");
        EXPECT_EQ(c.errorCount, 1) << line;
        EXPECT_EQ(c.body, Rejected(line, "lbl", "; none")) << line;
    }
}

TEST(Retw, TableAssembles) {
    const auto c = Convert("  retw 10,'a,b',x+1\r\n");
    ASSERT_TRUE(c.saved);
    const auto a = Assemble("x equ 5\r\n" + c.asmText);
    ASSERT_EQ(a.status, 0) << a.messages << c.asmText;
    const std::vector<int> expected = {0x3400 | 10, 0x3400 | 'a', 0x3400 | ',', 0x3400 | 'b',
                                       0x3400 | 6};
    for (size_t k = 0; k < expected.size(); ++k) {
        EXPECT_EQ(a.words.at(static_cast<int>(k)), expected[k]) << k;
    }
}

} // namespace
} // namespace marnolt::test
