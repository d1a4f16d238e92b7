// Text helpers with 1-based positions, as the converter's algorithms count them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace marnolt {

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
inline std::string Trim(std::string_view s) {
    return std::string(TrimView(s));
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

inline char LowerChar(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}
inline char UpperChar(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}

/// Folds the ASCII letters A to Z to lower case; every other byte stays.
inline std::string LowerCase(std::string_view s) {
    std::string r(s);
    for (char& c : r) {
        c = LowerChar(c);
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

/// Character at 1-based position i, or NUL outside the text.
inline char At(std::string_view s, int32_t i) {
    return (i >= 1 && static_cast<size_t>(i) <= s.size()) ? s[static_cast<size_t>(i) - 1] : '\0';
}

inline int32_t Length(std::string_view s) {
    return static_cast<int32_t>(s.size());
}

inline bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

#if defined(__SSE2__)
/// Sixteen places of a text, p[0] to p[15], each with the byte behind it, for finding two
/// letters in a row in either case; reads p[0] to p[16]. Folding capitals to small letters
/// (| 0x20) turns no other byte into a small letter.
class TLetterPairs {
public:
    explicit TLetterPairs(const char* p) : first_(Folded(p)), second_(Folded(p + 1)) {}
    /// Bit k set where p[k] is the letter first and p[k + 1] the letter second.
    unsigned At(char first, char second) const {
        return static_cast<unsigned>(
            _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(first_, _mm_set1_epi8(first)),
                                            _mm_cmpeq_epi8(second_, _mm_set1_epi8(second)))));
    }

private:
    static __m128i Folded(const char* p) {
        return _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)),
                            _mm_set1_epi8(0x20));
    }

    __m128i first_;
    __m128i second_;
};
#endif

/// Turns the first count tabs of s, from its start on, into blanks.
inline void BlankFirstTabs(std::string& s, int32_t count) {
    char* p = s.data();
    char* const end = p + s.size();
#if defined(__SSE2__)
    // Sixteen places at a time while the block holds no more tabs than are still to go; the
    // last block ends with the text, over places already done, whose tabs are blanks now.
    const __m128i tab = _mm_set1_epi8('\t');
    const __m128i change = _mm_set1_epi8('\t' ^ ' ');
    while (count > 0 && p < end && end - s.data() >= 16) {
        char* const block = end - p >= 16 ? p : end - 16;
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block));
        const __m128i tabs = _mm_cmpeq_epi8(bytes, tab);
        int found = 0;
        for (auto mask = static_cast<unsigned>(_mm_movemask_epi8(tabs)); mask != 0;
             mask &= mask - 1) {
            ++found;
        }
        if (found > count) {
            break;
        }
        if (found > 0) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(block),
                             _mm_xor_si128(bytes, _mm_and_si128(tabs, change)));
            count -= found;
        }
        p = block + 16;
    }
#endif
    for (; count > 0 && p < end; ++p) {
        if (*p == '\t') {
            *p = ' ';
            --count;
        }
    }
}

} // namespace marnolt
