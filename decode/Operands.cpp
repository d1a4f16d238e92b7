// Operands: splitting the operand text, Microchip number notation, port names,
// high/low byte operators, arithmetic operators and bit operands.
#include "TForm1.h"

#include "Text.h"

#include <algorithm>

namespace marnolt {

std::string TForm1::PrepareOperandText() const {
    const int32_t count = CodeLength - OperandStart + 1;
    const std::string_view text = TrimView(
        count > 0 ? std::string_view(CurrentLine)
                        .substr(std::min(CurrentLine.size(), static_cast<size_t>(OperandStart) - 1),
                                static_cast<size_t>(count))
                  : std::string_view());
    std::string s(text);
    s.erase(std::remove(s.begin(), s.end(), ' '), s.end());
    return s;
}

std::string TForm1::FinishOperand(std::string_view x) const {
    return TestForHiLoOperator(FormatNumber(x));
}

bool TForm1::ExtractSingleParameter() {
    Operand1 = PrepareOperandText();
    if (Operand1.empty() || Operand1.find('#') != std::string::npos) {
        return false;
    }
    Operand1 = FinishOperand(Operand1);
    return true;
}

int32_t TForm1::ExtractDualParameters() {
    Operand2.clear();
    const std::string s = PrepareOperandText();
    const size_t c = std::min(s.find(','), s.size());
    Operand1 = s.substr(0, c);
    if (Operand1.empty() || Operand1.find('#') != std::string::npos) {
        return 0;
    }
    Operand1 = FinishOperand(Operand1);
    size_t p = c + 1;
    if (p >= s.size()) {
        return 1;
    }
    if (s[p] == '#') {
        ImmediateFlag = true;
        ++p;
    }
    Operand2 = s.substr(std::min(p, s.size()));
    if (Operand2.empty()) {
        return 1;
    }
    Operand2 = FinishOperand(Operand2);
    return 3;
}

int32_t TForm1::ExtractTripleParameters() {
    Operand2.clear();
    Operand3.clear();
    const std::string s = PrepareOperandText();
    const size_t c1 = std::min(s.find(','), s.size());
    Operand1 = s.substr(0, c1);
    if (Operand1.empty() || Operand1.find('#') != std::string::npos) {
        return 0;
    }
    Operand1 = FinishOperand(Operand1);
    size_t p = c1 + 1;
    if (p >= s.size()) {
        return 1;
    }
    if (s[p] == '#') {
        ImmediateFlag = true;
        ++p;
    }
    const size_t c2 = std::min(s.find(',', p), s.size());
    Operand2 = s.substr(std::min(p, s.size()), c2 - std::min(p, c2));
    if (Operand2.empty()) {
        return 1;
    }
    Operand2 = FinishOperand(Operand2);
    Operand3 = c2 < s.size() ? s.substr(c2 + 1) : std::string();
    if (Operand3.empty() || Operand3.find('#') != std::string::npos) {
        return 3;
    }
    Operand3 = FinishOperand(Operand3);
    return 7;
}

std::string TForm1::ExtractPortData(std::string_view x) const {
    char port = 0;
    if (x.size() == 2 && LowerChar(x[0]) == 'r') {
        port = LowerChar(x[1]);
    } else if (x.size() == 5 && StartsWithLower(x, "port")) {
        port = x[4]; // the port letter must be written in lower case
    }
    if (port < 'a' || port > 'e') {
        return {};
    }
    return std::string(1, static_cast<char>('5' + (port - 'a'))) + "h";
}

std::string TForm1::FormatNumber(std::string_view x) const {
    if (x.empty()) {
        return {};
    }
    if (std::string port = ExtractPortData(x); !port.empty()) {
        return port;
    }
    const auto all = [](std::string_view s, auto pred) {
        return std::all_of(s.begin(), s.end(), pred);
    };
    if (all(x, [](char c) { return c >= '0' && c <= '9'; })) {
        return "d'" + std::string(x) + "'";
    }
    const char last = LowerChar(x.back());
    const std::string_view digits = x.substr(0, x.size() - 1);
    if (last == 'b') {
        if (digits.empty() || !all(digits, [](char c) { return c == '0' || c == '1'; })) {
            return std::string(x);
        }
        // Binary numbers longer than eight digits keep all their digits.
        const size_t pad = digits.size() < 8 ? 8 - digits.size() : 0;
        return "b'" + std::string(pad, '0') + std::string(digits) + "'";
    }
    if (last == 'h' && !digits.empty() && all(digits, IsHexDigit)) {
        const bool odd = digits.size() == 1 || digits.size() == 3;
        return "0x" + std::string(odd ? "0" : "") + std::string(digits);
    }
    return std::string(x);
}

std::string TForm1::TestForHiLoOperator(std::string_view x) const {
    const auto isAngle = [](char c) { return c == '<' || c == '>'; };
    size_t i = x.find_first_of("<>");
    if (i == std::string_view::npos) {
        return std::string(x);
    }
    while (i < x.size()) {
        if (!isAngle(x[i])) {
            ++i;
            continue;
        }
        if (i + 1 == x.size() || !isAngle(x[i + 1])) {
            std::string rest(x);
            rest.erase(i, 1);
            return (x[i] == '<' ? "High " : "Low ") + rest;
        }
        i += 2;
    }
    return std::string(x);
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
    const size_t dot = text.find('.');
    if (dot == std::string_view::npos) {
        return false;
    }
    const std::string reg(text.substr(0, dot));
    const std::string bit(text.substr(dot + 1));
    BitRegister = FormatNumber(reg);
    BitIndex = FormatNumber(bit);
    return true;
}

} // namespace marnolt
