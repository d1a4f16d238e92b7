// Window services for a console: files from the command line, messages on the streams.
#pragma once

#include "WindowServices.h"

#include <cstdio>
#include <string>

namespace marnolt {

/// Answers the file dialog with one given path; information goes to out, errors to err,
/// and a progress bar is drawn on err when it is a terminal.
class TConsoleServices : public TNullWindowServices {
public:
    TConsoleServices(std::FILE* out, std::FILE* err);

    void SetNextFile(std::string fileName) { next_ = std::move(fileName); }
    bool ErrorShown() const { return errorShown_; }
    void ResetErrorShown() { errorShown_ = false; }

    bool ChooseSourceFile(std::string& fileName) override;
    void ShowMessage(MessageKind kind, const std::string& text) override;
    void SetProgress(int position) override;

private:
    std::FILE* out_;
    std::FILE* err_;
    bool progressBar_;
    bool barDrawn_ = false;
    bool errorShown_ = false;
    std::string next_;
};

/// Converts one source file; 0 converted cleanly, 1 converted with untranslated lines,
/// 2 not converted.
int ConvertFile(TConsoleServices& services, const std::string& fileName);

} // namespace marnolt
