// Window services for a console: files from the command line, messages on the streams.
#include "ConsoleServices.h"

#include "TForm1.h"

#include <unistd.h>

namespace marnolt {

TConsoleServices::TConsoleServices(std::FILE* out, std::FILE* err)
    : out_(out), err_(err), progressBar_(isatty(fileno(err)) != 0) {}

bool TConsoleServices::ChooseSourceFile(std::string& fileName) {
    if (next_.empty()) {
        return false;
    }
    fileName = std::move(next_);
    next_.clear();
    return true;
}

void TConsoleServices::ShowMessage(MessageKind kind, const std::string& text) {
    if (barDrawn_) {
        std::fputs("\r\033[K", err_);
        barDrawn_ = false;
    }
    if (kind == MessageKind::Error) {
        errorShown_ = true;
    }
    std::FILE* stream = kind == MessageKind::Error ? err_ : out_;
    std::fputs(text.c_str(), stream);
    std::fputc('\n', stream);
    std::fflush(stream);
}

void TConsoleServices::SetProgress(int position) {
    if (!progressBar_) {
        return;
    }
    constexpr int kWidth = 40;
    const int filled = position * kWidth / 100;
    std::fprintf(err_, "\r[%.*s%*s] %3d%%", filled, "########################################",
                 kWidth - filled, "", position);
    std::fflush(err_);
    barDrawn_ = position != 0;
    if (position == 0) {
        std::fputs("\r\033[K", err_);
    }
}

int ConvertFile(TConsoleServices& services, const std::string& fileName) {
    if (fileName.empty()) {
        services.ShowMessage(MessageKind::Error, "Cannot convert. The file name is empty.");
        return 2;
    }
    TForm1 form(services);
    services.SetNextFile(fileName);
    form.StartButtClick();
    form.FormClose();
    if (!form.OutputSaved()) {
        return 2;
    }
    return form.ErrorCount > 0 ? 1 : 0;
}

} // namespace marnolt
