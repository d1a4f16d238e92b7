// Window services for a console: files from the command line, messages kept for the report.
#pragma once

#include "WindowServices.h"

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace marnolt {

/// Answers the file dialog with one given path and keeps the messages of the run, so that
/// the command reports them, named after their file, once the run is over. A progress bar
/// is drawn on err while a run goes on, when err is a terminal and the bar is wanted.
class TConsoleServices : public TNullWindowServices {
public:
    TConsoleServices(std::FILE* err, bool progressBar);

    void SetNextFile(std::string fileName) { next_ = std::move(fileName); }
    /// The messages shown since the last call, in order; the bar is gone from the screen.
    std::vector<std::pair<MessageKind, std::string>> TakeMessages();

    bool ChooseSourceFile(std::string& fileName) override;
    void ShowMessage(MessageKind kind, const std::string& text) override;
    void SetProgress(int position) override;

private:
    std::FILE* err_;
    bool progressBar_;
    bool barDrawn_ = false;
    std::string next_;
    std::vector<std::pair<MessageKind, std::string>> messages_;

    void ClearBar();
};

} // namespace marnolt
