// The words MPASM reserves. (Stand-in until the full list is written.)
#include "Chips.h"

#include <array>
#include <string>

namespace marnolt::chips {

bool IsReservedByMpasm(std::string_view word) {
    static constexpr std::array<std::string_view, 4> kWords = {"data", "list", "page", "b"};
    std::string key(word);
    for (char& c : key) {
        c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
    }
    for (const std::string_view w : kWords) {
        if (w == key) {
            return true;
        }
    }
    return false;
}

} // namespace marnolt::chips
