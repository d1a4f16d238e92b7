// Listing analysis: the instruction words that SPASM chose for long calls, long jumps,
// page sets and skips, and their decoding back into bit instructions.
#include "TForm1.h"

#include "Isa.h"
#include "Tables.h"
#include "Text.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

namespace marnolt {

namespace {

/// What a listing line stands for when it holds a long branch or a skip.
struct LongLine {
    std::string_view kind;    // the group's kind entry
    std::string_view keyword; // the mnemonic, one blank on each side
    bool jumpWordEnds;        // a second word starting with "2" is the CALL/GOTO itself
    std::vector<int32_t> TForm1::*groups;
};

constexpr LongLine kLCallLine{"LCall", " lcall ", true, &TForm1::LCallGroups};
constexpr LongLine kLJmpLine{"LJmp", " ljmp ", true, &TForm1::LJmpGroups};
constexpr LongLine kLSetLine{"LSet", " lset ", false, &TForm1::LSetGroups};
constexpr LongLine kSkipLine{"skip", " skip ", false, &TForm1::SkipGroups};

constexpr std::string_view kNoWord = "ldummy";

/// The hex digits, by value.
constexpr std::string_view kHexDigits = "0123456789ABCDEF";

/// Pos(keyword, s) for a keyword with a blank in front: the search is for its first letter,
/// which few places of a line hold, rather than for the blank, which many do, and only a
/// letter with a blank in front is compared further.
int32_t BlankedWordPos(std::string_view keyword, std::string_view s) {
    const std::string_view letters = keyword.substr(1);
    for (size_t at = s.find(letters[0], 1); at != std::string_view::npos;
         at = s.find(letters[0], at + 1)) {
        if (s[at - 1] == keyword[0] && s.substr(at).starts_with(letters)) {
            return static_cast<int32_t>(at); // the blank's position, counted from 1
        }
    }
    return 0;
}

/// Position of keyword in s when it stands in the code part (no ";" before it), else 0.
int32_t CodeKeyword(std::string_view s, std::string_view keyword) {
    const int32_t at = BlankedWordPos(keyword, s);
    if (at == 0) {
        return 0;
    }
    const int32_t semicolon = Pos(";", s);
    return (semicolon > 0 && semicolon < at) ? 0 : at;
}

/// The first four characters of s, or the placeholder when nothing is there.
std::string_view WordOrNone(std::string_view s) {
    return s.empty() ? kNoWord : s.substr(0, 4);
}

/// The words behind the line's first "- " marker: the first word, and the rest of the
/// line behind it (trimmed), where a second word may stand.
struct MarkedWords {
    std::string_view first;
    std::string_view rest;
};

MarkedWords WordsBehindMarker(std::string_view s, int32_t marker) {
    const std::string_view afterMarker = TrimView(s.substr(static_cast<size_t>(marker) + 1));
    MarkedWords w{WordOrNone(afterMarker), {}};
    if (afterMarker.size() > 5) {
        w.rest = TrimView(afterMarker.substr(5));
    }
    return w;
}

/// The target a line names behind its keyword, which stands at the 1-based position at of
/// the lower-case line s (tabs already blanks): up to the comment, without blanks.
std::string TargetBehind(std::string_view s, int32_t at, std::string_view keyword) {
    std::string_view rest = s.substr(static_cast<size_t>(at) + keyword.size() - 2);
    rest = rest.substr(0, std::min(rest.find(';'), rest.size()));
    std::string target(rest.size(), ' ');
    target.erase(std::remove_copy(rest.begin(), rest.end(), target.begin(), ' '), target.end());
    return target;
}

/// Appends one group of three entries and notes where it starts, and the target its
/// listing line names.
void AddGroup(TForm1& form, const LongLine& kind, std::string_view first, std::string_view second,
              std::string target = {}) {
    (form.*kind.groups).push_back(static_cast<int32_t>(form.LongTable.size()));
    form.LongTable.emplace_back(kind.kind);
    form.LongTable.emplace_back(first);
    form.LongTable.emplace_back(second);
    form.LongTargets.push_back(std::move(target));
}

/// Records a long call, long jump or page set from the lower-case line s (tabs already
/// blanks). Gives the text that a page-set line leaves for the skip test, or nullopt
/// when the line is finished.
std::optional<std::string_view> RecordLong(TForm1& form, const LongLine& kind, std::string_view s) {
    const int32_t at = CodeKeyword(s, kind.keyword);
    if (at == 0) {
        return std::nullopt;
    }
    const int32_t marker = Pos("- ", s);
    if (marker == 0) {
        return s;
    }
    const MarkedWords w = WordsBehindMarker(s, marker);
    const bool noSecond =
        w.rest.empty() || w.rest[0] == 'l' || (kind.jumpWordEnds && w.rest[0] == '2');
    // The line's text stands behind its words; a line of another shape names no target.
    AddGroup(form, kind, w.first, noSecond ? kNoWord : w.rest.substr(0, 4),
             marker < at ? TargetBehind(s, at, kind.keyword) : std::string());
    return w.rest;
}

/// Records a skip line: the keyword as a word of its own in the code part, and a marker.
/// blanked is the lower-case text with its tabs made blanks and a blank added behind, so
/// that a SKIP that ends the line still has a blank behind it.
void RecordSkip(TForm1& form, std::string_view blanked) {
    if (Pos("skip", blanked) == 0) {
        return;
    }
    const int32_t marker = Pos("- ", blanked);
    if (CodeKeyword(blanked, kSkipLine.keyword) == 0 || marker == 0) {
        return;
    }
    AddGroup(form, kSkipLine, WordsBehindMarker(blanked, marker).first, kNoWord);
}

/// Whether one of "lcall", "ljmp", "lset" and "skip" starts at position i, in any case.
bool KeywordAt(std::string_view line, size_t i) {
    const auto at = [line, i](std::string_view word) {
        return i + word.size() <= line.size() && EqualsLower(line.substr(i, word.size()), word);
    };
    if (i + 4 > line.size()) {
        return false;
    }
    const char c = LowerChar(line[i]);
    const char d = LowerChar(line[i + 1]);
    if (c == 'l') {
        return (d == 'c' && at("lcall")) || (d == 'j' && at("ljmp")) || (d == 's' && at("lset"));
    }
    return c == 's' && d == 'k' && at("skip");
}

/// Whether the bytes a, b may be the first two letters of a keyword: "lc", "lj", "ls" or "sk",
/// in either case. Setting the 32 bit folds "L" to "l" and so on, and no other ASCII byte
/// onto these letters (a byte above 127 it may take for one, which costs a look, no more).
inline uint8_t IsKeywordPair(char a, char b) {
    const auto x = static_cast<uint8_t>(a | 0x20);
    const auto y = static_cast<uint8_t>(b | 0x20);
    const uint8_t afterL = static_cast<uint8_t>(y == 'c') | static_cast<uint8_t>(y == 'j') |
                           static_cast<uint8_t>(y == 's');
    return (static_cast<uint8_t>(x == 'l') & afterL) |
           (static_cast<uint8_t>(x == 's') & static_cast<uint8_t>(y == 'k'));
}

/// A mark: what the reading of the listing looks for, an "=" (every symbol line holds one)
/// or the first two letters of a keyword. A line without a mark needs no look at all.
inline uint8_t IsMark(char a, char b) {
    return static_cast<uint8_t>(a == '=') | IsKeywordPair(a, b);
}

/// The marks of a text (IsMark), found a window of bytes at a time: the marks of a whole
/// window are worked out in one loop that the compiler turns into wide compares and stores,
/// and their map is then searched with memchr. The bytes between marks, most of a listing,
/// thus cost little more than a copy.
class TMarkFinder {
public:
    explicit TMarkFinder(std::string_view text) : text_(text) {}

    /// Where the first mark at or after from stands, or npos.
    size_t Next(size_t from) {
        while (from < text_.size()) {
            if (from < base_ || from >= base_ + count_) {
                Map(from);
            }
            const size_t at = from - base_;
            const void* hit = std::memchr(map_.data() + at, 1, count_ - at);
            if (hit != nullptr) {
                return base_ + static_cast<size_t>(static_cast<const uint8_t*>(hit) - map_.data());
            }
            from = base_ + count_;
        }
        return std::string_view::npos;
    }

private:
    static constexpr size_t kWindow = 4096;

    /// Works out the marks of the window that starts at from.
    void Map(size_t from) {
        base_ = from;
        count_ = std::min(kWindow, text_.size() - from);
        const char* t = text_.data() + base_;
        // Each mark looks at the byte behind it, which the text's last byte does not have.
        const size_t paired = base_ + count_ < text_.size() ? count_ : count_ - 1;
        for (size_t k = 0; k < paired; ++k) {
            map_[k] = IsMark(t[k], t[k + 1]);
        }
        if (paired < count_) {
            map_[paired] = IsMark(t[paired], '\0');
        }
    }

    std::string_view text_;
    size_t base_ = 0;
    size_t count_ = 0;
    std::array<uint8_t, kWindow> map_;
};

bool IsLineEnd(char c) {
    return c == '\n' || c == '\r';
}

/// Where the line of the byte at `at` starts: behind the last LF or CR in front of it, and
/// no further back than from.
size_t LineStart(std::string_view text, size_t from, size_t at) {
    // A symbol line starts with the address of its "=", "HHHH =": a look at the five bytes in
    // front tells whether that "=" is the byte at `at`.
    if (at >= 5 && text[at - 1] == ' ' && (at == 5 || IsLineEnd(text[at - 6])) &&
        std::all_of(text.begin() + static_cast<ptrdiff_t>(at - 5),
                    text.begin() + static_cast<ptrdiff_t>(at - 1), IsHexDigit)) {
        return at - 5;
    }
    // Else memrchr searches back in wide steps, as memchr does forward.
    size_t start = from;
    for (const char end : {'\n', '\r'}) {
        if (const void* found = memrchr(text.data() + start, end, at - start)) {
            start = static_cast<size_t>(static_cast<const char*>(found) - text.data()) + 1;
        }
    }
    return start;
}

/// Calls f(line, mark, semicolon) for each line of text that holds a mark in its code part
/// (in front of its first ";"), in order: mark is where the line's first mark stands in it,
/// semicolon where its first ";" does (npos for none). A line ends at CR LF, CR or LF, as
/// text::ForEachLine has it; the lines without a mark, most of a listing, are passed over
/// without being cut out, and so are the lines whose first mark stands in a comment.
template <typename F> void ForEachMarkedLine(std::string_view text, F&& f) {
    // The line's end is the next CR or LF: each is searched for again only once the marks
    // have passed it, so that a text without a CR searches for one once.
    size_t feed = std::min(text.find('\n'), text.size());
    size_t ret = std::min(text.find('\r'), text.size());
    TMarkFinder marks(text);
    size_t from = 0;
    for (size_t mark = marks.Next(from); mark != std::string_view::npos;) {
        // Each search starts at a line end, so that the mark is its line's first, and the
        // line's start is near in front of it.
        const size_t start = LineStart(text, from, mark);
        if (feed < mark) {
            feed = std::min(text.find('\n', mark), text.size());
        }
        if (ret < mark) {
            ret = std::min(text.find('\r', mark), text.size());
        }
        const size_t end = std::min(feed, ret);
        const std::string_view line = text.substr(start, end - start);
        const size_t semicolon = line.find(';');
        if (semicolon == std::string_view::npos || semicolon > mark - start) {
            f(line, mark - start, semicolon);
        }
        from = end;
        mark = marks.Next(from);
    }
}

/// Whether text, the code part of a line from its first mark on, holds a keyword. A keyword
/// that only a comment holds leads to no group: every record needs its keyword in front of
/// the first ";".
bool HoldsKeyword(std::string_view text) {
    for (size_t i = 0; i + 4 <= text.size(); ++i) {
        if (IsKeywordPair(text[i], text[i + 1]) != 0 && KeywordAt(text, i)) {
            return true;
        }
    }
    return false;
}

/// Every byte in lower case, with the tab made a blank: how the records read a line.
constexpr std::array<char, 256> kLowerBlanked = [] {
    std::array<char, 256> bytes = text::kLowerChars;
    bytes[static_cast<unsigned char>('\t')] = ' ';
    return bytes;
}();

/// Sets s to line in lower case with its tabs made blanks, in the room s already has.
void AssignLowerBlanked(std::string& s, std::string_view line) {
    s.resize(line.size());
    for (size_t i = 0; i < line.size(); ++i) {
        s[i] = kLowerBlanked[static_cast<unsigned char>(line[i])];
    }
}

/// Which of the long branches' keywords the lower-case text holds anywhere, comment and all.
struct TLongWords {
    bool lcall = false;
    bool ljmp = false;
    bool lset = false;
};

TLongWords LongWordsIn(std::string_view s) {
    TLongWords words;
    for (size_t at = s.find('l'); at != std::string_view::npos; at = s.find('l', at + 1)) {
        const std::string_view rest = s.substr(at + 1);
        words.lcall = words.lcall || rest.starts_with("call");
        words.ljmp = words.ljmp || rest.starts_with("jmp");
        words.lset = words.lset || rest.starts_with("set");
    }
    return words;
}

/// Records the group of a listing line, when it has one. keywordPart is the line's code part
/// from its first mark on, and s room for the line's text, kept from line to line.
void ScanListingLine(TForm1& form, std::string_view line, std::string_view keywordPart,
                     std::string& s) {
    // Every group's words stand behind a "- " marker: a line without a "-" has none.
    if (line.find('-') == std::string_view::npos || !HoldsKeyword(keywordPart)) {
        return;
    }
    AssignLowerBlanked(s, line);
    // A line that holds "lcall" or "ljmp" anywhere in its code (a label too) is only ever a
    // long call or jump line; one that holds "lset" passes what is left behind its first word
    // to the skip test. Its comment does not count: "skip ; not an lcall" is a skip.
    const int32_t comment = CommentStart(s);
    const TLongWords words = LongWordsIn(std::string_view(s).substr(
        0, comment > 0 ? static_cast<size_t>(comment - 1) : std::string_view::npos));
    if (words.lcall || words.ljmp) {
        RecordLong(form, words.lcall ? kLCallLine : kLJmpLine, s);
        return;
    }
    if (words.lset) {
        if (const auto rest = RecordLong(form, kLSetLine, s)) {
            RecordSkip(form, std::string(*rest) + ' ');
        }
        return;
    }
    s += ' ';
    RecordSkip(form, s);
}

/// The word a listing prints as four hex digits; nullopt for anything else.
std::optional<uint16_t> ListedWord(std::string_view w) {
    if (w.size() != 4 || !std::all_of(w.begin(), w.end(), IsHexDigit)) {
        return std::nullopt;
    }
    int value = 0;
    for (const char c : w) {
        value = value * 16 + HexValue(c);
    }
    return static_cast<uint16_t>(value);
}

/// A page bit that a listed word clears or sets: the bit of the address it stands for.
struct TPageBit {
    uint32_t addressBit;
    bool set;
};

/// The page bit of a listed BCF or BSF: PCLATH bit 3 or 4 (address bit 11 or 12) on the
/// 14-bit cores, STATUS bit 5 or 6 (address bit 9 or 10) on the 12-bit one; nullopt for
/// any other word.
std::optional<TPageBit> ListedPageBit(std::span<const isa::TCore> cores, std::string_view w) {
    const std::optional<uint16_t> word = ListedWord(w);
    for (const isa::TCore core : cores) {
        const std::optional<isa::TDecoded> d = word ? isa::Decode(*word, core) : std::nullopt;
        if (!d || d->instruction->operands != isa::TOperands::Bit ||
            (d->instruction->mnemonic != "bcf" && d->instruction->mnemonic != "bsf")) {
            continue;
        }
        const bool twelve = core == isa::TCore::Twelve;
        const int b = d->fields.b;
        if (d->fields.f == (twelve ? 0x03 : 0x0A) && b >= (twelve ? 5 : 3) &&
            b <= (twelve ? 6 : 4)) {
            return TPageBit{static_cast<uint32_t>(b + (twelve ? 4 : 8)),
                            d->instruction->mnemonic == "bsf"};
        }
    }
    return std::nullopt;
}

/// A program address as a listing prints it, with the "h" of a hex number: "0800h".
std::string ListedAddress(uint32_t address) {
    std::string s = "0000h";
    for (size_t i = 4; i-- > 0; address >>= 4) {
        s[i] = kHexDigits[address & 0xF];
    }
    return s;
}

/// Makes room in the tables that a read of the listing fills.
void ReserveListingEntries(TForm1& form, const std::string& listName, bool labels, bool branches) {
    const size_t entries = TableRoomFor(listName);
    if (labels) {
        form.SymbolTable.reserve(form.SymbolTable.size() + entries);
    }
    if (branches) {
        form.LongTable.reserve(entries);
    }
}

} // namespace

bool TForm1::FindLInstructs() {
    return ReadListing(false, true);
}

bool TForm1::ReadListing(bool labels, bool branches) {
    if (branches) {
        LongTable.clear();
        LongCursor = 0;
        LCallGroups.clear();
        LJmpGroups.clear();
        LSetGroups.clear();
        SkipGroups.clear();
        SkipCursor = 0;
        LongTargets.clear();
    }
    const std::string listName = ListFileName();
    if (!FileExists(listName)) {
        ShowRunMessage(TRunEvent::ListingMissing, MessageKind::Error,
                       std::string(ListingProblem(listName)));
        return false;
    }
    ReserveListingEntries(*this, listName, labels, branches);
    bool anyLine = false;
    std::string lineText;
    ForEachFileText(listName, [&](std::string_view text) {
        anyLine = anyLine || !text.empty();
        ForEachMarkedLine(text, [&](std::string_view line, size_t mark, size_t semicolon) {
            // Both look at the code part only: a symbol's "=" and a keyword stand in front
            // of the first ";", and a symbol line has one. Nothing in front of the mark is
            // a mark.
            const std::string_view code = line.substr(0, std::min(semicolon, line.size()));
            if (labels && semicolon != std::string_view::npos &&
                (line[mark] == '=' || code.find('=', mark) != std::string_view::npos)) {
                ExtractLabelOrEquate(line);
            }
            if (branches) {
                ScanListingLine(*this, line, code.substr(mark), lineText);
            }
        });
    });
    if (labels && !anyLine) {
        ShowRunMessage(TRunEvent::Refusal, MessageKind::Error, std::string(kListFileEmpty));
        return false;
    }
    return true;
}

std::string TForm1::ForeignListingLine(size_t group) const {
    if (group / 3 >= LongTargets.size() || group >= LongTable.size()) {
        return {}; // a table filled otherwise than from a listing
    }
    const std::string& listed = LongTargets[group / 3];
    const LongLine* kind = nullptr;
    for (const LongLine* k : {&kLCallLine, &kLJmpLine, &kLSetLine}) {
        kind = LongTable[group] == k->kind ? k : kind;
    }
    if (listed.empty() || kind == nullptr) {
        return {};
    }
    const std::string target = TargetAsRead(kind->keyword);
    if (target != listed) {
        return "the listing has " +
               text::UpperCase(kind->keyword.substr(1, kind->keyword.size() - 2)) + " '" + listed +
               "' here: it is not the listing of this source";
    }
    return StalePageBits(group, target);
}

std::string TForm1::TargetAsRead(std::string_view keyword) const {
    // The line as the source has it: its names before any renaming, as the listing
    // prints them.
    const std::string_view line = LineAsRead.empty() ? CurrentLine : LineAsRead;
    std::string s(line.size() + 2, ' ');
    for (size_t i = 0; i < line.size(); ++i) {
        s[i + 1] = kLowerBlanked[static_cast<unsigned char>(line[i])];
    }
    const int32_t at = CodeKeyword(s, keyword);
    return at > 0 ? TargetBehind(s, at, keyword) : std::string();
}

bool TForm1::RejectUpperHalfCall(std::string_view keyword) {
    if (!TwelveBitPart) {
        return true;
    }
    // A CALL of the 12-bit core holds eight bits of its target: the ninth is 0, and a
    // target in the upper half of its page would be called in the lower half.
    const std::string target = TargetAsRead(keyword);
    const std::optional<uint32_t> address = LabelAddress(target);
    if (!address || (*address & 0x100) == 0) {
        return true;
    }
    FailReason = "CALL target '" + target + "' (" + ListedAddress(*address) +
                 ") lies in the upper half of its page";
    return false;
}

std::string TForm1::StalePageBits(size_t group, const std::string& target) const {
    // The address bits the group's page words give, and which of them are set.
    uint32_t given = 0;
    uint32_t set = 0;
    for (size_t k = group + 1; k <= group + 2 && k < LongTable.size(); ++k) {
        if (const std::optional<TPageBit> bit = ListedPageBit(ListingCores(), LongTable[k])) {
            given |= uint32_t{1} << bit->addressBit;
            set |= bit->set ? uint32_t{1} << bit->addressBit : 0;
        }
    }
    if (given == 0) {
        return {};
    }
    // A listing of this source gives the page bits of the address the source places the
    // target at.
    const std::optional<uint32_t> address = LabelAddress(target);
    if (!address || (*address & given) == set) {
        return {};
    }
    return "the listing selects the page of " + ListedAddress(set) + " for '" + target +
           "', which the source places at " + ListedAddress(*address) +
           ": it is not the listing of this source";
}

std::string TForm1::HexToBin(char c) const {
    static constexpr std::array<std::string_view, 16> kNibbles = {
        "0000", "0001", "0010", "0011", "0100", "0101", "0110", "0111",
        "1000", "1001", "1010", "1011", "1100", "1101", "1110", "1111"};
    const char u = UpperChar(c);
    if (u >= '0' && u <= '9') {
        return std::string(kNibbles[static_cast<size_t>(u - '0')]);
    }
    if (u >= 'A' && u <= 'F') {
        return std::string(kNibbles[static_cast<size_t>(u - 'A' + 10)]);
    }
    return {};
}

std::string TForm1::BinToHex(std::string_view digits, int32_t form) const {
    // Nibble by nibble from the right, so that no length of input can overflow.
    std::string hex;
    for (size_t end = digits.size(); end > 0;) {
        const size_t begin = end >= 4 ? end - 4 : 0;
        int value = 0;
        for (size_t k = begin; k < end; ++k) {
            value = value * 2 + (digits[k] == '1' ? 1 : 0);
        }
        hex.insert(hex.begin(), kHexDigits[static_cast<size_t>(value)]);
        end = begin;
    }
    const size_t minDigits = form != 0 ? 2 : 1;
    const size_t firstKept = std::min(hex.find_first_not_of('0'), hex.size());
    hex.erase(0, std::min(firstKept, hex.size() >= minDigits ? hex.size() - minDigits : 0));
    if (hex.size() < minDigits) {
        hex.insert(0, minDigits - hex.size(), '0');
    }
    return form != 0 ? "0x" + hex : hex + "h";
}

namespace {

/// The 12-bit bit-clear word whose low byte is given: "bbbf ffff".
std::optional<isa::TDecoded> TwelveBitLowByte(int lowByte) {
    return isa::Decode(static_cast<uint16_t>(0x400 | lowByte), isa::TCore::Twelve);
}

/// A bit instruction as the listing's words are written out: the mnemonic, the register as
/// two hex digits behind "0x", the bit as one behind which stands "h".
std::string BitInstructionText(std::string_view mnemonic, const isa::TFields& fields) {
    std::string text(mnemonic);
    text += "0x";
    text += kHexDigits[static_cast<size_t>(fields.f >> 4)];
    text += kHexDigits[static_cast<size_t>(fields.f & 0xF)];
    text += ", ";
    text += kHexDigits[static_cast<size_t>(fields.b)];
    text += 'h';
    return text;
}

std::string ListedBitInstruction(std::span<const isa::TCore> cores, std::string_view w,
                                 std::string_view ifClear, std::string_view ifSet,
                                 bool twelveBitPageWords) {
    // Any of the four bit instructions of the 14-bit cores, named ifClear or ifSet by the bit
    // that tells BCF from BSF and BTFSC from BTFSS; on the 12-bit core, whose page bits are
    // cleared and set only, BCF and BSF alone.
    const std::optional<uint16_t> word = ListedWord(w);
    for (const isa::TCore core : cores) {
        const std::optional<isa::TDecoded> d = word ? isa::Decode(*word, core) : std::nullopt;
        if (!d || d->instruction->operands != isa::TOperands::Bit) {
            continue;
        }
        const std::string_view m = d->instruction->mnemonic;
        if (core == isa::TCore::Twelve && (!twelveBitPageWords || (m != "bcf" && m != "bsf"))) {
            continue;
        }
        return BitInstructionText(m == "bsf" || m == "btfss" ? ifSet : ifClear, d->fields);
    }
    return {};
}

} // namespace

std::span<const isa::TCore> TForm1::ListingCores() const {
    // The processor's core reads its words. Without one, the words of the two cores' bit
    // instructions do not overlap (12 bits against 01 xxxx xxxx xxxx): a word is read by
    // the layout it fits.
    static constexpr isa::TCore kEachCore[] = {isa::TCore::Twelve, isa::TCore::Fourteen,
                                               isa::TCore::Enhanced};
    static constexpr isa::TCore kEitherCore[] = {isa::TCore::Fourteen, isa::TCore::Twelve};
    if (Chip != nullptr) {
        return {&kEachCore[static_cast<size_t>(isa::CoreOf(Chip->coreBits, Chip->enhanced))], 1};
    }
    return kEitherCore;
}

bool TForm1::IsTwelveBitWord(std::string_view w) const {
    if (Chip != nullptr && isa::CoreOf(Chip->coreBits, Chip->enhanced) != isa::TCore::Twelve) {
        return false;
    }
    const std::optional<uint16_t> word = ListedWord(w);
    return word && *word >> isa::kWordBits[static_cast<size_t>(isa::TCore::Twelve)] == 0;
}

std::string TForm1::ExtractFile(std::string_view w) const {
    const int high = HexValue(At(w, 3));
    const int low = HexValue(At(w, 4));
    if (high < 0 || low < 0) {
        return {};
    }
    return BitInstructionText("", TwelveBitLowByte(high << 4 | low)->fields).substr(0, 4);
}

std::string TForm1::ExtractBits(std::string_view w) const {
    const int high = HexValue(At(w, 3));
    if (high < 0) {
        return {};
    }
    return BitInstructionText("", TwelveBitLowByte(high << 4)->fields).substr(6);
}

std::string TForm1::DecodeBitWord(std::string_view w, std::string_view ifClear,
                                  std::string_view ifSet) const {
    return ListedBitInstruction(ListingCores(), w, ifClear, ifSet, false);
}

std::string TForm1::ExtractLHexCode(std::string_view w) const {
    return ListedBitInstruction(ListingCores(), w, "BCF ", "BSF ", true);
}

} // namespace marnolt
