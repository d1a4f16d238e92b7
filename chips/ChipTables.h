// The chip names table as chips/make-chip-data.sh writes it: numbers only, no pointers, so
// that it stays read-only data; Chips.cpp makes each part's TChip from it when first asked.
#pragma once

#include "Chips.h"

namespace marnolt::chips {

/// What a group of names is: a bank of registers, the bits of one register, the options of
/// one configuration word, or the header's address names (_CONFIGn, _IDLOCn, _DEVIDn).
enum class TGroupKind : uint8_t { Registers, Bits, Configs, Addresses };

/// The owner of a group that has none (a bank of registers, options of no named word).
constexpr uint16_t kNoOwner = 0xFFFF;

/// One group of names as a header lists them: rows [first, first + count) of the rows, each a
/// name (its number in the pool) and a value.
struct TNameGroup {
    uint8_t kind;   // a TGroupKind
    uint16_t reg;   // the register of a group of bits, the configuration word of a group of
                    // options (its number in the pool), or kNoOwner
    uint32_t first; // first row
    uint32_t count; // number of rows
};

/// One part: its name (number in the pool), its figures, and its groups, in the header's order:
/// entries [firstGroup, firstGroup + groupCount) of the group lists.
struct TPartRow {
    uint16_t name;
    uint8_t coreBits;
    bool enhanced;
    uint32_t programWords;
    uint32_t pageWords;
    uint32_t idAddress;
    uint32_t configAddress;
    uint32_t firstGroup;
    uint32_t groupCount;
    uint8_t banks;          // 0 when not known
    uint32_t eepromAddress; // 0 when the part has none or it is not known
    uint16_t eepromBytes;   // likewise
};

struct TChipTables {
    std::string_view namePool;            // every name, sorted, each followed by one space
    std::span<const uint32_t> nameStarts; // where each name starts in the pool, then its size
    std::span<const uint16_t> rows;       // name, value, name, value ...
    std::span<const TNameGroup> groups;
    std::span<const uint16_t> groupLists; // group numbers
    std::span<const TPartRow> parts;      // sorted by name
};

const TChipTables& ChipTables();

} // namespace marnolt::chips
