// Mnemonic recognition: the first or second word of a line, looked up in both tables.
#include "TForm1.h"

#include "Tables.h"
#include "Text.h"

#include <algorithm>
#include <string>
#include <unordered_map>

namespace marnolt {

namespace {

constexpr size_t kLongestMnemonic = 6;

/// Where a mnemonic stands: its index in its table, and which table that is.
struct TMnemonic {
    int32_t index;
    bool microchip;
};

/// Both mnemonic tables by lower-case name; a word in both (call, nop, sleep) keeps its
/// Parallax entry, since that table is searched first.
std::unordered_map<std::string, TMnemonic> BuildMnemonicIndex() {
    std::unordered_map<std::string, TMnemonic> index;
    for (size_t i = 0; i < VarsMemo.size(); ++i) {
        index.emplace(LowerCase(VarsMemo[i]), TMnemonic{static_cast<int32_t>(i), false});
    }
    for (size_t i = 0; i < MChipMemo.size(); ++i) {
        index.emplace(LowerCase(MChipMemo[i]), TMnemonic{static_cast<int32_t>(i), true});
    }
    return index;
}

/// Looks a word up in VarsMemo, then in MChipMemo; -1 when in neither.
int32_t LookUpMnemonic(std::string_view word, bool& microchip) {
    static const std::unordered_map<std::string, TMnemonic> index = BuildMnemonicIndex();
    microchip = false;
    if (word.empty() || word.size() > kLongestMnemonic) {
        return -1;
    }
    const auto it = index.find(LowerCase(word)); // short enough to stay off the heap
    if (it == index.end()) {
        return -1;
    }
    microchip = it->second.microchip;
    return it->second.index;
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
