// The window's events: creation, closing, the conversion run and the help toggle.
#include "TForm1.h"

#include "Aside.h"
#include "Tables.h"
#include "Text.h"

#include <filesystem>
#include <new>
#include <utility>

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
    FinishAsideWork();
    SymbolTable = {};
    SourceLines = {};
    SourceText.release();
    ListingText.release();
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

/// Runs a function when the scope ends, whichever way it is left.
template <typename F> class TScopeExit {
public:
    explicit TScopeExit(F f) : f_(std::move(f)) {}
    ~TScopeExit() { f_(); }
    TScopeExit(const TScopeExit&) = delete;
    TScopeExit& operator=(const TScopeExit&) = delete;

private:
    F f_;
};

} // namespace

void TForm1::FinishAsideWork() {
    longScan_ = {};
    sourceRead_ = {};
    save_.reset();
    saveFed_ = 0;
}

void TForm1::FeedSave() {
    if (save_) {
        // Lines once made stay where they are until the file is written (KeepText).
        for (const std::string_view piece : OutputLines.TextFrom(saveFed_)) {
            save_->PutView(piece);
        }
        saveFed_ = OutputLines.TextSize();
    }
}

void TForm1::StartButtClick() {
    if (running_) {
        return;
    }
    running_ = true;
    FinishAsideWork();
    // However the run ends, nothing it set going outlives it, and the next press counts.
    const TScopeExit finish([this] {
        FinishAsideWork();
        running_ = false;
    });
    outputSaved_ = false;
    outputFileName_.clear();

    SymbolTable.clear();
    SymbolIndex.clear();
    ListingText.release();
    ListingTextKept = false;
    SourceLines.clear();
    SourceText.release();
    OutputLines.clear();
    ErrorCount = 0;
    ScopeLabel.clear();

    std::string fileName;
    if (!services_.ChooseSourceFile(fileName)) {
        return;
    }
    SourceFileName = fileName;
    // The output takes the source's name with ".asm": a source already named so would
    // be overwritten by its own conversion.
    if (EqualsLower(ExtractFileExt(SourceFileName), ".asm")) {
        services_.ShowMessage(MessageKind::Error, std::string(kSourceIsAsm));
        return;
    }

    try {
        // The source is read while the listing is analysed; a failure to read it is
        // reported where the conversion takes the lines up, as if read there.
        sourceRead_ = RunAside([name = SourceFileName] {
            TSourceFile source;
            LoadLines(name, source.Text, source.Lines);
            return source;
        });
        SeedSymbolTable();
        if (!ExtractLabelsAndEquates()) {
            return;
        }
        if (!FindLInstructs()) {
            return;
        }
        // The output goes to its file as it is made, and takes the file's place once the
        // run is through.
        save_ = std::make_unique<TSaveStream>(ChangeFileExt(SourceFileName, ".asm"));
        saveFed_ = 0;
        AddBanner();
        ExtractPicfromParallax();
        services_.ShowMessage(MessageKind::Information,
                              std::to_string(ErrorCount) + std::string(kErrorsDetected));
        outputFileName_ = ChangeFileExt(SourceFileName, ".asm");
        FeedSave();
        save_->Commit();
        save_.reset();
        outputSaved_ = true;
    } catch (const std::bad_alloc&) {
        services_.ShowMessage(MessageKind::Error, "Out of memory.");
    } catch (const std::exception& e) {
        services_.ShowMessage(MessageKind::Error, e.what());
    }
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
