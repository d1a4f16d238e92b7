// The window's events: creation, closing, the conversion run and the help toggle.
#include "TForm1.h"

#include "Tables.h"
#include "Text.h"

#include <algorithm>
#include <filesystem>
#include <new>

namespace marnolt {

TForm1::TForm1(TWindowServices& services) : services_(services) {
    FormCreate();
}

void TForm1::FormCreate() {
    SymbolTable.clear();
    SourceLines.clear();
    LongTable.clear();
    OutputLines.clear();
}

void TForm1::FormClose() {
    SymbolTable = {};
    SourceLines = {};
    LongTable = {};
    OutputLines.release();
    SymbolIndex.release();
}

void TForm1::SetProgress(int position) {
    if (position != lastProgress_) {
        lastProgress_ = position;
        services_.SetProgress(position);
    }
}

namespace {

/// Calls a function when the scope ends, whichever way it is left.
template <typename F> class TAtExit {
public:
    explicit TAtExit(F f) : f_(std::move(f)) {}
    ~TAtExit() { f_(); }
    TAtExit(const TAtExit&) = delete;
    TAtExit& operator=(const TAtExit&) = delete;

private:
    F f_;
};

} // namespace

void TForm1::StartButtClick() {
    if (running_) {
        return;
    }
    running_ = true;
    // An output file that the run began and did not finish is removed with it.
    const TAtExit ended([this] {
        outputFile_.reset();
        running_ = false;
    });
    ClearRun();

    std::string fileName;
    if (!services_.ChooseSourceFile(fileName)) {
        return;
    }
    SourceFileName = fileName;
    report_.source = SourceFileName;
    if (!AcceptSource() || !AcceptOutput() || !ChooseListing()) {
        return;
    }
    try {
        if (!ReadSymbolsAndBranches() || !AcceptIncludeOutputs()) {
            return;
        }
        if (WriteOutput) {
            outputFile_ = std::make_unique<TSaveFile>(outputFileName_);
        }
        AddBanner();
        AddFormattedLine(kRadixLine, 2);
        AddProcessorHeader();
        if (FromSourceAlone) {
            OutputLines.push_back(kWithoutListingNote);
        }
        if (!ExtractPicfromParallax()) {
            OutputLines.clear();
            outputFile_.reset();
            ShowRunMessage(TRunEvent::Stopped, MessageKind::Error, std::string(kSxNotSupported));
            return;
        }
        converted_ = true;
        FinishConversion();
    } catch (const std::bad_alloc&) {
        ShowRunMessage(TRunEvent::Failure, MessageKind::Error, "Out of memory.");
    } catch (const std::exception& e) {
        ShowRunMessage(TRunEvent::Failure, MessageKind::Error, e.what());
    }
}

void TForm1::FinishConversion() {
    std::stable_sort(Notes.begin(), Notes.end(), [](const TNote& a, const TNote& b) {
        return a.file != b.file ? a.file < b.file : a.number < b.number;
    });
    ReportConversion();
    // Saved before the summary is shown, so that a front end can verify what it shows;
    // a failed save is reported after the summary, as it always was.
    const std::string saveFailure = SaveOutputs();
    std::string summary = std::to_string(ErrorCount) + std::string(kErrorsDetected);
    if (!saveFailure.empty()) {
        // A conversion without errors is no success when its output is not on disk.
        summary.pop_back();
        summary += filesSaved_ > 0 ? kNotAllWritten : kNothingWritten;
    }
    ShowRunMessage(TRunEvent::Summary, MessageKind::Information, summary);
    if (ProcessorName.empty()) {
        ShowRunMessage(TRunEvent::NoProcessor, MessageKind::Information, std::string(kNoProcessor));
    }
    if (!saveFailure.empty()) {
        ShowRunMessage(TRunEvent::Failure, MessageKind::Error, saveFailure);
    }
}

std::string TForm1::SaveOutputs() {
    filesSaved_ = 0;
    if (!outputFile_) {
        return {};
    }
    try {
        SaveIncludeOutputs();
        outputFile_->Write(OutputLines.Text());
        outputFile_->Commit();
        outputSaved_ = true;
        report_.saved = true;
    } catch (const std::bad_alloc&) {
        return "Out of memory.";
    } catch (const std::exception& e) {
        return e.what();
    }
    return {};
}

void TForm1::ShowRunMessage(TRunEvent event, MessageKind kind, std::string text) {
    report_.messages.push_back({kind, event, text});
    services_.ShowMessage(kind, text);
}

void TForm1::ReportConversion() {
    report_.converted = true;
    report_.lines = SourceLineCount;
    report_.errors = ErrorCount;
    report_.notes = Notes.size();
    report_.processor = ProcessorName;
    for (size_t k = 1; k < ProgramFiles.size(); ++k) {
        report_.includeOutputs.push_back(ProgramFiles[k].outputPath);
    }
    std::deque<TDiagnostic>& out = report_.diagnostics;
    for (const TNote& note : Notes) {
        TDiagnostic d{{ProgramFileName(note.file), note.number}, TOrigin::Converter};
        d.kind = note.kind;
        d.text = note.text;
        out.push_back(std::move(d));
    }
    // The failed lines go over into the records one by one, so that a run with many of
    // them never holds them twice.
    while (!FailedLines.empty()) {
        TFailedLine& failed = FailedLines.front();
        TDiagnostic d{{ProgramFileName(failed.file), failed.number}, TOrigin::Converter};
        if (!failed.message.empty()) {
            d.text = std::move(failed.message);
        } else {
            d.text = failReasons_[failed.reason];
            d.untranslated = true;
            d.line = std::move(failed.text);
        }
        out.push_back(std::move(d));
        FailedLines.pop_front();
    }
}

void TForm1::ClearRun() {
    outputSaved_ = false;
    converted_ = false;
    report_ = {};
    report_.source = SourceFileName;
    outputFileName_.clear();
    lookedForListing_.clear();
    FailedLines.clear();
    failReasons_.resize(1);
    failReasonIds_.clear();

    SymbolTable.clear();
    SymbolIndex.clear();
    bitNameBits_.assign(bitNameBits_.size(), false);
    bitNameShapes_.fill(0);
    SourceLines.clear();
    SourceLineCount = 0;
    OutputLines.clear();
    ErrorCount = 0;
    ScopeLabel.clear();
    TwelveBitPart = false;
    FromSourceAlone = false;
    ProcessorName.clear();
    SxProcessorNamed = false;
    Chip = nullptr;
    BuiltinEnd = 0;
    Notes.clear();
    OutputSourceLines.clear();
    outputLinesBefore_ = 0;
    currentSourceLine_ = 0;
    currentFile_ = 0;
    ProgramFiles.clear();
    programFileKeys_.clear();
    includedLineCount_ = 0;
    scannedLineCount_ = 0;
    scannedSource_.clear();
    includeOutputs_.clear();
    includeConverted_.clear();
}

bool TForm1::ChooseListing() {
    FromSourceAlone = WithoutListing;
    if (FromSourceAlone || FileExists(lookedForListing_)) {
        return true;
    }
    // Everything the listing gives can be had another way: a front end that can ask offers
    // that, and the run goes on only when the user says so.
    const std::string problem(ListingProblem(lookedForListing_));
    report_.messages.push_back({MessageKind::Error, TRunEvent::ListingMissing, problem});
    if (!services_.AskQuestion(MessageKind::Error, problem, std::string(kOfferWithoutListing))) {
        return false;
    }
    FromSourceAlone = true;
    lookedForListing_.clear();
    return true;
}

bool TForm1::ReadSymbolsAndBranches() {
    ScanSource();
    SeedSymbolTable();
    if (!FromSourceAlone) {
        // Both passes over the listing, in one reading of it.
        if (!ReadListing(true, true)) {
            return false;
        }
    } else {
        // The source's own equates are its symbols; they are read before any line is
        // converted, so that a bit name defined below its use resolves as it would from a
        // listing.
        ExtractSourceEquates();
    }
    AddSourceNames();
    return true;
}

bool TForm1::AcceptSource() {
    // The output takes the source's name with ".asm": a source already named so would be
    // overwritten by its own conversion, and a listing given as the source would be
    // converted as if it were one.
    const std::string ext = ExtractFileExt(SourceFileName);
    std::string_view refusal;
    if (EqualsLower(ext, ".asm")) {
        refusal = kSourceIsAsm;
    } else if (EqualsLower(ext, ".lst")) {
        refusal = kSourceIsListing;
    } else if (std::error_code ec; !std::filesystem::exists(SourceFileName, ec)) {
        refusal = kSourceMissing;
    }
    if (!refusal.empty()) {
        ShowRunMessage(TRunEvent::Refusal, MessageKind::Error, std::string(refusal));
        return false;
    }
    return true;
}

bool TForm1::AcceptOutput() {
    if (!WithoutListing) {
        lookedForListing_ = ListFileName();
    }
    outputFileName_ = OutputFile.empty() ? ChangeFileExt(SourceFileName, ".asm") : OutputFile;
    report_.output = outputFileName_;
    // The save renames a finished file over the output's name: were that the source or
    // the listing, the run would destroy its own input. A check-only run refuses too, so
    // that it tells what the real run would do.
    namespace fs = std::filesystem;
    std::error_code ec;
    std::string_view refusal;
    if (fs::equivalent(outputFileName_, SourceFileName, ec)) {
        refusal = kOutputIsSource;
    } else if (fs::equivalent(outputFileName_, lookedForListing_, ec)) {
        refusal = kOutputIsListing;
    }
    if (!refusal.empty()) {
        ShowRunMessage(TRunEvent::OutputIsInput, MessageKind::Error, std::string(refusal));
        return false;
    }
    return true;
}

void TForm1::HelpButtClick() {
    if (services_.ClientHeight() == kHelpHiddenHeight) {
        services_.SetClientHeight(kHelpShownHeight);
        services_.SetHelpCaption(std::string(kHideHelp));
    } else {
        services_.SetClientHeight(kHelpHiddenHeight);
        services_.SetHelpCaption(std::string(kShowHelp));
    }
}

std::string TForm1::ListFileName() const {
    if (!ListingFile.empty()) {
        return ListingFile;
    }
    const std::string exact = ChangeFileExt(SourceFileName, ".lst");
    if (FileExists(exact)) {
        return exact;
    }
    // DOS tools wrote PROG.LST beside PROG.SRC: accept the extension in any case.
    namespace fs = std::filesystem;
    const fs::path wanted(exact);
    const std::string stem = ChangeFileExt(wanted.filename().string(), "");
    fs::path dir = wanted.parent_path();
    if (dir.empty()) {
        dir = ".";
    }
    std::error_code ec;
    std::string best;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() == stem.size() + 4 && name.compare(0, stem.size(), stem) == 0 &&
            EqualsLower(std::string_view(name).substr(stem.size()), ".lst")) {
            const std::string candidate = (wanted.parent_path() / name).string();
            if (FileExists(candidate) && (best.empty() || candidate < best)) {
                best = candidate;
            }
        }
    }
    return best.empty() ? exact : best;
}

void TForm1::AddBanner() {
    const std::string stars = "; " + std::string(75, '*');
    std::string title = "; ***  Hollin Software Parallax to PIC Source Converter.";
    title += std::string(16, ' ') + "  ***";
    std::string field(kMakerWebAddress);
    const std::string email = "email: " + std::string(kMakerEmailAddress);
    field += std::string(65 - field.size() - email.size(), ' ') + email;
    OutputLines.push_back(";");
    OutputLines.push_back(stars);
    OutputLines.push_back(title);
    OutputLines.push_back("; ***  " + field + "  ***");
    OutputLines.push_back(stars);
    OutputLines.push_back(";");
}

} // namespace marnolt
