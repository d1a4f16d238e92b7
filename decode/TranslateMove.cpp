// Move translators: MOV with its many source and destination shapes, the bit copy MOVB,
// and the load-and-skip MOVSZ.
#include "TForm1.h"

#include "Text.h"

#include <algorithm>
#include <array>
#include <optional>
#include <span>

namespace marnolt {

namespace {

/// A mark at the start (or, for "-w", the end) of a source: the value is read, changed on
/// the way and the result left in W.
struct ReadModifyForm {
    std::string_view mark; // compared in lower case
    bool atEnd;
    std::string_view instruction;
    std::string_view tail = ",w"; // behind the operand
};

constexpr std::array<ReadModifyForm, 7> kReadModifyForms{{
    {"/", false, "COMF "},
    {"++", false, "INCF "},
    {"--", false, "DECF "},
    {"<<", false, "RLF "},
    {">>", false, "RRF "},
    {"<>", false, "SWAPF "},
    {"-w", true, "SUBWF "},
}};

/// MOV W,#k-W: the literal minus W, one instruction with no register involved.
constexpr std::array<ReadModifyForm, 1> kLiteralMinusW{{
    {"-w", true, "SUBLW ", ""},
}};

bool HasMark(std::string_view source, const ReadModifyForm& form) {
    const size_t n = form.mark.size();
    if (source.size() < n) {
        return false;
    }
    return EqualsLower(form.atEnd ? source.substr(source.size() - n) : source.substr(0, n),
                       form.mark);
}

/// Writes the read-modify line of the first form whose mark the source carries, the mark
/// removed from Operand2: 1 when written, 0 when only the mark was there, -1 when no form
/// applies.
int32_t ReadModifyToW(TForm1& f, std::span<const ReadModifyForm> forms) {
    for (const ReadModifyForm& form : forms) {
        if (!HasMark(f.Operand2, form)) {
            continue;
        }
        const size_t n = form.mark.size();
        f.Operand2.erase(form.atEnd ? f.Operand2.size() - n : 0, n);
        if (f.Operand2.empty() || (!form.tail.empty() && !f.RejectWorkingRegister(f.Operand2))) {
            return 0;
        }
        std::string number;
        f.AppendFormattedNumber(f.Operand2, number);
        f.AddFormattedLine({form.instruction, number, form.tail}, 1);
        return 1;
    }
    return -1;
}

/// The register a TRIS names, when it is a number or a name of the processor's; -1 when
/// only the assembler can tell (the source's own name, an expression).
int TrisPort(TForm1& f, std::string_view port) {
    std::string name = LowerCase(port);
    if (f.IsSourceName(name)) {
        // An equate of the source (dir = 0Ch) as EEORG reads its address; a label, unknown.
        int64_t value = 0;
        return f.ReadPlainValue(port, value) && value >= 0 && value < 0x10000
                   ? static_cast<int>(value)
                   : -1;
    }
    if (name.size() == 2 && name[0] == 'r' && name[1] >= 'a' && name[1] <= 'e') {
        return 5 + (name[1] - 'a');
    }
    if (f.Chip != nullptr) {
        if (const chips::TChipRegister* reg = chips::FindRegister(*f.Chip, name)) {
            return reg->address;
        }
    }
    int base = 10;
    if (name.size() > 1 && name.back() == 'h' && name[0] >= '0' && name[0] <= '9') {
        base = 16;
        name.pop_back();
    } else if (name.size() > 1 && name[0] == '$') {
        base = 16;
        name.erase(0, 1);
    } else if (name.size() > 2 && name[0] == '0' && name[1] == 'x') {
        base = 16;
        name.erase(0, 2);
    }
    int value = 0;
    for (const char c : name) {
        const int digit = HexValue(c);
        if (digit < 0 || digit >= base || value > 0xFFFF) {
            return -1;
        }
        value = value * base + digit;
    }
    return name.empty() ? -1 : value;
}

/// The line that stores W into the destination of a MOV: its instruction, and the register
/// behind it (empty for none).
struct TStoreLine {
    std::string_view instruction;
    std::string_view reg;
    std::string tris; // the register of a TRIS, which reg then views
};

/// Sets the line that stores W into the destination of a MOV; false when the destination
/// is W, or a "!" with no register behind it.
bool StoreLine(TForm1& f, TStoreLine& line) {
    if (EqualsLower(f.Operand1, "!option")) {
        line.instruction = "OPTION";
    } else if (EqualsLower(f.Operand1, "option")) {
        if (!f.RejectWorkingRegister(f.Operand1)) {
            return false; // a 12-bit part: OPTION is no file register
        }
        line.instruction = "MOVWF option_reg";
    } else if (f.Operand1.starts_with('!')) {
        f.Operand1.erase(0, 1);
        if (f.Operand1.empty()) {
            return false;
        }
        if (!f.RejectWorkingRegister(f.Operand1)) {
            return false;
        }
        f.AppendFormattedNumber(f.Operand1, line.tris);
        line.instruction = "TRIS ";
        line.reg = line.tris;
        if (const int port = TrisPort(f, f.Operand1); port >= 0 && (port < 5 || port > 7)) {
            f.FailReason = "TRIS takes the ports at 5 to 7 only";
            return false;
        }
    } else {
        if (!f.RejectWorkingRegister(f.Operand1)) {
            return false; // MOV W,W has no form
        }
        line.instruction = "MOVWF ";
        line.reg = f.Operand1;
    }
    return true;
}

/// MOVB: test the source bit, then clear and set the destination bit around a second test.
struct BitCopyStep {
    bool fromSource;
    std::string_view straight;
    std::string_view inverted;
};

constexpr std::array<BitCopyStep, 4> kBitCopySteps{{
    {true, "BTFSS ", "BTFSC "},
    {false, "BCF ", "BCF "},
    {true, "BTFSC ", "BTFSS "},
    {false, "BSF ", "BSF "},
}};

/// MOVSZ: load W with the register stepped by one, skipping when it comes to zero.
constexpr std::array<ReadModifyForm, 2> kStepAndSkipForms{{
    {"++", false, "INCFSZ "},
    {"--", false, "DECFSZ "},
}};

} // namespace

int32_t TForm1::ExtractMOV() {
    if (ExtractDualParameters() != 3) {
        return 0;
    }
    TStoreLine store;
    if (ImmediateFlag && IsW(Operand1)) {
        if (const int32_t done = ReadModifyToW(*this, kLiteralMinusW); done >= 0) {
            return done;
        }
    }
    if (ImmediateFlag) {
        if ((!IsW(Operand1) && !RejectWorkingRegister(Operand1)) ||
            !RejectWorkingRegisterTerm(Operand2)) {
            return 0;
        }
        // The literal is loaded before the destination is looked at, so a bad "!"
        // destination leaves this line in front of the error block.
        AddFormattedLine({"MOVLW ", Operand2}, 1);
        if (IsW(Operand1)) {
            return 1;
        }
        if (!StoreLine(*this, store)) {
            return 0;
        }
        AddFormattedLine({store.instruction, store.reg}, 2);
        return 1;
    }
    const bool fromW = IsW(Operand2);
    if (IsW(Operand1) && !fromW) {
        const int32_t done = ReadModifyToW(*this, kReadModifyForms);
        if (done >= 0) {
            return done;
        }
        if (!RejectWorkingRegister(Operand2)) {
            return 0;
        }
        AddFormattedLine({"MOVF ", Operand2, ",w"}, 1);
        return 1;
    }
    if (std::any_of(kReadModifyForms.begin(), kReadModifyForms.end(),
                    [this](const ReadModifyForm& form) { return HasMark(Operand2, form); })) {
        FailReason = "the mark reads into W only";
        return 0; // MOV fr,++fr2 ... has no form
    }
    if (!StoreLine(*this, store)) {
        return 0;
    }
    if (fromW) {
        AddFormattedLine({store.instruction, store.reg}, 1);
        return 1;
    }
    if (!RejectWorkingRegister(Operand2)) {
        return 0;
    }
    AddFormattedLine({"MOVF ", Operand2, ",w"}, 1);
    AddFormattedLine({store.instruction, store.reg}, 2);
    return 1;
}

int32_t TForm1::ExtractMOVB() {
    if (ExtractDualParameters() != 3 || ImmediateFlag) {
        return 0;
    }
    const bool inverted = Operand2[0] == '/';
    if (inverted) {
        Operand2.erase(0, 1);
        if (Operand2.empty()) {
            return 0;
        }
    }
    // Each operand's register and bit are worked out at its first step, and kept for its
    // second.
    std::array<std::optional<std::string>, 2> bits; // of the destination, of the source
    int32_t mode = 1;
    for (const BitCopyStep& step : kBitCopySteps) {
        std::optional<std::string>& bit = bits[step.fromSource ? 1 : 0];
        if (!bit) {
            if (!ExtractBitData(step.fromSource ? Operand2 : Operand1) ||
                !RejectWorkingRegisterBit()) {
                return 0; // earlier lines stay: a bad destination is found after the first test
            }
            bit = BitText();
        }
        const std::string_view instruction = inverted ? step.inverted : step.straight;
        AddFormattedLine({instruction, *bit}, mode);
        mode = 2;
    }
    return 1;
}

int32_t TForm1::ExtractMOVSZ() {
    if (ExtractDualParameters() != 3 || ImmediateFlag || !IsW(Operand1)) {
        return 0;
    }
    return ReadModifyToW(*this, kStepAndSkipForms) == 1 ? 1 : 0;
}

} // namespace marnolt
