// Mnemonic recognition: the first or second word of a line, looked up in both tables.
#include "TForm1.h"

#include "Tables.h"
#include "Text.h"

#include <unordered_map>

namespace marnolt {

namespace {

template <size_t N>
std::unordered_map<std::string_view, int32_t>
IndexOf(const std::array<std::string_view, N>& table) {
    std::unordered_map<std::string_view, int32_t> index;
    for (size_t i = 0; i < N; ++i) {
        index.emplace(table[i], static_cast<int32_t>(i));
    }
    return index;
}

constexpr size_t kLongestMnemonic = 6;

/// Looks a word up in VarsMemo, then in MChipMemo; -1 when in neither.
int32_t LookUpMnemonic(std::string_view word, bool& microchip) {
    static const auto parallax = IndexOf(VarsMemo);
    static const auto mchip = IndexOf(MChipMemo);
    microchip = false;
    if (word.empty() || word.size() > kLongestMnemonic) {
        return -1;
    }
    char buffer[kLongestMnemonic];
    for (size_t i = 0; i < word.size(); ++i) {
        buffer[i] = LowerChar(word[i]);
    }
    const std::string_view lower(buffer, word.size());
    if (const auto it = parallax.find(lower); it != parallax.end()) {
        return it->second;
    }
    if (const auto it = mchip.find(lower); it != mchip.end()) {
        microchip = true;
        return it->second;
    }
    return -1;
}

} // namespace

int32_t TForm1::ExtractParallaxInstruction() {
    MicrochipLine = false;

    // The first CodeLength tabs of the line become blanks, comment part included.
    int32_t tabs = CodeLength;
    for (char& c : CurrentLine) {
        if (tabs <= 0) {
            break;
        }
        if (c == '\t') {
            c = ' ';
            --tabs;
        }
    }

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
