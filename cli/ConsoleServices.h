// Window services for a console: files from the command line, a progress bar.
#pragma once

#include "WindowServices.h"

#include <cstdio>
#include <string>
#include <utility>

namespace marnolt {

/// Answers the file dialog with one given path; the command reports the run's messages from
/// its report once the run is over. A progress bar is drawn on err while a run goes on,
/// when err is a terminal and the bar is wanted.
class TConsoleServices : public TNullWindowServices {
public:
    TConsoleServices(std::FILE* err, bool progressBar);

    void SetNextFile(std::string fileName) { next_ = std::move(fileName); }
    /// Takes the bar off the screen, for the report of the run.
    void EndRun() { ClearBar(); }

    bool ChooseSourceFile(std::string& fileName) override;
    void SetProgress(int position) override;

private:
    std::FILE* err_;
    bool progressBar_;
    bool barDrawn_ = false;
    std::string next_;

    void ClearBar();
};

} // namespace marnolt
