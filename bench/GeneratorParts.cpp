// The source and listing writer and the line layout shared by the program generators.
#include "GeneratorParts.h"

#include <cerrno>
#include <cstdio>

namespace marnolt::bench {

namespace {

constexpr std::string_view kCrLf = "\r\n";
/// Listing lines per page; each page starts with a form feed and a title line.
constexpr int64_t kPageLines = 56;
/// Blanks in front of a listed line that has no address.
constexpr std::string_view kNoAddress = "                 ";

void AppendHex4(std::string& s, uint32_t value) {
    static constexpr std::string_view kDigits = "0123456789ABCDEF";
    for (int shift = 12; shift >= 0; shift -= 4) {
        s += kDigits[(value >> shift) & 0xF];
    }
}

void PadTo(std::string& s, size_t column) {
    s.append(s.size() < column ? column - s.size() : 1, ' ');
}

std::string Cased(std::string_view mnemonic, int mnemonicCase) {
    std::string m(mnemonic);
    for (size_t i = 0; i < m.size(); ++i) {
        if ((mnemonicCase == 1 || (mnemonicCase == 2 && i == 0)) && m[i] >= 'a' && m[i] <= 'z') {
            m[i] = static_cast<char>(m[i] - 'a' + 'A');
        }
    }
    return m;
}

std::string Spaced(std::string_view operands) {
    std::string s;
    for (const char c : operands) {
        s += c;
        if (c == ',') {
            s += ' ';
        }
    }
    return s;
}

} // namespace

std::string Hex4(uint32_t value) {
    std::string s;
    AppendHex4(s, value);
    return s;
}

void ProgramWriter::Source(std::string_view line) {
    out_.source += line;
    out_.source += kCrLf;
    ++out_.sourceLines;
}

void ProgramWriter::Listing(std::string_view line) {
    if (listingLines_ % kPageLines == 0) {
        ++page_;
        out_.listing += "\fPIC16C84 program listing                                  Page ";
        out_.listing += std::to_string(page_);
        out_.listing += kCrLf;
        out_.listing += kCrLf;
    }
    ++listingLines_;
    lastLine_ = out_.listing.size();
    out_.listing += line;
    out_.listing += kCrLf;
}

void ProgramWriter::Code(std::string_view line, std::initializer_list<uint32_t> words,
                         int wordCount) {
    std::string l;
    l.reserve(line.size() + 24);
    AppendHex4(l, address_);
    l += "-";
    int shown = 0;
    for (const uint32_t w : words) {
        if (shown++ == 3) {
            break;
        }
        l += ' ';
        AppendHex4(l, w);
    }
    l += "  ";
    l += line;
    Listing(l);
    Source(line);
    address_ = (address_ + static_cast<uint32_t>(wordCount)) & 0x1FFF;
}

void ProgramWriter::Code(std::string_view line, int wordCount, Rng& rng) {
    const uint32_t first = rng.Below(0x4000);
    const uint32_t second = rng.Below(0x4000);
    if (wordCount == 1) {
        Code(line, {first}, 1);
    } else {
        Code(line, {first, second}, wordCount);
    }
}

void ProgramWriter::FixPageWords() {
    // "AAAA- WWWW WWWW": each word behind the address, its "-" and a blank.
    constexpr size_t kFirstWord = 6;
    constexpr size_t kWordStep = 5;
    for (const Branch& b : branches_) {
        const auto at = labels_.find(b.target);
        if (at == labels_.end()) {
            continue;
        }
        for (int k = 0; k < b.count; ++k) {
            const uint32_t bit = 3 + static_cast<uint32_t>(k);
            const bool set = ((at->second >> (bit + 8)) & 1) != 0;
            const std::string word = Hex4((set ? 0x1400u : 0x1000u) | bit << 7 | 0x0Au);
            out_.listing.replace(b.line + kFirstWord + kWordStep * static_cast<size_t>(k), 4, word);
        }
    }
}

void ProgramWriter::Unassembled(std::string_view line) {
    Listing(std::string(kNoAddress) + std::string(line));
    Source(line);
}

void ProgramWriter::Label(std::string_view line) {
    Symbol(address_, address_, line);
}

void ProgramWriter::Equate(std::string_view line, uint32_t value) {
    Symbol(0, value, line);
}

/// A symbol line of the listing, "AAAA =VVVV   name ...", and its source line.
void ProgramWriter::Symbol(uint32_t address, uint32_t value, std::string_view line) {
    std::string l;
    AppendHex4(l, address);
    l += " =";
    AppendHex4(l, value);
    l += "   ";
    l += line;
    Listing(l);
    Source(line);
}

void ProgramWriter::Data(std::string_view line, uint32_t bytes) {
    std::string l;
    AppendHex4(l, dataAddress_);
    l += "             ";
    l += line;
    Listing(l);
    Source(line);
    dataAddress_ = (dataAddress_ + bytes) & 0x1FF;
}

void ProgramWriter::Other(std::string_view line) {
    Listing(line.empty() ? std::string() : std::string(kNoAddress) + std::string(line));
    Source(line);
}

void ProgramWriter::Org(std::string_view line, uint32_t address) {
    address_ = address & 0x1FFF;
    Other(line);
}

LineStyle LineStyle::Random(Rng& rng) {
    LineStyle style;
    style.tabs = rng.Percent(70);
    const uint32_t c = rng.Below(100);
    style.mnemonicCase = c < 85 ? 0 : c < 97 ? 1 : 2;
    style.blankAfterComma = rng.Percent(8);
    return style;
}

std::string FormatLine(const LineStyle& style, std::string_view label, std::string_view mnemonic,
                       std::string_view operands, std::string_view comment) {
    std::string s(label);
    const std::string m = Cased(mnemonic, style.mnemonicCase);
    const std::string ops = style.blankAfterComma ? Spaced(operands) : std::string(operands);
    if (style.tabs) {
        if (!m.empty()) {
            s += '\t';
            s += m;
        }
        if (!ops.empty()) {
            s += '\t';
            s += ops;
        }
        if (!comment.empty()) {
            s += ops.empty() ? "\t\t" : "\t";
            s += comment;
        }
        return s;
    }
    if (!m.empty()) {
        PadTo(s, 8);
        s += m;
    }
    if (!ops.empty()) {
        PadTo(s, 16);
        s += ops;
    }
    if (!comment.empty()) {
        PadTo(s, 32);
        s += comment;
    }
    return s;
}

std::string_view RandomComment(Rng& rng) {
    static constexpr std::array<std::string_view, 20> kComments = {
        "; loop counter",
        "; wait for the\ttimer",
        "; next byte",
        "; skip if clear",
        "; set up the port",
        "; carry\tout",
        "; table of characters",
        "; x = x + 1",
        "; save W",
        "; restore status",
        "; bank 1",
        "; read the switch",
        "; debounce\t\t(20 ms)",
        "; send one bit",
        "; ring buffer",
        "; count down to zero",
        "; high nibble first",
        ";ok",
        "; check the\tedge",
        "; 9600 baud at 4 MHz",
    };
    return rng.Pick(kComments);
}

bool WriteProgram(const std::string& base, const ProgramText& text) {
    const auto write = [](const std::string& name, const std::string& bytes) {
        std::FILE* f = std::fopen(name.c_str(), "wb");
        if (f == nullptr) {
            return false;
        }
        const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
        const int err = errno;
        const bool closed = std::fclose(f) == 0;
        errno = ok ? errno : err;
        return ok && closed;
    };
    return write(base + ".src", text.source) && write(base + ".lst", text.listing);
}

} // namespace marnolt::bench
