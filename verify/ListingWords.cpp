// The words a Parallax listing shows, matched to the source lines they were made of.
#include "Gpasm.h"
#include "Verify.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <optional>

namespace marnolt::verify {

namespace {

/// Where the source text starts on a listing line: column 21, after the address and words.
constexpr size_t kTextColumn = 20;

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

/// One listing line: its address and words when it shows some, and the texts it may show
/// of its source line, most words first (a word beyond column 20 may be the start of the
/// source text when the line shows many words).
struct ListingLine {
    std::optional<uint32_t> address;
    std::vector<uint16_t> words;
    std::vector<std::pair<size_t, std::string>> texts; // words taken, normalised text
};

ListingLine ReadListingLine(std::string_view line) {
    ListingLine l;
    // "0000- 30FE 0066     start ...": an instruction with its words
    if (IsHex4(line, 0) && line.size() > 4 && line[4] == '-') {
        l.address = Hex4(line, 0);
        size_t at = 5;
        while (at < line.size() && line[at] == ' ' && IsHex4(line, at + 1) &&
               (at + 5 == line.size() || at + 5 == kTextColumn || line[at + 5] == ' ')) {
            l.words.push_back(Hex4(line, at + 1));
            at += 5;
        }
        for (size_t taken = l.words.size();; --taken) {
            const size_t from = std::max(5 + 5 * taken, kTextColumn);
            l.texts.emplace_back(taken, NormalizeBlanks(line.substr(std::min(from, line.size()))));
            if (taken <= 3 || taken == 0) {
                break;
            }
        }
        return l;
    }
    // "0000 =000C  count = 0Ch", a comment, a directive, a blank line: the text only.
    l.texts.emplace_back(0, NormalizeBlanks(line.substr(std::min(kTextColumn, line.size()))));
    return l;
}

} // namespace

std::vector<TExpectedLine> ListingWords(const std::string& listingPath,
                                        const std::vector<std::string>& sourceLines) {
    std::ifstream in(listingPath, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::vector<std::string> source;
    source.reserve(sourceLines.size());
    for (const std::string& s : sourceLines) {
        source.push_back(NormalizeBlanks(s));
    }
    std::vector<TExpectedLine> expected;
    size_t next = 0;     // the source line (from 0) the next listing line should show
    size_t lastLine = 0; // the source line (from 1) of the last line matched, 0 before any
    for (const std::string& raw : SplitLines(text)) {
        ListingLine l = ReadListingLine(raw);
        std::optional<size_t> match;
        size_t taken = l.words.size();
        // The line that follows comes first; a line with words may also skip source lines
        // the listing leaves out. An empty text never skips: page headers hold blank lines.
        for (const auto& [k, t] : l.texts) {
            if (next < source.size() && source[next] == t) {
                match = next;
                taken = k;
                break;
            }
        }
        if (!match && l.address) {
            for (size_t i = next + 1; i < source.size() && !match; ++i) {
                for (const auto& [k, t] : l.texts) {
                    if (!t.empty() && source[i] == t) {
                        match = i;
                        taken = k;
                        break;
                    }
                }
            }
        }
        if (match) {
            next = *match + 1;
            lastLine = *match + 1;
        }
        l.words.resize(taken);
        if (!l.address || l.words.empty()) {
            continue;
        }
        // Words of a line no source line shows (an included file's) belong to the source
        // line before them, the INCLUDE.
        const size_t line = lastLine != 0 ? lastLine : 1;
        expected.push_back(TExpectedLine{line, *l.address, std::move(l.words)});
    }
    return expected;
}

} // namespace marnolt::verify
