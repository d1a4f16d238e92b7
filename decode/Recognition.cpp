// Mnemonic recognition: the first or second word of a line, looked up in both tables.
#include "TForm1.h"

#include "Tables.h"
#include "Text.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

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

/// Both mnemonic tables by key, sorted; a word in both (call, nop, sleep) keeps its
/// Parallax entry, since that table is searched first.
std::vector<TMnemonic> BuildMnemonicIndex() {
    std::vector<TMnemonic> index;
    const auto add = [&index](std::string_view name, size_t i, bool microchip) {
        const uint64_t key = MnemonicKey(name);
        if (std::none_of(index.begin(), index.end(),
                         [key](const TMnemonic& m) { return m.key == key; })) {
            index.push_back({key, static_cast<int32_t>(i), microchip});
        }
    };
    for (size_t i = 0; i < VarsMemo.size(); ++i) {
        add(VarsMemo[i], i, false);
    }
    for (size_t i = 0; i < MChipMemo.size(); ++i) {
        add(MChipMemo[i], i, true);
    }
    std::sort(index.begin(), index.end(),
              [](const TMnemonic& a, const TMnemonic& b) { return a.key < b.key; });
    return index;
}

/// Looks a word up in VarsMemo, then in MChipMemo; -1 when in neither.
int32_t LookUpMnemonic(std::string_view word, bool& microchip) {
    static const std::vector<TMnemonic> index = BuildMnemonicIndex();
    microchip = false;
    if (word.empty() || word.size() > kLongestMnemonic) {
        return -1;
    }
    const uint64_t key = MnemonicKey(word);
    const auto it = std::lower_bound(index.begin(), index.end(), key,
                                     [](const TMnemonic& m, uint64_t k) { return m.key < k; });
    if (it == index.end() || it->key != key) {
        return -1;
    }
    microchip = it->microchip;
    return it->index;
}

} // namespace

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
