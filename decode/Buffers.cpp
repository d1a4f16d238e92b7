// The output list's ways of being read back line by line, and the index of symbol names.
#include "Buffers.h"

#include "SharedText.h"

#include <algorithm>

namespace marnolt {

// Reads output lines back as separate strings or compares them with a given list, and maps symbol
// names to entries of a table owned by the caller. TSymbolIndex stores no names, so its calls need
// the same table, with indexed entries unchanged. Insert makes room through Grow before Probe
// picks a slot.
std::vector<std::string> TOutputList::Lines() const {
    std::vector<std::string> lines;
    lines.reserve(size());
    for (size_t i = 0; i < size(); ++i) {
        lines.emplace_back((*this)[i]);
    }
    return lines;
}

void TOutputList::Grow(size_t bytes) {
    text_.resize(std::max(2 * text_.size(), used_ + bytes));
}

bool operator==(const TOutputList& list, const std::vector<std::string>& lines) {
    if (list.size() != lines.size()) {
        return false;
    }
    for (size_t i = 0; i < lines.size(); ++i) {
        if (list[i] != lines[i]) {
            return false;
        }
    }
    return true;
}

// Symbol names are short: a byte-at-a-time FNV-1a costs less than std::hash's call and
// set-up, and spreads such names as well. Its high bits are mixed into the low ones, from
// which the slot is taken.
inline uint32_t TSymbolIndex::TagStep(uint32_t h, char c) {
    return (h ^ static_cast<unsigned char>(c)) * 16777619u;
}

inline uint32_t TSymbolIndex::TagEnd(uint32_t h) {
    return h ^ (h >> 16);
}

inline uint32_t TSymbolIndex::Tag(std::string_view name) {
    uint32_t h = kTagStart;
    for (const char c : name) {
        h = TagStep(h, c);
    }
    return TagEnd(h);
}

inline size_t TSymbolIndex::Probe(std::string_view name, uint32_t tag,
                                  const std::vector<std::string>& names) const {
    const size_t mask = slots_.size() - 1;
    for (size_t at = tag & mask;; at = (at + 1) & mask) {
        const TSlot& slot = slots_[at];
        if (slot.entry < 0 || (slot.tag == tag && names[static_cast<size_t>(slot.entry)] == name)) {
            return at;
        }
    }
}

int32_t TSymbolIndex::Find(std::string_view name, const std::vector<std::string>& names) const {
    if (slots_.empty()) {
        return -1;
    }
    return slots_[Probe(name, Tag(name), names)].entry;
}

int32_t TSymbolIndex::FindFolded(std::string_view name,
                                 const std::vector<std::string>& names) const {
    if (slots_.empty()) {
        return -1;
    }
    // Names are short: they are folded on the stack rather than into a new string.
    char buffer[64];
    if (name.size() > sizeof buffer) {
        return Find(text::LowerCase(name), names);
    }
    uint32_t h = kTagStart;
    for (size_t i = 0; i < name.size(); ++i) {
        buffer[i] = text::LowerChar(name[i]);
        h = TagStep(h, buffer[i]);
    }
    const std::string_view folded(buffer, name.size());
    return slots_[Probe(folded, TagEnd(h), names)].entry;
}

bool TSymbolIndex::Insert(int32_t entry, const std::vector<std::string>& names,
                          int32_t replaceBelow) {
    if (2 * (taken_ + 1) > slots_.size()) {
        Grow();
    }
    const std::string_view name = names[static_cast<size_t>(entry)];
    const uint32_t tag = Tag(name);
    TSlot& slot = slots_[Probe(name, tag, names)];
    if (slot.entry < 0) {
        slot = {tag, entry};
        ++taken_;
        return true;
    }
    if (slot.entry < replaceBelow) {
        slot.entry = entry;
        return true;
    }
    return false;
}

void TSymbolIndex::Grow() {
    // Every slot moves to its place in a table twice the size, found from its tag alone.
    std::vector<TSlot> old(std::max<size_t>(64, 2 * slots_.size()));
    old.swap(slots_);
    const size_t mask = slots_.size() - 1;
    for (const TSlot& slot : old) {
        if (slot.entry >= 0) {
            // Stored names are already distinct, so a free slot is enough.
            size_t at = slot.tag & mask;
            while (slots_[at].entry >= 0) {
                at = (at + 1) & mask;
            }
            slots_[at] = slot;
        }
    }
}

void TSymbolIndex::clear() {
    std::fill(slots_.begin(), slots_.end(), TSlot{});
    taken_ = 0;
}

void TSymbolIndex::release() {
    slots_ = {};
    taken_ = 0;
}

} // namespace marnolt
