// Arithmetic, logic and single-bit translators. Members of one family differ only in the
// Microchip texts they write, so each family is a table driven by one routine.
#include "TForm1.h"

#include "Text.h"

#include <array>

namespace marnolt {

namespace {

/// ADD, AND, OR, XOR, SUB: the first operand is the destination.
struct TwoOperandForm {
    std::string_view reg;     // the file-register instruction
    std::string_view literal; // the literal instruction on W; empty when there is none
    bool resultToW;           // whether W as the first operand keeps the result in W
};

enum TwoOperandKind { Add, And, Or, Xor, Sub };

constexpr std::array<TwoOperandForm, 5> kTwoOperandForms{{
    {"ADDWF ", "ADDLW ", true},
    {"ANDWF ", "ANDLW ", true},
    {"IORWF ", "IORLW ", true},
    {"XORWF ", "XORLW ", true},
    // SUB w,x has no single-instruction form; it goes the register-to-register way.
    {"SUBWF ", "", false},
}};

int32_t TwoOperand(TForm1& f, TwoOperandKind kind) {
    const TwoOperandForm& form = kTwoOperandForms[kind];
    if (f.ExtractDualParameters() != 3) {
        return 0;
    }
    const std::string_view reg = form.reg;
    if (f.ImmediateFlag && !f.RejectWorkingRegisterTerm(f.Operand2)) {
        return 0;
    }
    if (f.ImmediateFlag) {
        if (IsW(f.Operand1) && !form.literal.empty()) {
            f.AddFormattedLine({form.literal, f.Operand2}, 1);
            return 1;
        }
        if (!f.RejectWorkingRegister(f.Operand1)) {
            return 0; // SUB W,#k has no form
        }
        f.AddFormattedLine({"MOVLW ", f.Operand2}, 1);
        f.AddFormattedLine({reg, f.Operand1}, 2);
        return 1;
    }
    if (IsW(f.Operand1) && form.resultToW) {
        if (!f.RejectWorkingRegister(f.Operand2)) {
            return 0;
        }
        f.AddFormattedLine({reg, f.Operand2, ",w"}, 1);
        return 1;
    }
    // SUB W,fr and SUB W,W have no form either: the destination is a file register.
    if (!f.RejectWorkingRegister(f.Operand1)) {
        return 0;
    }
    if (IsW(f.Operand2)) {
        f.AddFormattedLine({reg, f.Operand1}, 1);
        return 1;
    }
    if (!f.RejectWorkingRegister(f.Operand2)) {
        return 0;
    }
    f.AddFormattedLine({"MOVF ", f.Operand2, ",w"}, 1);
    f.AddFormattedLine({reg, f.Operand1}, 2);
    return 1;
}

/// NOT, TEST, CLR, INC, DEC, RL, RR, SWAP. An empty special text means the operand is
/// written like any other.
struct OneOperandForm {
    std::string_view onW;
    std::string_view onWdt;
    std::string_view other; // followed by the operand
};

enum OneOperandKind { Not, Test, Clr, Inc, Dec, Rl, Rr, Swap };

constexpr std::array<OneOperandForm, 8> kOneOperandForms{{
    {"XORLW 0xFF", "", "COMF "},
    {"IORLW 0h", "", "MOVF "},
    {"CLRW", "CLRWDT", "CLRF "},
    {"", "", "INCF "},
    {"", "", "DECF "},
    {"", "", "RLF "},
    {"", "", "RRF "},
    {"", "", "SWAPF "},
}};

int32_t OneOperand(TForm1& f, OneOperandKind kind) {
    const OneOperandForm& form = kOneOperandForms[kind];
    if (!f.ExtractSingleParameter()) {
        return 0;
    }
    if (!form.onW.empty() && IsW(f.Operand1)) {
        f.AddFormattedLine(form.onW, 1);
    } else if (!form.onWdt.empty() && EqualsLower(f.Operand1, "wdt")) {
        f.AddFormattedLine(form.onWdt, 1);
    } else if (!f.RejectWorkingRegister(f.Operand1)) {
        return 0; // INC W, NOT WDT ...: no such form
    } else {
        f.AddFormattedLine({form.other, f.Operand1}, 1);
    }
    return 1;
}

enum BitKind { Clrb, Setb, Sb, Snb };

constexpr std::array<std::string_view, 4> kBitInstructions{"BCF ", "BSF ", "BTFSS ", "BTFSC "};

/// CLRB, SETB, SB, SNB: one bit instruction on the bit operand. A "/" has no meaning here
/// and reaches the bit lookup as written.
int32_t BitOperation(TForm1& f, BitKind kind) {
    const std::string_view instruction = kBitInstructions[kind];
    if (!f.ExtractSingleParameter()) {
        return 0;
    }
    if (!f.ExtractBitData(f.Operand1)) {
        if (f.FailReason.empty()) {
            // A name no definition, built-in name or header of the part gives a bit.
            f.FailReason = "'" + std::string(f.OperandText()) + "' is no bit" +
                           (f.Chip != nullptr ? " of the " + f.ProcessorName : std::string()) +
                           ": a bit is written register.bit or named by an equate";
        }
        return 0;
    }
    if (!f.RejectWorkingRegisterBit()) {
        return 0;
    }
    f.AddFormattedLine({instruction, f.BitRegister, f.BitSeparator(), f.BitIndex}, 1);
    return 1;
}

enum StepKind { Addb, Subb };

constexpr std::array<std::string_view, 2> kStepInstructions{"INCF ", "DECF "};

/// ADDB, SUBB: step the register when the bit is set, or with "/" when it is clear.
int32_t StepOnBit(TForm1& f, StepKind kind) {
    const std::string_view step = kStepInstructions[kind];
    if (f.ExtractDualParameters() != 3) {
        return 0;
    }
    const bool inverted = f.Operand2[0] == '/';
    if (inverted) {
        f.Operand2.erase(0, 1);
        if (f.Operand2.empty()) {
            return 0;
        }
    }
    if (!f.RejectWorkingRegister(f.Operand1) || !f.ExtractBitData(f.Operand2) ||
        !f.RejectWorkingRegisterBit()) {
        return 0;
    }
    const std::string_view skip = inverted ? "BTFSS " : "BTFSC ";
    f.AddFormattedLine({skip, f.BitRegister, f.BitSeparator(), f.BitIndex}, 1);
    f.AddFormattedLine({step, f.Operand1}, 2);
    return 1;
}

} // namespace

int32_t TForm1::ExtractADD() {
    return TwoOperand(*this, Add);
}
int32_t TForm1::ExtractAND() {
    return TwoOperand(*this, And);
}
int32_t TForm1::ExtractOR() {
    return TwoOperand(*this, Or);
}
int32_t TForm1::ExtractXOR() {
    return TwoOperand(*this, Xor);
}
int32_t TForm1::ExtractSUB() {
    return TwoOperand(*this, Sub);
}

int32_t TForm1::ExtractADDB() {
    return StepOnBit(*this, Addb);
}
int32_t TForm1::ExtractSUBB() {
    return StepOnBit(*this, Subb);
}

int32_t TForm1::ExtractNOT() {
    return OneOperand(*this, Not);
}
int32_t TForm1::ExtractTEST() {
    return OneOperand(*this, Test);
}
int32_t TForm1::ExtractCLR() {
    return OneOperand(*this, Clr);
}
int32_t TForm1::ExtractINC() {
    return OneOperand(*this, Inc);
}
int32_t TForm1::ExtractDEC() {
    return OneOperand(*this, Dec);
}
int32_t TForm1::ExtractRL() {
    return OneOperand(*this, Rl);
}
int32_t TForm1::ExtractRR() {
    return OneOperand(*this, Rr);
}
int32_t TForm1::ExtractSWAP() {
    return OneOperand(*this, Swap);
}

int32_t TForm1::ExtractCLRB() {
    return BitOperation(*this, Clrb);
}
int32_t TForm1::ExtractSETB() {
    return BitOperation(*this, Setb);
}
int32_t TForm1::ExtractSB() {
    return BitOperation(*this, Sb);
}
int32_t TForm1::ExtractSNB() {
    return BitOperation(*this, Snb);
}

} // namespace marnolt
