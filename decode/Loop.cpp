// The conversion loop over the source lines and the column layout of the output.
#include "TForm1.h"

#include "Tables.h"
#include "Text.h"

#include <algorithm>
#include <array>

namespace marnolt {

namespace {

using Translator = int32_t (TForm1::*)();

/// One translator per line of VarsMemo, in the same order.
constexpr std::array<Translator, 64> kTranslators = {
    &TForm1::ExtractADD,  &TForm1::ExtractADDB,  &TForm1::ExtractAND,   &TForm1::ExtractCALL,
    &TForm1::ExtractCJA,  &TForm1::ExtractCJAE,  &TForm1::ExtractCJB,   &TForm1::ExtractCJBE,
    &TForm1::ExtractCJE,  &TForm1::ExtractCJNE,  &TForm1::ExtractCLC,   &TForm1::ExtractCLR,
    &TForm1::ExtractCLRB, &TForm1::ExtractCLZ,   &TForm1::ExtractCSA,   &TForm1::ExtractCSAE,
    &TForm1::ExtractCSB,  &TForm1::ExtractCSBE,  &TForm1::ExtractCSE,   &TForm1::ExtractCSNE,
    &TForm1::ExtractDEC,  &TForm1::ExtractDECSZ, &TForm1::ExtractDJNZ,  &TForm1::ExtractIJNZ,
    &TForm1::ExtractINC,  &TForm1::ExtractINCSZ, &TForm1::ExtractJB,    &TForm1::ExtractJC,
    &TForm1::ExtractJMP,  &TForm1::ExtractJNB,   &TForm1::ExtractJNC,   &TForm1::ExtractJNZ,
    &TForm1::ExtractJZ,   &TForm1::ExtractLCALL, &TForm1::ExtractLJMP,  &TForm1::ExtractLSET,
    &TForm1::ExtractMOV,  &TForm1::ExtractMOVB,  &TForm1::ExtractMOVSZ, &TForm1::ExtractNOP,
    &TForm1::ExtractNOT,  &TForm1::ExtractOR,    &TForm1::ExtractRET,   &TForm1::ExtractRETI,
    &TForm1::ExtractRETW, &TForm1::ExtractRL,    &TForm1::ExtractRR,    &TForm1::ExtractSB,
    &TForm1::ExtractSC,   &TForm1::ExtractSETB,  &TForm1::ExtractSKIP,  &TForm1::ExtractSLEEP,
    &TForm1::ExtractSNB,  &TForm1::ExtractSNC,   &TForm1::ExtractSNZ,   &TForm1::ExtractSTC,
    &TForm1::ExtractSTZ,  &TForm1::ExtractSUB,   &TForm1::ExtractSUBB,  &TForm1::ExtractSWAP,
    &TForm1::ExtractSZ,   &TForm1::ExtractTEST,  &TForm1::ExtractXOR,   &TForm1::ExtractDEVICE,
};

constexpr int32_t kLabelColumns = 13;
constexpr int32_t kCommentColumn = 40;

/// Position (1-based) of the storage directive "ds" in line, or 0: the two letters in
/// any case, starting a word, followed by a blank or tab, with something after it, and
/// no ";" in front. Letters that end a longer word (a label such as "seconds") do not count.
int32_t FindStorageDirective(std::string_view line) {
    // Only the part in front of the first ";" can hold the directive.
    const size_t n = std::min(line.size(), line.find(';'));
    for (size_t i = 0; i + 2 < n; ++i) {
        if (LowerChar(line[i]) != 'd' || LowerChar(line[i + 1]) != 's') {
            continue;
        }
        if (i > 0 && line[i - 1] != ' ' && line[i - 1] != '\t') {
            continue;
        }
        if (line[i + 2] != ' ' && line[i + 2] != '\t') {
            continue;
        }
        for (size_t j = i + 3; j < line.size(); ++j) {
            if (!IsBlankOrControl(line[j])) {
                return static_cast<int32_t>(i) + 1;
            }
        }
        return 0;
    }
    return 0;
}

} // namespace

void TForm1::AddFormattedLine(std::string_view text, int32_t mode) {
    std::string& out = OutputLines.OpenLine();
    const size_t start = out.size();
    const auto width = [&out, start] { return static_cast<int32_t>(out.size() - start); };
    if (mode == 1) {
        out.append(LabelField);
        out.append(width() >= kLabelColumns ? 2 : static_cast<size_t>(kLabelColumns - width()),
                   ' ');
        out.append(text);
        out.append(width() > kCommentColumn ? 2 : static_cast<size_t>(kCommentColumn - width()),
                   ' ');
        out.append(CommentField);
    } else {
        out.append(static_cast<size_t>(kLabelColumns), ' ');
        out.append(text);
    }
    OutputLines.CloseLine();
}

void TForm1::ExtractPicfromParallax() {
    const auto closing = [this] {
        AddFormattedLine("", 2);
        AddFormattedLine("", 2);
        AddFormattedLine("end", 2);
        SetProgress(0);
    };
    try {
        if (!sourceLoaded_) {
            LoadLines(SourceFileName, SourceText, SourceLines);
        }
        ConvertSourceLines();
    } catch (...) {
        closing();
        throw;
    }
    closing();
}

void TForm1::ConvertSourceLines() {
    // Most lines give one or two output lines a little longer than their own; room for
    // three times the source spares the copy of a buffer grown late.
    OutputLines.reserve(OutputLines.size() + SourceLines.size() * 2,
                        OutputLines.Text().size() + SourceText.size() * 3 + 4096);
    for (size_t i = 0; i < SourceLines.size(); ++i) {
        ConvertLine(i);
    }
}

void TForm1::ConvertLine(size_t i) {
    services_.ProcessMessages();
    SetProgress(
        static_cast<int>(static_cast<int64_t>(i) * 100 / static_cast<int64_t>(SourceLines.size())));
    const int32_t errorsBefore = ErrorCount;
    ConvertLineText(SourceLines[i]);
    if (ErrorCount != errorsBefore) {
        FailedLines.push_back({i + 1, std::string(SourceLines[i])});
    }
}

void TForm1::ConvertLineText(std::string_view line) {
    SplitComment(line);
    int32_t outcome = -1;
    if (CodeLength >= 3) {
        int32_t index = ExtractParallaxInstruction();
        if (!ScopeLabelField(index)) {
            outcome = 0;
            index = -1;
        }
        if (MicrochipLine) {
            PassMicrochipLine();
            return;
        }
        const int32_t ds = FindStorageDirective(CurrentLine);
        if (ds > 0) {
            CurrentLine.replace(static_cast<size_t>(ds) - 1, 2, "Res");
            OutputLines.push_back(CurrentLine);
            return;
        }
        if (index >= 0 && index < static_cast<int32_t>(kTranslators.size())) {
            outcome = (this->*kTranslators[static_cast<size_t>(index)])();
        }
    }

    if (outcome == -1) {
        OutputLines.push_back(CurrentLine);
    } else if (outcome == 0) {
        ++ErrorCount;
        AddFormattedLine(kErrorMarker, 2);
        AddFormattedLine(CurrentLine, 1);
    }
}

void TForm1::SplitComment(std::string_view line) {
    CurrentLine.assign(line);
    ImmediateFlag = false;
    CommentField.clear();
    CommentPos = Pos(";", CurrentLine);
    if (CommentPos > 0) {
        CodeLength = CommentPos - 1;
        CommentField.assign(CurrentLine, static_cast<size_t>(CodeLength));
    } else {
        CodeLength = Length(CurrentLine);
    }
}

bool TForm1::ScopeLabelField(int32_t index) {
    if (index != -1 && !LabelField.empty()) {
        if (LabelField[0] == ':') {
            if (LabelField.size() == 1) {
                LabelField.clear();
                return false; // a local label without a name
            }
            LabelField = ScopeLabel + "_" + LabelField.substr(1);
        } else {
            ScopeLabel = LabelField;
        }
    } else if (index == -1 && !MicrochipLine) {
        TakeLoneLabel();
    }
    return true;
}

void TForm1::PassMicrochipLine() {
    if (!LabelField.empty()) {
        const int32_t blank = Pos(" ", CurrentLine);
        if (blank > 0) {
            Delete(CurrentLine, 1, blank);
        }
    }
    const int32_t semicolon = Pos(";", CurrentLine);
    if (semicolon > 0) {
        CurrentLine.resize(static_cast<size_t>(semicolon) - 1);
    }
    if (CommentField.empty()) {
        CommentField = "; <Microchip instruction>";
    } else {
        CommentField += " <Microchip instruction>";
    }
    AddFormattedLine(CurrentLine, 1);
}

void TForm1::TakeLoneLabel() {
    // A label alone on its line, in column 1, opens a routine (or, local, names a place
    // in one); without this the local labels below it would take the previous scope.
    if (LabelField.empty() || CurrentLine.empty() || CurrentLine[0] == ' ' ||
        LabelField.find('=') != std::string::npos) {
        return;
    }
    for (int32_t k = Length(LabelField) + 1; k <= CodeLength; ++k) {
        if (At(CurrentLine, k) != ' ') {
            return;
        }
    }
    if (LabelField[0] != ':') {
        ScopeLabel = LabelField;
    } else if (LabelField.size() > 1) {
        CurrentLine.replace(0, LabelField.size(), ScopeLabel + "_" + LabelField.substr(1));
    }
}

} // namespace marnolt
