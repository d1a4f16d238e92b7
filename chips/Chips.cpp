// Lookups in the chip names table; each part's TChip is made from the tables when first asked.
#include "ChipTables.h"
#include "SharedText.h"

#include <algorithm>
#include <string>
#include <vector>

namespace marnolt::chips {

namespace {

using text::LowerChar;

// Configuration names keep the header's spelling and are ordered as their lower case forms.
bool LessIgnoringCase(std::string_view a, std::string_view b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return static_cast<unsigned char>(LowerChar(x)) < static_cast<unsigned char>(LowerChar(y));
    });
}

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
    return !LessIgnoringCase(a, b) && !LessIgnoringCase(b, a);
}

// A part's names, made once; the TChip's spans point into these vectors.
struct TPartNames {
    bool made = false;
    std::vector<TChipRegister> registers;
    std::vector<TChipBit> bits;
    std::vector<TChipConfig> configs;
    std::vector<TChipAddress> addresses;
};

// Sorts by name, keeping the header's first listing of a name.
template <typename T, typename Less> void SortKeepingFirst(std::vector<T>& items, Less less) {
    std::stable_sort(items.begin(), items.end(),
                     [&](const T& a, const T& b) { return less(a.name, b.name); });
    const auto same = [&](const T& a, const T& b) {
        return !less(a.name, b.name) && !less(b.name, a.name);
    };
    items.erase(std::unique(items.begin(), items.end(), same), items.end());
}

// Every part, with the names of those asked for so far. One thread only, as the whole
// program.
class TChipStore {
public:
    TChipStore() : tables_(ChipTables()) {
        chips_.reserve(tables_.parts.size());
        for (const TPartRow& p : tables_.parts) {
            chips_.push_back(TChip{Name(p.name),
                                   p.coreBits,
                                   p.enhanced,
                                   p.programWords,
                                   p.pageWords,
                                   p.idAddress,
                                   p.configAddress,
                                   {},
                                   {},
                                   {},
                                   {},
                                   p.banks,
                                   p.eepromAddress,
                                   p.eepromBytes});
        }
        partNames_.resize(chips_.size());
    }

    const TChip* Find(std::string_view lowerName) {
        const auto it = std::lower_bound(
            chips_.begin(), chips_.end(), lowerName,
            [](const TChip& chip, std::string_view key) { return chip.name < key; });
        if (it == chips_.end() || it->name != lowerName) {
            return nullptr;
        }
        const size_t index = static_cast<size_t>(it - chips_.begin());
        Make(index);
        return &chips_[index];
    }

    std::span<const TChip> All() {
        for (size_t i = 0; i < chips_.size(); ++i) {
            Make(i);
        }
        return chips_;
    }

private:
    /// The pool's name of that number, the space behind it left out.
    std::string_view Name(size_t number) const {
        const uint32_t start = tables_.nameStarts[number];
        return tables_.namePool.substr(start, tables_.nameStarts[number + 1] - start - 1);
    }

    void Make(size_t index) {
        TPartNames& made = partNames_[index];
        if (made.made) {
            return;
        }
        const TPartRow& part = tables_.parts[index];
        for (size_t g = part.firstGroup; g < part.firstGroup + part.groupCount; ++g) {
            const TNameGroup& group = tables_.groups[tables_.groupLists[g]];
            for (size_t r = group.first; r < group.first + group.count; ++r) {
                const std::string_view name = Name(tables_.rows[2 * r]);
                const uint16_t value = tables_.rows[2 * r + 1];
                switch (static_cast<TGroupKind>(group.kind)) {
                case TGroupKind::Registers:
                    made.registers.push_back({name, value});
                    break;
                case TGroupKind::Bits:
                    made.bits.push_back({name, Name(group.reg), static_cast<uint8_t>(value)});
                    break;
                case TGroupKind::Configs:
                    made.configs.push_back(
                        {name, value,
                         group.reg == kNoOwner ? std::string_view() : Name(group.reg)});
                    break;
                case TGroupKind::Addresses:
                    made.addresses.push_back({name, value});
                    break;
                }
            }
        }
        const auto less = [](std::string_view a, std::string_view b) { return a < b; };
        SortKeepingFirst(made.registers, less);
        SortKeepingFirst(made.bits, less);
        SortKeepingFirst(made.configs, LessIgnoringCase);
        SortKeepingFirst(made.addresses, LessIgnoringCase);
        chips_[index].registers = made.registers;
        chips_[index].bits = made.bits;
        chips_[index].configs = made.configs;
        chips_[index].addresses = made.addresses;
        made.made = true;
    }

    const TChipTables& tables_;
    std::vector<TChip> chips_;
    std::vector<TPartNames> partNames_;
};

TChipStore& Store() {
    static TChipStore store;
    return store;
}

template <typename T> const T* FindLower(std::span<const T> items, std::string_view name) {
    const std::string key = text::LowerCase(name);
    const auto it =
        std::lower_bound(items.begin(), items.end(), std::string_view(key),
                         [](const T& item, std::string_view k) { return item.name < k; });
    return it != items.end() && it->name == key ? &*it : nullptr;
}

} // namespace

std::span<const TChip> AllChips() {
    return Store().All();
}

const TChip* FindChip(std::string_view name) {
    const std::string key = text::LowerCase(name);
    const std::string_view view(key);
    if (const TChip* chip = Store().Find(view)) {
        return chip;
    }
    if (view.starts_with("pic")) {
        return Store().Find(view.substr(3));
    }
    if (view.starts_with("p")) {
        return Store().Find(view.substr(1));
    }
    return nullptr;
}

const TChipRegister* FindRegister(const TChip& chip, std::string_view name) {
    return FindLower(chip.registers, name);
}

const TChipBit* FindBit(const TChip& chip, std::string_view name) {
    return FindLower(chip.bits, name);
}

namespace {

template <typename T> const T* FindIgnoringCase(std::span<const T> items, std::string_view name) {
    const auto it =
        std::lower_bound(items.begin(), items.end(), name, [](const T& item, std::string_view k) {
            return LessIgnoringCase(item.name, k);
        });
    return it != items.end() && EqualIgnoringCase(it->name, name) ? &*it : nullptr;
}

} // namespace

const TChipConfig* FindConfig(const TChip& chip, std::string_view name) {
    return FindIgnoringCase(chip.configs, name);
}

const TChipAddress* FindAddress(const TChip& chip, std::string_view name) {
    return FindIgnoringCase(chip.addresses, name);
}

} // namespace marnolt::chips
