// The symbol table: built-in bit names, labels and equates from the listing, lookups,
// and the scoped names of local labels.
#include "TForm1.h"

#include "Tables.h"
#include "Text.h"

#include <algorithm>

namespace marnolt {

namespace {

bool IsTabOrBlank(char c) {
    return c == ' ' || c == '\t';
}

/// Removes leading and trailing blanks and tabs.
std::string_view TrimTabsAndBlanks(std::string_view s) {
    while (!s.empty() && IsTabOrBlank(s.front())) {
        s.remove_prefix(1);
    }
    while (!s.empty() && IsTabOrBlank(s.back())) {
        s.remove_suffix(1);
    }
    return s;
}

/// Where the first blank or tab of s stands, or its size.
size_t TabOrBlankIn(std::string_view s) {
    return static_cast<size_t>(std::find_if(s.begin(), s.end(), IsTabOrBlank) - s.begin());
}

} // namespace

bool TForm1::HasSourceEntry(std::string_view name) const {
    return BuiltinEnd > 0 && SymbolIndex.FindFolded(name, SymbolTable) >= BuiltinEnd;
}

void TForm1::AddSymbol(std::string name, std::string value) {
    sourceRegistersFor_ = {0, -1}; // what IsSourceRegister knew may have changed
    MarkBitName(name, value);
    const auto index = static_cast<int32_t>(SymbolTable.size());
    SymbolTable.push_back(std::move(name));
    SymbolTable.push_back(std::move(value));
    // The earliest entry of a name wins, except that the source's names take over from the
    // built-in ones, which come first. Once the built-in names are in, an entry that is not
    // taken is dropped: it would never be found, and a listing that defines a name again and
    // again would fill the table.
    if (!SymbolIndex.Insert(index, SymbolTable, BuiltinEnd) && BuiltinEnd > 0) {
        SymbolTable.resize(static_cast<size_t>(index));
    }
}

void TForm1::AddSourceNames() {
    // The listing's and the equates' entries, with their values, are in already. Of the names
    // they do not give (#define, cblock, labels without a listing) only those matter here
    // that would otherwise resolve as something else: a built-in bit name, a register name
    // of the Parallax assembler; and every #define, which the assembler expands.
    for (const TDefinition& d : definitions_) {
        if (d.listed && !FromSourceAlone && !d.equate) {
            continue; // the listing gave it, with its value
        }
        if (d.equate && !FromSourceAlone) {
            // An equate the listing does not print (a line without a comment) takes its
            // value from the source, as without a listing.
            if (TestIfLabelExists(WrittenName(d.name)) < BuiltinEnd) {
                AddSourceEquate(d);
            }
            continue;
        }
        const std::string name = LowerCase(WrittenName(d.name));
        const bool define = defines_.count(LowerCase(d.name)) != 0;
        const int32_t at = TestIfLabelExists(name);
        if (define || (at >= 0 && at < BuiltinEnd) || !MpasmRegisterName(name).empty()) {
            AddSymbol(name, define ? std::string(kDefineMark) : std::string());
        }
    }
    // Without a listing too: the source's equates are in by now.
    TakeAliasValues();
}

void TForm1::SeedSymbolTable() {
    // RA to RE are the Parallax assembler's names of the ports, whatever bit a header gives
    // the same letters (RD and WR are EECON1 bits on the 16F87x); on a part without the
    // port, the part's bit (RD is EECON1's read bit on the 16F84).
    const auto isPort = [this](std::string_view name) {
        return name.size() == 2 && name[0] == 'r' && name[1] >= 'a' && name[1] <= 'e' &&
               !PortNameIsBit(static_cast<size_t>(name[1] - 'a'));
    };
    if (Chip != nullptr) {
        for (const chips::TChipBit& bit : Chip->bits) {
            if (!isPort(bit.name)) {
                AddSymbol(std::string(bit.name),
                          std::string(bit.reg) + "." + std::string(bit.name));
            }
        }
    } else {
        std::string_view reg;
        for (const std::string_view line : Defaultmemo) {
            if (!line.empty() && line[0] == ':') {
                reg = line.substr(1);
            } else if (!isPort(line)) {
                AddSymbol(std::string(line), std::string(reg) + "." + std::string(line));
            }
        }
    }
    for (const TNameAlias& bit : ParallaxBits) {
        // The older name of a bit the part has, in the register its header lists it under.
        const std::string_view mpasm = std::string_view(bit.mpasm).substr(bit.mpasm.find('.') + 1);
        if (Chip == nullptr) {
            AddSymbol(std::string(bit.parallax), std::string(bit.mpasm));
        } else if (const chips::TChipBit* own = chips::FindBit(*Chip, mpasm)) {
            AddSymbol(std::string(bit.parallax),
                      std::string(own->reg) + "." + std::string(own->name));
        }
    }
    SeedBitSpellings();
    BuiltinEnd = static_cast<int32_t>(SymbolTable.size());
}

void TForm1::SeedBitSpellings() {
    // A built-in bit that the part's header names otherwise (NOT_RBPU), or by its place only.
    if (Chip == nullptr) {
        return;
    }
    for (const TBitSpelling& bit : ParallaxBitSpellings) {
        if (bit.coreBits != Chip->coreBits || TestIfLabelExists(bit.parallax) >= 0) {
            continue;
        }
        const size_t dot = bit.mpasm.find('.');
        const std::string_view name = bit.mpasm.substr(dot + 1);
        if (text::IsDigit(name[0])) {
            AddSymbol(std::string(bit.parallax), std::string(bit.mpasm));
        } else if (const chips::TChipBit* own = chips::FindBit(*Chip, name)) {
            AddSymbol(std::string(bit.parallax),
                      std::string(own->reg) + "." + std::string(own->name));
        }
    }
}

void TForm1::MarkBitName(std::string_view name, std::string_view value) {
    // A bit, or a name another name stands for (an alias of a bit).
    if (!name.empty() && (value.find('.') != std::string_view::npos || IsName(value))) {
        bitNameShapes_[static_cast<unsigned char>(LowerChar(name[0]))] |= ShapeBit(name.size());
        bitNameBits_[FoldedHash(name) & (bitNameBits_.size() - 1)] = true;
    }
}

uint32_t TForm1::ShapeBit(size_t size) {
    return uint32_t{1} << std::min<size_t>(size, 31);
}

bool TForm1::IsBitName(std::string_view x) const {
    // Most names are none: no bit's name has their first letter and their length, or
    // their folded hash.
    if (x.empty() ||
        (bitNameShapes_[static_cast<unsigned char>(LowerChar(x[0]))] & ShapeBit(x.size())) == 0 ||
        !bitNameBits_[FoldedHash(x) & (bitNameBits_.size() - 1)]) {
        return false;
    }
    // An alias is the bit it stands for: a few links at most are followed.
    std::string_view name = x;
    for (int link = 0; link < 8; ++link) {
        const int32_t at = TestIfLabelExists(name);
        if (at < 0) {
            return false;
        }
        const std::string_view value = SymbolTable[static_cast<size_t>(at) + 1];
        if (value.find('.') != std::string_view::npos) {
            return true;
        }
        if (!IsName(value) || EqualsLower(value, name)) {
            return false;
        }
        name = value;
    }
    return false;
}

int32_t TForm1::TestIfLabelExists(std::string_view name) const {
    return SymbolIndex.FindFolded(name, SymbolTable);
}

std::string TForm1::LocalLoop(std::string_view text) const {
    std::string scoped(text);
    ScopeLocalLabel(scoped);
    return scoped;
}

bool TForm1::RejectBitTarget(std::string_view operand) {
    if (!IsBitName(operand)) {
        return true;
    }
    FailReason = "'" + std::string(operand) + "' is a bit, not a place to go to";
    return false;
}

void TForm1::ScopeLocalLabel(std::string& operand) const {
    // Most targets are plain labels, with no ":" to scope.
    const size_t at = operand.find(':');
    if (at == std::string::npos) {
        return;
    }
    // The local label of the open routine (:loop), or of the routine named in front of it
    // (main:loop), and what stands around it (:loop+1).
    size_t start = at;
    while (start > 0 && IsNameChar(operand[start - 1])) {
        --start;
    }
    if (start == at && at > 0) {
        operand[at] = '_';
        return;
    }
    size_t end = at + 1;
    while (end < operand.size() && IsNameChar(operand[end])) {
        ++end;
    }
    const std::string_view text = operand;
    const std::string_view local = text.substr(at + 1, end - at - 1);
    const std::string scoped = at == 0
                                   ? ScopedName(local)
                                   : ScopedName(WrittenName(text.substr(start, at - start)), local);
    operand.replace(start, end - start, scoped);
}

bool TForm1::ExtractLabelsAndEquates() {
    return ReadListing(true, false);
}

void TForm1::ExtractSourceEquates() {
    // The reading of the source for its names found the equates already, in source order.
    for (const TDefinition& d : definitions_) {
        if (d.equate) {
            AddSourceEquate(d);
        }
    }
}

void TForm1::TakeAliasValues() {
    // A name that stands for another defined further down (A1 = B1, then B1 = x.0) found
    // no value in that order: it takes its name's now. From the bottom up, so that each
    // name further down has its own already, in one walk however long the chain.
    for (auto d = definitions_.rbegin(); d != definitions_.rend(); ++d) {
        if (d->equate && IsName(d->value)) {
            TakeAliasValue(*d);
        }
    }
}

void TForm1::TakeAliasValue(const TDefinition& d) {
    const int32_t at = TestIfLabelExists(WrittenName(d.name));
    const int32_t target = TestIfLabelExists(WrittenName(d.value));
    if (at < BuiltinEnd || target < 0 || target == at ||
        !SymbolTable[static_cast<size_t>(at) + 1].empty() ||
        SymbolTable[static_cast<size_t>(target) + 1].empty()) {
        return;
    }
    std::string& value = SymbolTable[static_cast<size_t>(at) + 1];
    value = SymbolTable[static_cast<size_t>(target) + 1];
    MarkBitName(SymbolTable[static_cast<size_t>(at)], value);
}

void TForm1::AddSourceEquate(const TDefinition& d) {
    std::string expr = d.value;
    RenameNames(expr, 0, expr.size());
    AddSymbol(LowerCase(WrittenName(d.name)), LowerCase(EquateValue(expr, "")));
}

void TForm1::ExtractLabelOrEquate(std::string_view line) {
    // Shape: "... =HHHH<blank> name [= | equ value] ... ; ..."
    const size_t equals = line.find('=');
    if (equals == std::string_view::npos) {
        return; // most listing lines: an instruction, a comment, a heading
    }
    // Trimming takes only blanks and control bytes, so the "=" stays in the trimmed text.
    const std::string_view trimmed = TrimView(line);
    const auto p =
        static_cast<int32_t>(equals - static_cast<size_t>(trimmed.data() - line.data())) + 1;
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
    const std::string_view hex = trimmed.substr(static_cast<size_t>(p), 4);

    // Behind the value the words are split at blanks and tabs alike, read in place.
    std::string_view rest = trimmed.substr(static_cast<size_t>(p) + 4);
    if (rest.empty() || !IsTabOrBlank(rest[0])) {
        return;
    }
    rest = TrimTabsAndBlanks(rest);
    const size_t nameEnd = TabOrBlankIn(rest);
    // The name is folded into a string of its own only when it goes into the table.
    const std::string_view name = WrittenName(rest.substr(0, nameEnd));
    rest = TrimTabsAndBlanks(rest.substr(nameEnd));
    const size_t wordEnd = TabOrBlankIn(rest);
    const std::string_view word = rest.substr(0, wordEnd);
    if (word != "=" && !EqualsLower(word, "equ")) {
        AddSymbol(LowerCase(name), LowerCase(hex));
        return;
    }
    if (HasSourceEntry(name)) {
        return; // defined again: the first definition stands, and its value
    }
    // The value without its blanks and tabs, copied in one go rather than a byte at a
    // time onto the end of a string.
    const std::string_view tail = rest.substr(wordEnd);
    std::string expr(tail.size(), ' ');
    expr.erase(std::remove_copy_if(tail.begin(), tail.end(), expr.begin(), IsTabOrBlank),
               expr.end());
    if (const int32_t semi = Pos(";", expr); semi > 0) {
        expr.resize(static_cast<size_t>(semi) - 1);
    }
    RenameNames(expr, 0, expr.size());
    AddSymbol(LowerCase(name), LowerCase(EquateValue(expr, LowerCase(hex))));
}

namespace {

/// bit (register.bit) with a number added to its register, "reg+1.3" and "+2" making
/// "reg+3.3", so that a chain of bit equates each a number beyond the last (b2 = b1+1) is
/// written from its register and bit, not from every link; empty where either is no
/// register plus a number.
std::string FoldedOffset(std::string_view bit, std::string_view tail) {
    const size_t dot = bit.find('.');
    const std::string_view reg = bit.substr(0, dot);
    const int64_t added =
        tail.size() > 1 && (tail[0] == '+' || tail[0] == '-') ? PlainNumber(tail.substr(1)) : -1;
    if (added < 0) {
        return {};
    }
    // The register's own offset, a number behind its last sign, if it has one.
    const size_t sign = reg.find_last_of("+-");
    const int64_t own =
        sign != std::string_view::npos && sign > 0 ? PlainNumber(reg.substr(sign + 1)) : -1;
    const std::string_view base = own >= 0 ? reg.substr(0, sign) : reg;
    if (base.empty() || base.find_first_of("+-*/&|^<>()~") != std::string_view::npos) {
        return {};
    }
    const int64_t offset = (own < 0            ? 0
                            : reg[sign] == '-' ? -own
                                               : own) +
                           (tail[0] == '-' ? -added : added);
    std::string out(base);
    if (offset != 0) {
        out.append(offset > 0 ? "+" : "-").append(std::to_string(offset > 0 ? offset : -offset));
    }
    return out.append(bit.substr(dot));
}

} // namespace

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
        // A bit in parentheses is one term: rb.(1+2) moves no operator.
        int32_t from = d;
        if (expr[static_cast<size_t>(d)] == '(') {
            int depth = 0;
            size_t k = static_cast<size_t>(d);
            for (; k < expr.size(); ++k) {
                depth += expr[k] == '(' ? 1 : expr[k] == ')' ? -1 : 0;
                if (depth == 0) {
                    break;
                }
            }
            if (k == expr.size()) {
                return expr;
            }
            from = static_cast<int32_t>(k) + 2;
        }
        const int32_t m = TestForMathExpr(expr, from);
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
    // A name whose value is one term stands for it; one whose value is an expression
    // stays, so that a chain of equates (v2 = v1+1) does not grow with each link. Only a
    // bit's value is read back (its register and bit), and it keeps its dot either way.
    const std::string& named = SymbolTable[static_cast<size_t>(at) + 1];
    if (Pos(".", named) > 0) {
        std::string folded = FoldedOffset(named, tail);
        return folded.empty() ? beforeDot(named, tail) : folded;
    }
    return TestForMathExpr(named, 1) == 0 ? named + tail : expr;
}

} // namespace marnolt
