// Jumps and loops: a conditional jump is a bit test that skips its GOTO when the jump is not
// to be taken; the counters decrement or increment in place and skip on zero.
#include "TForm1.h"

#include "Text.h"

#include <array>
#include <string_view>

namespace marnolt {

namespace {

/// What follows the fixed head of the first line.
enum class Tested {
    Nothing,  // the head is the whole line
    Bit,      // the bit operand Operand1, as register,bit
    Register, // the register Operand1, which keeps its default destination
};

/// Which operand holds the jump target.
enum class Target { None, First, Second };

struct JumpForm {
    std::string_view mnemonic;
    bool dual; // two operands, else one
    std::string_view head;
    Tested tested;
    Target target;
};

constexpr std::array<JumpForm, 10> kJumpForms{{
    {"jb", true, "BTFSC ", Tested::Bit, Target::Second},
    {"jnb", true, "BTFSS ", Tested::Bit, Target::Second},
    {"jc", false, "BTFSC status,c", Tested::Nothing, Target::First},
    {"jnc", false, "BTFSS status,c", Tested::Nothing, Target::First},
    {"jz", false, "BTFSC status,z", Tested::Nothing, Target::First},
    {"jnz", false, "BTFSS status,z", Tested::Nothing, Target::First},
    {"djnz", true, "DECFSZ ", Tested::Register, Target::Second},
    {"ijnz", true, "INCFSZ ", Tested::Register, Target::Second},
    {"decsz", false, "DECFSZ ", Tested::Register, Target::None},
    {"incsz", false, "INCFSZ ", Tested::Register, Target::None},
}};

consteval const JumpForm& Form(std::string_view mnemonic) {
    for (const JumpForm& form : kJumpForms) {
        if (form.mnemonic == mnemonic) {
            return form;
        }
    }
    throw "no such jump"; // not a constant expression: an unknown name does not compile
}

int32_t Jump(TForm1& form, const JumpForm& jump) {
    if (jump.dual ? form.ExtractDualParameters() != 3 : !form.ExtractSingleParameter()) {
        return 0;
    }
    if (jump.tested == Tested::Bit) {
        if (!form.ExtractBitData(form.Operand1) || !form.RejectWorkingRegisterBit()) {
            return 0;
        }
        form.AddFormattedLine({jump.head, form.BitRegister, form.BitSeparator(), form.BitIndex}, 1);
    } else if (jump.tested == Tested::Register) {
        if (!form.RejectWorkingRegister(form.Operand1)) {
            return 0; // DJNZ W,addr ...: no such form
        }
        form.AddFormattedLine({jump.head, form.Operand1}, 1);
    } else {
        form.AddFormattedLine(jump.head, 1);
    }
    if (jump.target != Target::None) {
        std::string& target = jump.target == Target::First ? form.Operand1 : form.Operand2;
        if (!form.RejectBitTarget(target)) {
            return 0;
        }
        form.ScopeLocalLabel(target);
        form.AddFormattedLine({"GOTO ", target}, 2);
    }
    return 1;
}

} // namespace

int32_t TForm1::ExtractJB() {
    return Jump(*this, Form("jb"));
}
int32_t TForm1::ExtractJNB() {
    return Jump(*this, Form("jnb"));
}
int32_t TForm1::ExtractJC() {
    return Jump(*this, Form("jc"));
}
int32_t TForm1::ExtractJNC() {
    return Jump(*this, Form("jnc"));
}
int32_t TForm1::ExtractJZ() {
    return Jump(*this, Form("jz"));
}
int32_t TForm1::ExtractJNZ() {
    return Jump(*this, Form("jnz"));
}
int32_t TForm1::ExtractDJNZ() {
    return Jump(*this, Form("djnz"));
}
int32_t TForm1::ExtractIJNZ() {
    return Jump(*this, Form("ijnz"));
}
int32_t TForm1::ExtractDECSZ() {
    return Jump(*this, Form("decsz"));
}
int32_t TForm1::ExtractINCSZ() {
    return Jump(*this, Form("incsz"));
}

int32_t TForm1::ExtractJMP() {
    if (!ExtractSingleParameter()) {
        return 0;
    }
    const std::string lower = LowerCase(Operand1);
    if (lower == "w") {
        AddFormattedLine("MOVWF pcl", 1); // jump to the address held in W
    } else if (lower == "pc+w") {
        AddFormattedLine("ADDWF pcl", 1); // computed jump into a table behind this line
    } else if (!RejectWorkingRegisterTerm(Operand1)) {
        return 0;
    } else {
        ScopeLocalLabel(Operand1);
        AddFormattedLine({"GOTO ", Operand1}, 1);
    }
    return 1;
}

} // namespace marnolt
