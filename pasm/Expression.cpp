// Expressions of the Parallax source, read by precedence climbing over the text itself.
#include "Expression.h"

namespace marnolt::pasm {

namespace {

/// Deeper nesting than this is refused rather than followed down the stack.
constexpr int kMostDepth = 64;

/// The binary operators by C's precedence, higher binds tighter. A lone "<" or ">" is no
/// binary operator of the dialect: in front of a value it takes its high or low byte.
struct TBinary {
    std::string_view text;
    int precedence;
};

constexpr TBinary kBinaries[] = {
    {"<<", 8}, {">>", 8}, {"*", 10}, {"/", 10}, {"%", 10},
    {"+", 9},  {"-", 9},  {"&", 7},  {"^", 6},  {"|", 5},
};

using text::IsDigit;
using text::IsLetter;
using text::LowerChar;

std::string LowerText(std::string_view s) {
    std::string r(s);
    for (char& c : r) {
        c = LowerChar(c);
    }
    return r;
}

int DigitValue(char c) {
    const char l = LowerChar(c);
    if (IsDigit(l)) {
        return l - '0';
    }
    if (l >= 'a' && l <= 'z') {
        return l - 'a' + 10;
    }
    return 99;
}

/// Digits of one radix, "_" between them ignored; false when a digit does not belong.
bool DigitsValue(std::string_view digits, int radix, int64_t& value) {
    constexpr uint64_t kMost = uint64_t{1} << 40;
    uint64_t v = 0;
    bool any = false;
    for (const char c : digits) {
        if (c == '_') {
            continue;
        }
        const int d = DigitValue(c);
        if (d >= radix) {
            return false;
        }
        v = v * static_cast<uint64_t>(radix) + static_cast<uint64_t>(d);
        if (v > kMost) {
            return false;
        }
        any = true;
    }
    value = static_cast<int64_t>(v);
    return any;
}

/// A number written with a leading digit: 10, 0Ah, 0x0A, 1010b, 0011_0000b, 17o. In the
/// hexadecimal radix a run of hexadecimal digits is one number, its last digit no suffix
/// (1010b is 1010Bh), as MPASM reads it.
bool NumberValue(std::string_view s, int radix, int64_t& value) {
    if (s.size() > 2 && s[0] == '0' && LowerChar(s[1]) == 'x') {
        return DigitsValue(s.substr(2), 16, value);
    }
    if (radix == 16 && DigitsValue(s, 16, value)) {
        return true;
    }
    const std::string_view body = s.substr(0, s.size() - 1);
    switch (LowerChar(s.back())) {
    case 'h':
        return DigitsValue(body, 16, value);
    case 'b':
        return DigitsValue(body, 2, value);
    case 'd':
        return DigitsValue(body, 10, value);
    case 'o':
    case 'q':
        return DigitsValue(body, 8, value);
    default:
        return DigitsValue(s, radix, value);
    }
}

/// The MPASM operators written as words, in front of a value: the byte they take.
struct TByteOperator {
    std::string_view word;
    int shift;
};

constexpr TByteOperator kByteOperators[] = {{"high", 8}, {"low", 0}, {"upper", 16}};

class TParser {
public:
    TParser(std::string_view text, uint32_t here, const TNameLookup& lookup, int radix,
            int64_t eepromHere)
        : text_(text), here_(here), eepromHere_(eepromHere), lookup_(lookup), radix_(radix) {}

    TEvaluation Run() {
        TEvaluation result;
        result.value = Binary(0);
        SkipBlanks();
        if (error_.empty() && pos_ < text_.size()) {
            Fail("unexpected '" + std::string(text_.substr(pos_)) + "'");
        }
        result.error = error_;
        return result;
    }

private:
    std::string_view text_;
    size_t pos_ = 0;
    uint32_t here_;
    int64_t eepromHere_;
    const TNameLookup& lookup_;
    int radix_;
    std::string error_;
    int depth_ = 0;

    void Fail(std::string why) {
        if (error_.empty()) {
            error_ = std::move(why);
        }
    }

    char Peek(size_t ahead = 0) const {
        return pos_ + ahead < text_.size() ? text_[pos_ + ahead] : '\0';
    }

    void SkipBlanks() {
        while (Peek() == ' ' || Peek() == '\t') {
            ++pos_;
        }
    }

    /// The binary operator at the position, if one stands there.
    const TBinary* BinaryHere() {
        SkipBlanks();
        for (const TBinary& b : kBinaries) {
            if (text_.substr(pos_).starts_with(b.text)) {
                return &b;
            }
        }
        return nullptr;
    }

    TValue Binary(int minPrecedence) {
        if (++depth_ > kMostDepth) {
            Fail("expression nested too deeply");
            --depth_;
            return {};
        }
        TValue left = Unary();
        while (error_.empty()) {
            const TBinary* op = BinaryHere();
            if (op == nullptr || op->precedence < minPrecedence) {
                break;
            }
            pos_ += op->text.size();
            const TValue right = Binary(op->precedence + 1);
            left = Apply(op->text, left, right);
        }
        --depth_;
        return left;
    }

    TValue Apply(std::string_view op, TValue a, TValue b) {
        const auto ua = static_cast<uint64_t>(a.value);
        const auto ub = static_cast<uint64_t>(b.value);
        TValue r;
        // A register's bit moved by an offset stays that bit: "flags.0+1".
        if ((op == "+" || op == "-") && b.bit < 0) {
            r.bit = a.bit;
        }
        if (op == "+") {
            r.value = static_cast<int64_t>(ua + ub);
        } else if (op == "-") {
            r.value = static_cast<int64_t>(ua - ub);
        } else if (op == "*") {
            r.value = static_cast<int64_t>(ua * ub);
        } else if (op == "/" || op == "%") {
            if (b.value == 0) {
                Fail("division by zero");
            } else if (b.value == -1) {
                r.value = op == "/" ? static_cast<int64_t>(0 - ua) : 0;
            } else {
                r.value = op == "/" ? a.value / b.value : a.value % b.value;
            }
        } else if (op == "<<") {
            r.value = (b.value < 0 || b.value > 63) ? 0 : static_cast<int64_t>(ua << b.value);
        } else if (op == ">>") {
            r.value = (b.value < 0 || b.value > 63) ? (a.value < 0 ? -1 : 0) : a.value >> b.value;
        } else if (op == "&") {
            r.value = a.value & b.value;
        } else if (op == "^") {
            r.value = a.value ^ b.value;
        } else {
            r.value = a.value | b.value;
        }
        return r;
    }

    TValue Unary() {
        SkipBlanks();
        const char c = Peek();
        // "<<" and ">>" in front of an operand are no operators of an expression.
        const bool angle = (c == '<' || c == '>') && Peek(1) != c;
        if (c == '-' || c == '+' || c == '~' || c == '/' || angle) {
            ++pos_;
            if (++depth_ > kMostDepth) {
                Fail("expression nested too deeply");
                --depth_;
                return {};
            }
            TValue v = Unary();
            --depth_;
            const auto u = static_cast<uint64_t>(v.value);
            switch (c) {
            case '-':
                return {static_cast<int64_t>(0 - u), -1};
            case '~':
            case '/':
                return {~v.value, -1};
            case '<':
                return {(v.value >> 8) & 0xFF, -1}; // the high byte
            case '>':
                return {v.value & 0xFF, -1}; // the low byte
            default:
                return v;
            }
        }
        if (const TByteOperator* op = ByteOperatorHere()) {
            pos_ += op->word.size();
            if (++depth_ > kMostDepth) {
                Fail("expression nested too deeply");
                --depth_;
                return {};
            }
            const TValue v = Unary();
            --depth_;
            return {(v.value >> op->shift) & 0xFF, -1};
        }
        return Postfix(Primary());
    }

    /// HIGH, LOW or UPPER (any case) at the position, when a value follows it, or a blank
    /// and a sign closed up to its operand ("high -1"): a name spelled so and standing alone
    /// is a name, and so is one in front of an operator ("high - 1").
    const TByteOperator* ByteOperatorHere() const {
        for (const TByteOperator& op : kByteOperators) {
            const size_t end = pos_ + op.word.size();
            if (end > text_.size() || LowerText(text_.substr(pos_, op.word.size())) != op.word ||
                (end < text_.size() && IsNameChar(text_[end]))) {
                continue;
            }
            size_t next = end;
            while (next < text_.size() && (text_[next] == ' ' || text_[next] == '\t')) {
                ++next;
            }
            const char c = next < text_.size() ? text_[next] : '\0';
            const char after = next + 1 < text_.size() ? text_[next + 1] : ' ';
            const bool sign = (c == '-' || c == '+' || c == '~' || c == '/') && after != ' ' &&
                              after != '\t' && after != c;
            if ((next > end || c == '(') && (IsNameStart(c) || IsDigit(c) || c == '(' ||
                                             c == '\'' || c == '$' || c == '.' || sign)) {
                return &op;
            }
        }
        return nullptr;
    }

    TValue Postfix(TValue v) {
        while (error_.empty()) {
            SkipBlanks();
            if (Peek() == '[') {
                ++pos_;
                const TValue index = Binary(0);
                SkipBlanks();
                if (Peek() != ']') {
                    Fail("missing ']'");
                    return v;
                }
                ++pos_;
                v.value = static_cast<int64_t>(static_cast<uint64_t>(v.value) +
                                               static_cast<uint64_t>(index.value));
            } else if (Peek() == '.') {
                ++pos_;
                const TValue b = Primary();
                const int64_t bit = b.bit >= 0 ? b.bit : b.value;
                if (error_.empty() && (bit < 0 || bit > 7)) {
                    Fail("bit number " + std::to_string(bit) + " out of range");
                    return v;
                }
                v.bit = static_cast<int>(bit);
            } else {
                return v;
            }
        }
        return v;
    }

    /// Characters up to the closing quote, the position on the opening one.
    bool Quoted(std::string_view& inside) {
        const size_t close = text_.find('\'', pos_ + 1);
        if (close == std::string_view::npos) {
            Fail("missing closing quote");
            return false;
        }
        inside = text_.substr(pos_ + 1, close - pos_ - 1);
        pos_ = close + 1;
        return true;
    }

    TValue Primary() {
        SkipBlanks();
        const char c = Peek();
        if (c == '(') {
            ++pos_;
            const TValue v = Binary(0);
            SkipBlanks();
            if (Peek() != ')') {
                Fail("missing ')'");
            } else {
                ++pos_;
            }
            return v;
        }
        if (c == '\'') {
            return Character();
        }
        if (c == '$') {
            ++pos_;
            if (DigitValue(Peek()) < 16) {
                return RunOfDigits(16, "hexadecimal");
            }
            return {here_, -1};
        }
        if (c == '%') {
            ++pos_;
            if (Peek() == '0' || Peek() == '1') {
                return RunOfDigits(2, "binary");
            }
            if (eepromHere_ < 0) {
                Fail("'%' (the data EEPROM origin) has no value here");
                return {};
            }
            return {eepromHere_, -1};
        }
        if (IsDigit(c)) {
            const size_t start = pos_;
            while (IsLetter(Peek()) || IsDigit(Peek()) || Peek() == '_') {
                ++pos_;
            }
            const std::string_view s = text_.substr(start, pos_ - start);
            int64_t value = 0;
            if (!NumberValue(s, radix_, value)) {
                Fail("bad number '" + std::string(s) + "'");
            }
            return {value, -1};
        }
        if (c == '.' && IsDigit(Peek(1))) {
            ++pos_;
            return RunOfDigits(10, "decimal"); // MPASM's .10
        }
        const char l = LowerChar(c);
        if (l == 'a' && Peek(1) == '\'') {
            ++pos_;
            return Character(); // MPASM's a'C'
        }
        if ((l == 'd' || l == 'h' || l == 'b' || l == 'o') && Peek(1) == '\'') {
            ++pos_;
            std::string_view digits;
            int64_t value = 0;
            const int radix = l == 'd' ? 10 : l == 'h' ? 16 : l == 'b' ? 2 : 8;
            if (Quoted(digits) && !DigitsValue(digits, radix, value)) {
                Fail("bad number '" + std::string(digits) + "'");
            }
            return {value, -1};
        }
        if (IsNameStart(c)) {
            const size_t start = pos_;
            while (IsNameChar(Peek())) {
                ++pos_;
            }
            const std::string_view name = text_.substr(start, pos_ - start);
            TValue v;
            if (!lookup_(name, v)) {
                Fail("undefined name '" + std::string(name) + "'");
            }
            return v;
        }
        if (c == '\0') {
            Fail("missing value");
        } else {
            Fail("unexpected '" + std::string(text_.substr(pos_)) + "'");
        }
        return {};
    }

    TValue RunOfDigits(int radix, std::string_view what) {
        const size_t start = pos_;
        while (IsLetter(Peek()) || IsDigit(Peek()) || Peek() == '_') {
            ++pos_;
        }
        int64_t value = 0;
        if (!DigitsValue(text_.substr(start, pos_ - start), radix, value)) {
            Fail("bad " + std::string(what) + " number '" +
                 std::string(text_.substr(start, pos_ - start)) + "'");
        }
        return {value, -1};
    }

    /// 'A' is 65; 'AB' is 4142h.
    TValue Character() {
        std::string_view inside;
        if (!Quoted(inside)) {
            return {};
        }
        if (inside.empty() || inside.size() > 2) {
            Fail("a quoted value holds one or two characters");
            return {};
        }
        int64_t v = 0;
        for (const char ch : inside) {
            v = v * 256 + static_cast<unsigned char>(ch);
        }
        return {v, -1};
    }
};

} // namespace

bool IsNameStart(char c) {
    return IsLetter(c) || c == '_' || c == ':';
}

bool IsNameChar(char c) {
    return text::IsNameChar(c) || c == ':';
}

namespace {

/// Follows the quotes of a text: 'abc' of the Parallax source, "abc" of MPASM; each is
/// closed by its own mark only. True while c stands inside a string (its marks included).
bool InString(char c, char& open) {
    if (open != '\0') {
        if (c == open) {
            open = '\0';
        }
        return true;
    }
    if (c == '\'' || c == '"') {
        open = c;
        return true;
    }
    return false;
}

} // namespace

std::string_view CodePart(std::string_view line) {
    char open = '\0';
    for (size_t i = 0; i < line.size(); ++i) {
        if (!InString(line[i], open) && line[i] == ';') {
            return line.substr(0, i);
        }
    }
    return line;
}

std::vector<std::string_view> SplitOperands(std::string_view text) {
    std::vector<std::string_view> operands;
    text = Trim(text);
    if (text.empty()) {
        return operands;
    }
    char open = '\0';
    int depth = 0;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (InString(c, open)) {
            continue;
        }
        if (c == '(' || c == '[') {
            ++depth;
        } else if ((c == ')' || c == ']') && depth > 0) {
            --depth;
        } else if (depth == 0 && c == ',') {
            operands.push_back(Trim(text.substr(start, i - start)));
            start = i + 1;
        }
    }
    operands.push_back(Trim(text.substr(start)));
    return operands;
}

TEvaluation Evaluate(std::string_view text, uint32_t here, const TNameLookup& lookup, int radix,
                     int64_t eepromHere) {
    return TParser(text, here, lookup, radix, eepromHere).Run();
}

} // namespace marnolt::pasm
