// Arithmetic, logic and bit translators, run through whole conversions.
#include "Harness.h"

#include <gtest/gtest.h>

namespace marnolt::test {
namespace {

TEST(Arith, LabelAndCommentGoOnTheFirstLineOnly) {
    // Spelled out in full once, so that the helpers above are checked against real columns.
    EXPECT_EQ(Body({"loop  add total,#5 ; sum"}),
              (std::vector<std::string>{
                  "loop         MOVLW d'5'                 ; sum",
                  "             ADDWF total",
              }));
    // Without a comment the line keeps its blanks up to column 40.
    EXPECT_EQ(Body({"  setb c"}), std::vector<std::string>{std::string(13, ' ') + "BSF status,c" +
                                                           std::string(15, ' ')});
}

TEST(Arith, TwoOperandShapes) {
    ExpectRows({
        // A literal on W: one literal instruction where the family has one.
        {"  and w,#0Fh", {First("ANDLW 0x0F")}},
        {"  or W,#1", {First("IORLW d'1'")}},
        {"  xor w,#10b", {First("XORLW b'00000010'")}},
        {"  add w,#5", {First("ADDLW d'5'")}},
        {"  add W,#$FF", {First("ADDLW 0xFF")}},
        {"  add w,#' '", {First("ADDLW ' '")}},
        {"  add w,#<table", {First("ADDLW High table")}},
        {"  add w,#x+1", {First("ADDLW x+1")}},
        // SUB has no literal instruction: the literal goes through W.
        {"  add count,#5", {First("MOVLW d'5'"), Next("ADDWF count")}},
        {"  and count,#3", {First("MOVLW d'3'"), Next("ANDWF count")}},
        {"  xor count,#<table", {First("MOVLW High table"), Next("XORWF count")}},
        // W as destination keeps the result in W.
        {"  add w,count", {First("ADDWF count,w")}},
        {"  and W,count", {First("ANDWF count,w")}},
        {"  or w,count", {First("IORWF count,w")}},
        {"  xor w,ra", {First("XORWF porta,w")}},
        // W as source: one instruction on the register.
        {"  add count,w", {First("ADDWF count")}},
        {"  sub a,w", {First("SUBWF a")}},
        {"  or a,W", {First("IORWF a")}},
        // Two registers go through W.
        {"  add a,y", {First("MOVF y,w"), Next("ADDWF a")}},
        {"  and a,y", {First("MOVF y,w"), Next("ANDWF a")}},
        {"  or a,y", {First("MOVF y,w"), Next("IORWF a")}},
        {"  xor a,0Ch", {First("MOVF 0x0C,w"), Next("XORWF a")}},
        {"  sub a,y", {First("MOVF y,w"), Next("SUBWF a")}},
        // The Parallax assembler's register names, and indexed registers.
        {"  add rtcc,w", {First("ADDWF tmr0")}},
        {"  xor w,INDIRECT", {First("XORWF indf,w")}},
        {"  and buf[2],#%1111_0000", {First("MOVLW b'11110000'"), Next("ANDWF buf+2")}},
        {"  or w,buf[i+1]", {First("IORWF buf+(i+1),w")}},
        {"  add w,#' ' ; blank", {First("ADDLW ' '", "", "; blank")}},
    });
}

TEST(Arith, TwoOperandRejections) {
    ExpectRows({
        {"  add total", Rejected("  add total")},
        {"  add #5,x", Rejected("  add #5,x")},
        {"  sub x,#", Rejected("  sub x,#")},
        {"  and x, ; none", Rejected("  and x, ; none", "", "; none")},
        {"lp  xor", Rejected("lp  xor", "lp")},
    });
}

TEST(Arith, AddAndSubtractABit) {
    ExpectRows({
        {"  addb count,c", {First("BTFSC status,c"), Next("INCF count")}},
        {"  addb count,/c", {First("BTFSS status,c"), Next("INCF count")}},
        {"  subb count,/c", {First("BTFSS status,c"), Next("DECF count")}},
        {"  subb count,rb.3", {First("BTFSC portb,d'3'"), Next("DECF count")}},
        {"  addb count,/Z", {First("BTFSS status,z"), Next("INCF count")}},
        // The literal marker means nothing to these two.
        {"  addb count,#c",
         {First("BTFSC status,c"), Next("INCF count")},
         "the Parallax assembler refuses the marker; the converter reads past it"},
        {"  addb count,/", Rejected("  addb count,/")},
        {"  addb count,flag", Rejected("  addb count,flag")},
        {"  subb count", Rejected("  subb count")},
    });
}

TEST(Arith, OneOperandTable) {
    ExpectRows({
        {"  clr W", {First("CLRW")}},
        {"  clr w", {First("CLRW")}},
        {"  clr WDT", {First("CLRWDT")}},
        {"  clr Wdt", {First("CLRWDT")}},
        {"  clr count", {First("CLRF count")}},
        {"  not W", {First("XORLW 0xFF")}},
        {"  not count", {First("COMF count")}},
        {"  test w", {First("IORLW 0h")}},
        {"  test Count", {First("MOVF Count")}},
        {"  dec count", {First("DECF count")}},
        {"  rl count", {First("RLF count")}},
        {"  rr count", {First("RRF count")}},
        {"  swap count", {First("SWAPF count")}},
        {"  inc rb", {First("INCF portb")}},
        {"  dec 0Ch", {First("DECF 0x0C")}},
        {"  inc RTCC", {First("INCF tmr0")}},
        {"  clr indirect", {First("CLRF indf")}},
        {"  swap buf[$0F]", {First("SWAPF buf+0x0F")}},
        {"  test buf[1]", {First("MOVF buf+1")}},
        {"  dec $0C", {First("DECF 0x0C")}},
        {"  inc", Rejected("  inc")},
        {"  clr #5", Rejected("  clr #5")},
        {"  swap    ; nothing", Rejected("  swap    ; nothing", "", "; nothing")},
    });
}

TEST(Arith, BitOperations) {
    ExpectRows({
        {"  setb c", {First("BSF status,c")}},
        {"  clrb z", {First("BCF status,z")}},
        {"  sb rp0", {First("BTFSS status,rp0")}},
        {"  snb C", {First("BTFSC status,c")}},
        {"  setb rb.3", {First("BSF portb,d'3'")}},
        // The interrupt bits and the timer by their Parallax names.
        {"  setb rtie", {First("BSF intcon,t0ie")}},
        {"  clrb RTIF", {First("BCF intcon,t0if")}},
        {"  sb rtif", {First("BTFSS intcon,t0if")}},
        {"  snb rtcc.7", {First("BTFSC tmr0,d'7'")}},
        {"  clrb indirect.0", {First("BCF indf,d'0'")}},
        {"  setb buf[1].%11", {First("BSF buf+1,b'00000011'")}},
        {"  addb count,rtif", {First("BTFSC intcon,t0if"), Next("INCF count")}},
        {"  subb rtcc,/rtie", {First("BTFSS intcon,t0ie"), Next("DECF tmr0")}},
        {"  setb rtcc", Rejected("  setb rtcc")}, // a register, not a bit
        {"  clrb 03h.5", {First("BCF 0x03,d'5'")}},
        {"  snb ra0", {First("BTFSC porta,ra0")}},
        // No inversion here: "/c" is no bit operand.
        {"  setb /c", Rejected("  setb /c")},
        {"  clrb flags", Rejected("  clrb flags")},
        {"  sb", Rejected("  sb")},
        {"  snb #1", Rejected("  snb #1")},
        // A register's bits are 0 to 7; gpasm would take the low three bits of another.
        {"  setb flags.8", Rejected("  setb flags.8")},
        {"  clrb flags.0Ah", Rejected("  clrb flags.0Ah")},
        {"  snb flags.%111", {First("BTFSC flags,b'00000111'")}},
    });
}

TEST(Arith, RejectedLinesAreCountedAndTheRunGoesOn) {
    const Conversion c = Convert("  add total\r\n  inc count\r\n  setb flags\r\n  clr w\r\n");
    EXPECT_EQ(c.errorCount, 2);
    EXPECT_EQ(c.body, (std::vector<std::string>{
                          Next(kMarker),
                          First("  add total"),
                          First("INCF count"),
                          Next(kMarker),
                          First("  setb flags"),
                          First("CLRW"),
                      }));
}

} // namespace
} // namespace marnolt::test
