// The conversion loop over the source lines and the column layout of the output.
#include "TForm1.h"

#include "IncludeFile.h"
#include "Isa.h"
#include "OtherTools.h"
#include "Tables.h"
#include "Text.h"

#include <algorithm>
#include <array>

namespace marnolt {

namespace {

constexpr int32_t kLabelColumns = 13;
/// The output is handed to its file in blocks of about this many bytes, so that a run holds
/// a block of it rather than all of it: the same pages, written again block after block.
constexpr size_t kOutputBlock = size_t{256} << 10;
constexpr int32_t kCommentColumn = 40;

/// The code part of a line: the characters before its first ";".
std::string_view CodePart(const std::string& line, int32_t codeLength) {
    return std::string_view(line).substr(
        0, std::min(line.size(), static_cast<size_t>(std::max(codeLength, 0))));
}

} // namespace

std::string OriginWritten(std::string_view text, std::string_view origin) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\'' || text[i] == '"') {
            const size_t close = text.find(text[i], i + 1);
            const size_t end = close == std::string_view::npos ? text.size() : close + 1;
            out.append(text.substr(i, end - i));
            i = end - 1;
        } else if (text[i] == '$') {
            out.append(origin);
        } else {
            out += text[i];
        }
    }
    return out;
}

namespace {

/// A name or a number: nothing that could bind differently beside another operator.
bool IsSingleWord(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), IsNameChar);
}

/// The bit instructions whose operand may be one Parallax bit operand.
constexpr std::array<std::string_view, 4> kBitMnemonics = {"bcf", "bsf", "btfsc", "btfss"};

} // namespace

void TForm1::AddFormattedLine(std::string_view text, int32_t mode) {
    AddFormattedLine({text}, mode);
}

namespace {

/// Where a line's parts stand when it is laid out in columns, and its size.
struct TLineLayout {
    size_t textAt;
    size_t textEnd;
    size_t commentAt;
    size_t size;
};

/// Writes the line's size bytes at line: blanks, over them the label, the pieces from
/// textAt on and the comment (mode 1 only; in any other mode the label is empty and the
/// text starts in its column).
void LayOut(char* line, const TLineLayout& at, std::string_view label,
            std::initializer_list<std::string_view> pieces, const std::string* comment) {
    if (comment == nullptr) {
        // The text fills the line behind the label's columns: a fixed run of blanks.
        std::fill_n(line, static_cast<size_t>(kLabelColumns), ' ');
    } else {
        std::fill(line, line + at.size, ' ');
        std::copy(label.begin(), label.end(), line);
    }
    char* to = line + at.textAt;
    for (const std::string_view piece : pieces) {
        to = std::copy(piece.begin(), piece.end(), to);
    }
    if (comment != nullptr) {
        std::copy(comment->begin(), comment->end(), line + at.commentAt);
    }
}

/// The place and size of the first word of the line's bytes from at to end.
std::pair<size_t, size_t> FirstWord(const char* line, size_t at, size_t end) {
    while (at < end && line[at] == ' ') {
        ++at;
    }
    size_t e = at;
    while (e < end && line[e] != ' ') {
        ++e;
    }
    return {at, e - at};
}

} // namespace

void TForm1::AddFormattedLine(std::initializer_list<std::string_view> pieces, int32_t mode,
                              size_t words) {
    size_t textSize = 0;
    for (const std::string_view piece : pieces) {
        textSize += piece.size();
    }
    // Mode 1 writes the label and the comment too: the text starts in its column, or two
    // blanks behind a longer label; the comment likewise. Any other mode writes the text in
    // its column alone.
    const bool columns = mode == 1;
    const std::string_view label = columns ? std::string_view(LabelField) : std::string_view();
    constexpr auto labelColumns = static_cast<size_t>(kLabelColumns);
    constexpr auto commentColumn = static_cast<size_t>(kCommentColumn);
    TLineLayout at{};
    at.textAt = label.size() >= labelColumns ? label.size() + 2 : labelColumns;
    at.textEnd = at.textAt + textSize;
    at.commentAt = at.textEnd > commentColumn ? at.textEnd + 2 : commentColumn;
    at.size = columns ? at.commentAt + CommentField.size() : at.textEnd;
    const std::string* const comment = columns ? &CommentField : nullptr;
    if (!lineOpen_) {
        LayOut(OutputLines.OpenLine(at.size), at, label, pieces, comment);
        OutputLines.CloseLine();
        return;
    }
    if (lineDollar_ && lineWords_ > 0) {
        // A "$" in a later word of a Parallax translation is the line's first word's
        // address: the words of the records before this one come between. The line is
        // laid out on its own first, its mnemonic found before the "$" behind it moves it.
        std::string own(at.size, ' ');
        LayOut(own.data(), at, label, pieces, comment);
        const auto [mnemonicAt, mnemonicSize] = FirstWord(own.data(), at.textAt, at.textEnd);
        lineRecords_.push_back({mnemonicAt, mnemonicSize});
        KeepLineAddress(own, 0, lineWords_);
        OutputLines.push_back(own);
    } else {
        LayOut(OutputLines.OpenLine(at.size), at, label, pieces, comment);
        OutputLines.CloseLine();
        lineRecords_.push_back({at.textAt, textSize});
    }
    lineWords_ += words;
}

void TForm1::AddOutputLine(std::string_view text) {
    OutputLines.push_back(text);
    if (lineOpen_) {
        lineRecords_.push_back({});
        ++lineWords_;
    }
}

std::string_view TForm1::WrongCoreInstruction() const {
    if (!TwelveBitPart && (Chip == nullptr || Chip->coreBits != 12)) {
        return {};
    }
    // The literal arithmetic and the return from an interrupt are the 14-bit core's; a
    // form the manual gives for those parts only fails on a 12-bit one.
    for (size_t k = 0; k < lineRecords_.size(); ++k) {
        const TWrittenLine& r = lineRecords_[k];
        const std::string_view line = OutputLines[lineStart_ + k];
        const auto [at, size] = FirstWord(line.data(), r.textAt, r.textAt + r.textSize);
        if (size == 0) {
            continue; // a line kept as it stands
        }
        if (const TLineWord* const row = FindLineWord(line.substr(at, size));
            row != nullptr && (row->marks & kFourteenBitOnly) != 0) {
            return row->word;
        }
    }
    return {};
}

void TForm1::DropLineOutput() {
    OutputLines.Truncate(lineStart_);
    lineRecords_.clear();
    lineWords_ = 0;
    lineDollar_ = false;
}

void TForm1::CommitLineOutput() {
    lineRecords_.clear();
    lineWords_ = 0;
    lineDollar_ = false;
    lineOpen_ = false;
}

bool TForm1::ExtractPicfromParallax() {
    const auto closing = [this] {
        AddFormattedLine("", 2);
        AddFormattedLine("", 2);
        AddFormattedLine("end", 2);
        SetProgress(0);
    };
    try {
        ConvertSourceLines();
    } catch (...) {
        closing();
        throw;
    }
    WriteProgramTail();
    closing();
    return !SxProcessorNamed;
}

void TForm1::WriteProgramTail() {
    if (tailWritten_) {
        return;
    }
    tailWritten_ = true;
    std::string label = std::move(LabelField);
    std::string comment = std::move(CommentField);
    const uint32_t line = currentSourceLine_;
    WriteEepromContents();
    WriteIdCharacters();
    LabelField = std::move(label);
    CommentField = std::move(comment);
    currentSourceLine_ = line;
}

void TForm1::ConvertSourceLines() {
    // The progress needs the number of lines before the first is converted.
    SourceLineCount = scannedSource_ == SourceFileName && !scannedSource_.empty()
                          ? scannedLineCount_
                          : CountFileLines(SourceFileName) + includedLineCount_;
    nextProgressLine_ = 0;
    lineIndex_ = 0;
    BuildRenameFilter();
    macros_.clear();
    StartEeprom();
    idCharacters_ = {};
    tailWritten_ = false;
    programEnded_ = false;
    OutputLines.reserve(kOutputBlock / 32, kOutputBlock + kOutputBlock / 4);
    WalkProgram([this](std::string_view line, const TIncludeLine& include) {
        ConvertWalkedLine(line, include);
        // An included file's output is held whole: it is compared where it is read again.
        if (fileStack_.size() == 1 && OutputLines.Text().size() >= kOutputBlock) {
            SaveOutputBlock();
        }
        return false;
    });
}

void TForm1::SaveOutputBlock() {
    NoteOutputLines();
    outputLinesBefore_ += OutputLines.size();
    if (outputFile_) {
        outputFile_->Write(OutputLines.Text());
    }
    OutputLines.clear();
}

void TForm1::ConvertLine(size_t i, std::string_view line) {
    currentFile_ = 0;
    currentSourceLine_ = static_cast<uint32_t>(i + 1);
    ConvertProgramLine(i, line);
}

void TForm1::ConvertProgramLine(size_t i, std::string_view line) {
    services_.ProcessMessages();
    if (i >= nextProgressLine_) {
        ShowLineProgress(i);
    }
    const int32_t errorsBefore = ErrorCount;
    const size_t notesBefore = Notes.size();
    FailReason.clear();
    ConvertLineText(line);
    NoteOutputLines();
    for (size_t k = notesBefore; k < Notes.size(); ++k) {
        Notes[k].file = currentFile_;
    }
    if (ErrorCount != errorsBefore) {
        FailedLines.push_back({currentSourceLine_, std::string(line),
                               FailReasonId(std::move(FailReason)), currentFile_});
    }
}

uint32_t TForm1::FailReasonId(std::string&& reason) {
    if (reason.empty()) {
        return 0;
    }
    const auto [at, fresh] =
        failReasonIds_.try_emplace(reason, static_cast<uint32_t>(failReasons_.size()));
    if (fresh) {
        failReasons_.push_back(std::move(reason));
    }
    return at->second;
}

void TForm1::NoteOutputLines() {
    if (!RecordOutputSources) {
        return;
    }
    OutputSourceLines.resize(outputLinesBefore_ + OutputLines.size(), currentSourceLine_);
}

void TForm1::ShowLineProgress(size_t i) {
    // The bar shows i * 100 / N for line i of N. The line where that next changes is worked
    // out here, so that the other lines need no division.
    // A file that grew since its lines were counted must not take the bar past its end.
    const size_t count = std::max(SourceLineCount, i + 1);
    const uint64_t position = static_cast<uint64_t>(i) * 100 / count;
    SetProgress(static_cast<int>(position));
    nextProgressLine_ = i + 1 < count ? ((position + 1) * count + 99) / 100 : i + 1;
}

void TForm1::ConvertLineText(std::string_view line) {
    // What the line writes waits until it is done: a line that fails leaves nothing of a
    // translation behind.
    struct TLineOutput {
        TForm1& form;
        ~TLineOutput() {
            if (form.lineOpen_) { // left by an exception: nothing of the line stays
                form.DropLineOutput();
                form.lineOpen_ = false;
            }
        }
    } const pending{*this};
    lineOpen_ = true;
    lineStart_ = OutputLines.size();
    LineAsRead = line;
    const std::string spaced = SpacedEquate(line);
    const std::string_view text = spaced.empty() ? line : std::string_view(spaced);
    TLineOutcome outcome = TLineOutcome::Copied;
    // Most lines are split in one walk; the others a step at a time, on which a NUL byte
    // or a short code part ends the way.
    const bool split = SplitLine(text);
    if (!split) {
        SplitComment(text);
    }
    if (!split && CodePart(CurrentLine, CodeLength).find('\0') != std::string_view::npos) {
        // A NUL byte in front of the comment ends gpasm's reading of the line, or of the
        // whole file: later words would be lost without a message. The line fails, and its
        // copy behind the marker goes without it.
        FailReason = "a NUL byte, where the assembler stops reading";
        std::replace(CurrentLine.begin(), CurrentLine.end(), '\0', ' ');
        std::replace(CommentField.begin(), CommentField.end(), '\0', ' ');
        LabelField.clear();
        outcome = TLineOutcome::Failed;
    } else if (!split && CodeLength < 3 && !IsShortInstruction()) {
        TakeShortLine();
    } else {
        if (!split) {
            FindLineParts(true);
        }
        // An equate's or a cblock's names are renamed before the words are read: the first
        // of them may be a mnemonic's name. Any other line's label and operands after.
        const bool whole = RenameWholeLine();
        const TLineWord* const word = RecogniseWords();
        if (!whole) {
            RenameLineNames(word);
        }
        // An equate may take any name, that of a mnemonic too (OPTION = 81h).
        outcome = !RejectOperandFaults(word) ? TLineOutcome::Failed
                  : IsEquateLine()           ? ExtractEquate()
                                             : ConvertCode(word);
    }

    if (outcome == TLineOutcome::Copied) {
        AddOutputLine(CurrentLine);
    } else if (outcome == TLineOutcome::Failed) {
        // Whatever a translator wrote before it failed goes.
        DropLineOutput();
        ++ErrorCount;
        AddFormattedLine(kErrorMarker, 2);
        AddFormattedLine(unscopedLine_.empty() ? CurrentLine : unscopedLine_, 1);
    }
    unscopedLine_.clear();
    CommitLineOutput();
}

TLineOutcome TForm1::ConvertCode(const TLineWord* word) {
    if (!ScopeLabelField(word)) {
        // Before any kind of line.
        FailReason = std::string(kNamelessLocalLabel);
        return TLineOutcome::Failed;
    }
    // Every local label the operands of a line name takes its scoped name, in the routine
    // the line's own label may have opened: a target (jmp :loop) and a value (mov w,#:tbl)
    // alike.
    if (word != nullptr || parts_.words[1].size != 0) {
        const size_t from = word != nullptr ? static_cast<size_t>(std::max(OperandStart, 1)) - 1
                                            : parts_.words[0].at + parts_.words[0].size;
        // Most lines name no local label. A Parallax line that fails stands behind the
        // marker as the source has it.
        if (CodePart(CurrentLine, CodeLength).find(':', from) != std::string_view::npos) {
            if (word != nullptr && !MicrochipLine) {
                unscopedLine_ = CurrentLine;
            }
            ScopeLocalReferences(from);
        }
    }
    if (MicrochipLine) {
        if (!RejectMicrochipBit(word)) {
            return TLineOutcome::Failed;
        }
        RewriteMicrochipOperands(word);
        PassMicrochipLine();
        return TLineOutcome::Written;
    }
    if (parts_.storage != std::string::npos) {
        if (LabelField == ":") {
            LabelField.clear();
            FailReason = std::string(kNamelessLocalLabel);
            return TLineOutcome::Failed;
        }
        return ExtractStorage(static_cast<int32_t>(parts_.storage) + 1);
    }
    if (word == nullptr) {
        return ConvertDirectiveLine();
    }
    // A "$" in a later word of the translation is the address of the line's first word, as
    // the Parallax assembler reads it: CommitLineOutput writes it from the words before.
    lineDollar_ = CodePart(CurrentLine, CodeLength).find('$') != std::string_view::npos;
    int32_t written = (this->*word->translate)();
    if (const std::string_view wrong = written == 1 ? WrongCoreInstruction() : ""; !wrong.empty()) {
        FailReason = text::UpperCase(wrong) + " is no instruction of the 12-bit parts";
        written = 0;
    }
    if (written == 0) {
        if (FailReason.empty()) {
            // Operands of no form of the mnemonic: the line says what it takes.
            FailReason = WhatMnemonicTakes(word->word);
        }
        return TLineOutcome::Failed;
    }
    return TLineOutcome::Written;
}

namespace {

/// The name the output keeps the program's origin in while the reset jump is written at
/// its own address.
constexpr std::string_view kCodeOrigin = "_code_at";

} // namespace

bool TForm1::WriteOriginDirective(TLineOutcome& outcome) {
    const std::string_view code = CodePart(CurrentLine, CodeLength);
    size_t k = 0;
    std::string_view word = Word(0);
    std::string label;
    if (!code.empty() && !IsBlankOrControl(code[0]) && !EqualsLower(word, "eeorg") &&
        !EqualsLower(word, "eedata") && !EqualsLower(word, "reset")) {
        label.assign(word);
        word = Word(k = 1);
    }
    const bool eeorg = EqualsLower(word, "eeorg");
    const bool eedata = EqualsLower(word, "eedata");
    const bool reset = EqualsLower(word, "reset") && Chip != nullptr && Chip->coreBits == 12;
    const std::string_view operand = AfterWord(k);
    if (EqualsLower(word, "reset") && Chip != nullptr && Chip->coreBits != 12) {
        // The 14-bit parts start at 0; MPASM has no RESET to copy.
        FailReason = "RESET belongs to the 12-bit parts";
        outcome = TLineOutcome::Failed;
        return true;
    }
    if ((eeorg || eedata) && !operand.empty() && Chip != nullptr &&
        chips::FindRegister(*Chip, "eecon1") == nullptr) {
        // A part without the data EEPROM's registers has none: its words would go nowhere.
        FailReason =
            "the " + text::UpperCase(Chip->name) + " has no data EEPROM that EEDATA can fill";
        outcome = TLineOutcome::Failed;
        return true;
    }
    if (EqualsLower(word, "org") && !operand.empty()) {
        if (!RejectFarOrigin(!label.empty(), false)) {
            outcome = TLineOutcome::Failed;
            return true;
        }
        // ORG is copied, its address in MPASM's spelling.
        RewriteEquateValue(static_cast<size_t>(operand.data() - CurrentLine.data()));
        return false;
    }
    if ((!eeorg && !eedata && !reset) || operand.empty()) {
        return false;
    }
    if (eeorg || eedata) {
        return TakeEepromLine(label, eeorg, operand, outcome);
    }
    // RESET: a jump at the last program word of the 12-bit parts. The program's origin is
    // kept in a variable (SET), whose name MPASM takes in the first column only. The line's
    // label stands on a line of its own: it names the program's origin, as every label does.
    const std::string comment = CommentField;
    if (!label.empty()) {
        AddOutputLine(label);
    }
    LabelField.clear();
    AddOutputLine(std::string(kCodeOrigin) + " SET $");
    CommentField.clear();
    AddFormattedLine("org " + std::to_string(Chip->programWords - 1), 2);
    CommentField = comment;
    AddFormattedLine("GOTO " + OriginWritten(MpasmValue(operand), kCodeOrigin), 1);
    CommentField.clear();
    AddFormattedLine({"org ", kCodeOrigin}, 2);
    return true;
}

void TForm1::NoteLine(TSeverity kind, std::string text) {
    Notes.push_back({currentSourceLine_, kind, std::move(text), currentFile_});
}

bool TForm1::KeepOtherToolLine() {
    const std::string_view code = CodePart(CurrentLine, CodeLength);
    const std::string_view first = Word(0);
    const std::string_view second = Word(1);
    if (EqualsLower(second, "macro")) {
        macros_.insert(LowerCase(first));
        return false;
    }
    if (cblockOpen_) {
        return false; // the names of a cblock, one or more to a line
    }
    // A word in the first column is a label, unless it is a directive (another tool's
    // too); the instruction's place is behind it.
    const bool label = !code.empty() && code[0] != ' ' && !IsKnownDirective(first) &&
                       !chips::IsOtherToolDirective(first);
    const std::string_view word = label ? second : first;
    if (word.empty() || word.front() == ':' || word.back() == ':' || IsKnownDirective(word) ||
        macros_.count(LowerCase(word)) != 0) {
        return false;
    }
    if (Chip != nullptr) {
        // The instructions of the enhanced core (MOVLB, ADDFSR ...) are MPASM's own.
        const isa::TInstruction* instruction = isa::FindInstruction(LowerCase(word));
        if (instruction != nullptr &&
            instruction->Has(isa::CoreOf(Chip->coreBits, Chip->enhanced))) {
            return false;
        }
    }
    if (chips::IsOtherToolDirective(word)) {
        NoteLine(TSeverity::Note,
                 "'" + std::string(word) + "' is no MPASM directive, kept as a comment");
        AddOutputLine("; " + CurrentLine);
        return true;
    }
    NoteLine(TSeverity::Warning,
             "'" + std::string(word) + "' is no instruction or directive; copied as it stands");
    return false;
}

void TForm1::SplitComment(std::string_view line) {
    // Appended to the emptied strings: line is never a view of them, and an append copies
    // with fewer checks than an assignment.
    CurrentLine.clear();
    CurrentLine.append(line);
    ImmediateFlag = false;
    CommentField.clear();
    CommentPos = CommentStart(CurrentLine);
    if (CommentPos > 0) {
        CodeLength = CommentPos - 1;
        CommentField.append(std::string_view(CurrentLine).substr(static_cast<size_t>(CodeLength)));
    } else {
        CodeLength = Length(CurrentLine);
    }
}

bool TForm1::ScopeLabelField(const TLineWord* word) {
    if (word != nullptr && !LabelField.empty()) {
        if (LabelField[0] == ':') {
            if (LabelField.size() == 1) {
                LabelField.clear();
                return false; // a local label without a name
            }
            LabelField = ScopedName(std::string_view(LabelField).substr(1));
        } else {
            ScopeLabel = RoutineName(LabelField);
        }
    } else if (word == nullptr && !MicrochipLine) {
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
    const int32_t semicolon = CommentStart(CurrentLine);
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
    if (LabelField.empty() || CurrentLine.empty() || LabelField.find('=') != std::string::npos) {
        return;
    }
    if (CurrentLine[0] == ' ') {
        // A local label behind blanks names its place too (  :done), as it does in front
        // of an instruction: MPASM takes it in column 1 only.
        if (LabelField.size() > 1 && LabelField[0] == ':' && Word(1).empty() && !cblockOpen_) {
            const size_t end = parts_.words[0].at + parts_.words[0].size;
            const std::string scoped = ScopedName(std::string_view(LabelField).substr(1));
            CurrentLine.replace(0, end, scoped);
            ShiftCode(static_cast<int32_t>(scoped.size()) - static_cast<int32_t>(end));
        }
        return;
    }
    // A cblock's names are none; nor is a directive of MPASM's alone in column 1 (endc).
    if (cblockOpen_ && !EqualsLower(Word(1), "cblock")) {
        return;
    }
    if (!Word(1).empty()) {
        ScopeDirectiveLabel(); // so does one in front of a directive (banksel, dt, ds)
        return;
    }
    if (IsMpasmReservedWord(LabelField)) {
        return;
    }
    if (LabelField[0] != ':') {
        ScopeLabel = RoutineName(LabelField);
    } else if (LabelField.size() > 1) {
        CurrentLine.replace(0, LabelField.size(),
                            ScopedName(std::string_view(LabelField).substr(1)));
    }
}

bool TForm1::RejectMicrochipBit(const TLineWord* word) {
    // The instructions whose first operand is a file register or an address, as the
    // description of the instruction set has them.
    const isa::TInstruction* const instruction =
        word != nullptr ? isa::FindInstruction(word->word) : nullptr;
    const bool registerFirst =
        instruction != nullptr && (instruction->operands == isa::TOperands::FileDest ||
                                   instruction->operands == isa::TOperands::File ||
                                   instruction->operands == isa::TOperands::Port ||
                                   instruction->operands == isa::TOperands::Address);
    if (!registerFirst || OperandStart < 1 || OperandStart > CodeLength) {
        return true;
    }
    // A bit of the Parallax source (a bit equate, whose #define pastes its register and its
    // bit into the line) or of the header (z is 2 there) stands for no register or address.
    const std::string_view operands =
        CodePart(CurrentLine, CodeLength).substr(static_cast<size_t>(OperandStart) - 1);
    const std::string_view first = TrimBlanksView(operands.substr(0, operands.find(',')));
    if (!IsBitName(first)) {
        return true;
    }
    FailReason =
        "'" + std::string(first) + "' is a bit, not a " +
        (instruction->operands == isa::TOperands::Address ? "place to go to" : "file register");
    return false;
}

void TForm1::RewriteMicrochipOperands(const TLineWord* word) {
    if (word == nullptr || OperandStart < 1 || OperandStart > CodeLength) {
        return;
    }
    const auto from = static_cast<size_t>(OperandStart) - 1;
    const std::string_view code = CodePart(CurrentLine, CodeLength);
    const size_t b = code.find_first_not_of(' ', from);
    if (b == std::string_view::npos) {
        return;
    }
    const size_t e = code.find_last_not_of(' ') + 1;
    const std::string_view text = code.substr(b, e - b);
    const std::string_view mnemonic = word->word;
    std::string written;
    if (std::find(kBitMnemonics.begin(), kBitMnemonics.end(), mnemonic) != kBitMnemonics.end() &&
        text.find(',') == std::string_view::npos && ExtractSingleParameter() &&
        ExtractBitData(Operand1)) {
        written = BitText();
    } else {
        // Each operand that names a local label takes the scoped name the label was given.
        for (size_t start = 0;;) {
            const size_t comma = std::min(text.find(',', start), text.size());
            const std::string_view field = text.substr(start, comma - start);
            const size_t at = field.find_first_not_of(' ');
            if (at != std::string_view::npos && field[at] == ':' && at + 1 < field.size() &&
                field[at + 1] != ' ') {
                written.append(field.substr(0, at)).append(LocalLoop(field.substr(at)));
            } else if (at != std::string_view::npos) {
                // Numbers, indexed names and register names as MPASM reads them.
                const size_t last = field.find_last_not_of(' ') + 1;
                written.append(field.substr(0, at))
                    .append(MpasmExpression(field.substr(at, last - at)))
                    .append(field.substr(last));
            } else {
                written.append(field);
            }
            if (comma == text.size()) {
                break;
            }
            written += ',';
            start = comma + 1;
        }
    }
    // MPASM's two-word branches (BTFSx and GOTO) count "$" from their GOTO: the line's own
    // address is one less.
    if ((word->marks & kTwoWordBranch) != 0) {
        written = OriginWritten(written, "($-1)");
    }
    if (written != text) {
        CurrentLine.replace(b, e - b, written);
        CodeLength += static_cast<int32_t>(written.size()) - static_cast<int32_t>(e - b);
    }
}

TLineOutcome TForm1::ExtractEquate() {
    // The name stays as the line has it until the line is rewritten, on the way out.
    const std::string_view name = Word(0);
    const size_t end = parts_.words[1].at + parts_.words[1].size;
    std::string value(CodePart(CurrentLine, CodeLength).substr(end));
    std::erase(value, ' ');
    // A bit equate: its value is a register and a bit, neither of them empty, or an
    // expression (led+1) to which the listing gave a register and a bit. A default bit
    // name given another value (c = 5) is no bit equate.
    if (restated_.count(LowerCase(name)) != 0) {
        // The processor's header defines the name with this very value.
        AddOutputLine("; " + CurrentLine);
        return TLineOutcome::Written;
    }
    const int32_t at = TestIfLabelExists(name);
    const bool listedBit =
        at >= BuiltinEnd && Pos(".", SymbolTable[static_cast<size_t>(at) + 1]) > 0;
    const bool valueBit =
        ExtractBitData(FinishOperand(value)) && !BitRegister.empty() && !BitIndex.empty();
    if (value.find('\'') != std::string::npos || (!valueBit && !listedBit)) {
        RewriteEquateValue(end);
        WriteEquateWord();
        // The name starts the line: an assembler reads a name behind a blank as a mnemonic.
        const size_t lead = std::min(CurrentLine.find_first_not_of(' '), CurrentLine.size());
        CurrentLine.erase(0, lead);
        CodeLength -= static_cast<int32_t>(lead);
        return TLineOutcome::Copied;
    }
    // The halves as a use of the name writes them, where the table gives it a bit.
    ExtractBitData(FinishOperand(name));
    LabelField.clear();
    AddFormattedLine({"#define ", name, " ", BitText()}, 1);
    return TLineOutcome::Written;
}

void TForm1::WriteEquateWord() {
    // The Parallax assembler's "=" names a constant, which a line above may use (a table's
    // length behind the table): MPASM's "=" sets a variable, which no line above may read,
    // its EQU a constant. A name defined again keeps "=", which MPASM lets be set again;
    // so does one valued from names further down, and EQU becomes "=" there: gpasm fixes
    // an EQU's value in its first pass, before those names have theirs.
    const bool equals = Word(1) == "=";
    if (!equals && !EqualsLower(Word(1), "equ")) {
        return;
    }
    const bool below = valuedFromBelow_.HoldsFolded(Word(0));
    const bool variable = below || definedAgain_.HoldsFolded(Word(0));
    if (equals && !variable) {
        CurrentLine.replace(parts_.words[1].at, 1, "equ");
        CodeLength += 2;
    } else if (!equals && below) {
        CurrentLine.replace(parts_.words[1].at, 3, "=");
        CodeLength -= 2;
    }
}

TLineOutcome TForm1::ExtractStorage(int32_t ds) {
    const std::string_view code = CodePart(CurrentLine, CodeLength);
    const std::string size = MpasmValue(Trim(code.substr(static_cast<size_t>(ds) + 1)));
    if (size.empty()) {
        return TLineOutcome::Copied;
    }
    if (!RejectFarOrigin(!Trim(code.substr(0, static_cast<size_t>(ds) - 1)).empty(), true)) {
        return TLineOutcome::Failed;
    }
    // The name takes the origin and the origin moves on, as the Parallax assembler's DS
    // did: nothing is reserved in program memory, where code from address 0 would run
    // into it.
    std::string name = Trim(code.substr(0, static_cast<size_t>(ds) - 1));
    if (name.size() > 1 && name[0] == ':') {
        name = ScopedName(std::string_view(name).substr(1));
    }
    const std::string origin = "ORG $ + " + (IsSingleWord(size) ? size : "(" + size + ")");
    LabelField = name;
    if (name.empty()) {
        AddFormattedLine(origin, 1);
    } else {
        AddFormattedLine("EQU $", 1);
        AddFormattedLine(origin, 2);
    }
    return TLineOutcome::Written;
}

size_t TForm1::PageSelectWords() const {
    if (Chip == nullptr || Chip->pageWords == 0) {
        return TwelveBitPart ? 1 : 2;
    }
    const uint32_t pages = (Chip->programWords + Chip->pageWords - 1) / Chip->pageWords;
    return pages <= 1 ? 0 : pages <= 2 ? 1 : pages <= 4 ? 2 : 3;
}

void TForm1::KeepLineAddress(std::string& out, size_t start, size_t words) const {
    // Every "$" outside quotes and the comment, as a term of its own.
    const std::string back = "$-" + std::to_string(words);
    for (size_t i = std::min(out.find_first_not_of(' ', start), out.size());
         i < out.size() && out[i] != ';'; ++i) {
        if (out[i] == '\'') {
            const size_t close = out.find('\'', i + 1);
            i = close == std::string::npos ? out.size() - 1 : close;
            continue;
        }
        if (out[i] != '$') {
            continue;
        }
        const char before = i > start ? out[i - 1] : ' ';
        const char after = i + 1 < out.size() ? out[i + 1] : ' ';
        // Behind a byte operator the difference is one term: "High $-1" is (High $)-1.
        const bool plain =
            std::string_view(" ,+(").find(before) != std::string_view::npos &&
            std::string_view(" ,+-);").find(after) != std::string_view::npos &&
            !EndsWithByteOperator(TrimBlanksView(std::string_view(out).substr(start, i - start)));
        const std::string with = plain ? back : "(" + back + ")";
        out.replace(i, 1, with);
        i += with.size() - 1;
    }
}

void TForm1::RewriteEquateValue(size_t from) {
    const size_t to = static_cast<size_t>(std::max(CodeLength, 0));
    const std::string_view value =
        TrimBlanksView(CodePart(CurrentLine, CodeLength).substr(std::min(from, to)));
    if (value.empty()) {
        return;
    }
    const std::string written = MpasmValue(value);
    if (written != value) {
        const auto at = static_cast<size_t>(value.data() - CurrentLine.data());
        const auto change =
            static_cast<int32_t>(written.size()) - static_cast<int32_t>(value.size());
        CurrentLine.replace(at, value.size(), written);
        CodeLength += change;
    }
}

void TForm1::RewriteDirective() {
    const std::string_view code = CodePart(CurrentLine, CodeLength);
    const std::string_view word = Word(0);
    const auto d = std::find_if(Directives.begin(), Directives.end(),
                                [word](const TDirective& x) { return EqualsLower(word, x.word); });
    const std::string_view operand = (AfterWord(0));
    if (d == Directives.end() || operand.empty()) {
        return;
    }
    std::string text(d->replacement);
    if (d->fileName) {
        // The name as the file's lookup reads it: in quotes of either kind or in <>.
        text.append(" \"").append(text::IncludeOperandName(operand)).append("\"");
    } else {
        text.append(" ").append(operand);
    }
    const auto at = static_cast<size_t>(word.data() - code.data());
    CurrentLine.replace(at, static_cast<size_t>(operand.data() - code.data()) + operand.size() - at,
                        text);
}

} // namespace marnolt
