// Directives that belong to neither assembler but to another tool reading the same source:
// XTAL sets the clock of a simulator. They make no code; the Parallax assembler passes over
// them and MPASM does not know them, so a conversion keeps them as comments.
#pragma once

#include <algorithm>
#include <string_view>

namespace marnolt::chips {

/// The directives of other tools, lower case.
inline constexpr std::string_view kOtherToolDirectives[] = {"xtal"};

/// True when word (any case) is a directive of another tool.
inline bool IsOtherToolDirective(std::string_view word) {
    return std::any_of(std::begin(kOtherToolDirectives), std::end(kOtherToolDirectives),
                       [word](std::string_view d) {
                           return d.size() == word.size() &&
                                  std::equal(d.begin(), d.end(), word.begin(), [](char a, char b) {
                                      return a == (b >= 'A' && b <= 'Z' ? b + ('a' - 'A') : b);
                                  });
                       });
}

} // namespace marnolt::chips
