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

/// Whether anything but blanks and control bytes is in the text.
bool Sized(std::string_view rest) {
    return std::any_of(rest.begin(), rest.end(), [](char c) { return !IsBlankOrControl(c); });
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
        // first of the comment's. The code part's are turned without a branch.
        size_t left = n;
        for (size_t k = 0; k < n; ++k) {
            const bool tab = s[k] == '\t';
            left -= tab ? 1 : 0;
            s[k] = tab ? ' ' : s[k];
        }
        for (size_t k = CurrentLine.find('\t', n); left > 0 && k != std::string::npos;
             k = CurrentLine.find('\t', k + 1)) {
            s[k] = ' ';
            --left;
        }
    }
    parts_ = {};
    parts_.words[0] = {n, 0};
    // Every word of the code part: the first three are kept, and each is looked at for the
    // storage directive ("ds" in any case, in front of any quote: in a text it is none).
    size_t words = 0;
    bool quoted = false;
    for (size_t at = 0; at < n;) {
        if (s[at] == ' ') {
            ++at;
            continue;
        }
        const size_t start = at;
        while (at < n && s[at] != ' ') {
            quoted = quoted || s[at] == '\'' || s[at] == '"';
            ++at;
        }
        if (words < parts_.words.size()) {
            parts_.words[words++] = {start, at - start};
        }
        if (at - start == 2 && at < n && !quoted && parts_.storage == std::string::npos &&
            (s[start] | 0x20) == 'd' && (s[start + 1] | 0x20) == 's') {
            // Setting the 32 bit folds "D" to "d" and "S" to "s", and no other byte onto them.
            parts_.storage = Sized(std::string_view(CurrentLine).substr(at)) ? start : n;
        }
    }
    if (parts_.storage == n) {
        parts_.storage = std::string::npos; // a directive without a size: no storage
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
