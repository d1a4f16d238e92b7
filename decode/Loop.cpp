// The conversion loop over the source lines and the column layout of the output.
#include "TForm1.h"

#include "Aside.h"
#include "Tables.h"
#include "Text.h"

#include <algorithm>
#include <array>
#include <chrono>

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
    // Whether the "ds" at i decides the answer, and what it is.
    const auto decide = [line, n](size_t i, int32_t& found) {
        if (i + 2 >= n || LowerChar(line[i + 1]) != 's') {
            return false;
        }
        if (i > 0 && line[i - 1] != ' ' && line[i - 1] != '\t') {
            return false;
        }
        if (line[i + 2] != ' ' && line[i + 2] != '\t') {
            return false;
        }
        found = 0;
        for (size_t j = i + 3; j < line.size(); ++j) {
            if (!IsBlankOrControl(line[j])) {
                found = static_cast<int32_t>(i) + 1;
                break;
            }
        }
        return true;
    };
    int32_t found = 0;
    size_t i = 0;
#if defined(__SSE2__)
    // Sixteen places at a time for a "d" followed by an "s", in either case; the last block
    // ends with the code part, over places already looked at, which it leaves out.
    for (; n >= 17 && i + 2 < n; i += 16) {
        const size_t block = std::min(i, n - 17);
        unsigned hits = TLetterPairs(line.data() + block).At('d', 's');
        hits &= ~0u << (i - block);
        for (; hits != 0; hits &= hits - 1) {
            if (decide(block + static_cast<size_t>(__builtin_ctz(hits)), found)) {
                return found;
            }
        }
    }
#endif
    for (; i + 2 < n; ++i) {
        if ((line[i] | 0x20) == 'd' && decide(i, found)) {
            return found;
        }
    }
    return 0;
}

} // namespace

void TForm1::AddFormattedLine(std::string_view text, int32_t mode) {
    AddFormattedLine({text}, mode);
}

void TForm1::AddFormattedLine(std::initializer_list<std::string_view> text, int32_t mode) {
    TByteBuffer& out = OutputLines.OpenLine();
    const size_t start = out.size();
    const auto width = [&out, start] { return static_cast<int32_t>(out.size() - start); };
    if (mode == 1) {
        out.append(LabelField);
        out.append(width() >= kLabelColumns ? 2 : static_cast<size_t>(kLabelColumns - width()),
                   ' ');
        for (const std::string_view part : text) {
            out.append(part);
        }
        out.append(width() > kCommentColumn ? 2 : static_cast<size_t>(kCommentColumn - width()),
                   ' ');
        out.append(CommentField);
    } else {
        out.append(static_cast<size_t>(kLabelColumns), ' ');
        for (const std::string_view part : text) {
            out.append(part);
        }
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
        if (sourceRead_.valid()) {
            TSourceFile source = sourceRead_.get();
            SourceText = std::move(source.Text);
            SourceLines = std::move(source.Lines);
        } else {
            LoadLines(SourceFileName, SourceText, SourceLines);
        }
        ConvertSourceLines();
    } catch (...) {
        closing();
        throw;
    }
    closing();
}

void TForm1::ReserveOutput(TOutputList& output, size_t lines, size_t bytes) {
    // Most lines give one or two output lines a little longer than their own; room for
    // three times the source spares the copy of a buffer grown late.
    output.ReserveMore(lines * 2, bytes * 3 + 4096);
}

void TForm1::ConvertSourceLines() {
    ReserveOutput(OutputLines, SourceLines.size(), SourceText.size());
    // The output file is written from OutputLines' own memory as the lines are made.
    OutputLines.KeepText(save_ != nullptr);
    progressFrom_ = 0;
    progressChange_ = 0;
    const size_t count = SourceLines.size();
    if (count < twoPartsFrom_ || count < 2) {
        ConvertLines(0, count);
        return;
    }
    // A very long source is done in two parts at once: the second thread takes the last
    // two fifths, and then lines the first has not yet come to.
    TFirstPart first;
    first.limit = twoPartsAt_ > 0 ? std::min(twoPartsAt_, count - 1) : count - count * 2 / 5;
    const size_t firstPart = first.limit;
    std::future<std::unique_ptr<TTail>> tail =
        RunAside([this, firstPart, start = TLoopStart{ScopeLabel, LongCursor, SkipCursor}, &first] {
            return ConvertTail(firstPart, start, first);
        });
    ConvertFirstPart(0, first);
    while (tail.wait_for(std::chrono::milliseconds(10)) == std::future_status::timeout) {
        services_.ProcessMessages();
    }
    if (std::unique_ptr<TTail> done = tail.get()) {
        TakeTail(std::move(done));
    } else {
        ConvertLines(firstPart, count);
    }
}

void TForm1::ConvertFirstPart(size_t from, TFirstPart& first) {
    // Lines are claimed a block at a time, so that the second part knows which are left.
    const size_t block = std::clamp<size_t>(takeOverFrom_ / 8, 1, 1024);
    for (size_t i = from;;) {
        size_t end = 0;
        {
            const std::lock_guard lock(first.mutex);
            end = std::min(first.claimed + block, first.limit);
            first.claimed = end;
        }
        if (end <= i) {
            return;
        }
        ConvertLines(i, end);
        i = end;
    }
}

void TForm1::ConvertLines(size_t from, size_t to) {
    constexpr size_t kFeedEvery = size_t{1} << 20;
    for (size_t i = from; i < to; ++i) {
        ConvertLine(i);
        if (save_ && OutputLines.TextSize() - saveFed_ >= kFeedEvery) {
            FeedSave();
        }
    }
}

void TForm1::ConvertLine(size_t i) {
    services_.ProcessMessages();
    // The bar shows i * 100 / N; the division is only done where that value changes.
    if (i >= progressChange_ || i < progressFrom_) {
        const auto n = static_cast<int64_t>(SourceLines.size());
        const int64_t position = static_cast<int64_t>(i) * 100 / n;
        SetProgress(static_cast<int>(position));
        progressFrom_ = i;
        progressChange_ = static_cast<size_t>(((position + 1) * n + 99) / 100);
    }

    ConvertLineText(SourceLines[i]);
}

void TForm1::ConvertLineText(std::string_view line) {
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

    int32_t outcome = -1;
    if (CodeLength >= 3) {
        int32_t index = ExtractParallaxInstruction();
        if (index != -1 && !LabelField.empty()) {
            if (LabelField[0] == ':') {
                if (LabelField.size() == 1) {
                    LabelField.clear();
                    outcome = 0;
                    index = -1;
                } else {
                    LabelField = ScopeLabel + "_" + LabelField.substr(1);
                }
            } else {
                ScopeLabel = LabelField;
            }
        } else if (index == -1 && !MicrochipLine) {
            TakeLoneLabel();
        }

        if (MicrochipLine) {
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
            return;
        }

        const int32_t ds = FindStorageDirective(CurrentLine);
        if (ds > 0) {
            CurrentLine.replace(static_cast<size_t>(ds) - 1, 2, "Res");
            OutputLines.push_back(CurrentLine);
            return;
        }

        if (index >= 0 && index < static_cast<int32_t>(kTranslators.size())) {
            const Translator translator = kTranslators[static_cast<size_t>(index)];
            if (cursorsOnly_ && translator != &TForm1::ExtractLCALL &&
                translator != &TForm1::ExtractLJMP && translator != &TForm1::ExtractLSET &&
                translator != &TForm1::ExtractSKIP) {
                return;
            }
            outcome = (this->*translator)();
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
