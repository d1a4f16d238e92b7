// The listing of an assembly, in the shape of the Parallax assembler's listing, which the
// converter reads: every word of a line, where that listing printed two at most.
#include "Assembler.h"
#include "Expression.h"

namespace marnolt::pasm {

namespace {

/// Where the source line starts, and the width of a name in the symbol lines.
constexpr size_t kSourceColumn = 20;
constexpr size_t kNameWidth = 16;
/// The listing's line end, as the Parallax assembler wrote it.
constexpr std::string_view kLineEnd = "\r\n";
/// In front of the text of an error.
constexpr std::string_view kErrorMark = ";*** error: ";

std::string Hex4(int64_t v) {
    constexpr std::string_view kDigits = "0123456789ABCDEF";
    std::string s(4, '0');
    for (int i = 3; i >= 0; --i) {
        s[static_cast<size_t>(i)] = kDigits[static_cast<size_t>(v & 0xF)];
        v >>= 4;
    }
    return s;
}

/// The line with its tabs turned into blanks up to every eighth column of the source.
std::string Expanded(std::string_view line) {
    std::string s;
    for (const char c : line) {
        if (c == '\t') {
            s.append(8 - s.size() % 8, ' ');
        } else {
            s += c;
        }
    }
    while (!s.empty() && s.back() == ' ') {
        s.pop_back();
    }
    return s;
}

void PadTo(std::string& s, size_t column) {
    s.append(s.size() < column ? column - s.size() : 1, ' ');
}

std::string WordsText(const TLineWords& words) {
    std::string s = Hex4(words.address) + "-";
    for (const uint16_t w : words.words) {
        s += ' ';
        s += Hex4(w);
    }
    return s;
}

void AddLine(std::string& out, std::string prefix, std::string_view source) {
    const std::string text = Expanded(source);
    if (!text.empty()) {
        PadTo(prefix, kSourceColumn);
        prefix += text;
    }
    out += prefix;
    out += kLineEnd;
}

} // namespace

std::string ListingText(const TAssembly& assembly, std::string_view sourceText) {
    const std::vector<std::string_view> lines = SplitLines(sourceText);
    const size_t n = lines.size();
    std::vector<std::vector<const TLineWords*>> words(n + 1);
    for (const TLineWords& w : assembly.lines) {
        if (w.line >= 1 && w.line <= n) {
            words[w.line].push_back(&w);
        }
    }
    std::vector<const TSymbol*> equates(n + 1, nullptr);
    for (const TSymbol& s : assembly.symbols) {
        if (s.kind == TSymbolKind::Equate && s.line >= 1 && s.line <= n) {
            equates[s.line] = &s;
        }
    }
    std::vector<int64_t> storage(n + 1, -1);
    for (const TLineOrigin& o : assembly.storage) {
        if (o.line >= 1 && o.line <= n) {
            storage[o.line] = o.address;
        }
    }

    // The errors, each in a comment line in front of its line: the words a reader takes stand
    // in front of a ";".
    std::vector<std::vector<const TMessage*>> errors(n + 1);
    std::string out;
    for (const TMessage& e : assembly.errors) {
        if (e.line >= 1 && e.line <= n) {
            errors[e.line].push_back(&e);
        } else {
            out += std::string(kErrorMark) + e.text + std::string(kLineEnd);
        }
    }
    for (size_t i = 1; i <= n; ++i) {
        for (const TMessage* e : errors[i]) {
            out += std::string(kErrorMark) + e->text + std::string(kLineEnd);
        }
        std::string prefix;
        size_t firstWords = 0;
        if (equates[i] != nullptr) {
            prefix = "0000 =" + Hex4(equates[i]->value);
        } else if (!words[i].empty()) {
            prefix = WordsText(*words[i][0]);
            firstWords = 1;
        } else if (storage[i] >= 0) {
            prefix = Hex4(storage[i]);
        }
        AddLine(out, std::move(prefix), lines[i - 1]);
        // Words of a line beyond its first run (an INCLUDE's, a RESET's) on lines of their own.
        for (size_t k = firstWords; k < words[i].size(); ++k) {
            AddLine(out, WordsText(*words[i][k]), {});
        }
    }
    out += kLineEnd;
    for (const TSymbol& s : assembly.symbols) {
        if (s.kind == TSymbolKind::Equate || s.name.find(':') != std::string::npos) {
            continue;
        }
        std::string line = Hex4(s.value) + " =" + Hex4(s.value);
        PadTo(line, kSourceColumn);
        line += s.name;
        PadTo(line, kSourceColumn + kNameWidth);
        out += line + "; symbol";
        out += kLineEnd;
    }
    return out;
}

} // namespace marnolt::pasm
