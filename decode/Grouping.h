// Grouping: the parentheses an expression needs where gpasm would group its operators
// otherwise than C.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace marnolt {

/// Marks of the bitwise operators "&", "|" and "^", which gpasm reads at one precedence
/// from left to right where C binds "&" before "^" before "|".
/// "-", "+" and "~" are marked kUnaryMark, and they, "*", the blank and the byte marks
/// kBeforeUnaryMark: a unary operator behind "*" or another unary operator, which gpasm
/// refuses, needs both.
enum : uint8_t { kBitwiseOperatorMarks = 7, kUnaryMark = 8, kBeforeUnaryMark = 16 };
inline constexpr std::array<uint8_t, 256> kBitwiseMarks = [] {
    std::array<uint8_t, 256> marks{};
    marks['&'] = 1;
    marks['|'] = 2;
    marks['^'] = 4;
    marks['-'] = marks['+'] = marks['~'] = kUnaryMark | kBeforeUnaryMark;
    marks['*'] = marks[' '] = marks['<'] = marks['>'] = kBeforeUnaryMark;
    return marks;
}();

/// Rewrites out from start, an expression, with C's grouping of "&", "|" and "^" written
/// in parentheses wherever a chain mixes them ("3|4&1" is "3|(4&1)"). Quoted characters
/// are skipped.
void GroupBitwise(std::string& out, size_t start);

/// True when the "-", "+" or "~" at i of x may be a unary operator that gpasm refuses where
/// it stands: behind "*" ("*-" and "*+" are words of gpasm's), behind another unary
/// operator (HIGH, LOW, UPPER and the byte marks among them), or closed up behind a binary
/// minus or plus of its kind ("--" and "++" are gpasm's decrement and increment). A "--" or
/// "++" that begins an operand stays as written: a mark of MOV.
bool MayNeedUnaryGroup(std::string_view x, size_t i);

/// Rewrites out from start, an expression, with each unary operator that gpasm would refuse
/// where it stands parenthesized with its operand: "2*-3" is "2*(-3)", "~-1" is "~(-1)",
/// "high -1" is "high (-1)", "7--1" is "7-(-1)".
void GroupUnary(std::string& out, size_t start);

/// Rewrites out from start with each sign in front of HIGH, LOW or UPPER parenthesized with
/// the byte operator and its operand, which gpasm refuses as written: "-high 300h" is
/// "-(high 300h)", "~High tbl+1" is "~(High tbl)+1".
void GroupSignedByteOperators(std::string& out, size_t start);

} // namespace marnolt
