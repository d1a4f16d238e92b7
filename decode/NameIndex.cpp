// An index of names to their first entry in a table of names.
#include "NameIndex.h"

#include <functional>

namespace marnolt {

// Keeps the slot array that Find and Add probe, each slot pairing a hash with a position.
uint32_t TNameIndex::Hash(std::string_view name) {
    const size_t h = std::hash<std::string_view>{}(name);
    return static_cast<uint32_t>(h ^ (h >> 32));
}

void TNameIndex::clear() {
    // The capacity stays for the next run; Add starts again at 1024 slots.
    slots_.clear();
    used_ = 0;
}

void TNameIndex::release() {
    slots_ = {};
    used_ = 0;
}

// The size must be a power of two, or the mask would skip slots.
void TNameIndex::Rehash(size_t size) {
    std::vector<Slot, THugeAllocator<Slot>> grown(size, Slot{0, -1});
    const size_t mask = size - 1;
    for (const Slot& slot : slots_) {
        if (slot.at >= 0) {
            size_t i = slot.hash & mask;
            // Names already differ, so only a free slot is sought.
            while (grown[i].at >= 0) {
                i = (i + 1) & mask;
            }
            grown[i] = slot;
        }
    }
    slots_ = std::move(grown);
}

} // namespace marnolt
