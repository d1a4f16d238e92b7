// Text helpers with 1-based positions, as the converter's algorithms count them, beside the
// helpers every room shares.
#pragma once

#include "SharedText.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace marnolt {

using text::EqualsLower;
using text::HexValue;
using text::IsBlankOrControl;
using text::IsHexDigit;
using text::IsNameChar;
using text::LowerCase;
using text::LowerChar;
using text::StartsWithLower;
using text::TrimBlanksView;
using text::TrimView;
using text::UpperChar;

/// text with every "$" outside quotes (the origin: the Parallax notation of a hex number is
/// rewritten by then) written as origin.
std::string OriginWritten(std::string_view text, std::string_view origin);

/// A number in a notation of the Parallax assembler ("81h", "$81", "129", "%1010",
/// "0x81"), or -1 when the text is no plain number.
int64_t PlainNumber(std::string_view s);

/// Whether MPASM reserves the word (chips::IsReservedByMpasm), most words told apart by a
/// look in a table.
bool IsMpasmReservedWord(std::string_view word);

/// True when s ends with the word HIGH, LOW or UPPER (any case), MPASM's byte operators.
inline bool EndsWithByteOperator(std::string_view s) {
    size_t start = s.size();
    while (start > 0 && IsNameChar(s[start - 1])) {
        --start;
    }
    const std::string_view word = s.substr(start);
    return EqualsLower(word, "high") || EqualsLower(word, "low") || EqualsLower(word, "upper");
}

/// Position (1-based) of the first occurrence of needle in s, or 0.
inline int32_t Pos(std::string_view needle, std::string_view s) {
    const auto at = s.find(needle);
    return at == std::string_view::npos ? 0 : static_cast<int32_t>(at) + 1;
}

/// Up to count characters of s from position index (1-based); empty outside the text.
inline std::string Copy(std::string_view s, int32_t index, int32_t count) {
    if (index < 1) {
        index = 1;
    }
    if (count <= 0 || static_cast<size_t>(index) > s.size()) {
        return {};
    }
    return std::string(s.substr(static_cast<size_t>(index) - 1, static_cast<size_t>(count)));
}

/// The characters of s from position index (1-based) to the end.
inline std::string CopyFrom(std::string_view s, int32_t index) {
    if (index < 1) {
        index = 1;
    }
    if (static_cast<size_t>(index) > s.size()) {
        return {};
    }
    return std::string(s.substr(static_cast<size_t>(index) - 1));
}

/// Removes up to count characters of s from position index (1-based).
inline void Delete(std::string& s, int32_t index, int32_t count) {
    if (index < 1 || count <= 0 || static_cast<size_t>(index) > s.size()) {
        return;
    }
    s.erase(static_cast<size_t>(index) - 1, static_cast<size_t>(count));
}

/// TrimView, as a string.
inline std::string Trim(std::string_view s) {
    return std::string(TrimView(s));
}

/// True when the operand is the working register W, in any case.
inline bool IsW(std::string_view operand) {
    return EqualsLower(operand, "w");
}

/// Whether c may begin a name: a name's byte that is no digit.
inline bool IsNameStart(char c) {
    return IsNameChar(c) && (c < '0' || c > '9');
}

/// Whether s is one name: name bytes, the first no digit.
inline bool IsName(std::string_view s) {
    return !s.empty() && IsNameStart(s[0]) && std::all_of(s.begin(), s.end(), IsNameChar);
}

/// FNV-1a over lower-case bytes: h taken on by one byte of a name.
inline constexpr uint32_t kFoldedHashStart = text::kHashStart;
inline uint32_t FoldedHashByte(uint32_t h, char c) {
    return text::HashByte(h, static_cast<unsigned char>(LowerChar(c)));
}
/// The hash's bits mixed for a table's index.
inline uint32_t MixedHash(uint32_t h) {
    return h ^ (h >> 15);
}

/// The hash over the word's lower-case bytes, going on from h (a hash of the text before it).
inline uint32_t FoldedHashFrom(uint32_t h, std::string_view word) {
    for (const char c : word) {
        h = FoldedHashByte(h, c);
    }
    return h;
}

/// A hash of the word's lower-case bytes, its bits mixed for a table's index.
inline uint32_t FoldedHash(std::string_view word) {
    return MixedHash(FoldedHashFrom(kFoldedHashStart, word));
}

/// Whether x may hold W or F as a term of its own: one of them stands first or last, with
/// no name character beside it (w+3, 2+f, f.1), or alone. Only the ends are looked at, as
/// the look is made for nearly every operand: a term in the middle (1+w+2) is not found.
inline bool MayHoldDestinationLetter(std::string_view x) {
    const auto letter = [](char c) {
        const auto lower = static_cast<char>(c | 0x20);
        return lower == 'w' || lower == 'f';
    };
    // In parentheses too: (w) is W.
    while (!x.empty() && x.front() == '(') {
        x.remove_prefix(1);
    }
    while (!x.empty() && x.back() == ')') {
        x.remove_suffix(1);
    }
    const size_t n = x.size();
    return n > 0 && ((letter(x[0]) && (n == 1 || !IsNameChar(x[1]))) ||
                     (n > 1 && letter(x[n - 1]) && !IsNameChar(x[n - 2])));
}

/// Character at 1-based position i, or NUL outside the text.
inline char At(std::string_view s, int32_t i) {
    return (i >= 1 && static_cast<size_t>(i) <= s.size()) ? s[static_cast<size_t>(i) - 1] : '\0';
}

inline int32_t Length(std::string_view s) {
    return static_cast<int32_t>(s.size());
}

/// The first position at or after from where s holds one of the bytes of set, or npos.
/// std::string_view::find_first_of searches the set by memchr for every byte of s, which
/// for the few bytes of an operand costs more than this loop.
inline size_t FindFirstOf(std::string_view s, std::string_view set, size_t from = 0) {
    for (size_t i = from; i < s.size(); ++i) {
        for (const char c : set) {
            if (s[i] == c) {
                return i;
            }
        }
    }
    return std::string_view::npos;
}

/// Turns the first count tabs of s into blanks (all of them by default).
inline void TabsToBlanks(std::string& s, size_t count = std::string::npos) {
    // A byte loop: lines are short and hold several tabs, a search call for each costs more.
    for (char& c : s) {
        if (c == '\t') {
            if (count == 0) {
                return;
            }
            c = ' ';
            --count;
        }
    }
}

/// Kinds of bytes that operand handling looks for, as bits.
enum TCharMark : uint8_t {
    kTermMark = 1,  // "$", "%", "_" and "[": a term that MPASM would not read may follow
    kHiLoMark = 2,  // "<", ">" and "'": a high or low byte operator, or a quoted character
    kAlnumMark = 4, // the letters and the digits
};

/// The marks of every byte.
inline constexpr std::array<uint8_t, 256> kCharMarks = [] {
    std::array<uint8_t, 256> marks{};
    for (const char c : {'$', '%', '_', '['}) {
        marks[static_cast<unsigned char>(c)] |= kTermMark;
    }
    for (const char c : {'<', '>', '\''}) {
        marks[static_cast<unsigned char>(c)] |= kHiLoMark;
    }
    for (unsigned char c = '0'; c <= '9'; ++c) {
        marks[c] |= kAlnumMark;
    }
    for (unsigned char c = 'a'; c <= 'z'; ++c) {
        marks[c] |= kAlnumMark;
        marks[c - 'a' + 'A'] |= kAlnumMark;
    }
    return marks;
}();

/// Where the comment of a line starts (1-based), 0 for none: its first ";" outside a quoted
/// text ('a;b', "x;y", #';'). A quote opens a text that the same mark closes; a quote with no
/// partner behind it is an ordinary character.
inline int32_t CommentStart(std::string_view line) {
    const size_t at = line.find(';');
    if (at == std::string_view::npos) {
        return 0;
    }
    // Most lines hold no quote in front of their comment.
    const std::string_view front = line.substr(0, at);
    size_t i = std::min(front.find('\''), front.find('"'));
    if (i == std::string_view::npos) {
        return static_cast<int32_t>(at) + 1;
    }
    // One walk from the first quote; a quote without a partner has none later either.
    bool partnerless[2] = {false, false};
    for (; i < line.size(); ++i) {
        const char c = line[i];
        if (c == ';') {
            return static_cast<int32_t>(i) + 1;
        }
        if (c != '\'' && c != '"') {
            continue;
        }
        bool& none = partnerless[c == '"' ? 1 : 0];
        const size_t close = none ? std::string_view::npos : line.find(c, i + 1);
        if (close == std::string_view::npos) {
            none = true; // an ordinary character
        } else {
            i = close;
        }
    }
    return 0;
}

/// The closing quote of the quoted character or text that opens at i of s ('a', 'abc'),
/// npos when none opens there or none closes it.
inline size_t QuoteEnd(std::string_view s, size_t i) {
    return s[i] == '\'' ? s.find('\'', i + 1) : std::string_view::npos;
}

/// x with each "/" that stands where a value must begin (at the start, behind an operator,
/// a parenthesis or a comma) written "~": the Parallax assembler's complement, which gpasm
/// refuses as written. Only values take it so: in an instruction's operand "/" marks a
/// complemented register or bit of the form itself.
inline std::string WithComplementMarks(std::string_view x) {
    std::string out(x);
    if (x.find('/') == std::string_view::npos) {
        return out;
    }
    char before = '\0'; // the last byte that was no blank; NUL at the start
    for (size_t i = 0; i < x.size(); ++i) {
        if (const size_t q = QuoteEnd(x, i); q != std::string_view::npos) {
            before = x[q];
            i = q;
            continue;
        }
        if (x[i] == '/' && (before == '\0' || std::string_view("+-*/&|^~(<>,=!").find(before) !=
                                                  std::string_view::npos)) {
            out[i] = '~';
        }
        before = x[i] == ' ' ? before : x[i];
    }
    return out;
}

/// For each open mark of x ("(" or "["), where the close mark that closes it stands, npos
/// where none does; quoted characters are passed over. One walk with a stack of the open
/// marks, however deep they nest.
inline std::vector<size_t> ClosingMarks(std::string_view x, char open, char close) {
    std::vector<size_t> closes(x.size(), std::string_view::npos);
    std::vector<size_t> opened;
    for (size_t i = 0; i < x.size(); ++i) {
        if (const size_t q = QuoteEnd(x, i); q != std::string_view::npos) {
            i = q;
        } else if (x[i] == open) {
            opened.push_back(i);
        } else if (x[i] == close && !opened.empty()) {
            closes[opened.back()] = i;
            opened.pop_back();
        }
    }
    return closes;
}

/// True when s holds a byte with one of the marks.
inline bool HasCharOf(std::string_view s, uint8_t marks) {
    for (const char c : s) {
        if ((kCharMarks[static_cast<unsigned char>(c)] & marks) != 0) {
            return true;
        }
    }
    return false;
}

} // namespace marnolt
