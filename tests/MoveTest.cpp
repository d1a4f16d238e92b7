// Move translators, run through whole conversions; and a program of every arithmetic,
// logic, bit and move form, converted and assembled.
#include "Harness.h"

#include <gtest/gtest.h>

namespace marnolt::test {
namespace {

// The expected text is spelled out here instead of being built with First and Next, so a change in
// those helpers cannot hide a change of layout. The label is padded to 13 characters, "MOVLW
// d'10'" ends at 24, and 16 blanks bring the comment to column 40. Only the first of the two lines
// carries the label and the comment.
TEST(Move, RoadOfOneLine) {
    EXPECT_EQ(Body({"loop mov count,#10 ; init"}),
              (std::vector<std::string>{
                  "loop         MOVLW d'10'                ; init",
                  "             MOVWF count",
              }));
}

TEST(Move, LiteralSource) {
    ExpectRows({
        {"  mov w,#10", {First("MOVLW d'10'")}},
        {"  mov W,#10", {First("MOVLW d'10'")}},
        {"  mov w,#<table", {First("MOVLW High table")}},
        {"  mov count,#10", {First("MOVLW d'10'"), Next("MOVWF count")}},
        {"  mov !option,#07h", {First("MOVLW 0x07"), Next("OPTION")}},
        {"  mov Option,#3", {First("MOVLW d'3'"), Next("MOVWF option_reg")}},
        {"  mov !rb,#0", {First("MOVLW d'0'"), Next("TRIS portb")}},
        // The literal is loaded before the destination is looked at.
        {"  mov !,#5", Rejected("  mov !,#5")},
    });
}

TEST(Move, QuotedCharacters) {
    ExpectRows({
        {"  mov w,#' '", {First("MOVLW ' '")}},
        {"  mov w, # ' ' ; blank", {First("MOVLW ' '", "", "; blank")}},
        {"  mov w,#','", {First("MOVLW ','")}},
        {"  mov w,#'<'", {First("MOVLW '<'")}},
        {"  mov w,#'>'", {First("MOVLW '>'")}},
        {"  mov count,#' '", {First("MOVLW ' '"), Next("MOVWF count")}},
        {"  mov !rb,#','", {First("MOVLW ','"), Next("TRIS portb")}},
        {"  mov w,#'A'+1", {First("MOVLW 'A'+1")}},
        // An operator outside the quotes still works.
        {"  mov w,#<'A'", {First("MOVLW High 'A'")}},
        {"  mov ' ',w", {First("MOVWF ' '")}},
        // A quote without a partner is no quote; neither assembler reads the line.
        {"  mov w,#'", {First("MOVLW '")}, "an unclosed quote: no assembler reads it"},
    });
}

TEST(Move, LiteralMinusW) {
    ExpectRows({
        {"  mov w,#5-W", {First("SUBLW d'5'")}},
        {"  mov W,#5-w ; k - W", {First("SUBLW d'5'", "", "; k - W")}},
        {"  mov w,#0FFh-w", {First("SUBLW 0x00FF")}},
        {"  mov w,#$10-W", {First("SUBLW 0x10")}},
        {"  mov w,#%1_0-w", {First("SUBLW b'00000010'")}},
        {"  mov w,#'A'-w", {First("SUBLW 'A'")}},
        {"  mov w,#x+1-w", {First("SUBLW x+1")}},
        {"  mov w,#<table-w", {First("SUBLW High table")}},
        {"  mov w,#buf[2]-w", {First("SUBLW buf+2")}},
        {"  mov w,# 5 - w", {First("SUBLW d'5'")}},
        // Nothing to subtract W from.
        {"  mov w,#-w", Rejected("  mov w,#-w")},
        // Not the form: another destination, or no W behind the minus.
        {"  mov count,#5-w", Rejected("  mov count,#5-w")},
        {"  mov w,#5-wx", {First("MOVLW 5-wx")}},
        // W has no value in a literal.
        {"  mov w,#w", Rejected("  mov w,#w")},
        {"  mov w,#w+1", Rejected("  mov w,#w+1")},
        {"  mov w,#'w'", {First("MOVLW 'w'")}},
        {"  mov w,#'-'", {First("MOVLW '-'")}},
    });
}

// An index turns into an addition, and a compound index keeps its own parentheses. The sum needs
// them too when an operator stands beside it: buf[2]*2 written as buf+2*2 would mean buf+4, not
// (buf+2)*2.
TEST(Move, ParallaxRegisterNamesAndIndexes) {
    ExpectRows({
        {"  mov rtcc,w", {First("MOVWF tmr0")}},
        {"  mov w,RTCC", {First("MOVF tmr0,w")}},
        {"  mov indirect,#0", {First("MOVLW d'0'"), Next("MOVWF indf")}},
        {"  mov w,++rtcc", {First("INCF tmr0,w")}},
        {"  mov w,indirect-w", {First("SUBWF indf,w")}},
        {"  mov buf[2],w", {First("MOVWF buf+2")}},
        {"  mov w,buf[i+1]", {First("MOVF buf+(i+1),w")}},
        {"  mov buf[i],buf[1_0]", {First("MOVF buf+d'10',w"), Next("MOVWF buf+i")}},
        {"  mov w,++buf[1]", {First("INCF buf+1,w")}},
        // Marks that are also operators group the sum: harmless, and never wrong.
        {"  mov w,--buf[1]", {First("DECF (buf+1),w")}},
        {"  mov w,<>buf[1]", {First("SWAPF (buf+1),w")}},
        {"  mov w,#buf[2]*2", {First("MOVLW (buf+2)*2")}},
        {"  mov w,#>buf[2]", {First("MOVLW Low (buf+2)")}},
        {"  movb buf[1].0,rtif",
         {First("BTFSS intcon,t0if"), Next("BCF buf+1,d'0'"), Next("BTFSC intcon,t0if"),
          Next("BSF buf+1,d'0'")}},
        {"  movsz w,++buf[3]", {First("INCFSZ buf+3,w")}},
    });
}

TEST(Move, WSource) {
    ExpectRows({
        {"  mov !OPTION,w", {First("OPTION")}},
        {"  mov option,w", {First("MOVWF option_reg")}},
        {"  mov !rb,w", {First("TRIS portb")}},
        {"  mov !PORTa,W", {First("TRIS porta")}},
        {"  mov a,w", {First("MOVWF a")}},
        {"  mov !,w", Rejected("  mov !,w")},
    });
}

TEST(Move, RegisterSource) {
    ExpectRows({
        {"  mov !option,count", {First("MOVF count,w"), Next("OPTION")}},
        {"  mov option,count", {First("MOVF count,w"), Next("MOVWF option_reg")}},
        {"  mov !rb,count", {First("MOVF count,w"), Next("TRIS portb")}},
        {"  mov a,y", {First("MOVF y,w"), Next("MOVWF a")}},
        {"  mov rb,0Ch", {First("MOVF 0x0C,w"), Next("MOVWF portb")}},
        // Read-modify marks mean something only with W as the destination.
        {"  mov a,++y", Rejected("  mov a,++y")},
        {"  mov a,y-w", Rejected("  mov a,y-w")},
        {"  mov !rb,/y", Rejected("  mov !rb,/y")},
        {"  mov !,count", Rejected("  mov !,count")},
    });
}

// The mark selects the instruction, and the ",w" target leaves the register itself unchanged.
// SUBWF computes register minus W, which is why "count-w" maps to it directly. RLF and RRF rotate
// through the carry, so their result depends on the carry beforehand.
TEST(Move, IntoWFromARegister) {
    ExpectRows({
        {"  mov w,count", {First("MOVF count,w")}},
        {"  mov w,x", {First("MOVF x,w")}},
        {"  mov w,/count", {First("COMF count,w")}},
        {"  mov w,++count", {First("INCF count,w")}},
        {"  mov w,--count", {First("DECF count,w")}},
        {"  mov w,<<count", {First("RLF count,w")}},
        {"  mov w,>>count", {First("RRF count,w")}},
        {"  mov w,<>count", {First("SWAPF count,w")}},
        {"  mov w,count-w", {First("SUBWF count,w")}},
        {"  mov W,count-W", {First("SUBWF count,w")}},
        // What is left behind a mark is rewritten as a number or port name.
        {"  mov w,<<0Ch", {First("RLF 0x0C,w")}},
        {"  mov w,/rb", {First("COMF portb,w")}},
        {"  mov w,0Dh-w", {First("SUBWF 0x0D,w")}},
        // A mark with nothing to work on.
        {"  mov w,++", Rejected("  mov w,++")},
        {"  mov w,/", Rejected("  mov w,/")},
        {"  mov w,-w", Rejected("  mov w,-w")},
        {"  mov w,<>", Rejected("  mov w,<>")},
    });
}

// These fail before any instruction is written, so the error block stands alone. It still keeps
// the line's label, so that jumps to lp find their target.
TEST(Move, MissingOrMalformedOperands) {
    ExpectRows({
        {"  mov #5,w", Rejected("  mov #5,w")},
        {"  mov count", Rejected("  mov count")},
        {"  mov count,", Rejected("  mov count,")},
        {"  mov count,#", Rejected("  mov count,#")},
        {"lp  mov  x ; keep", Rejected("lp  mov  x ; keep", "lp", "; keep")},
    });
}

TEST(Move, BitCopy) {
    ExpectRows({
        {"  movb flags.1,ra.2",
         {First("BTFSS porta,d'2'"), Next("BCF flags,d'1'"), Next("BTFSC porta,d'2'"),
          Next("BSF flags,d'1'")}},
        {"  movb flags.1,/ra.2",
         {First("BTFSC porta,d'2'"), Next("BCF flags,d'1'"), Next("BTFSS porta,d'2'"),
          Next("BSF flags,d'1'")}},
        {"  movb C,z",
         {First("BTFSS status,z"), Next("BCF status,c"), Next("BTFSC status,z"),
          Next("BSF status,c")}},
        // The destination is first resolved after the source has been tested.
        {"  movb flags,ra.2", Rejected("  movb flags,ra.2")},
        {"  movb flags.1,flags", Rejected("  movb flags.1,flags")},
        {"  movb flags.1,/", Rejected("  movb flags.1,/")},
        {"  movb flags.1,#1", Rejected("  movb flags.1,#1")},
        {"  movb flags.1", Rejected("  movb flags.1")},
    });
}

// The skip comes from INCFSZ or DECFSZ, so only ++ and -- with w as destination can be expressed;
// a plain load has no skipping counterpart.
TEST(Move, LoadAndSkipOnZero) {
    ExpectRows({
        {"  movsz w,++count", {First("INCFSZ count,w")}},
        {"  movsz W,--count", {First("DECFSZ count,w")}},
        {"  movsz w,++0Ch", {First("INCFSZ 0x0C,w")}},
        {"  movsz count,++x", Rejected("  movsz count,++x")},
        {"  movsz w,count", Rejected("  movsz w,count")},
        {"  movsz w,#1", Rejected("  movsz w,#1")},
        {"  movsz w,++", Rejected("  movsz w,++")},
    });
}

TEST(Move, AFailedTranslationLeavesNoLineBehindAndTheErrorIsCounted) {
    // The lines a translator wrote before it found the line untranslatable are taken back:
    // they would be words of no source line and move every later address.
    const Conversion c = Convert("  mov !,#5 ; tris\r\n  movb flags,c\r\n  mov w,#1\r\n");
    EXPECT_EQ(c.errorCount, 2);
    EXPECT_EQ(c.body, (std::vector<std::string>{
                          Next(kMarker),
                          First("  mov !,#5 ; tris", "", "; tris"),
                          Next(kMarker),
                          First("  movb flags,c"),
                          First("MOVLW d'1'"),
                      }));
}

TEST(Move, EveryArithmeticAndMoveFormAssembles) {
    const std::string fixture = std::string(MARNOLT_SOURCE_DIR) + "/tests/fixtures/arith_move.src";
    const Conversion c = Convert(ReadFile(fixture));
    ASSERT_TRUE(c.saved);
    EXPECT_EQ(c.errorCount, 0);
    for (const std::string& line : c.body) {
        EXPECT_EQ(line.find("ERROR"), std::string::npos) << line;
    }
    const Assembly a = Assemble(c.asmText);
    EXPECT_EQ(a.status, 0) << a.messages;
    EXPECT_EQ(a.messages.find("Error"), std::string::npos) << a.messages;
    // One program word for every instruction line, and a few words at known places, so that
    // the program really is what was converted.
    size_t instructions = 0;
    for (const std::string& line : c.body) {
        if (line.size() > 13 && line[13] != ' ' && line[0] != ';' &&
            line.find(" = ") == std::string::npos && line.find(" equ ") == std::string::npos) {
            ++instructions;
        }
    }
    EXPECT_EQ(a.words.size(), instructions);
    EXPECT_EQ(a.words.at(0), 0x300A);                // MOVLW d'10'
    EXPECT_EQ(a.words.at(1), 0x008C);                // MOVWF count
    EXPECT_EQ(a.words.at(instructions - 1), 0x100E); // BCF flags,d'0'
}

} // namespace
} // namespace marnolt::test
