// Mnemonic recognition: the first or second word of a line, looked up in the line words.
#include "TForm1.h"

#include "Text.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace marnolt {

namespace {

/// The row of a word that is a mnemonic of either assembler; nullptr otherwise.
const TLineWord* FindMnemonic(std::string_view word) {
    const TLineWord* const row = FindLineWord(word);
    return row != nullptr && row->kind != TWordKind::Word ? row : nullptr;
}

} // namespace

const TLineWord* TForm1::ExtractParallaxInstruction() {
    SplitFirstWord();
    return RecogniseWords();
}

void TForm1::SplitFirstWord() {
    // The first CodeLength tabs of the line become blanks, comment part included.
    TabsToBlanks(CurrentLine, static_cast<size_t>(std::max(CodeLength, 0)));
    FindFirstWord();
}

void TForm1::FindFirstWord() {
    const size_t n = std::min(CurrentLine.size(), static_cast<size_t>(std::max(CodeLength, 0)));
    size_t at = 0;
    while (at < n && CurrentLine[at] == ' ') {
        ++at;
    }
    firstWordStart_ = at;
    while (at < n && CurrentLine[at] != ' ') {
        ++at;
    }
    FirstWordEnd = at;
}

const TLineWord* TForm1::RecogniseWords() {
    MicrochipLine = false;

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
    const size_t e = std::min(FirstWordEnd, code.size());
    const std::string_view first =
        code.substr(std::min(firstWordStart_, e), e - std::min(firstWordStart_, e));
    size_t a2 = 0;
    size_t e2 = 0;
    const std::string_view second = wordAt(e, a2, e2);
    // "Sleep ret": a word in column 1 with a mnemonic behind it that could not be its
    // operand is the label of that mnemonic, whatever its spelling.
    const TLineWord* const firstRow = FindMnemonic(first);
    const bool label = firstWordStart_ == 0 && firstRow != nullptr &&
                       (firstRow->marks & kNoOperand) != 0 && FindMnemonic(second) != nullptr;
    if (firstRow != nullptr && !label) {
        OperandStart = static_cast<int32_t>(e) + 1;
        MicrochipLine = firstRow->kind == TWordKind::Microchip;
        return firstRow;
    }
    LabelField = first;

    if (const TLineWord* const row = FindMnemonic(second)) {
        OperandStart = static_cast<int32_t>(e2) + 1;
        MicrochipLine = row->kind == TWordKind::Microchip;
        return row;
    }
    return nullptr;
}

} // namespace marnolt
