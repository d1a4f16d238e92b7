// Operand splitting, number notation, high/low operators, operators and bit operands.
#include "Harness.h"

#include <gtest/gtest.h>

namespace marnolt::test {
namespace {

class Operands : public ::testing::Test {
protected:
    TNullWindowServices services;
    TForm1 form{services};

    /// Sets the line up as recognition leaves it: operands start right behind "op".
    void SetLine(const std::string& operands) {
        form.CurrentLine = "op " + operands;
        form.OperandStart = 3;
        form.CodeLength = static_cast<int32_t>(form.CurrentLine.size());
        form.ImmediateFlag = false;
    }
};

TEST_F(Operands, FormatNumber) {
    const std::pair<const char*, const char*> rows[] = {
        {"10", "d'10'"},
        {"007", "d'007'"},
        {"3", "d'3'"},
        {"101b", "b'00000101'"},
        {"0b", "b'00000000'"},
        {"11111111b", "b'11111111'"},
        {"b", "b"},
        {"102b", "102b"},
        {"FFh", "0xFF"},
        {"Fh", "0x0F"},
        {"0ffh", "0x00ff"},
        {"0FFH", "0x00FF"},
        {"1234h", "0x1234"},
        {"12345h", "0x12345"},
        {"h", "h"},
        {"each", "0x0eac"},
        {"0x1F", "0x1F"},
        {"12h+1", "12h+1"},
        {"'A'", "'A'"},
        {"ra", "5h"},
        {"RB", "6h"},
        {"porte", "9h"},
        {"PORTa", "5h"},
        {"PORTA", "PORTA"},
        {"rf", "rf"},
        {"status", "status"},
        {"w", "w"},
        {"", ""},
        {"101010101b", "b'101010101'"},
        {"<10", "<10"},
    };
    for (const auto& [in, out] : rows) {
        EXPECT_EQ(form.FormatNumber(in), out) << in;
    }
}

TEST_F(Operands, TestForHiLoOperator) {
    const std::pair<const char*, const char*> rows[] = {
        {"<label", "High label"}, {"lbl>", "Low lbl"}, {"a+<b", "High a+b"},
        {"<a>", "High a>"},       {"a<<2", "a<<2"},    {"x<>y<z", "High x<>yz"},
        {"<", "High "},           {"plain", "plain"},  {"", ""},
    };
    for (const auto& [in, out] : rows) {
        EXPECT_EQ(form.TestForHiLoOperator(in), out) << in;
    }
}

TEST_F(Operands, TestForMathExpr) {
    const struct {
        const char* text;
        int32_t start;
        int32_t result;
    } rows[] = {
        {"a+b", 1, 2},  {"a+b", 3, 0}, {"-1", 1, 1},  {"a<<2", 1, 2},  {"a<2", 1, 0},
        {"x>>1", 1, 2}, {"x>", 1, 0},  {"abc", 4, 0}, {"a|b&c", 1, 2}, {"", 1, 0},
        {"a*b", 1, 2},  {"a/b", 1, 2}, {"a^b", 1, 2}, {"a&b", 1, 2},   {"a.b+1", 3, 4},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(form.TestForMathExpr(r.text, r.start), r.result) << r.text << " from " << r.start;
    }
}

TEST_F(Operands, Splitters) {
    // "-" marks a field the splitter does not touch: it keeps the sentinel.
    const struct {
        char kind;
        const char* text;
        const char* op1;
        const char* op2;
        const char* op3;
        bool flag;
        int32_t result;
    } rows[] = {
        {'s', "#10", "#10", "-", "-", false, 0},
        {'s', "a b", "ab", "-", "-", false, 1},
        {'s', "a,b", "a,b", "-", "-", false, 1},
        {'s', "<10", "High 10", "-", "-", false, 1},
        {'s', "10", "d'10'", "-", "-", false, 1},
        {'s', "   ", "", "-", "-", false, 0},
        {'d', "w, #10", "w", "d'10'", "-", true, 3},
        {'d', "#5,w", "#5", "", "-", false, 0},
        {'d', "fsr,x,y", "fsr", "x,y", "-", false, 3},
        {'d', "x,#", "x", "", "-", true, 1},
        {'d', "x,", "x", "", "-", false, 1},
        {'d', "x", "x", "", "-", false, 1},
        {'d', "", "", "", "-", false, 0},
        {'d', "x,a#b", "x", "a#b", "-", false, 3},
        {'t', "a,#5,lbl", "a", "d'5'", "lbl", true, 7},
        {'t', "a,5,lbl", "a", "d'5'", "lbl", false, 7},
        {'t', "a,b,#c", "a", "b", "#c", false, 3},
        {'t', "a,b", "a", "b", "", false, 3},
        {'t', "a,b,c,d", "a", "b", "c,d", false, 7},
        {'t', "a,,c", "a", "", "", false, 1},
        {'t', "a,#", "a", "", "", true, 1},
    };
    for (const auto& r : rows) {
        SetLine(r.text);
        form.Operand1 = form.Operand2 = form.Operand3 = "-";
        int32_t result = 0;
        if (r.kind == 's') {
            result = form.ExtractSingleParameter() ? 1 : 0;
        } else if (r.kind == 'd') {
            result = form.ExtractDualParameters();
        } else {
            result = form.ExtractTripleParameters();
        }
        EXPECT_EQ(result, r.result) << r.kind << " " << r.text;
        EXPECT_EQ(form.Operand1, r.op1) << r.text;
        EXPECT_EQ(form.Operand2, r.op2) << r.text;
        EXPECT_EQ(form.Operand3, r.op3) << r.text;
        EXPECT_EQ(form.ImmediateFlag, r.flag) << r.text;
    }
}

TEST_F(Operands, OperandTextEndsAtTheComment) {
    form.CurrentLine = " mov a , b ; c,d";
    form.OperandStart = 5;
    form.CodeLength = 11;
    EXPECT_EQ(form.ExtractDualParameters(), 3);
    EXPECT_EQ(form.Operand1, "a");
    EXPECT_EQ(form.Operand2, "b");
}

TEST_F(Operands, ExtractBitData) {
    form.SeedSymbolTable();
    const struct {
        const char* operand;
        const char* reg;
        const char* bit;
        bool result;
    } rows[] = {
        {"c", "status", "c", true},
        {"C", "status", "c", true},
        {"ra0", "5h", "ra0", true},
        {"rb.3", "6h", "d'3'", true},
        {"status.0", "status", "d'0'", true},
        {"03h.5", "0x03", "d'5'", true},
        {"a.b.c", "a", "b.c", true},
        {"flags", "unchanged", "unchanged", false},
        {".3", "", "d'3'", true},
        {"", "unchanged", "unchanged", false},
        {"adif", "pir1", "adif", true},
        {"go_done", "adcon0", "go_done", true},
    };
    for (const auto& r : rows) {
        form.BitRegister = form.BitIndex = "unchanged";
        EXPECT_EQ(form.ExtractBitData(r.operand), r.result) << r.operand;
        EXPECT_EQ(form.BitRegister, r.reg) << r.operand;
        EXPECT_EQ(form.BitIndex, r.bit) << r.operand;
    }
}

TEST_F(Operands, BitDataFromASymbolWithoutDotIsRejected) {
    form.AddSymbol("flags", "000c");
    form.BitRegister = form.BitIndex = "kept";
    EXPECT_FALSE(form.ExtractBitData("flags"));
    EXPECT_EQ(form.BitRegister, "kept");
}

} // namespace
} // namespace marnolt::test
