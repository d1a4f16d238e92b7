// Window services for a console: files from the command line, a progress bar.
#include "ConsoleServices.h"

#include <unistd.h>

namespace marnolt {

TConsoleServices::TConsoleServices(std::FILE* err, bool progressBar)
    : err_(err), progressBar_(progressBar && isatty(fileno(err)) != 0) {}

bool TConsoleServices::ChooseSourceFile(std::string& fileName) {
    if (next_.empty()) {
        return false;
    }
    fileName = std::move(next_);
    next_.clear();
    return true;
}

void TConsoleServices::ClearBar() {
    if (barDrawn_) {
        std::fputs("\r\033[K", err_);
        std::fflush(err_);
        barDrawn_ = false;
    }
}

void TConsoleServices::SetProgress(int position) {
    if (!progressBar_) {
        return;
    }
    if (position == 0) {
        ClearBar();
        return;
    }
    constexpr int kWidth = 40;
    const int filled = position * kWidth / 100;
    std::fprintf(err_, "\r[%.*s%*s] %3d%%", filled, "########################################",
                 kWidth - filled, "", position);
    std::fflush(err_);
    barDrawn_ = true;
}

} // namespace marnolt
