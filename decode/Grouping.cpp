// Grouping: C's reading of an expression written out where gpasm would read it otherwise.
// Kept apart from the rewriting of terms, which every operand goes through: only an
// expression that needs it comes here.
#include "Grouping.h"

#include "SharedText.h"
#include "Text.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace marnolt {

namespace {

constexpr size_t kNone = std::string_view::npos;

/// A chain of operands joined by bitwise operators: ops[k] stands between items[k] and
/// items[k + 1].
struct TBitwiseChain {
    std::vector<std::string> items{std::string()};
    std::string ops;
};

/// Appends the items from to last of chain with C's grouping written out: at level 0 the
/// parts between "|", at 1 between "^", at 2 between "&". A part behind the first is
/// parenthesized where it holds an operator; the first needs none, as gpasm reads it first.
void AppendGrouped(const TBitwiseChain& chain, size_t from, size_t last, size_t level,
                   std::string& out) {
    if (level == 3) {
        out.append(chain.items[from]);
        return;
    }
    const char op = "|^&"[level];
    size_t part = from;
    for (size_t k = from; k <= last; ++k) {
        if (k != last && chain.ops[k] != op) {
            continue;
        }
        if (part == from) {
            AppendGrouped(chain, part, k, level + 1, out);
        } else if (k == part) {
            out += op;
            out.append(chain.items[k]);
        } else {
            // Blanks around the part stay outside its parentheses.
            std::string inner;
            AppendGrouped(chain, part, k, level + 1, inner);
            const size_t lead = std::min(inner.find_first_not_of(' '), inner.size());
            const size_t trail = std::max(inner.find_last_not_of(' ') + 1, lead);
            out += op;
            out.append(inner, 0, lead).append("(").append(inner, lead, trail - lead);
            out.append(")").append(inner, trail);
        }
        part = k + 1;
    }
}

/// Appends chain, grouped where it mixes operators, and empties it.
void FlushChain(TBitwiseChain& chain, std::string& out) {
    const bool mixed =
        !chain.ops.empty() && chain.ops.find_first_not_of(chain.ops[0]) != std::string::npos;
    if (mixed) {
        AppendGrouped(chain, 0, chain.ops.size(), 0, out);
    } else {
        out.append(chain.items[0]);
        for (size_t k = 0; k < chain.ops.size(); ++k) {
            out += chain.ops[k];
            out.append(chain.items[k + 1]);
        }
    }
    chain = TBitwiseChain();
}

/// Appends x from i to the ")" that closes its level of parentheses (or the end), which i
/// is left at, with each chain of bitwise operators that mixes them grouped as C reads it.
/// "&&", "||" and "," bind less tightly than any of them, and end a chain.
void AppendBitwiseLevel(std::string_view x, size_t& i, std::string& out) {
    TBitwiseChain chain;
    while (i < x.size() && x[i] != ')') {
        const char c = x[i];
        const size_t q = QuoteEnd(x, i);
        if (q != kNone || c == '(') {
            std::string& item = chain.items.back();
            if (q != kNone) {
                item.append(x.substr(i, q + 1 - i));
                i = q + 1;
                continue;
            }
            item += '(';
            AppendBitwiseLevel(x, ++i, item);
            item.append(i < x.size() ? ")" : "");
            i += i < x.size() ? 1 : 0;
            continue;
        }
        const bool doubled = i + 1 < x.size() && x[i + 1] == c && c != '^';
        const bool bitwise =
            (kBitwiseMarks[static_cast<unsigned char>(c)] & kBitwiseOperatorMarks) != 0;
        if (c == ',' || (bitwise && doubled)) {
            FlushChain(chain, out);
            out.append(x.substr(i, c == ',' ? 1 : 2));
            i += c == ',' ? 1 : 2;
        } else if (bitwise) {
            chain.ops += c;
            chain.items.emplace_back();
            ++i;
        } else {
            chain.items.back() += c;
            ++i;
        }
    }
    FlushChain(chain, out);
}

} // namespace

void GroupBitwise(std::string& out, size_t start) {
    std::string grouped;
    grouped.reserve(out.size() - start + 8);
    for (size_t i = start; i < out.size();) {
        AppendBitwiseLevel(out, i, grouped);
        if (i < out.size()) {
            grouped += ')'; // one that closes nothing: kept where it stands
            ++i;
        }
    }
    out.replace(start, std::string::npos, grouped);
}

namespace {

bool IsTermChar(char c) {
    return text::IsNameChar(c) || c == '$' || c == '%' || c == '.';
}

/// Behind the unary operators (and blanks) from j on: where the operand's own term starts.
size_t SkipSigns(std::string_view x, size_t j) {
    while (j < x.size() &&
           (x[j] == ' ' || (kBitwiseMarks[static_cast<unsigned char>(x[j])] & kUnaryMark) != 0)) {
        ++j;
    }
    return j;
}

/// The end of an operand's term that starts at j: a term, a quoted character or a group in
/// parentheses (closes from ClosingMarks); kNone when none stands there.
size_t TermEnd(std::string_view x, size_t j, const std::vector<size_t>& closes) {
    if (j == x.size()) {
        return kNone;
    }
    if (x[j] == '(') {
        return closes[j] == kNone ? kNone : closes[j] + 1;
    }
    size_t e = j;
    while (e < x.size() && IsTermChar(x[e])) {
        ++e;
    }
    // A quoted character, or a number of MPASM's quoted notations (d'10').
    if (const size_t q = e < x.size() ? QuoteEnd(x, e) : kNone; q != kNone) {
        e = q + 1;
    }
    return e > j ? e : kNone;
}

/// True for the same operator twice, closed up: "--" and "++".
bool IsDoubleMark(std::string_view x, size_t i) {
    return x[i] != '~' && x[i - 1] == x[i];
}

/// True when the operator at i - 1 of x is binary: a term, a quoted character or a group
/// ends in front of it.
bool FollowsOperand(std::string_view x, size_t i) {
    return i >= 2 &&
           (IsTermChar(x[i - 2]) || x[i - 2] == ')' || x[i - 2] == ']' || x[i - 2] == '\'');
}

/// True for a lone "<" or ">" at i of x: a high or low byte mark, no shift or "<>".
bool IsByteMark(std::string_view x, size_t i) {
    const auto angle = [&](size_t k) { return k < x.size() && (x[k] == '<' || x[k] == '>'); };
    return angle(i) && !angle(i + 1) && (i == 0 || !angle(i - 1));
}

/// The end of the name that starts at i of x when it is MPASM's HIGH, LOW or UPPER with a
/// blank or "(" behind it, a unary operator; kNone for any other.
size_t ByteOperatorEnd(std::string_view x, size_t i) {
    size_t e = i;
    while (e < x.size() && text::IsNameChar(x[e])) {
        ++e;
    }
    const bool spaced = e < x.size() && (x[e] == ' ' || x[e] == '(');
    return spaced && e > i && EndsWithByteOperator(x.substr(i, e - i)) ? e : kNone;
}

/// Where the unary operator HIGH, LOW, UPPER or a byte mark that starts at i of x ends (an
/// operand may begin at i); kNone for none.
size_t ByteOperatorAt(std::string_view x, size_t i) {
    if (IsByteMark(x, i)) {
        return i + 1;
    }
    return i == 0 || !IsTermChar(x[i - 1]) ? ByteOperatorEnd(x, i) : kNone;
}

} // namespace

bool MayNeedUnaryGroup(std::string_view x, size_t i) {
    size_t p = i;
    while (p > 0 && x[p - 1] == ' ') {
        --p;
    }
    if (p == 0) {
        return false;
    }
    if (p == i && IsDoubleMark(x, i)) {
        // "7--1" is 7-(-1), which gpasm reads as a decrement; a "--" that begins an
        // operand is a mark of MOV.
        return FollowsOperand(x, i);
    }
    const char before = x[p - 1];
    return before == '*' || (kBitwiseMarks[static_cast<unsigned char>(before)] & kUnaryMark) != 0 ||
           (p == i && IsByteMark(x, p - 1)) || (p < i && EndsWithByteOperator(x.substr(0, p)));
}

void GroupUnary(std::string& out, size_t start) {
    const std::string_view x = std::string_view(out).substr(start);
    std::string grouped;
    grouped.reserve(x.size() + 8);
    const std::vector<size_t> groupEnds = ClosingMarks(x, '(', ')');
    std::vector<size_t> closes; // where each parenthesis opened closes, innermost last
    bool operand = true;        // an operand may begin here: a "-" is a sign
    bool unary = false;         // the operator in front was a unary one
    // The term behind the run of signs last looked at, and its end: each sign of one run
    // has the same operand, found once.
    size_t term = 0;
    size_t termEnd = kNone;
    for (size_t i = 0; i < x.size();) {
        while (!closes.empty() && closes.back() == i) {
            grouped += ')';
            closes.pop_back();
        }
        const char c = x[i];
        // HIGH, LOW, UPPER and the byte marks are unary operators.
        if (const size_t e = operand ? ByteOperatorAt(x, i) : kNone; e != kNone) {
            grouped.append(x.substr(i, e - i));
            unary = true;
            i = e;
            continue;
        }
        if (const size_t q = QuoteEnd(x, i); q != kNone || IsTermChar(c) || c == ')') {
            const size_t e = q != kNone ? q + 1 : i + 1;
            grouped.append(x.substr(i, e - i));
            operand = unary = false;
            i = e;
            continue;
        }
        if (c == ' ') {
            grouped += c;
            ++i;
            continue;
        }
        const bool sign =
            operand && (kBitwiseMarks[static_cast<unsigned char>(c)] & kUnaryMark) != 0;
        const bool behindStar = i > 0 && x[i - 1] == '*' && c != '~';
        // A sign behind a minus or plus of its own kind, closed up, is gpasm's decrement
        // or increment: "7--1" is written 7-(-1).
        const bool doubled = sign && !unary && i > 0 && IsDoubleMark(x, i);
        if (sign && (behindStar || doubled || (unary && !IsDoubleMark(x, i)))) {
            if (i + 1 > term) {
                term = SkipSigns(x, i + 1);
                termEnd = TermEnd(x, term, groupEnds);
            }
            if (const size_t end = termEnd; end != kNone) {
                grouped += '(';
                closes.push_back(end);
            }
        }
        grouped += c;
        unary = sign;
        operand = true;
        ++i;
    }
    grouped.append(closes.size(), ')');
    out.replace(start, std::string::npos, grouped);
}

void GroupSignedByteOperators(std::string& out, size_t start) {
    // Most expressions hold no sign, or no byte operator.
    const std::string_view all(out);
    const auto byteOperator = [](std::string_view x) {
        for (size_t i = 0; i + 3 <= x.size(); ++i) {
            const auto c = static_cast<char>(x[i] | 0x20);
            if ((c == 'h' && EqualsLower(x.substr(i, 4), "high")) ||
                (c == 'l' && EqualsLower(x.substr(i, 3), "low")) ||
                (c == 'u' && EqualsLower(x.substr(i, 5), "upper"))) {
                return true;
            }
        }
        return false;
    };
    const std::string_view tail = all.substr(start);
    const bool sign = std::any_of(tail.begin(), tail.end(), [](char c) {
        return (kBitwiseMarks[static_cast<unsigned char>(c)] & kUnaryMark) != 0;
    });
    if (!sign || !byteOperator(tail)) {
        return;
    }
    std::string grouped(all.substr(0, start));
    const std::string_view x = all.substr(start);
    const std::vector<size_t> closes = ClosingMarks(x, '(', ')');
    std::vector<size_t> pending; // where a parenthesis opened here closes, latest last
    for (size_t i = 0; i < x.size(); ++i) {
        while (!pending.empty() && pending.back() == i) {
            grouped += ')';
            pending.pop_back();
        }
        if (const size_t q = QuoteEnd(x, i); q != kNone) {
            grouped.append(x.substr(i, q + 1 - i));
            i = q;
            continue;
        }
        grouped += x[i];
        if ((kBitwiseMarks[static_cast<unsigned char>(x[i])] & kUnaryMark) == 0) {
            continue;
        }
        // A binary minus or plus has an operand in front, blanks between or not.
        size_t before = i;
        while (before > 0 && x[before - 1] == ' ') {
            --before;
        }
        if (before > 0 && (IsTermChar(x[before - 1]) || x[before - 1] == ')' ||
                           x[before - 1] == ']' || x[before - 1] == '\'')) {
            continue;
        }
        // A sign where an operand begins: is a byte operator behind it?
        const size_t word = x.find_first_not_of(' ', i + 1);
        const size_t operatorEnd = word == kNone ? kNone : ByteOperatorEnd(x, word);
        if (operatorEnd == kNone) {
            continue;
        }
        const size_t end = TermEnd(x, SkipSigns(x, operatorEnd), closes);
        if (end != kNone) {
            grouped += '(';
            pending.push_back(end);
        }
    }
    while (!pending.empty()) {
        grouped += ')';
        pending.pop_back();
    }
    out = std::move(grouped);
}

} // namespace marnolt
