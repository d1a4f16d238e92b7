// Mnemonic recognition: the first or second word of a line, looked up in the line words.
#include "TForm1.h"

#include "Text.h"

#include <algorithm>
#include <array>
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

/// The bytes a line's one walk tells apart: blanks, the bytes of a word, and the others,
/// where the code part ends (";", NUL) or needs the careful reading of its comment (quotes).
enum TLineByte : uint8_t { kWordByte, kBlankByte, kTabByte, kEndByte };

constexpr std::array<TLineByte, 256> kLineBytes = [] {
    std::array<TLineByte, 256> bytes{};
    bytes[static_cast<unsigned char>(' ')] = kBlankByte;
    bytes[static_cast<unsigned char>('\t')] = kTabByte;
    for (const char c : {';', '\'', '"', '\0'}) {
        bytes[static_cast<unsigned char>(c)] = kEndByte;
    }
    return bytes;
}();

TLineByte LineByte(char c) {
    return kLineBytes[static_cast<unsigned char>(c)];
}

} // namespace

const TLineWord* TForm1::ExtractParallaxInstruction() {
    FindLineParts(true);
    return RecogniseWords();
}

namespace {

/// Hides each tab inside a quoted character or text of the code part s[0, n) as a NUL
/// byte, which the code part holds none of; gives how many. Such a tab is that character
/// ('<tab>' is 9, as gpasm reads it too): no blank, and no end of a word.
size_t HideQuotedTabs(char* s, size_t n) {
    const std::string_view code(s, n);
    if (code.find('\t') == std::string_view::npos || code.find('\0') != std::string_view::npos) {
        return 0;
    }
    size_t hidden = 0;
    for (size_t i = code.find_first_of("'\""); i < n; i = code.find_first_of("'\"", i + 1)) {
        const size_t close = code.find(s[i], i + 1);
        if (close == std::string_view::npos) {
            break; // a quote without a partner is an ordinary character
        }
        for (size_t k = i + 1; k < close; ++k) {
            if (s[k] == '\t') {
                s[k] = '\0';
                ++hidden;
            }
        }
        i = close;
    }
    return hidden;
}

} // namespace

void TForm1::FindLineParts(bool tabs) {
    const size_t n = std::min(CurrentLine.size(), static_cast<size_t>(std::max(CodeLength, 0)));
    char* const s = CurrentLine.data();
    // The quoted tabs count as turned, so that as many of the comment's are turned as ever.
    const size_t quotedTabs = tabs ? HideQuotedTabs(s, n) : 0;
    // With tabs a tab is a blank, and becomes one where the walk over the words passes it;
    // without, the code part holds blanks only.
    const char tab = tabs ? '\t' : ' ';
    size_t turned = quotedTabs;
    // Every part is set below; the words by the walk.
    parts_.storage = std::string::npos;
    parts_.firstRow = nullptr;
    parts_.firstRowKnown = false;
    parts_.faultMarks = kUnknownFaultMarks;
    size_t at = 0;
    for (TLineParts::TSpan& word : parts_.words) {
        while (at < n && (s[at] == ' ' || s[at] == tab)) {
            turned += s[at] == '\t' ? 1 : 0;
            s[at] = ' ';
            ++at;
        }
        const size_t start = at;
        while (at < n && s[at] != ' ' && s[at] != tab) {
            ++at;
        }
        word = {start, at - start};
    }
    if (tabs && (at < n || n < CurrentLine.size())) {
        TurnLineTabs(at, n, turned); // code behind the words, or a comment
    }
    if (quotedTabs > 0) {
        std::replace(s, s + n, '\0', '\t');
    }
    FindStorageAndEquate(n);
}

void TForm1::FindStorageAndEquate(size_t n) {
    // The storage directive is the first word, or the one behind the name it gives the
    // origin to, with a size behind it.
    for (size_t k = 0; k < 2; ++k) {
        const TLineParts::TSpan& w = parts_.words[k];
        if (w.size == 2 && w.at + 2 < n && EqualsLower(Word(k), "ds") &&
            (k == 0 || Word(0).find_first_of("'\"") == std::string_view::npos)) {
            if (Sized(std::string_view(CurrentLine).substr(w.at + 2))) {
                parts_.storage = w.at;
            }
            break;
        }
    }
    const std::string_view second = Word(1);
    parts_.equate = second == "=" || EqualsLower(second, "equ");
}

bool TForm1::SplitLine(std::string_view text) {
    CurrentLine.clear();
    CurrentLine.append(text);
    // The walk tests no bound: the line's closing NUL ends it at the latest.
    char* const s = CurrentLine.data();
    std::array<TLineParts::TSpan, 3> words;
    size_t turned = 0;
    size_t at = 0;
    uint8_t marks = 0;
    for (TLineParts::TSpan& word : words) {
        for (TLineByte b = LineByte(s[at]); b == kBlankByte || b == kTabByte;
             b = LineByte(s[++at])) {
            if (b == kTabByte) {
                s[at] = ' ';
                ++turned;
            }
        }
        const size_t start = at;
        while (LineByte(s[at]) == kWordByte) {
            marks |= FaultMark(s[at]);
            ++at;
        }
        word = {start, at - start};
    }
    // The rest of the code part, up to its comment's ";" or the end of the line.
    for (TLineByte b = LineByte(s[at]); b != kEndByte; b = LineByte(s[++at])) {
        if (b == kTabByte) {
            s[at] = ' ';
            ++turned;
        }
        marks |= FaultMark(s[at]);
    }
    const size_t n = at;
    if ((s[n] != ';' && n != CurrentLine.size()) || n < 3) {
        return false; // a quote or a NUL in the code part, or a short one
    }
    ImmediateFlag = false;
    CodeLength = static_cast<int32_t>(n);
    CommentPos = n < CurrentLine.size() ? CodeLength + 1 : 0;
    CommentField.clear();
    CommentField.append(text.substr(n)); // the comment as written, tabs and all
    if (n < CurrentLine.size()) {
        TurnLineTabs(n, n, turned);
    }
    parts_.words = words;
    parts_.storage = std::string::npos;
    parts_.firstRow = nullptr;
    parts_.firstRowKnown = false;
    parts_.faultMarks = marks;
    FindStorageAndEquate(n);
    return true;
}

void TForm1::TurnLineTabs(size_t from, size_t n, size_t turned) {
    // As many tabs become blanks as the code part has bytes: all of its own (those the walk
    // over the words passed are turned already), and the first of the comment's.
    char* const s = CurrentLine.data();
    const std::string_view code(s, n);
    for (size_t k = code.find('\t', from); k != std::string_view::npos;
         k = code.find('\t', k + 1)) {
        s[k] = ' ';
        ++turned;
    }
    if (n == CurrentLine.size()) {
        return; // no comment
    }
    for (size_t left = n - turned, k = CurrentLine.find('\t', n);
         left > 0 && k != std::string::npos; k = CurrentLine.find('\t', k + 1)) {
        s[k] = ' ';
        --left;
    }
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

std::string_view TForm1::OperandText() const {
    const size_t n = std::min(CurrentLine.size(), static_cast<size_t>(std::max(CodeLength, 0)));
    const size_t from = std::min(static_cast<size_t>(std::max(OperandStart, 1)) - 1, n);
    return TrimView(std::string_view(CurrentLine).substr(from, n - from));
}

const TLineWord* TForm1::RecogniseWords() {
    MicrochipLine = false;
    LabelField.clear();
    const std::string_view first = Word(0);
    const std::string_view second = Word(1);
    // The first word's row, whatever its kind: a directive's handler needs it too.
    parts_.firstRow = FindLineWord(first);
    parts_.firstRowKnown = true;
    // "Sleep ret", "test mov w,#1": a word in column 1 with a mnemonic behind it that is no
    // operand of it is the label of that mnemonic, whatever its spelling.
    const TLineWord* const firstRow = Mnemonic(parts_.firstRow);
    // So is one in front of a storage directive (option ds 1).
    const bool label =
        parts_.words[0].at == 0 && (IsLabelBeforeMnemonic(firstRow, second, Word(2)) ||
                                    (!second.empty() && parts_.storage == parts_.words[1].at));
    if (firstRow != nullptr && !label) {
        OperandStart = static_cast<int32_t>(parts_.words[0].at + first.size()) + 1;
        MicrochipLine = firstRow->kind == TWordKind::Microchip;
        return firstRow;
    }
    LabelField = first;
    // A directive behind blanks is the line's word: what follows it is its operand, whatever
    // its spelling (radix dec, org sub).
    if (parts_.firstRow != nullptr && parts_.words[0].at > 0) {
        return nullptr;
    }
    if (const TLineWord* const row = FindMnemonic(second)) {
        OperandStart = static_cast<int32_t>(parts_.words[1].at + second.size()) + 1;
        MicrochipLine = row->kind == TWordKind::Microchip;
        return row;
    }
    return nullptr;
}

} // namespace marnolt
