// Grouping: the parentheses an expression needs where gpasm would group its operators
// otherwise than C.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace marnolt {

/// Marks of the bitwise operators "&", "|" and "^", which gpasm reads at one precedence
/// from left to right where C binds "&" before "^" before "|".
inline constexpr std::array<uint8_t, 256> kBitwiseMarks = [] {
    std::array<uint8_t, 256> marks{};
    marks['&'] = 1;
    marks['|'] = 2;
    marks['^'] = 4;
    return marks;
}();

/// Rewrites out from start, an expression, with C's grouping of "&", "|" and "^" written
/// in parentheses wherever a chain mixes them ("3|4&1" is "3|(4&1)"). Quoted characters
/// are skipped.
void GroupBitwise(std::string& out, size_t start);

} // namespace marnolt
