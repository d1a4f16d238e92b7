// Mnemonic recognition: the first or second word of a line, looked up in both tables.
#include "TForm1.h"

#include "Tables.h"
#include "Text.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

namespace marnolt {

namespace {

constexpr size_t kLongestMnemonic = 6;

/// Where a mnemonic stands: its index in its table, and which table that is.
struct TMnemonic {
    uint64_t key;
    int32_t index;
    bool microchip;
};

/// A word of up to kLongestMnemonic bytes folded to lower case, one byte after another, with
/// its length on top: two words have the same key only when they are the same word.
uint64_t MnemonicKey(std::string_view word) {
    uint64_t key = word.size();
    for (const char c : word) {
        key = (key << 8) | static_cast<unsigned char>(LowerChar(c));
    }
    return key;
}

/// Both mnemonic tables by key, in a table with room to spare: a key's slot comes from the
/// key, and a taken slot passes it on to the next. A word in both tables (call, nop, sleep)
/// keeps its Parallax entry, since that table is entered first.
class TMnemonicIndex {
public:
    TMnemonicIndex() {
        for (size_t i = 0; i < VarsMemo.size(); ++i) {
            Add(VarsMemo[i], i, false);
        }
        for (size_t i = 0; i < MChipMemo.size(); ++i) {
            Add(MChipMemo[i], i, true);
        }
    }

    /// The entry of the key, or nullptr.
    const TMnemonic* Find(uint64_t key) const {
        for (size_t at = Slot(key); slots_[at].key != 0; at = (at + 1) % kSlots) {
            if (slots_[at].key == key) {
                return &slots_[at];
            }
        }
        return nullptr;
    }

private:
    static constexpr size_t kSlots = 512; // four times the mnemonics: short probes
    static size_t Slot(uint64_t key) { return (key * 0x9E3779B97F4A7C15u) >> 55; }

    void Add(std::string_view name, size_t index, bool microchip) {
        const uint64_t key = MnemonicKey(name);
        size_t at = Slot(key);
        while (slots_[at].key != 0) {
            if (slots_[at].key == key) {
                return;
            }
            at = (at + 1) % kSlots;
        }
        slots_[at] = {key, static_cast<int32_t>(index), microchip};
    }

    std::array<TMnemonic, kSlots> slots_{}; // key 0: free (every word's key holds its length)
};

/// Looks a word up in VarsMemo, then in MChipMemo; -1 when in neither.
int32_t LookUpMnemonic(std::string_view word, bool& microchip) {
    static const TMnemonicIndex index;
    microchip = false;
    if (word.empty() || word.size() > kLongestMnemonic) {
        return -1;
    }
    const TMnemonic* const found = index.Find(MnemonicKey(word));
    if (found == nullptr) {
        return -1;
    }
    microchip = found->microchip;
    return found->index;
}

} // namespace

bool IsKnownMnemonic(std::string_view word) {
    bool microchip = false;
    return LookUpMnemonic(word, microchip) >= 0;
}

int32_t TForm1::ExtractParallaxInstruction() {
    MicrochipLine = false;

    // The first CodeLength tabs of the line become blanks, comment part included.
    TabsToBlanks(CurrentLine, static_cast<size_t>(std::max(CodeLength, 0)));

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
    FirstWordEnd = e;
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
