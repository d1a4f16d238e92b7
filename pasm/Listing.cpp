// The listing of an assembly, in the shape of the Parallax assembler's listing, which the
// converter reads: every word of a line, where that listing printed two at most.
#include "Assembler.h"
#include "Expression.h"

#include <unordered_map>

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

/// What the listing shows of one line read: its errors, its words, an equate's value, a DS
/// line's origin.
struct TListedLine {
    std::vector<const TMessage*> errors;
    std::vector<const TLineWords*> words;
    const TSymbol* equate = nullptr;
    int64_t storage = -1;
};

/// Writes one line read: a comment line for each error, then the line behind its first run
/// of words (or an equate's value, a DS line's origin), then its further runs (a RESET's) on
/// lines of their own.
void AddListedLine(std::string& out, const TListedLine& listed, std::string_view source) {
    // The errors, each in a comment line in front of its line: the words a reader takes
    // stand in front of a ";".
    for (const TMessage* e : listed.errors) {
        out += std::string(kErrorMark) + e->text + std::string(kLineEnd);
    }
    std::string prefix;
    size_t firstWords = 0;
    if (listed.equate != nullptr) {
        prefix = "0000 =" + Hex4(listed.equate->value);
    } else if (!listed.words.empty()) {
        prefix = WordsText(*listed.words[0]);
        firstWords = 1;
    } else if (listed.storage >= 0) {
        prefix = Hex4(listed.storage);
    }
    AddLine(out, std::move(prefix), source);
    for (size_t k = firstWords; k < listed.words.size(); ++k) {
        AddLine(out, WordsText(*listed.words[k]), {});
    }
}

/// The table behind the lines: each label's value, as the Parallax assembler lists it.
void AddSymbolTable(std::string& out, const TAssembly& assembly) {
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
}

} // namespace

std::string ListingText(const TAssembly& assembly, std::string_view sourceText) {
    // The lines of the main file by their number; an included file's lines by the count of
    // lines read, each listed where it is read, behind the INCLUDE line it is read through.
    const std::vector<std::string_view> lines = SplitLines(sourceText);
    const size_t n = lines.size();
    std::vector<TListedLine> mainLines(n + 1);
    std::vector<std::vector<const TIncludedLine*>> includedAt(n + 1);
    std::unordered_map<size_t, TListedLine> included;
    for (const TIncludedLine& l : assembly.included) {
        if (l.line >= 1 && l.line <= n) {
            includedAt[l.line].push_back(&l);
            included.try_emplace(l.seq);
        }
    }
    // The entry of the line a thing belongs to: of the main file by its line, of an included
    // file by its count; nullptr for neither.
    const auto entry = [&](bool ofIncluded, size_t line, size_t seq) -> TListedLine* {
        if (ofIncluded) {
            const auto at = included.find(seq);
            return at != included.end() ? &at->second : nullptr;
        }
        return line >= 1 && line <= n ? &mainLines[line] : nullptr;
    };
    for (const TLineWords& w : assembly.lines) {
        if (TListedLine* l = entry(!w.file.empty(), w.line, w.seq)) {
            l->words.push_back(&w);
        }
    }
    for (const TSymbol& s : assembly.symbols) {
        if (TListedLine* l = entry(s.line == 0, s.line, s.seq);
            l != nullptr && s.kind == TSymbolKind::Equate) {
            l->equate = &s;
        }
    }
    for (const TLineOrigin& o : assembly.storage) {
        if (TListedLine* l = entry(o.line == 0, o.line, o.seq)) {
            l->storage = o.address;
        }
    }
    std::string out;
    for (const TMessage& e : assembly.errors) {
        if (TListedLine* l = entry(!e.file.empty(), e.line, e.seq)) {
            l->errors.push_back(&e);
        } else {
            out += std::string(kErrorMark) + e.text + std::string(kLineEnd);
        }
    }
    for (size_t i = 1; i <= n; ++i) {
        AddListedLine(out, mainLines[i], lines[i - 1]);
        for (const TIncludedLine* l : includedAt[i]) {
            AddListedLine(out, included.at(l->seq), l->text);
        }
    }
    out += kLineEnd;
    AddSymbolTable(out, assembly);
    return out;
}

} // namespace marnolt::pasm
