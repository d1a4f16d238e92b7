// Mnemonic recognition: the first or second word of a line, looked up in the line words.
#include "TForm1.h"

#include "Text.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace marnolt {

namespace {

/// The row, when it is a mnemonic's of either assembler; nullptr otherwise.
const TLineWord* Mnemonic(const TLineWord* row) {
    return row != nullptr && row->kind != TWordKind::Word ? row : nullptr;
}

/// The row of a word that is a mnemonic of either assembler; nullptr otherwise.
const TLineWord* FindMnemonic(std::string_view word) {
    return Mnemonic(FindLineWord(word));
}

/// Where the storage directive stands in the line, whose code part is its first n bytes,
/// tabs as blanks: the word "ds" in any case, in front of any quote (in a text it is none),
/// with something behind it; npos for none.
size_t StorageDirective(std::string_view line, size_t n) {
    // First every place is looked at without stopping at a find, a loop the compiler turns
    // into wide compares: few lines hold the two letters with a blank behind them. Setting
    // the 32 bit folds "D" to "d" and "S" to "s", and no other byte onto them.
    uint8_t seen = 0;
    for (size_t i = 0; i + 2 < n; ++i) {
        seen |= static_cast<uint8_t>((line[i] | 0x20) == 'd') &
                static_cast<uint8_t>((line[i + 1] | 0x20) == 's') &
                static_cast<uint8_t>(line[i + 2] == ' ');
    }
    if (seen == 0) {
        return std::string_view::npos;
    }
    for (size_t i = 0; i + 2 < n; ++i) {
        if (line[i] == '\'' || line[i] == '"') {
            return std::string_view::npos;
        }
        if ((line[i] | 0x20) == 'd' && (line[i + 1] | 0x20) == 's' && line[i + 2] == ' ' &&
            (i == 0 || line[i - 1] == ' ')) {
            const bool sized = std::any_of(line.begin() + static_cast<std::ptrdiff_t>(i) + 3,
                                           line.end(), [](char c) { return !IsBlankOrControl(c); });
            return sized ? i : std::string_view::npos;
        }
    }
    return std::string_view::npos;
}

} // namespace

const TLineWord* TForm1::ExtractParallaxInstruction() {
    FindLineParts(true);
    return RecogniseWords();
}

void TForm1::FindLineParts(bool tabs) {
    const size_t n = std::min(CurrentLine.size(), static_cast<size_t>(std::max(CodeLength, 0)));
    char* const s = CurrentLine.data();
    if (tabs) {
        // As many tabs become blanks as the code part has bytes: all of its own, and the
        // first of the comment's.
        size_t left = n;
        for (size_t k = 0; k < CurrentLine.size() && left > 0; ++k) {
            if (s[k] == '\t') {
                s[k] = ' ';
                --left;
            }
        }
    }
    parts_ = {};
    size_t at = 0;
    for (TLineParts::TSpan& word : parts_.words) {
        while (at < n && s[at] == ' ') {
            ++at;
        }
        const size_t start = at;
        while (at < n && s[at] != ' ') {
            ++at;
        }
        word = {start, at - start};
    }
    parts_.storage = StorageDirective(CurrentLine, n);
    const std::string_view second = Word(1);
    parts_.equate = second == "=" || EqualsLower(second, "equ");
}

std::string_view TForm1::Word(size_t k) const {
    const TLineParts::TSpan& w = parts_.words[k];
    return std::string_view(CurrentLine).substr(std::min(w.at, CurrentLine.size()), w.size);
}

std::string_view TForm1::AfterWord(size_t k) const {
    const TLineParts::TSpan& w = parts_.words[k];
    const size_t n = std::min(CurrentLine.size(), static_cast<size_t>(std::max(CodeLength, 0)));
    const size_t from = std::min(w.at + w.size, n);
    return TrimBlanksView(std::string_view(CurrentLine).substr(from, n - from));
}

const TLineWord* TForm1::RecogniseWords() {
    MicrochipLine = false;
    LabelField.clear();
    const std::string_view first = Word(0);
    const std::string_view second = Word(1);
    // The first word's row, whatever its kind: a directive's handler needs it too.
    parts_.firstRow = FindLineWord(first);
    parts_.firstRowKnown = true;
    // "Sleep ret": a word in column 1 with a mnemonic behind it that could not be its
    // operand is the label of that mnemonic, whatever its spelling.
    const TLineWord* const firstRow = Mnemonic(parts_.firstRow);
    const bool label = parts_.words[0].at == 0 && firstRow != nullptr &&
                       (firstRow->marks & kNoOperand) != 0 && FindMnemonic(second) != nullptr;
    if (firstRow != nullptr && !label) {
        OperandStart = static_cast<int32_t>(parts_.words[0].at + first.size()) + 1;
        MicrochipLine = firstRow->kind == TWordKind::Microchip;
        return firstRow;
    }
    LabelField = first;

    if (const TLineWord* const row = FindMnemonic(second)) {
        OperandStart = static_cast<int32_t>(parts_.words[1].at + second.size()) + 1;
        MicrochipLine = row->kind == TWordKind::Microchip;
        return row;
    }
    return nullptr;
}

} // namespace marnolt
