// The words a Parallax listing shows, by address.
#include "Gpasm.h"
#include "Verify.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace marnolt::verify {

namespace {

bool IsHex4(std::string_view s, size_t at) {
    return at + 4 <= s.size() &&
           std::all_of(s.begin() + static_cast<ptrdiff_t>(at),
                       s.begin() + static_cast<ptrdiff_t>(at + 4), text::IsHexDigit);
}

uint16_t Hex4(std::string_view s, size_t at) {
    int value = 0;
    for (size_t i = at; i < at + 4; ++i) {
        value = value * 16 + text::HexValue(s[i]);
    }
    return static_cast<uint16_t>(value);
}

/// A line of program words, "0000- 30FE 0066     start ...": its address and the groups of
/// four hex digits that follow it one blank apart. A line may show few of its words or all
/// of them, and go on on lines of its own; the last groups may be the start of the source
/// text (a label such as "beef" right after the words), which the next line's address
/// tells.
struct WordsLine {
    uint32_t address;
    std::vector<uint16_t> words;
};

bool ReadWordsLine(std::string_view line, WordsLine& l) {
    if (!IsHex4(line, 0) || line.size() < 5 || line[4] != '-') {
        return false;
    }
    l.address = Hex4(line, 0);
    l.words.clear();
    // A blank or a tab stands between the words and behind the last.
    const auto gap = [line](size_t at) { return line[at] == ' ' || line[at] == '\t'; };
    for (size_t at = 5; at + 5 <= line.size() && gap(at) && IsHex4(line, at + 1) &&
                        (at + 5 == line.size() || gap(at + 5));
         at += 5) {
        l.words.push_back(Hex4(line, at + 1));
    }
    return true;
}

} // namespace

std::vector<TExpectedLine> ListingWords(const std::string& listingPath) {
    std::ifstream in(listingPath, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // Titles, page headers, equates, directives and comments show no "XXXX-" address: only
    // the lines of words count, whatever stands around them.
    std::vector<TExpectedLine> expected;
    WordsLine l;
    for (const std::string& raw : SplitLines(text)) {
        if (!ReadWordsLine(raw, l)) {
            continue;
        }
        // A line holds no more words than there are addresses before the next line's, be
        // that a line of words or of none (a label's).
        if (!expected.empty()) {
            TExpectedLine& last = expected.back();
            if (l.address > last.address && l.address - last.address < last.words.size()) {
                last.words.resize(l.address - last.address);
            }
        }
        if (!l.words.empty()) {
            expected.push_back(TExpectedLine{0, l.address, l.words});
        }
    }
    return expected;
}

} // namespace marnolt::verify
