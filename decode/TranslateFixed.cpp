// Translators of one fixed line each, CALL and the DEVICE directive.
#include "TForm1.h"

#include "Tables.h"
#include "Text.h"

#include <algorithm>
#include <vector>

namespace marnolt {

namespace {

/// Writes the one line of a form without operands; a line with one fails.
int32_t Fixed(TForm1& form, std::string_view line) {
    if (!form.RejectAnyOperand()) {
        return 0;
    }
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
    if (!ExtractSingleParameter() || !RejectWorkingRegisterTerm(Operand1) ||
        !RejectUpperHalfCall(" call ")) {
        return 0;
    }
    ScopeLocalLabel(Operand1);
    AddFormattedLine("CALL " + Operand1, 1);
    return 1;
}

namespace {

/// Whether the processor (lower case, without "pic") is of the 12-bit family: the 16C5x
/// and 16F5x (one digit behind "5", a letter at most after it; 16C55x are 14-bit parts)
/// and the 12C5xx.
bool IsTwelveBitPart(std::string_view name) {
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    if (name.size() >= 5 && (name.substr(0, 4) == "16c5" || name.substr(0, 4) == "16f5") &&
        digit(name[4])) {
        return name.size() == 5 || !digit(name[5]);
    }
    return name.substr(0, 4) == "12c5" || name.substr(0, 5) == "12ce5" ||
           name.substr(0, 5) == "12cr5";
}

} // namespace

void TForm1::WarnOfOtherPart(std::string_view part) {
    const chips::TChip* named = chips::FindChip(part);
    const bool first =
        currentFile_ == sourceProcessorFile_ && currentSourceLine_ == sourceProcessorLine_;
    // The line that chose the processor is warned of before the first line, when
    // --processor gives another.
    if (named == Chip || (first && !ProcessorOption.empty())) {
        return;
    }
    const std::string name = named != nullptr ? "pic" + std::string(named->name) : LowerCase(part);
    if (!ProcessorOption.empty()) {
        NoteLine(TSeverity::Warning, "the source names " + name + ", converted for " +
                                         ProcessorName + " as --processor gives");
        return;
    }
    NoteLine(TSeverity::Warning, "the source names " + name + " here and " + ProcessorName +
                                     " at line " + std::to_string(sourceProcessorLine_) +
                                     (sourceProcessorFile_ != currentFile_
                                          ? " of " + ProgramFileName(sourceProcessorFile_)
                                          : "") +
                                     ": converted for " + ProcessorName);
}

void TForm1::RefuseDeviceSetting(std::string_view setting) {
    // The line's reason names the first such setting, a note each.
    const std::string known =
        Chip == nullptr ? std::string("MPASM knows") : "of the " + ProcessorName;
    if (FailReason.empty()) {
        FailReason.append(1, '\'').append(text::UpperCase(setting)).append("' is no setting ");
        FailReason += known;
    }
    std::string note(1, '\'');
    note.append(setting).append("' is no setting ");
    note += Chip == nullptr ? known : "of the header of " + ProcessorName;
    NoteLine(TSeverity::Note, std::move(note));
}

int32_t TForm1::ExtractDEVICE() {
    if (!ExtractSingleParameter(true)) {
        return 0;
    }
    std::vector<std::string_view> fields;
    for (std::string_view rest = Operand1;;) {
        const size_t comma = std::min(rest.find(','), rest.size());
        fields.push_back(rest.substr(0, comma));
        if (comma == rest.size()) {
            break;
        }
        rest.remove_prefix(comma + 1);
    }
    for (const std::string_view sx : kSxProcessors) {
        if (StartsWithLower(fields[0], sx)) {
            SxProcessorNamed = true;
            return 1;
        }
    }
    // The processor is chosen before the first line, and its header included at the top.
    size_t settings = 0;
    if (StartsWithLower(fields[0], "pic")) {
        if (ProcessorName.empty()) {
            ProcessorName = LowerCase(fields[0]);
        }
        if (Chip == nullptr) {
            TwelveBitPart = IsTwelveBitPart(std::string_view(ProcessorName).substr(3));
            // Without the part's own header its registers, bits and settings are unknown:
            // gpasm could not open the header, and the names could only be guessed.
            FailReason = "no gputils header p" + LowerCase(fields[0]).substr(3) +
                         ".inc gives the names of " + LowerCase(fields[0]);
            return 0;
        }
        WarnOfOtherPart(fields[0]);
        settings = 1;
    }
    // A setting without an MPASM name is left out and the line fails, so that the user
    // sees it rather than a chip programmed with defaults.
    std::vector<std::string> names;
    int32_t result = 1;
    for (size_t i = settings; i < fields.size(); ++i) {
        const std::string name = ConfigName(fields[i]);
        if (name.empty() && !fields[i].empty()) {
            result = 0;
            RefuseDeviceSetting(fields[i]);
        } else if (!name.empty()) {
            names.push_back(name);
        }
    }
    for (const std::string& line : ConfigLines(names)) {
        AddFormattedLine(line, 2);
    }
    AddOutputLine("; " + CurrentLine);
    return result;
}

} // namespace marnolt
