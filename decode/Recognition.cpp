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

} // namespace

const TLineWord* TForm1::ExtractParallaxInstruction() {
    FindLineParts(true);
    return RecogniseWords();
}

void TForm1::FindLineParts(bool tabs) {
    // One walk over the code part: its tabs become blanks, and its words are found. As many
    // tabs become blanks as the code part has bytes, the first of the comment's too.
    const size_t n = std::min(CurrentLine.size(), static_cast<size_t>(std::max(CodeLength, 0)));
    char* const s = CurrentLine.data();
    size_t tabsLeft = n;
    const auto blank = [&](size_t at) {
        if (tabs && s[at] == '\t') {
            s[at] = ' ';
            --tabsLeft;
        }
        return s[at] == ' ';
    };
    parts_ = {};
    size_t words = 0;
    size_t at = 0;
    bool quoted = false; // a quote seen: the words behind it may be a text's

    while (at < n) {
        while (at < n && blank(at)) {
            ++at;
        }
        if (at == n) {
            break;
        }
        const size_t start = at;
        while (at < n && !blank(at)) {
            quoted = quoted || s[at] == '\'' || s[at] == '"';
            ++at;
        }
        if (words < parts_.words.size()) {
            parts_.words[words++] = {start, at - start};
        }
        // A storage directive: "ds" as a word of its own, not in a text, something behind it.
        if (at - start == 2 && at < n && !quoted && parts_.storage == std::string::npos &&
            EqualsLower(std::string_view(s + start, 2), "ds") &&
            std::any_of(s + at, s + CurrentLine.size(),
                        [](char c) { return !IsBlankOrControl(c); })) {
            parts_.storage = start;
        }
    }
    if (words == 0) {
        parts_.words[0] = {n, 0};
    }
    for (size_t k = n; tabs && tabsLeft > 0 && k < CurrentLine.size(); ++k) {
        if (s[k] == '\t') {
            s[k] = ' ';
            --tabsLeft;
        }
    }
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
