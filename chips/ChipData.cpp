// Stand-in data until the table is generated from the headers.
#include "Chips.h"

#include <array>

namespace marnolt::chips {

namespace {
constexpr std::array<TChipRegister, 2> k16f84Registers{{{"porta", 5}, {"status", 3}}};
constexpr std::array<TChipBit, 1> k16f84Bits{{{"c", "status", 0}}};
constexpr std::array<TChipConfig, 1> k16f84Configs{{{"_XT_OSC", 0x3FFD}}};
constexpr std::array<TChip, 1> kChips{{
    {"16f84", 14, false, 1024, 2048, 0x2000, 0x2007, k16f84Registers, k16f84Bits, k16f84Configs},
}};
} // namespace

std::span<const TChip> AllChips() {
    return kChips;
}

} // namespace marnolt::chips
