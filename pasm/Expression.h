// Expressions of the Parallax source: numbers in every notation, names, "$", reg.bit and
// buf[n], with C's precedence.
#pragma once

#include "SharedText.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace marnolt::pasm {

/// A value; a bit value ("rb.6") is its register with the bit number beside it.
struct TValue {
    int64_t value = 0;
    int bit = -1; // 0..7 for a bit value
};

/// Gives the value of a name; false when the name is not defined.
using TNameLookup = std::function<bool(std::string_view name, TValue& value)>;

/// The value of an expression, or the reason there is none.
struct TEvaluation {
    TValue value;
    std::string error; // empty when the value is good
};

/// Evaluates text; here is the value of "$", eepromHere that of "%" (the data EEPROM
/// origin; -1 where it has none), radix that of a number without a mark of its own (2, 8,
/// 10 or 16).
TEvaluation Evaluate(std::string_view text, uint32_t here, const TNameLookup& lookup,
                     int radix = 10, int64_t eepromHere = -1);

/// Whether c may start a name (local names start with ":").
bool IsNameStart(char c);
/// Whether c may stand inside a name: a name byte of every room, or ":" ("far:entry" names a
/// local label of another routine).
bool IsNameChar(char c);

// Text helpers of the assembler and its listing, under the names it reads them by.

/// ASCII lower case of a text.
inline constexpr auto& Lower = text::LowerCase;
/// The text without blanks and control bytes at either end.
inline constexpr auto& Trim = text::TrimView;
/// The lines of a text, cut at CR LF, CR or LF.
using text::SplitLines;
/// The line in front of its comment (a ";" outside quotes).
std::string_view CodePart(std::string_view line);
/// Operands cut at the commas outside quotes, parentheses and brackets, each trimmed; none
/// for a blank text.
std::vector<std::string_view> SplitOperands(std::string_view text);

} // namespace marnolt::pasm
