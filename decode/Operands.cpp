// Operands: splitting the operand text, Microchip number notation, port names,
// high/low byte operators, arithmetic operators and bit operands.
#include "TForm1.h"

#include "Grouping.h"
#include "Tables.h"
#include "Text.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <vector>

namespace marnolt {

namespace {

constexpr size_t kNone = std::string_view::npos;

/// The first comma at or after from that stands outside quotes, or the length of s.
size_t FindComma(std::string_view s, size_t from) {
    for (size_t i = from; i < s.size(); ++i) {
        if (s[i] == ',') {
            return i;
        }
        if (const size_t q = QuoteEnd(s, i); q != kNone) {
            i = q;
        }
    }
    return s.size();
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
bool IsBinaryDigit(char c) {
    return c == '0' || c == '1';
}

/// True when every byte of s satisfies pred. A plain loop, so that pred is inlined: an
/// operand's few bytes are tested one call each otherwise.
template <typename Pred> inline bool All(std::string_view s, Pred pred) {
    for (const char c : s) {
        if (!pred(c)) {
            return false;
        }
    }
    return true;
}

/// The digits of a number grouped by "_", the "_"s taken out; empty when a "_" stands first,
/// last or beside another, where it separates no digits.
std::string Ungrouped(std::string_view digits) {
    if (digits.empty() || digits.front() == '_' || digits.back() == '_' ||
        digits.find("__") != kNone) {
        return {};
    }
    std::string r;
    std::copy_if(digits.begin(), digits.end(), std::back_inserter(r),
                 [](char c) { return c != '_'; });
    return r;
}

/// A number in a notation MPASM lacks ("$FF", "%1010", digits grouped by "_"), written in
/// the suffix notation of the same value ("FFh", "1010b"); empty when x is no such number.
/// A grouped number must begin with a digit, so that no name is taken for one.
std::string SuffixNotation(std::string_view x) {
    if (x.size() > 1 && (x[0] == '$' || x[0] == '%')) {
        const bool hex = x[0] == '$';
        const std::string digits = Ungrouped(x.substr(1));
        if (digits.empty() || !(hex ? All(digits, IsHexDigit) : All(digits, IsBinaryDigit))) {
            return {};
        }
        return digits + (hex ? "h" : "b");
    }
    if (x.empty() || !IsDigit(x[0]) || x.find('_') == kNone) {
        return {};
    }
    const char suffix = LowerChar(x.back());
    const bool suffixed = suffix == 'h' || suffix == 'b';
    const std::string digits = Ungrouped(suffixed ? x.substr(0, x.size() - 1) : x);
    const bool valid = suffix == 'h'   ? All(digits, IsHexDigit)
                       : suffix == 'b' ? All(digits, IsBinaryDigit)
                                       : All(digits, IsDigit);
    if (digits.empty() || !valid) {
        return {};
    }
    return suffixed ? digits + x.back() : digits;
}

/// Appends the Microchip notation of a number written plainly or with a suffix "h" or "b";
/// any other text as it is. A number starts with a digit ("ah" and "ch" are names), unless
/// it is known to be a number: the hex digits of "$FF" written "FFh".
void AppendSuffixNumber(std::string_view x, std::string& out, bool known = false) {
    if (All(x, IsDigit)) {
        out.append("d'").append(x) += '\'';
        return;
    }
    const char last = LowerChar(x.back());
    const std::string_view digits = x.substr(0, x.size() - 1);
    if (last == 'b' && !digits.empty() && All(digits, IsBinaryDigit)) {
        // Binary numbers longer than eight digits keep all their digits.
        const size_t pad = digits.size() < 8 ? 8 - digits.size() : 0;
        out.append("b'").append(pad, '0').append(digits).append("'");
    } else if (last == 'h' && !digits.empty() && (known || IsDigit(digits[0])) &&
               All(digits, IsHexDigit)) {
        const bool odd = digits.size() == 1 || digits.size() == 3;
        out.append(odd ? "0x0" : "0x").append(digits);
    } else {
        out.append(x);
    }
}

/// The header's names of the ports A to E, and the addresses that stand for them on a
/// processor without the port, as the Parallax assembler had them whatever the part.
constexpr std::array<std::string_view, 5> kPortNames{"porta", "portb", "portc", "portd", "porte"};
constexpr std::array<std::string_view, 5> kPortAddresses{"5h", "6h", "7h", "8h", "9h"};

// The helpers from here to RegisterView run for nearly every operand and term: they are
// inline, so that one they do not apply to costs a few comparisons and no calls.

/// Appends a number of a notation MPASM lacks ("$FF", "%1010", "1_000") in the Microchip
/// notation of the same value; false, with nothing appended, when x is no such number.
inline bool AppendNewNotation(std::string_view x, std::string& out) {
    // Only a "$", "%" or "_" makes such a number, which starts with "$", "%" or a digit: a
    // name with "_" in it is none.
    if (x.empty() || !(x[0] == '$' || x[0] == '%' || IsDigit(x[0])) || !HasCharOf(x, kTermMark)) {
        return false;
    }
    const std::string suffixed = SuffixNotation(x);
    if (suffixed.empty()) {
        return false;
    }
    AppendSuffixNumber(suffixed, out, true);
    return true;
}

/// A register name of the Parallax assembler: its MPASM name, and its place among those
/// names (the ports by letter as "ra" to "re", then as "porta" to "porte", then the
/// ParallaxRegisters), by which whether the source defines it is kept.
struct TParallaxRegister {
    std::string_view mpasm; // empty: x is no such name
    size_t slot = 0;
};

/// The port that x names ("ra", "portb"), by the header's name or its address; empty when
/// x names no port.
inline TParallaxRegister PortName(const TForm1& form, std::string_view x) {
    char port = 0;
    size_t first = 0;
    if (x.size() == 2 && LowerChar(x[0]) == 'r') {
        port = LowerChar(x[1]);
    } else if (x.size() == 5 && StartsWithLower(x, "port")) {
        port = x[4]; // the port letter must be written in lower case
        first = kPortNames.size();
    }
    if (port < 'a' || port > 'e') {
        return {};
    }
    const auto index = static_cast<size_t>(port - 'a');
    if (form.HasPort(index)) {
        return {kPortNames[index], first + index};
    }
    // On a part without the port, a short name the part gives a bit is that bit.
    if (first == 0 && form.PortNameIsBit(index)) {
        return {};
    }
    return {kPortAddresses[index], first + index};
}

/// The first letters (lower case) of the register names of the Parallax assembler: the
/// ports' "r" and "port", and the ParallaxRegisters'. Most names begin otherwise, and are
/// told apart by this one look.
inline constexpr std::array<bool, 256> kRegisterInitials = [] {
    std::array<bool, 256> initials{};
    initials['r'] = initials['p'] = true;
    for (const TNameAlias& reg : ParallaxRegisters) {
        initials[static_cast<unsigned char>(reg.parallax[0])] = true;
    }
    return initials;
}();

/// The MPASM name of a register the Parallax assembler names otherwise; empty if none.
inline TParallaxRegister ParallaxRegister(const TForm1& form, std::string_view x) {
    if (x.empty() || x.size() > 8 ||
        !kRegisterInitials[static_cast<unsigned char>(LowerChar(x[0]))]) {
        return {};
    }
    if (const TParallaxRegister port = PortName(form, x); !port.mpasm.empty()) {
        return port;
    }
    for (size_t k = 0; k < ParallaxRegisters.size(); ++k) {
        if (EqualsLower(x, ParallaxRegisters[k].parallax)) {
            return {ParallaxRegisters[k].mpasm, 2 * kPortNames.size() + k};
        }
    }
    return {};
}

inline std::string_view ParallaxRegisterView(const TForm1& form, std::string_view x) {
    return ParallaxRegister(form, x).mpasm;
}

/// ParallaxRegisterView, unless the source defines the name itself. The source's names are
/// looked up only for the few names that are the Parallax assembler's, each once.
inline std::string_view RegisterView(const TForm1& form, std::string_view x) {
    const TParallaxRegister reg = ParallaxRegister(form, x);
    return reg.mpasm.empty() || form.IsSourceRegister(reg.slot, x) ? std::string_view() : reg.mpasm;
}

/// Appends the data EEPROM origin as a hexadecimal number (0x10).
void AppendEepromOrigin(uint32_t origin, std::string& out) {
    constexpr std::string_view kHex = "0123456789ABCDEF";
    std::string digits;
    for (uint32_t v = origin; v != 0 || digits.size() < 2; v >>= 4U) {
        digits.insert(digits.begin(), kHex[v & 15U]);
    }
    out.append("0x").append(digits);
}

/// Appends one term of an expression: a new-notation number rewritten, a register name of
/// the Parallax assembler in the header's spelling (with form), anything else as written.
void AppendTerm(std::string_view term, const TForm1* form, std::string& out) {
    if (form != nullptr && term == "%") {
        // The data EEPROM origin where the line stands, which MPASM has no mark for (its
        // "%" is the remainder): the number itself.
        AppendEepromOrigin(form->EepromOrigin(), out);
        return;
    }
    if (form != nullptr && !term.empty() && !IsDigit(term[0])) {
        if (const std::string_view name = RegisterView(*form, term); !name.empty()) {
            out.append(name);
            return;
        }
    }
    if (!AppendNewNotation(term, out)) {
        out.append(term);
    }
}

/// True when AppendTerm writes the term otherwise than as it stands: a register name of the
/// Parallax assembler (with form), or a term with a mark of a new-notation number, which
/// AppendTerm then reads in full.
inline bool TermChanges(std::string_view term, const TForm1* form) {
    if (form != nullptr && (term == "%" || (!term.empty() && !IsDigit(term[0]) &&
                                            !RegisterView(*form, term).empty()))) {
        return true;
    }
    return HasCharOf(term, kTermMark);
}

/// Where the term that starts at i ends: a name, a number, or "$" or "%" with the digits
/// behind them.
size_t TermEnd(std::string_view x, size_t i) {
    size_t j = (x[i] == '$' || x[i] == '%') ? i + 1 : i;
    while (j < x.size() && IsNameChar(x[j])) {
        ++j;
    }
    return j;
}

/// True when s is one term, perhaps with quoted characters in it ("2", "0x0F", "d'10'").
bool IsSingleTerm(std::string_view s) {
    for (size_t i = 0; i < s.size(); ++i) {
        if (const size_t q = QuoteEnd(s, i); q != kNone) {
            i = q;
        } else if (!IsNameChar(s[i]) && s[i] != '$') {
            return false;
        }
    }
    return true;
}

/// True when c, next to a sum, would take only its nearer part: a minus before it, or an
/// operator that binds tighter than "+" on either side ("<" and ">" also as high and low).
bool SplitsSum(char c, bool before) {
    const std::string_view tight = before ? "-*/&|^<>~" : "*/&|^<>";
    return c != '\0' && tight.find(c) != kNone;
}

/// Appends the code MPASM reads for a quoted text it cannot read as written, and returns
/// true: '"' and '\' as their codes, and two characters ('OK') as the one number the
/// Parallax assembler makes of them (4F4Bh), which MPASM has no notation for. radix says
/// a name runs into the quote, which then belongs to a number of MPASM's (d'10', h'FF').
bool AppendQuotedCode(std::string_view quoted, bool radix, std::string& out) {
    if (quoted == "'\"'" || quoted == "'\\'") {
        out.append(quoted[1] == '"' ? "0x22" : "0x5C");
        return true;
    }
    if (quoted.size() != 4 || radix) {
        return false;
    }
    constexpr std::string_view kHex = "0123456789ABCDEF";
    out.append("0x");
    for (const char c : quoted.substr(1, 2)) {
        const auto byte = static_cast<unsigned char>(c);
        out += kHex[byte >> 4U];
        out += kHex[byte & 15U];
    }
    return true;
}

/// An index that RewriteTerms opened: where its "]" stands, and how many parentheses close
/// there (the index's own, and the sum's where a neighbour would split it).
struct TOpenIndex {
    size_t close;
    size_t parentheses;
};

/// Appends the opening of base[index] as a sum, base x[i, e) and the "]" at close: the
/// parentheses it needs and "base+"; returns what RewriteTerms closes at the "]".
TOpenIndex OpenIndex(std::string_view x, size_t i, size_t e, size_t close, const TForm1* form,
                     std::string& out) {
    // MPASM's byte operators bind as tightly as a minus: "high buf[1]" is High (buf+1).
    const bool group =
        SplitsSum(i > 0 ? x[i - 1] : '\0', true) ||
        SplitsSum(close + 1 < x.size() ? x[close + 1] : '\0', false) ||
        (i > 0 && x[i - 1] == ' ' && EndsWithByteOperator(TrimBlanksView(x.substr(0, i))));
    const bool single = IsSingleTerm(x.substr(e + 1, close - e - 1));
    out.append(group ? "(" : "");
    AppendTerm(x.substr(i, e - i), form, out);
    out.append(single ? "+" : "+(");
    return {close, size_t{group} + size_t{!single}};
}

/// Notes the operator at x[i] in the marks of the expression: the bitwise operators met,
/// and whether a unary one may stand where gpasm refuses one.
void NoteOperator(std::string_view x, size_t i, uint8_t& bitwise, bool& unary) {
    const uint8_t mark = kBitwiseMarks[static_cast<unsigned char>(x[i])];
    bitwise |= mark & kBitwiseOperatorMarks;
    unary =
        unary || ((mark & kUnaryMark) != 0 && i > 0 &&
                  (kBitwiseMarks[static_cast<unsigned char>(x[i - 1])] & kBeforeUnaryMark) != 0 &&
                  MayNeedUnaryGroup(x, i));
}

/// Appends the expression x with the terms MPASM would not read rewritten: new-notation
/// numbers as FormatNumber writes them, indexed names as sums, and with form the Parallax
/// assembler's register names as the header's. Quoted characters stay as written.
void RewriteTerms(std::string_view x, const TForm1* form, std::string& out) {
    const std::vector<size_t> closes =
        x.find('[') == kNone ? std::vector<size_t>() : ClosingMarks(x, '[', ']');
    // base[index] is written base+index as the walk meets it, and the parentheses it needs
    // when the walk reaches its "]". Nested indexes keep their meaning without going back
    // over any text.
    std::vector<TOpenIndex> open;
    // The text that stays as written goes over in runs, copied whole when a term that
    // changes, or the end, is reached: x[copied, i) is the run not yet copied.
    size_t copied = 0;
    const size_t start = out.size();
    // The bitwise operators met: where two kinds stand, gpasm may group them otherwise.
    uint8_t bitwise = 0;
    // Whether a unary operator may stand where gpasm refuses one.
    bool unary = false;
    const auto copyTo = [&](size_t to) {
        out.append(x.substr(copied, to - copied));
        copied = to;
    };
    size_t i = 0;
    while (i < x.size()) {
        if (!open.empty() && open.back().close == i) {
            copyTo(i);
            out.append(open.back().parentheses, ')');
            open.pop_back();
            copied = ++i;
            continue;
        }
        if (const size_t q = QuoteEnd(x, i); q != kNone) {
            // Most quoted texts are characters MPASM reads as written ('A').
            const std::string_view quoted = x.substr(i, q + 1 - i);
            if (quoted.size() == 4 || quoted[1] == '"' || quoted[1] == '\\') {
                copyTo(i);
                copied = AppendQuotedCode(quoted, i > 0 && IsNameChar(x[i - 1]), out) ? q + 1 : i;
            }
            i = q + 1;
            continue;
        }
        // "$" and "%" begin a term only where no name runs into them.
        const bool prefix = (x[i] == '$' || x[i] == '%') && (i == 0 || !IsNameChar(x[i - 1]));
        if (!IsNameChar(x[i]) && !prefix) {
            NoteOperator(x, i, bitwise, unary);
            ++i;
            continue;
        }
        const size_t e = TermEnd(x, i);
        const size_t close = e < x.size() && x[e] == '[' ? closes[e] : kNone;
        if (close != kNone && close > e + 1 && e > i) {
            copyTo(i);
            open.push_back(OpenIndex(x, i, e, close, form, out));
            copied = i = e + 1;
            continue;
        }
        // A name behind "." is a bit of the register in front, which keeps its own name; one
        // behind "!" names a port's direction register or OPTION, which MOV reads itself;
        // one behind ":" is a local label.
        const bool kept = i > 0 && (x[i - 1] == '.' || x[i - 1] == '!' || x[i - 1] == ':');
        const std::string_view term = x.substr(i, e - i);
        if (TermChanges(term, kept ? nullptr : form)) {
            copyTo(i);
            AppendTerm(term, kept ? nullptr : form, out);
            copied = e;
        }
        i = e;
    }
    copyTo(x.size());
    if (unary) {
        GroupUnary(out, start);
    }
    if ((bitwise & (bitwise - 1)) != 0) {
        GroupBitwise(out, start);
    }
}

/// Appends FormatNumber(x).
void AppendNumber(const TForm1& form, std::string_view x, std::string& out) {
    if (x.empty()) {
        return;
    }
    if (const std::string_view name = RegisterView(form, x); !name.empty()) {
        out.append(name);
        return;
    }
    if (AppendNewNotation(x, out)) {
        return;
    }
    // An expression, its terms one by one; where none of them changes, the whole is no
    // number of a suffix notation either (an operator stands in it), and stays as it is.
    if (!All(x, IsNameChar)) {
        RewriteTerms(x, &form, out);
        return;
    }
    AppendSuffixNumber(x, out);
}

bool IsAngle(char c) {
    return c == '<' || c == '>';
}

/// Appends x with each high or low byte mark as its MPASM operator where it stands:
/// MPASM's High and Low bind as tightly as the marks, so "1+<tbl" is "1+High tbl" and
/// "<tbl+1" is "High tbl+1".
void AppendHiLo(std::string_view x, std::string& out) {
    const size_t start = out.size();
    size_t i = 0;
    while (i < x.size()) {
        if (const size_t q = QuoteEnd(x, i); q != kNone) {
            out.append(x.substr(i, q + 1 - i)); // a quoted "<" or ">" is a character
            i = q + 1;
            continue;
        }
        if (!IsAngle(x[i])) {
            out += x[i++];
            continue;
        }
        if (i + 1 < x.size() && IsAngle(x[i + 1])) {
            out.append(x.substr(i, 2)); // "<<", ">>", "<>": a shift or a mark of MOV
            i += 2;
            continue;
        }
        if (out.size() > start && IsNameChar(out.back())) {
            out += ' '; // no operator of MPASM: kept apart, so that it stays an error
        }
        out.append(x[i] == '<' ? "High " : "Low ");
        ++i;
    }
}

/// True for a quoted character that MPASM reads as written ('A', '<'): any but '"' and '\'.
bool IsPlainCharacter(std::string_view x) {
    return x.size() == 3 && x[0] == '\'' && x[2] == '\'' && x[1] != '"' && x[1] != '\\';
}

/// Appends FinishOperand(x): FormatNumber, then the byte marks as operators. No number,
/// name or term that FormatNumber writes holds a mark, so only an operand with one of its
/// own needs the second step.
void AppendFinished(const TForm1& form, std::string_view x, std::string& out) {
    if (IsPlainCharacter(x)) {
        out.append(x); // the commonest item of a table, and no expression to read
        return;
    }
    const size_t start = out.size();
    if (std::none_of(x.begin(), x.end(), IsAngle)) {
        AppendNumber(form, x, out);
    } else {
        std::string number;
        AppendNumber(form, x, number);
        AppendHiLo(number, out);
    }
    GroupSignedByteOperators(out, start);
}

/// True for the plainest operands: a name of letters, digits, "_" and ":" (local labels)
/// that starts with no digit ("ah" is a name, 0Ah the number). FinishOperand changes such a
/// name only when it is a Parallax register's. A name with both "_" and ":" is left to
/// FinishOperand, which reads the parts around the ":" one by one.
bool IsPlainName(std::string_view x) {
    if (x.empty() || IsDigit(x[0])) {
        return false;
    }
    bool colon = false;
    bool underscore = false;
    for (const char c : x) {
        if ((kCharMarks[static_cast<unsigned char>(c)] & kAlnumMark) != 0) {
            continue;
        }
        if (c == ':') {
            colon = true;
        } else if (c == '_') {
            underscore = true;
        } else {
            return false;
        }
    }
    return !(colon && underscore);
}

/// True for a number of letters and digits alone, one that starts with a digit. No port,
/// register or expression is written so, and only its notation changes.
bool IsPlainNumber(std::string_view x) {
    return !x.empty() && IsDigit(x[0]) && All(x, [](char c) {
        return (kCharMarks[static_cast<unsigned char>(c)] & kAlnumMark) != 0;
    });
}

/// Appends FinishOperand(x). Plain names, the commonest operands, change only when they
/// name a Parallax register; plain numbers, the commonest of the rest, only by their notation.
/// True for such a plain operand, which holds no comma.
inline bool AppendOperand(const TForm1& form, std::string_view x, std::string& out) {
    if (x.empty()) {
        return true;
    }
    if (IsPlainName(x)) {
        const std::string_view name = RegisterView(form, x);
        out.append(name.empty() ? x : name);
    } else if (IsPlainNumber(x)) {
        AppendSuffixNumber(x, out);
    } else {
        AppendFinished(form, x, out);
        return false;
    }
    return true;
}

/// FinishOperand(x) into out, whose room is kept from line to line; x must not be a view of
/// out. True for a plain operand (AppendOperand).
inline bool FinishInto(const TForm1& form, std::string_view x, std::string& out) {
    out.clear();
    return AppendOperand(form, x, out);
}

/// Where the comma that ends the operand x stands, or kNone for none; plain says x is known
/// to hold none (AppendOperand).
inline size_t ExtraComma(std::string_view x, bool plain) {
    if (plain) {
        return kNone;
    }
    const size_t c = x.find(',') == kNone ? x.size() : FindComma(x, 0);
    return c < x.size() ? c : kNone;
}

/// True when code from from on holds an "r" or "R" that may begin a port's short name
/// ("rd") or stand in its long one ("portd"), of a port in ports (bit 0: port A): a word
/// of its own, the port's letter behind the "r" or its "t". Each "r" is found by a search.
bool MayNamePort(std::string_view code, size_t from, uint8_t ports) {
    for (const char r : {'r', 'R'}) {
        for (size_t k = code.find(r, from); k != kNone; k = code.find(r, k + 1)) {
            const bool full = k + 1 < code.size() && LowerChar(code[k + 1]) == 't';
            const size_t first = full ? k - std::min<size_t>(k, 2) : k; // the "p" of "port"
            const size_t letter = k + (full ? 2 : 1);
            const auto port =
                static_cast<unsigned>(letter < code.size() ? LowerChar(code[letter]) - 'a' : 8);
            if (port < 8 && (ports >> port & 1U) != 0 &&
                (letter + 1 == code.size() || !IsNameChar(code[letter + 1])) &&
                (first == 0 || !IsNameChar(code[first - 1]))) {
                return true;
            }
        }
    }
    return false;
}

/// The operands of a mnemonic that are bits, as bits of a mask (1: the first); 0 for a
/// mnemonic that takes none.
uint8_t BitOperandFields(std::string_view mnemonic) {
    static constexpr std::pair<std::string_view, uint8_t> kBitOperands[] = {
        {"setb", 1}, {"clrb", 1}, {"sb", 1},  {"snb", 1}, {"jb", 1},    {"jnb", 1},   {"movb", 3},
        {"addb", 2}, {"subb", 2}, {"bsf", 2}, {"bcf", 2}, {"btfss", 2}, {"btfsc", 2},
    };
    for (const auto& [word, fields] : kBitOperands) {
        if (word == mnemonic) {
            return fields;
        }
    }
    return 0;
}

/// True when an operand holds "#" where none may stand (only in front of a literal).
bool HoldsHash(std::string_view x) {
    return std::find(x.begin(), x.end(), '#') != x.end();
}

} // namespace

std::string_view TForm1::PrepareOperandText(std::string& s) const {
    const int32_t count = CodeLength - OperandStart + 1;
    const std::string_view text = TrimView(
        count > 0 ? std::string_view(CurrentLine)
                        .substr(std::min(CurrentLine.size(), static_cast<size_t>(OperandStart) - 1),
                                static_cast<size_t>(count))
                  : std::string_view());
    // Blanks separate nothing in an operand, except a blank that is a quoted character.
    // Most operands hold none, and are the line's own text: quotes matter only beside a
    // blank.
    if (text.find(' ') == kNone) {
        return text;
    }
    // The text is copied once and closed up in place: the bytes kept (w of them) move
    // forward over the blanks taken out, and never overtake the bytes still to be read.
    s.assign(text);
    size_t w = 0;
    for (size_t r = 0; r < text.size();) {
        if (const size_t q = QuoteEnd(text, r); q != kNone) {
            while (r <= q) {
                s[w++] = text[r++]; // a quoted part as it stands, blank or not
            }
            continue;
        }
        if (text[r] != ' ') {
            s[w++] = text[r++];
            continue;
        }
        ++r;
        const char next = r < text.size() ? text[r] : '\0';
        const std::string_view kept = std::string_view(s).substr(0, w);
        // MPASM's byte operators are words: "low tbl" must not become one name, nor
        // "high -1" the name high less one. Nor may "7 - -1" become "7--1", which MPASM
        // reads as a decrement.
        const bool signFollows = (next == '-' || next == '+' || next == '~') &&
                                 r + 1 < text.size() && text[r + 1] != ' ';
        if (((IsNameChar(next) || next == '(' || signFollows) && EndsWithByteOperator(kept)) ||
            ((next == '-' || next == '+') && !kept.empty() && kept.back() == next)) {
            s[w++] = ' ';
        }
    }
    s.resize(w);
    return s;
}

void TForm1::AppendFinishedOperand(std::string_view x, std::string& out) const {
    AppendFinished(*this, x, out);
}

void TForm1::AppendFormattedNumber(std::string_view x, std::string& out) const {
    AppendNumber(*this, x, out);
}

std::string TForm1::FinishOperand(std::string_view x) const {
    std::string finished;
    AppendFinished(*this, x, finished);
    return finished;
}

bool TForm1::RejectAnyOperand() {
    // Most such lines end at the mnemonic, or hold blanks alone behind it.
    const size_t end = std::min(CurrentLine.size(), static_cast<size_t>(std::max(CodeLength, 0)));
    for (size_t i = static_cast<size_t>(std::max(OperandStart, 1)) - 1; i < end; ++i) {
        if (CurrentLine[i] != ' ' && CurrentLine[i] != '\t') {
            return RejectExtraOperand(OperandText());
        }
    }
    return true;
}

bool TForm1::RejectExtraOperand(std::string_view extra) {
    if (extra.empty()) {
        return true;
    }
    // The mnemonic is the last word in front of the operands.
    const std::string_view head = TrimBlanksView(
        std::string_view(CurrentLine)
            .substr(0, std::min(CurrentLine.size(),
                                static_cast<size_t>(std::max(OperandStart, 1)) - 1)));
    size_t word = head.size();
    while (word > 0 && IsNameChar(head[word - 1])) {
        --word;
    }
    FailReason = "an operand " + text::UpperCase(head.substr(word)) + " does not take: '" +
                 std::string(extra) + "'";
    return false;
}

bool TForm1::ExtractSingleParameter(bool list) {
    const std::string_view s = PrepareOperandText(operandText_);
    if (s.empty() || HoldsHash(s)) {
        Operand1.assign(s);
        return false;
    }
    if (const size_t c = ExtraComma(s, FinishInto(*this, s, Operand1) || list); c != kNone) {
        Operand1.assign(s);
        return RejectExtraOperand(s.substr(c + 1));
    }
    return true;
}

int32_t TForm1::ExtractDualParameters() {
    Operand2.clear();
    const std::string_view s = PrepareOperandText(operandText_);
    const size_t c = FindComma(s, 0);
    const std::string_view first = s.substr(0, c);
    if (first.empty() || HoldsHash(first)) {
        Operand1.assign(first);
        return 0;
    }
    FinishInto(*this, first, Operand1);
    size_t p = c + 1;
    if (p >= s.size()) {
        return 1;
    }
    if (s[p] == '#') {
        ImmediateFlag = true;
        ++p;
    }
    const std::string_view second = s.substr(std::min(p, s.size()));
    if (second.empty()) {
        return 1;
    }
    if (const size_t c2 = ExtraComma(second, FinishLiteral(second, Operand2)); c2 != kNone) {
        Operand2.clear();
        RejectExtraOperand(second.substr(c2 + 1));
        return 0;
    }
    return 3;
}

int32_t TForm1::ExtractTripleParameters() {
    Operand2.clear();
    Operand3.clear();
    const std::string_view s = PrepareOperandText(operandText_);
    const size_t c1 = FindComma(s, 0);
    const std::string_view first = s.substr(0, c1);
    if (first.empty() || HoldsHash(first)) {
        Operand1.assign(first);
        return 0;
    }
    FinishInto(*this, first, Operand1);
    size_t p = c1 + 1;
    if (p >= s.size()) {
        return 1;
    }
    if (s[p] == '#') {
        ImmediateFlag = true;
        ++p;
    }
    const size_t c2 = FindComma(s, p);
    const std::string_view second = s.substr(std::min(p, s.size()), c2 - std::min(p, c2));
    if (second.empty()) {
        return 1;
    }
    FinishLiteral(second, Operand2);
    const std::string_view third = c2 < s.size() ? s.substr(c2 + 1) : std::string_view();
    if (third.empty() || HoldsHash(third)) {
        Operand3.assign(third);
        return 3;
    }
    if (const size_t c3 = ExtraComma(third, FinishInto(*this, third, Operand3)); c3 != kNone) {
        Operand3.clear();
        RejectExtraOperand(third.substr(c3 + 1));
        return 0;
    }
    return 7;
}

bool TForm1::FinishLiteral(std::string_view x, std::string& out) const {
    out.clear();
    // Behind "#" a "--" or "++" is no mark of MOV but two signs, which gpasm would read as
    // a decrement: "#--1" is written "- (-1)".
    if (ImmediateFlag && x.size() > 2 && (x[0] == '-' || x[0] == '+') && x[1] == x[0]) {
        std::string apart(1, x[0]);
        apart.append(1, ' ').append(x.substr(1));
        AppendOperand(*this, apart, out);
        return false;
    }
    // "#/k" is the complement of the literal's first term, which MPASM writes "~" and
    // binds as tightly ("/3+1" is (~3)+1).
    if (ImmediateFlag && x.size() > 1 && x[0] == '/') {
        out += '~';
        x.remove_prefix(1);
        // gpasm takes no sign behind it: "/-1" is ~(-1).
        if ((kBitwiseMarks[static_cast<unsigned char>(x[0])] & kUnaryMark) != 0) {
            AppendOperand(*this, x, out);
            GroupUnary(out, 0);
            return false;
        }
    }
    // A complement further on (#7-/1) is "~" too.
    if (ImmediateFlag && std::find(x.begin(), x.end(), '/') != x.end()) {
        AppendOperand(*this, WithComplementMarks(x), out);
        return false;
    }
    return AppendOperand(*this, x, out);
}

bool TForm1::IsSourceName(std::string_view name) const {
    const int32_t at = TestIfLabelExists(name);
    return at >= 0 && at >= BuiltinEnd;
}

bool TForm1::IsSourceRegister(size_t slot, std::string_view name) const {
    // The symbol table holds still while the lines are converted, so each of the few names
    // is looked up once; a table that has changed since is asked again.
    if (sourceRegistersFor_ != std::pair(SymbolTable.size(), BuiltinEnd)) {
        sourceRegisters_.fill(-1);
        sourceRegistersFor_ = {SymbolTable.size(), BuiltinEnd};
    }
    int8_t& known = sourceRegisters_.at(slot);
    if (known < 0) {
        known = IsSourceName(name) ? 1 : 0;
    }
    return known == 1;
}

std::string TForm1::ParallaxRegisterName(std::string_view x) const {
    return std::string(ParallaxRegisterView(*this, x));
}

std::string TForm1::MpasmRegisterName(std::string_view x) const {
    return std::string(RegisterView(*this, x));
}

std::string TForm1::MpasmExpression(std::string_view x) const {
    std::string expression;
    expression.reserve(x.size() + 8);
    RewriteTerms(x, this, expression);
    return expression;
}

std::string TForm1::MpasmValue(std::string_view x) const {
    const std::string marked =
        x.find('/') == std::string_view::npos ? std::string() : WithComplementMarks(x);
    std::string expression = MpasmExpression(marked.empty() ? x : std::string_view(marked));
    if (std::none_of(expression.begin(), expression.end(), IsAngle)) {
        GroupSignedByteOperators(expression, 0);
        return expression;
    }
    std::string value;
    AppendHiLo(expression, value);
    GroupSignedByteOperators(value, 0);
    return value;
}

bool TForm1::RejectWorkingRegister(std::string_view operand) {
    // The watchdog has no register; a name the source gives it is the source's register.
    // Nor has OPTION on the 12-bit parts, where only the OPTION instruction writes it.
    const bool wdt = EqualsLower(operand, "wdt") && !IsSourceName(operand);
    const bool option = Chip != nullptr &&
                        (EqualsLower(operand, "option") || EqualsLower(operand, "option_reg")) &&
                        !IsSourceName(operand) && !chips::FindRegister(*Chip, "option_reg");
    if (!wdt && !option && !IsW(operand)) {
        // A bit (c, z, a bit equate) is no register: MPASM's header gives C the value 0,
        // which would be INDF, and a bit equate's #define pastes its bit into the
        // destination.
        if (IsBitName(operand)) {
            FailReason = "'" + std::string(operand) + "' is a bit, not a file register";
            return false;
        }
        // Nor may W or F stand in a sum (w+3): they are no names of the source.
        if (const std::string_view letter =
                MayHoldDestinationLetter(operand) ? DestinationLetter(operand) : "";
            !letter.empty()) {
            FailReason = text::UpperCase(letter) + " is no file register here";
            return false;
        }
        return true;
    }
    FailReason =
        wdt      ? "WDT is no file register here"
        : option ? "OPTION is no file register of " + ProcessorName + ": 'mov !option,w' writes it"
                 : "W is no file register here";
    return false;
}

std::string_view TForm1::DestinationLetter(std::string_view x) const {
    return MayHoldDestinationLetter(x) ? DestinationTerm(x) : std::string_view();
}

std::string_view TForm1::DestinationTerm(std::string_view x) const {
    for (size_t i = 0; i < x.size(); ++i) {
        if (const size_t q = QuoteEnd(x, i); q != kNone) {
            i = q;
            continue;
        }
        if (!IsNameChar(x[i])) {
            continue;
        }
        const size_t end = TermEnd(x, i);
        const std::string_view term = x.substr(i, end - i);
        const bool bit = i > 0 && x[i - 1] == '.';
        if (!bit && (IsW(term) || (EqualsLower(term, "f") && !IsSourceName(term)))) {
            return term;
        }
        i = end - 1;
    }
    return {};
}

bool TForm1::RejectWorkingRegisterTerm(std::string_view literal) {
    if (IsBitName(literal)) {
        FailReason = "'" + std::string(literal) + "' is a bit, not a value";
        return false;
    }
    // W is no value wherever it stands; nor F, which MPASM's header makes 1 (the
    // destination of a file register), first or last.
    const std::string_view term = DestinationTerm(literal);
    if (IsW(term)) {
        FailReason = "W is no value here";
        return false;
    }
    if (!term.empty() && MayHoldDestinationLetter(literal)) {
        FailReason = text::UpperCase(term) + " is no value here";
        return false;
    }
    return true;
}

bool TForm1::RejectWorkingRegisterBit() {
    return BitIndex.empty() || RejectWorkingRegister(BitRegister);
}

std::string TForm1::BitText() const {
    return BitIndex.empty() ? BitRegister : BitRegister + "," + BitIndex;
}

std::string TForm1::ExtractPortData(std::string_view x) const {
    return std::string(PortName(*this, x).mpasm);
}

void TForm1::FindPorts() const {
    ports_ = portBits_ = portClashes_ = 0;
    for (size_t i = 0; i < kPortNames.size(); ++i) {
        const auto mark = static_cast<uint8_t>(1U << i);
        if (chips::FindRegister(*Chip, kPortNames[i]) != nullptr) {
            ports_ |= mark;
            continue;
        }
        // Ports A and B keep their addresses on every part: the 8-pin parts' GPIO and
        // OSCCAL stand there.
        if (i < 2) {
            continue;
        }
        const char shortName[] = {'r', static_cast<char>('a' + i)};
        if (chips::FindBit(*Chip, std::string_view(shortName, 2)) != nullptr) {
            portBits_ |= mark;
        }
        const auto address = static_cast<uint16_t>(5 + i);
        if (std::any_of(Chip->registers.begin(), Chip->registers.end(),
                        [&](const chips::TChipRegister& r) { return r.address == address; })) {
            portClashes_ |= mark;
        }
    }
    portsChip_ = Chip;
}

bool TForm1::HasPort(size_t index) const {
    if (Chip == nullptr) {
        return true;
    }
    if (portsChip_ != Chip) {
        FindPorts();
    }
    return (ports_ >> index & 1U) != 0;
}

bool TForm1::PortNameIsBit(size_t index) const {
    return !HasPort(index) && (portBits_ >> index & 1U) != 0;
}

bool TForm1::RejectOperandFaults(const TLineWord* word) {
    // Most lines hold neither a parenthesis nor an "r" that may begin a port's name, each
    // looked for in one search.
    const std::string_view code =
        std::string_view(CurrentLine)
            .substr(0, std::min(CurrentLine.size(), static_cast<size_t>(std::max(CodeLength, 0))));
    const size_t from = std::min(
        word != nullptr ? static_cast<size_t>(std::max(OperandStart, 1)) - 1 : 0, code.size());
    // The walk that split the line found the marks; where another way split it, they are
    // looked for here.
    uint8_t marks = parts_.faultMarks;
    if ((marks & kUnknownFaultMarks) != 0) {
        marks = 0;
        for (size_t k = from; k < code.size(); ++k) {
            marks |= FaultMark(code[k]);
        }
    }
    if ((marks & kParenthesisMark) != 0 && !RejectUnbalancedParentheses(word)) {
        return false;
    }
    if (Chip == nullptr || (marks & kPortMark) == 0) {
        return true;
    }
    HasPort(0); // finds the part's ports
    const auto ports = static_cast<uint8_t>(portClashes_ | portBits_);
    return ports == 0 || !MayNamePort(code, from, ports) || RejectMissingPort(word);
}

bool TForm1::RejectUnbalancedParentheses(const TLineWord* word) {
    // Instructions, equates and the directives of an address or values; any other
    // directive's words are its own (#define's text).
    constexpr std::string_view kValueDirectives[] = {"org", "ds", "eeorg", "eedata", "reset"};
    const auto valued = [&](std::string_view w) {
        return std::any_of(std::begin(kValueDirectives), std::end(kValueDirectives),
                           [&](std::string_view d) { return EqualsLower(w, d); });
    };
    if (word == nullptr && !IsEquateLine() && !valued(Word(0)) && !valued(Word(1))) {
        return true;
    }
    const std::string_view code =
        std::string_view(CurrentLine)
            .substr(0, std::min(CurrentLine.size(), static_cast<size_t>(std::max(CodeLength, 0))));
    const size_t from = word != nullptr ? static_cast<size_t>(std::max(OperandStart, 1)) - 1 : 0;
    size_t open = 0;
    for (size_t i = from; i < code.size(); ++i) {
        const char c = code[i];
        if (c != '(' && c != ')' && c != '\'' && c != '"') {
            continue; // most bytes
        }
        if (const size_t q = QuoteEnd(code, i); q != kNone) {
            i = q;
        } else if (code[i] == '(') {
            ++open;
        } else if (code[i] == ')' && open-- == 0) {
            FailReason = "unbalanced parentheses: a ')' closes none";
            return false;
        }
    }
    if (open != 0) {
        FailReason = "unbalanced parentheses: " + std::to_string(open) + " '(' not closed";
        return false;
    }
    return true;
}

bool TForm1::RejectMissingPort(const TLineWord* word) {
    if (Chip == nullptr) {
        return true;
    }
    HasPort(0); // finds the part's ports
    if ((portClashes_ | portBits_) == 0) {
        return true; // most parts: they lack no port that another register or a bit stands for
    }
    if (word == nullptr && !IsEquateLine()) {
        return true; // a directive's words are its own (.osc rc)
    }
    const std::string_view code =
        std::string_view(CurrentLine)
            .substr(0, std::min(CurrentLine.size(), static_cast<size_t>(std::max(CodeLength, 0))));
    // The operands of an instruction; the whole of any other line.
    const size_t from = word != nullptr ? static_cast<size_t>(std::max(OperandStart, 1)) - 1 : 0;
    const uint8_t bitFields = word != nullptr ? BitOperandFields(word->word) : 0;
    size_t field = 0;         // the operand the walk is in
    size_t fieldStart = from; // where it starts
    for (size_t i = from; i < code.size(); ++i) {
        if (const size_t q = QuoteEnd(code, i); q != kNone) {
            i = q;
            continue;
        }
        if (code[i] == ',') {
            ++field;
            fieldStart = i + 1;
        }
        // A name behind "." or ":" is a bit's or a local label's own.
        if (!IsNameChar(code[i]) || IsDigit(code[i]) ||
            (i > 0 && (IsNameChar(code[i - 1]) || code[i - 1] == '.' || code[i - 1] == ':'))) {
            continue;
        }
        const size_t end = TermEnd(code, i);
        const std::string_view name = code.substr(i, end - i);
        i = end - 1;
        std::string_view whole = TrimBlanksView(code.substr(
            fieldStart, std::min(code.find(',', fieldStart), code.size()) - fieldStart));
        whole.remove_prefix(whole.starts_with('/') ? 1 : 0);
        const bool bit =
            field < 8 && (bitFields >> field & 1U) != 0 && TrimBlanksView(whole) == name;
        if (!RejectMissingPortName(name, bit)) {
            return false;
        }
    }
    return true;
}

bool TForm1::RejectMissingPortName(std::string_view name, bool bit) {
    if (const TParallaxRegister port = PortName(*this, name); !port.mpasm.empty()) {
        const size_t index = port.slot % kPortNames.size();
        if (HasPort(index) || (portClashes_ >> index & 1U) == 0 ||
            IsSourceRegister(port.slot, name)) {
            return true;
        }
        const auto at =
            std::find_if(Chip->registers.begin(), Chip->registers.end(),
                         [&](const chips::TChipRegister& r) { return r.address == 5 + index; });
        FailReason = "the " + ProcessorName + " has no port " +
                     std::string(1, static_cast<char>('A' + index)) + ": '" + std::string(name) +
                     "' would be " + std::string(kPortAddresses[index]) + ", its " +
                     text::UpperCase(at->name);
        return false;
    }
    // A port's short name that the part gives a bit stands only where a bit does.
    const bool portBit = name.size() == 2 && LowerChar(name[0]) == 'r' &&
                         LowerChar(name[1]) >= 'a' && LowerChar(name[1]) <= 'e' &&
                         PortNameIsBit(static_cast<size_t>(LowerChar(name[1]) - 'a'));
    if (!portBit || bit || IsSourceName(name)) {
        return true;
    }
    FailReason = "'" + std::string(name) + "' is a bit of the " + ProcessorName +
                 ", which has no port " + std::string(1, UpperChar(name[1])) +
                 ": it stands only where a bit does";
    return false;
}

bool TForm1::TakeRadixDirective(TLineOutcome& outcome) {
    // RADIX names the radix alone; LIST names it in its option R= among others.
    const std::string_view operand = DirectiveOperand();
    const bool list = EqualsLower(Word(0), "list");
    for (size_t at = 0; at <= operand.size();) {
        const size_t comma = std::min(operand.find(',', at), operand.size());
        std::string_view radix = TrimBlanksView(operand.substr(at, comma - at));
        at = comma + 1;
        if (list) {
            const size_t equals = radix.find('=');
            if (equals == kNone || !EqualsLower(TrimBlanksView(radix.substr(0, equals)), "r")) {
                continue;
            }
            radix = TrimBlanksView(radix.substr(equals + 1));
        }
        if (!radix.empty() && !EqualsLower(radix, "dec") && !EqualsLower(radix, "decimal")) {
            FailReason = "a radix other than decimal: the output reads plain numbers as "
                         "decimal; mark each number's radix instead (10h, 1010b)";
            outcome = TLineOutcome::Failed;
            return true;
        }
        if (!list) {
            break;
        }
    }
    return false;
}

std::string TForm1::FormatNumber(std::string_view x) const {
    std::string number;
    AppendNumber(*this, x, number);
    return number;
}

std::string TForm1::TestForHiLoOperator(std::string_view x) const {
    std::string out;
    out.reserve(x.size() + 8);
    AppendHiLo(x, out);
    return out;
}

int32_t TForm1::TestForMathExpr(std::string_view x, int32_t start) const {
    if (start < 1) {
        start = 1;
    }
    for (size_t i = static_cast<size_t>(start) - 1; i < x.size(); ++i) {
        switch (x[i]) {
        case '&':
        case '*':
        case '+':
        case '-':
        case '/':
        case '^':
        case '|':
            return static_cast<int32_t>(i) + 1;
        case '<':
        case '>':
            if (i + 1 < x.size() && x[i + 1] == x[i]) {
                return static_cast<int32_t>(i) + 1;
            }
            break;
        default:
            break;
        }
    }
    return 0;
}

bool TForm1::ExtractBitData(std::string_view operand) {
    const int32_t at = TestIfLabelExists(operand);
    const std::string_view text =
        at >= 0 ? std::string_view(SymbolTable[static_cast<size_t>(at) + 1]) : operand;
    if (at >= 0 && text == kDefineMark) {
        // A #define of the source: the assembler expands it into the register and the bit.
        BitRegister = std::string(operand);
        BitIndex.clear();
        return true;
    }
    const size_t dot = text.find('.');
    if (dot == std::string_view::npos) {
        return false;
    }
    // A register's bits are 0 to 7: gpasm takes the low three bits of any other number,
    // with a warning at most (flags.8 is flags.0).
    const std::string_view index = text.substr(dot + 1);
    const bool digit = index.size() == 1 && index[0] >= '0' && index[0] <= '7'; // most are
    if (int64_t bit = 0; !digit && ReadPlainValue(index, bit) && (bit < 0 || bit > 7)) {
        FailReason =
            "bit " + std::string(index) + " is no bit of a register, whose bits are 0 to 7";
        return false;
    }
    // Both are written into their own strings, whose room is kept from line to line.
    BitRegister.clear();
    AppendNumber(*this, text.substr(0, dot), BitRegister);
    BitIndex.clear();
    AppendNumber(*this, text.substr(dot + 1), BitIndex);
    return true;
}

} // namespace marnolt
