// What a conversion run needs from the window around it: dialog, message boxes, progress.
#pragma once

#include "RunReport.h"

#include <string>

namespace marnolt {

/// The window services the run calls. The Qt window, the console front end and the
/// tests each supply their own. Before the run shows a message or asks a question, it
/// enters the message in its report (TRunReport::messages, with the event it shows): a
/// front end that must know which message it shows reads the record, not the text.
class TWindowServices {
public:
    virtual ~TWindowServices() = default;

    /// Modal file-open dialog; false when the user cancelled.
    virtual bool ChooseSourceFile(std::string& fileName) = 0;
    /// Modal message box with one OK button; returns when it is closed.
    virtual void ShowMessage(MessageKind kind, const std::string& text) = 0;
    /// Modal message box that asks a question behind its text, with Yes and No buttons and
    /// No the default; true for Yes. A front end that cannot ask shows the text alone and
    /// answers No.
    virtual bool AskQuestion(MessageKind kind, const std::string& text,
                             const std::string& question) {
        static_cast<void>(question);
        ShowMessage(kind, text);
        return false;
    }
    /// Progress bar position, 0 to 100.
    virtual void SetProgress(int position) = 0;
    /// Lets the toolkit handle pending events; called once per source line.
    virtual void ProcessMessages() = 0;
    virtual int ClientHeight() const = 0;
    virtual void SetClientHeight(int height) = 0;
    virtual void SetHelpCaption(const std::string& caption) = 0;
};

/// Services that do nothing and cancel the dialog; the base of simple front ends.
class TNullWindowServices : public TWindowServices {
public:
    bool ChooseSourceFile(std::string&) override { return false; }
    void ShowMessage(MessageKind, const std::string&) override {}
    void SetProgress(int) override {}
    void ProcessMessages() override {}
    int ClientHeight() const override { return height_; }
    void SetClientHeight(int height) override { height_ = height; }
    void SetHelpCaption(const std::string&) override {}

private:
    int height_ = 77;
};

} // namespace marnolt
