// Text helpers that every room reads the same way: ASCII case, blanks, lines, name bytes,
// hex digits and the folder of a path. Bytes stay bytes: nothing here transcodes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace marnolt::text {

/// Every byte with the letters A to Z folded to lower case.
inline constexpr std::array<char, 256> kLowerChars = [] {
    std::array<char, 256> lower{};
    for (size_t i = 0; i < lower.size(); ++i) {
        const auto c = static_cast<char>(static_cast<unsigned char>(i));
        lower[i] = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
    }
    return lower;
}();

inline char LowerChar(char c) {
    return kLowerChars[static_cast<unsigned char>(c)];
}
inline char UpperChar(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}

/// FNV-1a over bytes, taken one at a time: where it starts, and h taken on by the byte c.
inline constexpr uint32_t kHashStart = 2166136261u;
constexpr uint32_t HashByte(uint32_t h, unsigned char c) {
    return (h ^ c) * 16777619u;
}

/// Folds the ASCII letters A to Z to lower case; every other byte stays.
inline std::string LowerCase(std::string_view s) {
    std::string r(s);
    for (char& c : r) {
        c = LowerChar(c);
    }
    return r;
}

/// A count in digits with a comma between every three ("1,203").
inline std::string WithCommas(size_t n) {
    const std::string digits = std::to_string(n);
    std::string out;
    out.reserve(digits.size() + digits.size() / 3);
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) {
            out += ',';
        }
        out += digits[i];
    }
    return out;
}

/// Folds the ASCII letters a to z to upper case; every other byte stays.
inline std::string UpperCase(std::string_view s) {
    std::string r(s);
    for (char& c : r) {
        c = UpperChar(c);
    }
    return r;
}

/// True when s equals lower, ignoring the case of ASCII letters in s (lower is lower case).
inline bool EqualsLower(std::string_view s, std::string_view lower) {
    if (s.size() != lower.size()) {
        return false;
    }
    for (size_t i = 0; i < s.size(); ++i) {
        if (LowerChar(s[i]) != lower[i]) {
            return false;
        }
    }
    return true;
}

/// True when s begins with lower, ignoring the case of ASCII letters in s.
inline bool StartsWithLower(std::string_view s, std::string_view lower) {
    return s.size() >= lower.size() && EqualsLower(s.substr(0, lower.size()), lower);
}

inline bool IsBlankOrControl(char c) {
    return static_cast<unsigned char>(c) <= 32;
}

/// Removes leading and trailing characters whose code is 32 or less.
inline std::string_view TrimView(std::string_view s) {
    size_t b = 0;
    size_t e = s.size();
    while (b < e && IsBlankOrControl(s[b])) {
        ++b;
    }
    while (e > b && IsBlankOrControl(s[e - 1])) {
        --e;
    }
    return s.substr(b, e - b);
}

/// Removes leading and trailing blanks (code 32) only.
inline std::string_view TrimBlanksView(std::string_view s) {
    size_t b = 0;
    size_t e = s.size();
    while (b < e && s[b] == ' ') {
        ++b;
    }
    while (e > b && s[e - 1] == ' ') {
        --e;
    }
    return s.substr(b, e - b);
}

constexpr bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
constexpr bool IsLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

/// The bytes of a name or a number: the letters, the digits and "_".
inline constexpr std::array<bool, 256> kNameChars = [] {
    std::array<bool, 256> name{};
    for (size_t i = 0; i < name.size(); ++i) {
        const auto c = static_cast<char>(static_cast<unsigned char>(i));
        name[i] = IsLetter(c) || IsDigit(c) || c == '_';
    }
    return name;
}();

/// A letter, a digit or "_": a byte of a name or a number.
inline bool IsNameChar(char c) {
    return kNameChars[static_cast<unsigned char>(c)];
}

/// The value of a hex digit in either case, or -1.
inline int HexValue(char c) {
    if (IsDigit(c)) {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

inline bool IsHexDigit(char c) {
    return HexValue(c) >= 0;
}

/// Whether text holds a CR that no LF follows: a line end of its own.
inline bool HasLoneReturn(std::string_view text) {
    // A plain loop with no early exit, which the compiler turns into wide compares.
    const size_t n = text.size();
    uint8_t lone = n > 0 && text[n - 1] == '\r';
    for (size_t k = 0; k + 1 < n; ++k) {
        const uint8_t isReturn = text[k] == '\r';
        const uint8_t noFeedBehind = text[k + 1] != '\n';
        lone |= isReturn & noFeedBehind;
    }
    return lone != 0;
}

/// Calls f(line) for each line of text; a line ends at CR LF, CR or LF. A final line
/// without an end counts; an empty text has no lines.
template <typename F> void ForEachLine(std::string_view text, F&& f) {
    const size_t n = text.size();
    // memchr itself: most lines are short, and find's own checks cost as much as the search.
    const auto find = [text, n](char c, size_t from) {
        const void* const at = std::memchr(text.data() + from, c, n - from);
        return at == nullptr ? n : static_cast<size_t>(static_cast<const char*>(at) - text.data());
    };
    if (!HasLoneReturn(text)) {
        // The common texts, with LF or CR LF ends: a line ends at each LF, and a CR in
        // front of it belongs to the end.
        for (size_t i = 0; i < n;) {
            const size_t j = find('\n', i);
            f(text.substr(i, (j > i && text[j - 1] == '\r' ? j - 1 : j) - i));
            i = j + 1;
        }
        return;
    }
    // The next CR and the next LF are each found once (by memchr) and kept until passed,
    // so the text is scanned once whatever its line ends are.
    size_t nextLf = find('\n', 0);
    size_t nextCr = find('\r', 0);
    size_t i = 0;
    while (i < n) {
        if (nextLf < i) {
            nextLf = find('\n', i);
        }
        if (nextCr < i) {
            nextCr = find('\r', i);
        }
        size_t j = nextLf < nextCr ? nextLf : nextCr;
        f(text.substr(i, j - i));
        if (j == nextCr && j + 1 == nextLf) {
            ++j;
        }
        i = j + 1;
    }
}

/// The lines of a text as ForEachLine gives them.
std::vector<std::string_view> SplitLines(std::string_view text);
/// The lines of a text cut at LF alone, each without one CR in front of its LF; a lone CR
/// stays in its line. As tools' output is read: "a\n" is one line, "a\n\n" two.
std::vector<std::string> SplitLfLines(std::string_view text);

/// The folder of a path as a command line names it: "." when the path names none, "/" for a
/// file at the root ("dir/prog.src" -> "dir").
std::string FolderOf(const std::string& path);
/// The folder of a path as std::filesystem reads it: empty when the path names none
/// ("prog.src" -> "", "dir/prog.src" -> "dir").
std::string ParentFolder(const std::string& path);
/// Where a path's file name starts: after its last "/", or 0.
size_t FileNameStart(std::string_view path);
/// The file name of a path: the part after its last "/".
std::string FileNameOf(const std::string& path);

} // namespace marnolt::text
