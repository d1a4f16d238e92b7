// Mnemonic recognition: the first or second word of a line, looked up in both tables.
#include "TForm1.h"

#include "Tables.h"
#include "Text.h"

#include <array>
#include <cstdint>

namespace marnolt {

namespace {

constexpr size_t kLongestMnemonic = 6;

/// A word of up to seven bytes, lower-cased and packed into one integer with its length.
uint64_t Pack(std::string_view word) {
    uint64_t key = static_cast<uint64_t>(word.size()) << 56;
    for (size_t i = 0; i < word.size(); ++i) {
        key |= static_cast<uint64_t>(static_cast<unsigned char>(LowerChar(word[i]))) << (8 * i);
    }
    return key;
}

/// Both mnemonic tables in one open-addressed hash table; a word in both (call, nop, sleep)
/// keeps its Parallax entry, since that table is searched first.
class TMnemonicIndex {
public:
    TMnemonicIndex() {
        for (size_t i = 0; i < VarsMemo.size(); ++i) {
            Insert(Pack(VarsMemo[i]), static_cast<int32_t>(i), false);
        }
        for (size_t i = 0; i < MChipMemo.size(); ++i) {
            Insert(Pack(MChipMemo[i]), static_cast<int32_t>(i), true);
        }
    }

    /// The index of the word, or -1; microchip tells which table it came from.
    int32_t Find(std::string_view word, bool& microchip) const {
        microchip = false;
        if (word.empty() || word.size() > kLongestMnemonic) {
            return -1;
        }
        const uint64_t key = Pack(word);
        for (size_t slot = Slot(key);; slot = (slot + 1) % kSlots) {
            if (slots_[slot].key == key) {
                microchip = slots_[slot].microchip;
                return slots_[slot].index;
            }
            if (slots_[slot].key == 0) {
                return -1;
            }
        }
    }

private:
    static constexpr size_t kSlots = 512;
    struct Entry {
        uint64_t key = 0;
        int32_t index = -1;
        bool microchip = false;
    };

    static size_t Slot(uint64_t key) { return (key * 0x9E3779B97F4A7C15ULL) >> 55; }

    void Insert(uint64_t key, int32_t index, bool microchip) {
        size_t slot = Slot(key);
        while (slots_[slot].key != 0) {
            if (slots_[slot].key == key) {
                return; // the earlier table wins
            }
            slot = (slot + 1) % kSlots;
        }
        slots_[slot] = {key, index, microchip};
    }

    std::array<Entry, kSlots> slots_{};
};

/// Looks a word up in VarsMemo, then in MChipMemo; -1 when in neither.
int32_t LookUpMnemonic(std::string_view word, bool& microchip) {
    static const TMnemonicIndex index;
    return index.Find(word, microchip);
}

} // namespace

int32_t TForm1::ExtractParallaxInstruction() {
    MicrochipLine = false;

    // The first CodeLength tabs of the line become blanks, comment part included.
    BlankFirstTabs(CurrentLine, CodeLength);

    const std::string_view code =
        std::string_view(CurrentLine)
            .substr(0, static_cast<size_t>(std::min<int32_t>(CodeLength, Length(CurrentLine))));
    const auto wordAt = [&code](size_t from, size_t& start, size_t& end) {
        start = from;
        while (start < code.size() && code[start] == ' ') {
            ++start;
        }
        end = start;
        while (end < code.size() && code[end] != ' ') {
            ++end;
        }
        return code.substr(start, end - start);
    };

    LabelField.clear();
    size_t a = 0;
    size_t e = 0;
    const std::string_view first = wordAt(0, a, e);
    bool microchip = false;
    int32_t index = LookUpMnemonic(first, microchip);
    if (index >= 0) {
        OperandStart = static_cast<int32_t>(e) + 1;
        MicrochipLine = microchip;
        return index;
    }
    LabelField = first;

    size_t a2 = 0;
    size_t e2 = 0;
    const std::string_view second = wordAt(e, a2, e2);
    index = LookUpMnemonic(second, microchip);
    if (index >= 0) {
        OperandStart = static_cast<int32_t>(e2) + 1;
        MicrochipLine = microchip;
        return index;
    }
    return -1;
}

} // namespace marnolt
