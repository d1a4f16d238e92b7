// Compare-and-jump and compare-and-skip as they come out of the conversion loop.
#include "Harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace marnolt::test {
namespace {

using Lines = std::vector<std::string>;

// Builds the output expected for one compare without label or comment. Only the first line is
// padded out to the comment column, so it goes through First and the others through Next. An empty
// jump gives the three-line skip form, and a given one adds the GOTO as the fourth line.
Lines Seq(const std::string& l1, const std::string& l2, const std::string& l3,
          const std::string& jump = "") {
    Lines out{First(l1), Next(l2), Next(l3)};
    if (!jump.empty()) {
        out.push_back(Next(jump));
    }
    return out;
}

// SUBWF x,w computes x - W and sets the carry when there is no borrow, so with W = 5 the carry
// means x >= 5. A strict "above" needs another sum: W becomes 5's complement, 250, and x + 250
// carries only from x = 6 on (5 + 250 = 255, 6 + 250 = 256).
TEST(Compare, LiteralShapeOfEveryMember) {
    const std::string add = "ADDWF x,w", sub = "SUBWF x,w", go = "GOTO done";
    // A jump and a skip on the same condition use opposite bit tests. The jump has to step over
    // its own GOTO when the condition fails, while the skip has to step over the next source
    // instruction when it holds. The low byte of ~5 equals 5 ^ 0xFF, yet cja is expected with the
    // XOR spelling, and the rows compare text, not values.
    ExpectRows({
        {"  cja x,#5,done", Seq("MOVLW d'5' ^ 0xFF", add, "BTFSC status,c", go)},
        {"  cjae x,#5,done", Seq("MOVLW d'5'", sub, "BTFSC status,c", go)},
        {"  cjb x,#5,done", Seq("MOVLW d'5'", sub, "BTFSS status,c", go)},
        {"  cjbe x,#5,done", Seq("MOVLW ~d'5'", add, "BTFSS status,c", go)},
        {"  cje x,#5,done", Seq("MOVLW d'5'", sub, "BTFSC status,z", go)},
        {"  cjne x,#5,done", Seq("MOVLW d'5'", sub, "BTFSS status,z", go)},
        {"  csa x,#5", Seq("MOVLW ~d'5'", add, "BTFSS status,c")},
        {"  csae x,#5", Seq("MOVLW d'5'", sub, "BTFSS status,c")},
        {"  csb x,#5", Seq("MOVLW d'5'", sub, "BTFSC status,c")},
        {"  csbe x,#5", Seq("MOVLW ~d'5'", add, "BTFSC status,c")},
        {"  cse x,#5", Seq("MOVLW d'5'", sub, "BTFSS status,z")},
        {"  csne x,#5", Seq("MOVLW d'5'", sub, "BTFSC status,z")},
    });
}

TEST(Compare, OperandsAsRealProgramsWriteThem) {
    // The quoted comma must not split the operands, the quoted blank must survive the removal of
    // blanks, and the quoted '<' must not turn into High. Underscores drop out of numbers, rtcc
    // comes out as tmr0, and an index becomes an offset, in parentheses when it is itself an
    // expression.
    ExpectRows({
        {"  cje x,#',',done", Seq("MOVLW ','", "SUBWF x,w", "BTFSC status,z", "GOTO done")},
        {"  cjne x,#' ',done", Seq("MOVLW ' '", "SUBWF x,w", "BTFSS status,z", "GOTO done")},
        {"  csa x,#'<'", Seq("MOVLW ~'<'", "ADDWF x,w", "BTFSS status,c")},
        // A literal holding an operator or a blank is complemented whole, quoted or not.
        {"  csbe x,#'-'", Seq("MOVLW ~('-')", "ADDWF x,w", "BTFSC status,c")},
        {"  cja x,#' ',done",
         Seq("MOVLW (' ') ^ 0xFF", "ADDWF x,w", "BTFSC status,c", "GOTO done")},
        {"  cjb x,#$80,done", Seq("MOVLW 0x80", "SUBWF x,w", "BTFSS status,c", "GOTO done")},
        {"  csae x,#%1000_0000", Seq("MOVLW b'10000000'", "SUBWF x,w", "BTFSS status,c")},
        {"  cje rtcc,#1_0,done", Seq("MOVLW d'10'", "SUBWF tmr0,w", "BTFSC status,z", "GOTO done")},
        {"  csne buf[1],#'A'", Seq("MOVLW 'A'", "SUBWF buf+1,w", "BTFSC status,z")},
        {"  cja buf[i],buf[i+1],done",
         Seq("MOVF buf+i,w", "SUBWF buf+(i+1),w", "BTFSS status,c", "GOTO done")},
    });
}

TEST(Compare, RegisterShapeOfEveryMember) {
    // (y, not b: MPASM reads b as its branch mnemonic.)
    const std::string ldA = "MOVF a,w", ldB = "MOVF y,w", subA = "SUBWF a,w", subB = "SUBWF y,w",
                      go = "GOTO done";
    ExpectRows({
        {"  cja a,y,done", Seq(ldA, subB, "BTFSS status,c", go)},
        {"  cjae a,y,done", Seq(ldB, subA, "BTFSC status,c", go)},
        {"  cjb a,y,done", Seq(ldB, subA, "BTFSS status,c", go)},
        {"  cjbe a,y,done", Seq(ldA, subB, "BTFSC status,c", go)},
        {"  cje a,y,done", Seq(ldB, subA, "BTFSC status,z", go)},
        {"  cjne a,y,done", Seq(ldB, subA, "BTFSS status,z", go)},
        {"  csa a,y", Seq(ldA, subB, "BTFSC status,c")},
        {"  csae a,y", Seq(ldB, subA, "BTFSS status,c")},
        {"  csb a,y", Seq(ldB, subA, "BTFSC status,c")},
        {"  csbe a,y", Seq(ldA, subB, "BTFSS status,c")},
        {"  cse a,y", Seq(ldB, subA, "BTFSS status,z")},
        {"  csne a,y", Seq(ldB, subA, "BTFSC status,z")},
    });
}

// A complement binds tighter than the operators inside a literal, and "~High tbl" does not
// assemble at all: a literal of more than one term is grouped wherever it is complemented.
TEST(Compare, ComplementedExpressionsAreGrouped) {
    // Take n = 5 in the n-1 row: ~(5-1) has the low byte 0xFB, which carries from x = 5 on, so the
    // skip covers x <= 4. Without the parentheses ~5-1 would give 0xF9 and move the limit to x <=
    // 6, in code that still assembles.
    ExpectRows({
        {"  cja x,#n,done", Seq("MOVLW n ^ 0xFF", "ADDWF x,w", "BTFSC status,c", "GOTO done")},
        {"  cja x,#250+5,done",
         Seq("MOVLW (250+5) ^ 0xFF", "ADDWF x,w", "BTFSC status,c", "GOTO done")},
        {"  cja x,#<tbl,done",
         Seq("MOVLW (High tbl) ^ 0xFF", "ADDWF x,w", "BTFSC status,c", "GOTO done")},
        {"  cjbe x,#100|1,done", Seq("MOVLW ~(100|1)", "ADDWF x,w", "BTFSS status,c", "GOTO done")},
        {"  csa x,#>tbl", Seq("MOVLW ~(Low tbl)", "ADDWF x,w", "BTFSS status,c")},
        {"  csbe x,#n-1", Seq("MOVLW ~(n-1)", "ADDWF x,w", "BTFSC status,c")},
        {"  csbe x,#1<<3", Seq("MOVLW ~(1<<3)", "ADDWF x,w", "BTFSC status,c")},
        // One term stays as it is, and nothing is grouped where it is not complemented.
        {"  csbe x,#0Fh", Seq("MOVLW ~0x0F", "ADDWF x,w", "BTFSC status,c")},
        {"  csa x,#'A'", Seq("MOVLW ~'A'", "ADDWF x,w", "BTFSS status,c")},
        {"  cje x,#2*3,done", Seq("MOVLW 2*3", "SUBWF x,w", "BTFSC status,z", "GOTO done")},
        {"  csb x,#<tbl", Seq("MOVLW High tbl", "SUBWF x,w", "BTFSC status,c")},
    });
}

TEST(Compare, OperandsAsTheSplitterLeavesThem) {
    ExpectRows({
        // Blanks anywhere in the operands vanish; ports become addresses; W is a register.
        {"  cje ra , rb , done",
         Seq("MOVF portb,w", "SUBWF porta,w", "BTFSC status,z", "GOTO done")},
        {"  csne x,#101b", Seq("MOVLW b'00000101'", "SUBWF x,w", "BTFSC status,z")},
        {"  cjb x,#10h,a:b", Seq("MOVLW 0x10", "SUBWF x,w", "BTFSS status,c", "GOTO a_b")},
        {"\tCJAE\tX,#5,Done", Seq("MOVLW d'5'", "SUBWF X,w", "BTFSC status,c", "GOTO Done")},
    });
}

TEST(Compare, LabelCommentAndScopedTarget) {
    // The target :again takes the name of the last global label, here from the line before.
    EXPECT_EQ(Body({"main nop", "  cjne a,#5,:again"}),
              (Lines{First("NOP", "main"), First("MOVLW d'5'"), Next("SUBWF a,w"),
                     Next("BTFSS status,z"), Next("GOTO main_again")}));
    // A label on the compare's own line already counts as the scope of its target. Label and
    // comment go to the first line of the sequence only.
    EXPECT_EQ(Body({"loop  cjae count , # 10 , :out ; wait"}),
              (Lines{First("MOVLW d'10'", "loop", "; wait"), Next("SUBWF count,w"),
                     Next("BTFSC status,c"), Next("GOTO loop_out")}));
    // A local label is written out with its scope, main_chk. The NOP after the skip must stay a
    // single instruction directly behind the BTFSC, since that is what gets skipped.
    EXPECT_EQ(Body({"main nop", ":chk csa x,y ; above?", "  nop"}),
              (Lines{First("NOP", "main"), First("MOVF x,w", "main_chk", "; above?"),
                     Next("SUBWF y,w"), Next("BTFSC status,c"), First("NOP")}));
    // The label has 18 characters and runs past the text column at 13, so two blanks follow it.
    // The text then ends at 30, and the comment still starts at column 40.
    EXPECT_EQ(Body({"averyverylonglabel cjb x,#5,:a ; c"}),
              (Lines{First("MOVLW d'5'", "averyverylonglabel", "; c"), Next("SUBWF x,w"),
                     Next("BTFSS status,c"), Next("GOTO averyverylonglabel_a")}));
}

TEST(Compare, RejectedLinesStandAloneBehindTheMarker) {
    // Each rejected line gives the marker and then the whole source line in the text column. In
    // the last row the label and the comment also appear in their own columns, besides being part
    // of the repeated line.
    ExpectRows({
        {"  cja a,b", Rejected("  cja a,b")},           // no target
        {"  cja a,b,#x", Rejected("  cja a,b,#x")},     // "#" in the target
        {"  cja #5,a,x", Rejected("  cja #5,a,x")},     // literal first
        {"  cja ,a,x", Rejected("  cja ,a,x")},         // nothing first
        {"  cje x,#,done", Rejected("  cje x,#,done")}, // no literal behind "#"
        {"  csb a", Rejected("  csb a")},               // one operand
        {"  csb a,", Rejected("  csb a,")},             // nothing behind the comma
        {"  cse", Rejected("  cse")},                   // nothing at all
        {"lp  csne #1,x ; keep", Rejected("lp  csne #1,x ; keep", "lp", "; keep")},
    });
    // The passing neighbours of a rejected line are unaffected, and each rejection counts.
    const auto c = Convert("  cja a,b\r\n  csa a,b\r\n  csb a\r\n");
    // Two lines for each rejection and three for the skip between them make seven, so the good
    // sequence starts at index 2.
    EXPECT_EQ(c.errorCount, 2);
    EXPECT_EQ(c.body.size(), 7U);
    EXPECT_EQ(c.body[2], First("MOVF a,w"));
}

// A program with every compare, jump and loop form: the output must assemble cleanly.
TEST(CompareJumpProgram, AssemblesWithoutErrors) {
    const std::string base = std::string(MARNOLT_SOURCE_DIR) + "/tests/fixtures/compare_jump";
    const std::string lst = ReadFile(base + ".lst");
    const auto c = Convert(ReadFile(base + ".src"), lst.c_str());
    // Without a saved file there is no asmText, and the checks below would say nothing about the
    // conversion.
    ASSERT_TRUE(c.saved);
    EXPECT_EQ(c.errorCount, 0);
    for (const auto& line : c.body) {
        EXPECT_EQ(line.find("ERROR"), std::string::npos) << line;
    }
    const auto a = Assemble(c.asmText);
    EXPECT_EQ(a.status, 0) << a.messages;
    EXPECT_EQ(a.messages.find("Error"), std::string::npos) << a.messages;
    // start, 12 jumps of 4 words, 12 skips of 3 with a NOP each, then the rest.
    const auto code = std::count_if(a.words.begin(), a.words.end(),
                                    [](const auto& w) { return w.first < 0x2000; });
    // The sum is 1 + 48 + 48 + 24 + 16 + 10 = 147 words. Addresses from 0x2000 up are left out
    // because the configuration word lives there, not program code. The count catches an
    // instruction lost or doubled in a file that still assembles; a change to the fixture has to
    // be carried into these terms.
    EXPECT_EQ(code, 1 + 12 * 4 + 12 * 4 + (4 + 4 + 4 + 4 + 4 + 4) + (2 * 3 + 2 + 4 * 2) +
                        (2 + 2 + 1 + 1 + 4));
}

} // namespace
} // namespace marnolt::test
