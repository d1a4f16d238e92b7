// Lookups in the chip names table. (Stand-in until the table is generated.)
#include "Chips.h"

#include <algorithm>
#include <string>

namespace marnolt::chips {

namespace {

std::string Lower(std::string_view s) {
    std::string r(s);
    for (char& c : r) {
        c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
    }
    return r;
}

template <typename T> const T* FindByName(std::span<const T> items, std::string_view name) {
    const std::string key = Lower(name);
    const auto it =
        std::lower_bound(items.begin(), items.end(), key,
                         [](const T& item, const std::string& k) { return item.name < k; });
    return it != items.end() && it->name == key ? &*it : nullptr;
}

} // namespace

const TChip* FindChip(std::string_view name) {
    std::string key = Lower(name);
    if (key.rfind("pic", 0) == 0) {
        key.erase(0, 3);
    } else if (key.rfind("p", 0) == 0) {
        key.erase(0, 1);
    }
    return FindByName(AllChips(), key);
}

const TChipRegister* FindRegister(const TChip& chip, std::string_view name) {
    return FindByName(chip.registers, name);
}

const TChipBit* FindBit(const TChip& chip, std::string_view name) {
    return FindByName(chip.bits, name);
}

const TChipConfig* FindConfig(const TChip& chip, std::string_view name) {
    const std::string key = Lower(name);
    for (const TChipConfig& c : chip.configs) {
        if (Lower(c.name) == key) {
            return &c;
        }
    }
    return nullptr;
}

} // namespace marnolt::chips
