// What the program generators share: the random source, the source and listing written
// side by side, and the layout of a source line.
#pragma once

#include "Generator.h"

#include <array>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace marnolt::bench {

/// splitmix64: the same numbers on every platform and library, unlike the distributions
/// of <random>.
class Rng {
public:
    explicit Rng(uint64_t seed) : state_(seed) {}

    uint64_t Next() {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    /// 0 to n - 1; n must not be 0.
    uint32_t Below(uint64_t n) { return static_cast<uint32_t>(Next() % n); }
    bool Percent(uint32_t chance) { return Below(100) < chance; }
    template <typename T, size_t N> const T& Pick(const std::array<T, N>& items) {
        return items[Below(N)];
    }

private:
    uint64_t state_;
};

/// The parts joined. (GCC 12 warns falsely about "literal" + std::string temporaries.)
template <typename... Parts> std::string Cat(const Parts&... parts) {
    std::string s;
    (s.append(std::string_view(parts)), ...);
    return s;
}

/// Four upper-case hexadecimal digits, as the listing prints addresses and words.
std::string Hex4(uint32_t value);

/// Appends a source line and the listing line(s) the assembler printed for it, and keeps
/// the program and data addresses that the listing shows.
class ProgramWriter {
public:
    explicit ProgramWriter(ProgramText& out) : out_(out) {}

    /// An instruction: "AAAA- WWWW WWWW  line" with up to three of its words shown;
    /// wordCount words are counted into the address.
    void Code(std::string_view line, std::initializer_list<uint32_t> words, int wordCount);
    /// An instruction with wordCount made-up words, two of them shown.
    void Code(std::string_view line, int wordCount, Rng& rng);
    /// A line in a false conditional block: listed without address or words.
    void Unassembled(std::string_view line);
    /// A label alone on its line: "AAAA =AAAA   line".
    void Label(std::string_view line);
    /// "name = value" or "name equ value": "0000 =VVVV   line".
    void Equate(std::string_view line, uint32_t value);
    /// A storage directive: the data address, then the line; bytes move the data address.
    void Data(std::string_view line, uint32_t bytes);
    /// Comments, blank lines and directives without code: listed as they stand.
    void Other(std::string_view line);
    /// An org directive for code.
    void Org(std::string_view line, uint32_t address);

    /// Notes that the label name lies at the address the next word takes.
    void Place(const std::string& name) { labels_[name] = address_; }
    /// Notes that the code line just listed selects the page of target by its first count
    /// words (PCLATH bit 3, then bit 4): FixPageWords sets them once the program is written.
    void SelectsPageOf(std::string target, int count) {
        branches_.push_back({lastLine_, std::move(target), count});
    }
    /// Sets the page words of every line SelectsPageOf noted to the page of its target, as
    /// the assembler would: where the target's address is known.
    void FixPageWords();

    int64_t Lines() const { return out_.sourceLines; }
    uint32_t Address() const { return address_; }
    void ExpectError() { ++out_.expectedErrors; }

private:
    void Symbol(uint32_t address, uint32_t value, std::string_view line);
    void Source(std::string_view line);
    void Listing(std::string_view line);

    struct Branch {
        size_t line; // where its listing line starts
        std::string target;
        int count;
    };

    ProgramText& out_;
    std::map<std::string, uint32_t> labels_;
    std::vector<Branch> branches_;
    size_t lastLine_ = 0; // where the last listing line starts
    uint32_t address_ = 0;
    uint32_t dataAddress_ = 0x0C;
    int64_t listingLines_ = 0;
    int64_t page_ = 0;
};

/// How a source line is laid out: tabs between the fields, or blanks up to fixed columns,
/// as editors of the time left them.
struct LineStyle {
    bool tabs = true;
    int mnemonicCase = 0; // 0 lower, 1 upper, 2 capitalised
    bool blankAfterComma = false;

    static LineStyle Random(Rng& rng);
};

/// label, mnemonic, operands and comment joined in the style; each part may be empty.
std::string FormatLine(const LineStyle& style, std::string_view label, std::string_view mnemonic,
                       std::string_view operands, std::string_view comment);

/// A comment, sometimes with tabs inside, always starting with ";".
std::string_view RandomComment(Rng& rng);

/// The realistic program of the given number of source lines.
ProgramText GenerateRealistic(int64_t lines, uint64_t seed);

} // namespace marnolt::bench
