// Translators of one fixed line each, CALL and the DEVICE directive.
#include "TForm1.h"

#include "Text.h"

namespace marnolt {

namespace {

/// Writes the one line of a fixed form; any operands are ignored.
int32_t Fixed(TForm1& form, std::string_view line) {
    form.AddFormattedLine(line, 1);
    return 1;
}

} // namespace

int32_t TForm1::ExtractCLC() {
    return Fixed(*this, "BCF status,c");
}
int32_t TForm1::ExtractCLZ() {
    return Fixed(*this, "BCF status,z");
}
int32_t TForm1::ExtractSTC() {
    return Fixed(*this, "BSF status,c");
}
int32_t TForm1::ExtractSTZ() {
    return Fixed(*this, "BSF status,z");
}
int32_t TForm1::ExtractSC() {
    return Fixed(*this, "BTFSS status,c");
}
int32_t TForm1::ExtractSNC() {
    return Fixed(*this, "BTFSC status,c");
}
int32_t TForm1::ExtractSZ() {
    return Fixed(*this, "BTFSS status,z");
}
int32_t TForm1::ExtractSNZ() {
    return Fixed(*this, "BTFSC status,z");
}
int32_t TForm1::ExtractNOP() {
    return Fixed(*this, "NOP");
}
int32_t TForm1::ExtractRET() {
    // The 14-bit parts return with W as the routine left it: a result passed back in W
    // survives, where RETLW would overwrite it.
    return Fixed(*this, "RETURN");
}
int32_t TForm1::ExtractRETI() {
    return Fixed(*this, "RETFIE");
}
int32_t TForm1::ExtractSLEEP() {
    return Fixed(*this, "SLEEP");
}

int32_t TForm1::ExtractCALL() {
    if (!ExtractSingleParameter()) {
        return 0;
    }
    Operand1 = LocalLoop(Operand1);
    AddFormattedLine("CALL " + Operand1, 1);
    return 1;
}

int32_t TForm1::ExtractDEVICE() {
    if (!ExtractSingleParameter()) {
        return 0;
    }
    if (Operand1.compare(0, 3, "pic") != 0) {
        return 0;
    }
    Operand2 = Operand1.substr(0, std::min(Operand1.find(','), Operand1.size()));
    Operand1 = LowerCase(Operand2);
    // LIST declares the processor; R = DEC keeps numbers left in source notation decimal,
    // as the Parallax assembler read them.
    AddFormattedLine("LIST P = " + Operand1 + ", R = DEC", 2);
    OutputLines.push_back("; " + CurrentLine);
    return 1;
}

} // namespace marnolt
