// Jumps, bit jumps, status jumps, loops and counters as they come out of the conversion loop.
#include "Harness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace marnolt::test {
namespace {

using Lines = std::vector<std::string>;

/// Each row runs on its own, after a line that opens the scope main.
void Check(const std::vector<Row>& rows, const std::string& lst = "\r\n") {
    for (const Row& row : rows) {
        SCOPED_TRACE(row.source);
        Lines expected{First("NOP", "main")};
        expected.insert(expected.end(), row.expected.begin(), row.expected.end());
        const Conversion c = Convert("main nop\r\n" + row.source + "\r\n", lst.c_str());
        EXPECT_EQ(c.body, expected);
        if (c.errorCount == 0 && row.unassembled == nullptr) {
            ExpectSameWords("main nop\r\n" + row.source, c, lst);
        }
    }
}

TEST(Jump, BitJumps) {
    // A listing equate names a bit of its own.
    const std::string lst = "0000 =0005   led   =   ra.2   ; lamp\r\n";
    Check(
        {
            {"  jb rb.0,:wait", {First("BTFSC portb,d'0'"), Next("GOTO main_wait")}},
            {"  jnb rb.0,:wait", {First("BTFSS portb,d'0'"), Next("GOTO main_wait")}},
            {"  jb c,over", {First("BTFSC status,c"), Next("GOTO over")}},
            {"  jnb RA0 , over", {First("BTFSS porta,ra0"), Next("GOTO over")}},
            {"  jb led,on", {First("BTFSC porta,d'2'"), Next("GOTO on")}},
            {"  jb 03h.5,#on", {First("BTFSC 0x03,d'5'"), Next("GOTO on")}},
            {"wait  jnb ra.1,wait ; poll",
             {First("BTFSS porta,d'1'", "wait", "; poll"), Next("GOTO wait")}},
            {"  jb rtif,:wait", {First("BTFSC intcon,t0if"), Next("GOTO main_wait")}},
            {"  jnb buf[1].2,over", {First("BTFSS buf+1,d'2'"), Next("GOTO over")}},
            {"  jnb rtcc.%111,over", {First("BTFSS tmr0,b'00000111'"), Next("GOTO over")}},
            // No bit operand, no target, no operand: nothing before the marker.
            {"  jb flag,done", Rejected("  jb flag,done")},
            {"  jb rb.0", Rejected("  jb rb.0")},
            {"  jnb #rb.0,x", Rejected("  jnb #rb.0,x")},
            {"  jnb", Rejected("  jnb")},
        },
        lst);
}

TEST(Jump, StatusJumps) {
    Check({
        {"  jc over", {First("BTFSC status,c"), Next("GOTO over")}},
        {"  jnc over", {First("BTFSS status,c"), Next("GOTO over")}},
        {"  jz :over", {First("BTFSC status,z"), Next("GOTO main_over")}},
        {"  jnz over ; again", {First("BTFSS status,z", "", "; again"), Next("GOTO over")}},
        {"  jc #over", Rejected("  jc #over")},
        {"  jz", Rejected("  jz")},
    });
}

TEST(Jump, LoopsAndCounters) {
    Check({
        {"  djnz count,loop", {First("DECFSZ count"), Next("GOTO loop")}},
        {"  djnz count,#loop", {First("DECFSZ count"), Next("GOTO loop")}},
        {"  djnz buf[2],loop", {First("DECFSZ buf+2"), Next("GOTO loop")}},
        {"  incsz RTCC", {First("INCFSZ tmr0")}},
        {"  ijnz count,a:b", {First("INCFSZ count"), Next("GOTO a_b")}},
        {":lp djnz rb,:lp", {First("DECFSZ portb", "main_lp"), Next("GOTO main_lp")}},
        {"  decsz count", {First("DECFSZ count")}},
        {"  incsz count ; wrap", {First("INCFSZ count", "", "; wrap")}},
        {"  djnz count", Rejected("  djnz count")},
        {"  ijnz count,", Rejected("  ijnz count,")},
        {"  djnz ,loop", Rejected("  djnz ,loop")},
        {"  decsz #count", Rejected("  decsz #count")},
        {"  incsz", Rejected("  incsz")},
    });
}

TEST(Jump, Jmp) {
    Check({
        {"  jmp w", {First("MOVWF pcl")}},
        {"  jmp W", {First("MOVWF pcl")}},
        {"  jmp pc+w", {First("ADDWF pcl")}},
        {"  jmp PC+W", {First("ADDWF pcl")}},
        {"  jmp pc + w ; table", {First("ADDWF pcl", "", "; table")}},
        {"  jmp 10h", {First("GOTO 0x10")}},
        {"  jmp :retry", {First("GOTO main_retry")}},
        {"back jmp start", {First("GOTO start", "back")}},
        // Only PC+W jumps by W: elsewhere W has no value.
        {"  jmp w+pc", Rejected("  jmp w+pc")},
        {"  jmp start+w", Rejected("  jmp start+w")},
        {"  jmp", Rejected("  jmp")},
        {"  jmp #5", Rejected("  jmp #5")},
    });
}

} // namespace
} // namespace marnolt::test
