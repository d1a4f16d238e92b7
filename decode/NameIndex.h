// An index of names to their first entry in a table of names.
#pragma once

#include "Buffers.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace marnolt {

/// Maps a name to the position of its first entry in a table that holds the names (the
/// table is passed in, the index keeps positions only). Open addressing in one array: a
/// lookup is a probe or two rather than a walk through heap nodes.
class TNameIndex {
public:
    template <typename Table> int32_t Find(std::string_view name, const Table& table) const {
        if (slots_.empty()) {
            return -1;
        }
        const uint32_t hash = Hash(name);
        for (size_t i = hash & Mask();; i = (i + 1) & Mask()) {
            const Slot& slot = slots_[i];
            if (slot.at < 0) {
                return -1;
            }
            if (slot.hash == hash && table[static_cast<size_t>(slot.at)] == name) {
                return slot.at;
            }
        }
    }

    /// Records that name stands at position at, unless the name is there already.
    template <typename Table> void Add(std::string_view name, int32_t at, const Table& table) {
        if ((used_ + 1) * 2 > slots_.size()) {
            Rehash(slots_.empty() ? 1024 : slots_.size() * 2);
        }
        const uint32_t hash = Hash(name);
        size_t i = hash & Mask();
        for (; slots_[i].at >= 0; i = (i + 1) & Mask()) {
            if (slots_[i].hash == hash && table[static_cast<size_t>(slots_[i].at)] == name) {
                return;
            }
        }
        slots_[i] = Slot{hash, at};
        ++used_;
    }

    void clear();
    /// Gives the memory back.
    void release();

private:
    struct Slot {
        uint32_t hash;
        int32_t at; // -1: empty
    };

    static uint32_t Hash(std::string_view name);
    size_t Mask() const { return slots_.size() - 1; }
    void Rehash(size_t size);

    std::vector<Slot, THugeAllocator<Slot>> slots_;
    size_t used_ = 0;
};

} // namespace marnolt
