// Compare-and-jump and compare-and-skip: three lines that load W, set carry or zero by a
// subtraction or an addition (destination W, so no file register changes), and a skip;
// a compare-and-jump adds the jump to its target.
#include "TForm1.h"

#include <array>
#include <string_view>

namespace marnolt {

namespace {

/// Where the operand of a compare line comes from.
enum class Source {
    None,    // a fixed line
    First,   // Operand1
    Second,  // Operand2
    Grouped, // Operand2 under a complement: put in parentheses when it is an expression
};

struct CompareLine {
    std::string_view head;
    Source source = Source::None;
    std::string_view tail;
};

struct CompareForm {
    std::string_view mnemonic;
    std::array<CompareLine, 3> literal;   // with "#" before the second operand
    std::array<CompareLine, 3> registers; // two file registers
    bool jump;                            // compare-and-jump: a target and a GOTO follow
};

// W := k, W := ~k (255 - k), or the same complement written as an exclusive or.
constexpr CompareLine kLoadLiteral{"MOVLW ", Source::Second, ""};
constexpr CompareLine kComplement{"MOVLW ~", Source::Grouped, ""};
constexpr CompareLine kXorComplement{"MOVLW ", Source::Grouped, " ^ 0xFF"};
constexpr CompareLine kLoadFirst{"MOVF ", Source::First, ",w"};
constexpr CompareLine kLoadSecond{"MOVF ", Source::Second, ",w"};
// W := f - W, carry when there is no borrow (f >= W), zero when f = W.
constexpr CompareLine kSubFromFirst{"SUBWF ", Source::First, ",w"};
constexpr CompareLine kSubFromSecond{"SUBWF ", Source::Second, ",w"};
// With W = ~k, carry exactly when f > k.
constexpr CompareLine kAddFirst{"ADDWF ", Source::First, ",w"};
constexpr CompareLine kSkipCarryClear{"BTFSC status,c", Source::None, ""};
constexpr CompareLine kSkipCarrySet{"BTFSS status,c", Source::None, ""};
constexpr CompareLine kSkipZeroClear{"BTFSC status,z", Source::None, ""};
constexpr CompareLine kSkipZeroSet{"BTFSS status,z", Source::None, ""};

// A compare-and-skip skips when its condition holds; a compare-and-jump skips its GOTO when
// the condition fails, so the two use opposite skips for the same condition and shape.
constexpr std::array<CompareForm, 12> kCompareForms{{
    {"cja",
     {kXorComplement, kAddFirst, kSkipCarryClear},
     {kLoadFirst, kSubFromSecond, kSkipCarrySet},
     true},
    {"cjae",
     {kLoadLiteral, kSubFromFirst, kSkipCarryClear},
     {kLoadSecond, kSubFromFirst, kSkipCarryClear},
     true},
    {"cjb",
     {kLoadLiteral, kSubFromFirst, kSkipCarrySet},
     {kLoadSecond, kSubFromFirst, kSkipCarrySet},
     true},
    {"cjbe",
     {kComplement, kAddFirst, kSkipCarrySet},
     {kLoadFirst, kSubFromSecond, kSkipCarryClear},
     true},
    {"cje",
     {kLoadLiteral, kSubFromFirst, kSkipZeroClear},
     {kLoadSecond, kSubFromFirst, kSkipZeroClear},
     true},
    {"cjne",
     {kLoadLiteral, kSubFromFirst, kSkipZeroSet},
     {kLoadSecond, kSubFromFirst, kSkipZeroSet},
     true},
    {"csa",
     {kComplement, kAddFirst, kSkipCarrySet},
     {kLoadFirst, kSubFromSecond, kSkipCarryClear},
     false},
    {"csae",
     {kLoadLiteral, kSubFromFirst, kSkipCarrySet},
     {kLoadSecond, kSubFromFirst, kSkipCarrySet},
     false},
    {"csb",
     {kLoadLiteral, kSubFromFirst, kSkipCarryClear},
     {kLoadSecond, kSubFromFirst, kSkipCarryClear},
     false},
    {"csbe",
     {kComplement, kAddFirst, kSkipCarryClear},
     {kLoadFirst, kSubFromSecond, kSkipCarrySet},
     false},
    {"cse",
     {kLoadLiteral, kSubFromFirst, kSkipZeroSet},
     {kLoadSecond, kSubFromFirst, kSkipZeroSet},
     false},
    {"csne",
     {kLoadLiteral, kSubFromFirst, kSkipZeroClear},
     {kLoadSecond, kSubFromFirst, kSkipZeroClear},
     false},
}};

consteval const CompareForm& Form(std::string_view mnemonic) {
    for (const CompareForm& form : kCompareForms) {
        if (form.mnemonic == mnemonic) {
            return form;
        }
    }
    throw "no such compare"; // not a constant expression: an unknown name does not compile
}

/// A complement binds tighter than any operator inside the literal ("~a+1" is (~a)+1, and
/// "~High tbl" does not parse at all), so a literal of more than one term is grouped.
bool NeedsGroup(const TForm1& form, std::string_view literal) {
    return form.TestForMathExpr(literal, 1) > 0 || literal.find(' ') != std::string_view::npos ||
           literal.starts_with('~');
}

/// Writes one line of a compare in the given mode.
void Write(TForm1& form, const CompareLine& line, int32_t mode) {
    switch (line.source) {
    case Source::None:
        form.AddFormattedLine({line.head, line.tail}, mode);
        break;
    case Source::First:
        form.AddFormattedLine({line.head, form.Operand1, line.tail}, mode);
        break;
    case Source::Second:
        form.AddFormattedLine({line.head, form.Operand2, line.tail}, mode);
        break;
    case Source::Grouped: {
        const bool group = NeedsGroup(form, form.Operand2);
        form.AddFormattedLine(
            {line.head, group ? "(" : "", form.Operand2, group ? ")" : "", line.tail}, mode);
        break;
    }
    }
}

int32_t Compare(TForm1& form, const CompareForm& compare) {
    if (compare.jump ? form.ExtractTripleParameters() != 7 : form.ExtractDualParameters() != 3) {
        return 0;
    }
    // Every compare works on file registers, never on W.
    if (!form.RejectWorkingRegister(form.Operand1) ||
        (form.ImmediateFlag ? !form.RejectWorkingRegisterTerm(form.Operand2)
                            : !form.RejectWorkingRegister(form.Operand2))) {
        return 0;
    }
    const auto& lines = form.ImmediateFlag ? compare.literal : compare.registers;
    Write(form, lines[0], 1);
    Write(form, lines[1], 2);
    Write(form, lines[2], 2);
    if (compare.jump) {
        if (!form.RejectBitTarget(form.Operand3)) {
            return 0;
        }
        form.ScopeLocalLabel(form.Operand3);
        form.AddFormattedLine({"GOTO ", form.Operand3}, 2);
    }
    return 1;
}

} // namespace

int32_t TForm1::ExtractCJA() {
    return Compare(*this, Form("cja"));
}
int32_t TForm1::ExtractCJAE() {
    return Compare(*this, Form("cjae"));
}
int32_t TForm1::ExtractCJB() {
    return Compare(*this, Form("cjb"));
}
int32_t TForm1::ExtractCJBE() {
    return Compare(*this, Form("cjbe"));
}
int32_t TForm1::ExtractCJE() {
    return Compare(*this, Form("cje"));
}
int32_t TForm1::ExtractCJNE() {
    return Compare(*this, Form("cjne"));
}
int32_t TForm1::ExtractCSA() {
    return Compare(*this, Form("csa"));
}
int32_t TForm1::ExtractCSAE() {
    return Compare(*this, Form("csae"));
}
int32_t TForm1::ExtractCSB() {
    return Compare(*this, Form("csb"));
}
int32_t TForm1::ExtractCSBE() {
    return Compare(*this, Form("csbe"));
}
int32_t TForm1::ExtractCSE() {
    return Compare(*this, Form("cse"));
}
int32_t TForm1::ExtractCSNE() {
    return Compare(*this, Form("csne"));
}

} // namespace marnolt
