// The expressions of the assembler of the Parallax source: every number notation, the
// operators by C's precedence, names, "$", bits and indexes, and what is refused.
#include "Expression.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace marnolt::pasm {
namespace {

/// An expression and its value; bit -1 for a plain value; fails for a refused one.
struct TExpressionRow {
    std::string text;
    int64_t value = 0;
    int bit = -1;
    bool fails = false;
};

constexpr int64_t kHere = 0x123;

const std::map<std::string, TValue> kNames = {
    {"buf", {0x0C, -1}}, {"count", {0x10, -1}}, {"status", {3, -1}}, {"rb", {6, -1}},
    {"z", {3, 2}},       {"red", {6, 6}},       {"low", {5, -1}}, // a name that is also an operator
                                                                  // word of MPASM
};

TEvaluation Value(const std::string& text) {
    return Evaluate(text, static_cast<uint32_t>(kHere), [](std::string_view name, TValue& v) {
        const auto it = kNames.find(Lower(name));
        if (it == kNames.end()) {
            return false;
        }
        v = it->second;
        return true;
    });
}

TEST(AssemblerExpression, NumbersOperatorsAndNames) {
    const std::vector<TExpressionRow> rows = {
        // decimal, the default radix, and digits grouped by "_"
        {"10", 10},
        {"1_000", 1000},
        {"10d", 10},
        {"d'10'", 10},
        // hexadecimal
        {"0Ah", 10},
        {"0ah", 10},
        {"0FFH", 255},
        {"$0A", 10},
        {"$ff", 255},
        {"0x0A", 10},
        {"0X1f", 31},
        {"h'0A'", 10},
        {"H'ff'", 255},
        // binary
        {"%1010", 10},
        {"%0000_1111", 15},
        {"1010b", 10},
        {"0011_0000b", 48},
        {"b'1010'", 10},
        // octal
        {"12o", 10},
        {"o'12'", 10},
        // characters
        {"'A'", 65},
        {"' '", 32},
        {"';'", 59},
        {"'AB'", 0x4142},
        {"'A'+1", 66},
        // the line's address
        {"$", kHere},
        {"$+7", kHere + 7},
        {"$-$", 0},
        // C's precedence and left-to-right grouping
        {"2+3*4", 14},
        {"(2+3)*4", 20},
        {"10-4-3", 3},
        {"100/7%3", 2},
        {"1<<4|1", 17},
        {"1+1<<2", 8},
        {"6&3^1", 3},
        {"1|2^3", 1},
        {"12&10|1", 9},
        {"-1", -1},
        {"--1", 1},
        {"~0", -1},
        {"/0", -1},
        {"-2*3", -6},
        {"0FFh>>4", 15},
        {" ( 1 + 2 ) * 3 ", 9},
        // high and low bytes
        {"<1234h", 0x12},
        {">1234h", 0x34},
        {"<(1234h+100h)", 0x13},
        // MPASM's: HIGH, LOW and UPPER bind tighter than +; a word standing alone is a name
        {"high 1234h", 0x12},
        {"HIGH(1234h)", 0x12},
        {"high 1234h + 1", 0x13},
        {"1 + high 1234h", 0x13},
        {"low 1234h", 0x34},
        {"Low (1234h+1)", 0x35},
        {"upper 123456h", 0x12},
        {"high high 123456h", 0},
        {"low", 5},
        {"low+1", 6},
        {"low low", 5},
        {"high -1", 0xFF},
        {"low ~1", 0xFE},
        {"LOW /1", 0xFE},
        {"low -1+1", 0x100},
        {"low - 1", 4},
        {"low -- 1", 6},
        {"7--1", 8},
        // MPASM's numbers
        {".7", 7},
        {".255", 255},
        {"a'A'", 65},
        {"A'z'", 122},
        {"D'200'", 200},
        {"O'17'", 15},
        {"B'11111111'", 255},
        // names in any case, indexes, bits
        {"buf", 0x0C},
        {"BUF+1", 0x0D},
        {"buf[2]", 0x0E},
        {"buf[count-0Fh]", 0x0D},
        {"buf[3]*2", 0x1E},
        {"buf[%11]", 0x0F},
        {"rb.6", 6, 6},
        {"RB.6", 6, 6},
        {"03h.5", 3, 5},
        {"status.z", 3, 2},
        {"buf[1].7", 0x0D, 7},
        {"red", 6, 6},
        {"red+1", 7, 6},
        // refused
        {"", 0, -1, true},
        {"1+", 0, -1, true},
        {"(1", 0, -1, true},
        {"1)", 0, -1, true},
        {"1 2", 0, -1, true},
        {"buf[1", 0, -1, true},
        {"12x", 0, -1, true},
        {"0x", 0, -1, true},
        {"0Gh", 0, -1, true},
        {"1012b", 0, -1, true},
        {"$G", 0, -1, true},
        {"%2", 0, -1, true},
        {"%", 0, -1, true},
        {"d'1A'", 0, -1, true},
        {"h'G'", 0, -1, true},
        {"''", 0, -1, true},
        {"'abc'", 0, -1, true},
        {"'A", 0, -1, true},
        {"nowhere", 0, -1, true},
        {"1/0", 0, -1, true},
        {"1%0", 0, -1, true},
        {"rb.8", 0, -1, true},
        {"rb.-1", 0, -1, true},
        {"1 < 2", 0, -1, true},
        {"99999999999999999999", 0, -1, true},
        {".1A", 0, -1, true},
        {"high", 0, -1, true},
        {"high +", 0, -1, true},
        {std::string(200, '(') + "1" + std::string(200, ')'), 0, -1, true},
        {std::string(200, '-') + "1", 0, -1, true},
        {[] {
             std::string s;
             for (int i = 0; i < 200; ++i) {
                 s += "high ";
             }
             return s + "1";
         }(),
         0, -1, true},
    };
    for (const TExpressionRow& row : rows) {
        const TEvaluation e = Value(row.text);
        if (row.fails) {
            EXPECT_FALSE(e.error.empty()) << row.text;
            continue;
        }
        EXPECT_EQ(e.error, "") << row.text;
        EXPECT_EQ(e.value.value, row.value) << row.text;
        EXPECT_EQ(e.value.bit, row.bit) << row.text;
    }
}

TEST(AssemblerExpression, TheRadixReadsNumbersWithoutAMarkOfTheirOwn) {
    const auto value = [](const std::string& text, int radix) {
        const TEvaluation e = Evaluate(
            text, 0, [](std::string_view, TValue&) { return false; }, radix);
        return e.error.empty() ? e.value.value : -1;
    };
    // In the hexadecimal radix a run of hexadecimal digits is one number: 1010b is 1010Bh.
    EXPECT_EQ(value("10", 16), 0x10);
    EXPECT_EQ(value("1010b", 16), 0x1010B);
    EXPECT_EQ(value("12d", 16), 0x12D);
    EXPECT_EQ(value("0Ah", 16), 10);
    EXPECT_EQ(value(".10", 16), 10);
    EXPECT_EQ(value("d'10'", 16), 10);
    EXPECT_EQ(value("17", 8), 15);
    EXPECT_EQ(value("18", 8), -1);
    EXPECT_EQ(value("11b", 8), 3);
    EXPECT_EQ(value("1010b", 10), 10);
}

TEST(AssemblerExpression, PercentAloneIsTheDataEepromOrigin) {
    const auto value = [](const std::string& text, int64_t eepromHere) {
        const TEvaluation e = Evaluate(
            text, 0, [](std::string_view, TValue&) { return false; }, 10, eepromHere);
        return e.error.empty() ? e.value.value : -1;
    };
    EXPECT_EQ(value("%", 0x12), 0x12);
    EXPECT_EQ(value("%+2", 0x12), 0x14);
    EXPECT_EQ(value("(%)*2", 3), 6);
    EXPECT_EQ(value("%101", 0x12), 5); // a binary number
    EXPECT_EQ(value("7%4", 0x12), 3);  // MPASM's remainder, behind a value
    // Where no data EEPROM origin is known, "%" has no value.
    EXPECT_EQ(value("%", -1), -1);
}

TEST(AssemblerExpression, ArithmeticWrapsRatherThanOverflows) {
    // Values wrap in 64 bits; shifts past the width give 0 (or -1 for a negative value).
    EXPECT_EQ(Value("10000000000*10000000000*10000000000").error, "");
    EXPECT_EQ(Value("1<<64").value.value, 0);
    EXPECT_EQ(Value("-8>>70").value.value, -1);
    EXPECT_EQ(Value("1<<-1").value.value, 0);
    EXPECT_EQ(Value("(1<<63)%-1").value.value, 0);
    EXPECT_EQ(Value("(1<<63)/-1").error, "");
}

} // namespace
} // namespace marnolt::pasm
