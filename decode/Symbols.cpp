// The symbol table: default bit names, labels and equates from the listing, lookups,
// and the scoped names of local labels.
#include "TForm1.h"

#include "Aside.h"
#include "Tables.h"
#include "Text.h"

#include <algorithm>
#include <cstring>

namespace marnolt {

void TForm1::AddSymbol(std::string name, std::string value) {
    const auto index = static_cast<int32_t>(SymbolTable.size());
    SymbolTable.push_back(std::move(name));
    SymbolIndex.Add(SymbolTable.back(), index, SymbolTable); // the earliest entry stays
    SymbolTable.push_back(std::move(value));
}

void TForm1::SeedSymbolTable() {
    std::string_view reg;
    for (const std::string_view line : Defaultmemo) {
        if (!line.empty() && line[0] == ':') {
            reg = line.substr(1);
        } else {
            AddSymbol(std::string(line), std::string(reg) + "." + std::string(line));
        }
    }
}

int32_t TForm1::TestIfLabelExists(std::string_view name) const {
    // Names are short: fold them on the stack rather than in a new string.
    char buffer[64];
    std::string folded;
    std::string_view key;
    if (name.size() <= sizeof buffer) {
        for (size_t i = 0; i < name.size(); ++i) {
            buffer[i] = LowerChar(name[i]);
        }
        key = std::string_view(buffer, name.size());
    } else {
        folded = LowerCase(name);
        key = folded;
    }
    return tables_->SymbolIndex.Find(key, tables_->SymbolTable);
}

std::string TForm1::LocalLoop(std::string_view text) const {
    const int32_t colon = Pos(":", text);
    if (colon == 0) {
        return std::string(text);
    }
    std::string changed(text);
    changed[static_cast<size_t>(colon) - 1] = '_';
    return colon == 1 ? ScopeLabel + changed : changed;
}

bool TForm1::ExtractLabelsAndEquates() {
    const std::string listName = ListFileName();
    if (!FileExists(listName)) {
        services_.ShowMessage(MessageKind::Error, std::string(kListFileMissing));
        return false;
    }
    longScan_ = {}; // a scan still running reads the text about to be replaced
    ListingText = ReadWholeFile(listName);
    ListingTextKept = true;
    // The second pass only reads the text and fills tables of its own: its first half runs
    // beside this pass, and FindLInstructs scans the rest and takes the result. The halves
    // meet at the start of a line.
    const std::string_view listing = ListingText.view();
    size_t split = static_cast<size_t>(
        FindLineEnd(listing.data() + listing.size() / 2, listing.data() + listing.size()) -
        listing.data());
    if (split < listing.size()) {
        split += listing.substr(split, 2) == "\r\n" ? 2 : 1;
    }
    longScanEnd_ = split;
    longScan_ = RunAside([first = listing.substr(0, longScanEnd_), roomFor = listing.size()] {
        return ScanLongLines(first, roomFor);
    });
    // Room for names and values at the rate a dense listing holds them, so that the table
    // is not moved as it grows; memory not filled costs nothing.
    SymbolTable.reserve(SymbolTable.size() + ListingText.size() / 32);
    // Only a line with "=" in it can define a name.
    const auto findEquals = [](const char* p, const char* end) {
        const void* at = std::memchr(p, '=', static_cast<size_t>(end - p));
        return at != nullptr ? static_cast<const char*>(at) : end;
    };
    ForEachLineWith(ListingText.view(), findEquals,
                    [this](std::string_view line) { ExtractLabelOrEquate(line); });
    const bool anyLine = !ListingText.empty(); // any text holds a line
    if (!anyLine) {
        services_.ShowMessage(MessageKind::Error, std::string(kListFileEmpty));
    }
    return anyLine;
}

void TForm1::ExtractLabelOrEquate(std::string_view line) {
    // Shape: "... =HHHH<blank> name [= | equ value] ... ; ..."
    const std::string_view trimmed = TrimView(line);
    const int32_t p = Pos("=", trimmed);
    if (p <= 1 || p == Length(trimmed) || At(trimmed, p + 1) == '=') {
        return;
    }
    const int32_t q = Pos(";", trimmed);
    if (q <= p) {
        return;
    }
    for (int32_t k = p + 1; k <= p + 4; ++k) {
        if (!IsHexDigit(At(trimmed, k))) {
            return;
        }
    }
    const std::string hex = LowerCase(trimmed.substr(static_cast<size_t>(p), 4));

    std::string s(trimmed.substr(static_cast<size_t>(p) + 4));
    for (char& c : s) {
        if (c == '\t') {
            c = ' ';
        }
    }
    if (s.empty() || s[0] != ' ') {
        return;
    }
    std::string_view rest = TrimBlanksView(s);
    const size_t nameEnd = std::min(rest.find(' '), rest.size());
    std::string name = LowerCase(rest.substr(0, nameEnd));
    rest = TrimBlanksView(rest.substr(nameEnd));
    const size_t wordEnd = std::min(rest.find(' '), rest.size());
    const std::string word = LowerCase(rest.substr(0, wordEnd));

    std::string value = hex;
    if (word == "=" || word == "equ") {
        std::string expr;
        for (const char c : rest.substr(wordEnd)) {
            if (c != ' ') {
                expr += c;
            }
        }
        if (const int32_t semi = Pos(";", expr); semi > 0) {
            expr.resize(static_cast<size_t>(semi) - 1);
        }
        value = EquateValue(expr, hex);
    }
    AddSymbol(std::move(name), LowerCase(value));
}

std::string TForm1::EquateValue(const std::string& expr, const std::string& hex) const {
    // An operator moves in front of the bit part: status.0+1 is status+1.0.
    const auto beforeDot = [](const std::string& bit, const std::string& op) {
        std::string v = bit;
        v.insert(static_cast<size_t>(Pos(".", v)) - 1, op);
        return v;
    };
    if (expr.empty()) {
        return hex;
    }
    const int32_t d = Pos(".", expr);
    if (d > 0) {
        if (d == 1 || d == Length(expr)) {
            return hex;
        }
        const int32_t m = TestForMathExpr(expr, d);
        if (m == 0) {
            return expr;
        }
        return beforeDot(Copy(expr, 1, m - 1), CopyFrom(expr, m));
    }
    const int32_t m = TestForMathExpr(expr, 1);
    if (m == 0) {
        const int32_t at = TestIfLabelExists(expr);
        return at < 0 ? hex : SymbolTable[static_cast<size_t>(at) + 1];
    }
    const std::string tail = CopyFrom(expr, m);
    const int32_t at = TestIfLabelExists(Copy(expr, 1, m - 1));
    if (at < 0) {
        return tail;
    }
    const std::string& named = SymbolTable[static_cast<size_t>(at) + 1];
    return Pos(".", named) > 0 ? beforeDot(named, tail) : named + tail;
}

} // namespace marnolt
