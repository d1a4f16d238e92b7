// The converter's window in Qt Widgets: Start, Show Help, progress, and the help panel.
#pragma once

#include "TForm1.h"
#include "Verification.h"
#include "WindowServices.h"

#include <QElapsedTimer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QCloseEvent;
class QDragEnterEvent;
class QDropEvent;
class QFrame;
class QMimeData;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace marnolt {

/// The main window. It is the TForm1's window services: the run asks it for the file,
/// shows its messages and progress through it, and lets it handle events once per line.
class TMainWindow : public QWidget, public TWindowServices {
    Q_OBJECT

public:
    /// Gives the chosen file's full path, or nothing when the user cancelled.
    using FileChooser = std::function<std::optional<QString>()>;
    /// Shows a message and returns once the user has dismissed it. details is what the
    /// box unfolds on request (empty: nothing to unfold).
    using MessageSink =
        std::function<void(MessageKind, const QString& text, const QString& details)>;
    /// Asks text's question and returns the answer once the user has given it: true for
    /// Yes; No is the default.
    using QuestionSink = std::function<bool(MessageKind, const QString& text)>;

    /// How many untranslated lines the summary's details list by number and text, and how
    /// many messages of the verification.
    static constexpr size_t kDetailedLines = 200;
    /// How many of the program's own faults (lines the Parallax assembler would refuse) the
    /// summary's text names itself, after the verification's summary.
    static constexpr size_t kShownFaults = 3;
    /// True while the summary of an output that could not be proven is shown: the real
    /// box shows it with the warning icon.
    bool SummaryWarns() const { return warnBox_; }

    explicit TMainWindow(QWidget* parent = nullptr);
    ~TMainWindow() override;

    /// Tests answer the dialog and take the messages here; the defaults are the real
    /// QFileDialog and QMessageBox.
    void SetFileChooser(FileChooser chooser) { chooser_ = std::move(chooser); }
    void SetMessageSink(MessageSink sink) { sink_ = std::move(sink); }
    void SetQuestionSink(QuestionSink asker) { asker_ = std::move(asker); }
    /// Whether each written output is verified with gpasm (on by default); tests of the
    /// window's other behaviour turn it off.
    void SetVerifying(bool on) { verifying_ = on; }

    TForm1& Form() { return form_; }
    QPushButton* StartButt() const { return startButt_; }
    QPushButton* HelpButt() const { return helpButt_; }
    QProgressBar* ProgressBar1() const { return progressBar1_; }
    QFrame* Bevel1() const { return bevel1_; }
    QPlainTextEdit* Memo1() const { return memo1_; }

    /// Device-independent pixels per pixel of the 96-dpi layout: the screen's dots per
    /// inch over 96, or more where the window's font needs the room.
    double Scale() const { return scale_; }
    int Scaled(int pixels) const;
    /// True while a close request waits for the run to end.
    bool ClosePending() const { return closePending_; }

    /// The single local .src file a drag carries, or an empty text.
    static QString DroppedSourceFile(const QMimeData* mime);

    // --- window services ---
    bool ChooseSourceFile(std::string& fileName) override;
    void ShowMessage(MessageKind kind, const std::string& text) override;
    bool AskQuestion(MessageKind kind, const std::string& text,
                     const std::string& question) override;
    void SetProgress(int position) override;
    void ProcessMessages() override;
    int ClientHeight() const override { return clientHeight_; }
    void SetClientHeight(int height) override;
    void SetHelpCaption(const std::string& caption) override;

public slots:
    void StartButtClick();
    void HelpButtClick();
    /// Runs on fileName as though it had been chosen in the dialog.
    void StartRunOn(const QString& fileName);
    /// Runs on fileName once the event loop has started, as though it had been chosen in
    /// the dialog (the file named when the program was started).
    void ConvertOnStart(const QString& fileName);

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    /// When pending events were last processed during a run.
    QElapsedTimer pumped_;
    void CreateComponents();
    /// The help panel's width that its text cannot use: frame, scroll bar, margins.
    int HelpPanelMargins() const;
    double LayoutScale() const;
    void PlaceComponents();
    void FitHelpFont();
    void CentreOnScreen();
    std::optional<QString> ShowOpenDialog();
    void ShowMessageBox(MessageKind kind, const QString& text, const QString& details);
    bool ShowQuestionBox(MessageKind kind, const QString& text);
    /// The message's text with what the window adds: where the output went, or which
    /// listing was looked for; details gets the failed lines of a summary.
    QString MessageText(const TRunMessage& message, QString& details) const;
    /// The run's record of the message it shows: the last it entered in its report.
    TRunMessage MessageShown(MessageKind kind, const std::string& text) const;
    /// The untranslated lines of the last run, by number and text, as the summary's details.
    QString FailedLinesDetails() const;
    /// The verification's messages, as many as the failed lines, as the summary's details.
    QString VerificationDetails() const;
    /// True from a press of Start until the run's boxes are closed.
    bool Busy() const { return form_.Running() || busy_; }
    bool busy_ = false;
    bool verifying_ = true;
    bool warnBox_ = false; // the box being shown is the summary of an unproven output

    /// The verification of the last run's output, made when its summary is shown (the run
    /// shows it once the output is saved), and kept until the run ends.
    std::optional<TVerification> verification_;

    TForm1 form_;
    double scale_ = 1.0;
    int clientHeight_ = 0;
    bool closePending_ = false;
    /// Where the dialog opens: the directory of the last file chosen in this session.
    QString lastDirectory_;
    /// A dropped file that answers the next dialog in place of the user.
    std::optional<QString> droppedFile_;
    FileChooser chooser_;
    MessageSink sink_;
    QuestionSink asker_;

    QPushButton* startButt_ = nullptr;
    QProgressBar* progressBar1_ = nullptr;
    QFrame* bevel1_ = nullptr;
    QPushButton* helpButt_ = nullptr;
    QPlainTextEdit* memo1_ = nullptr;
};

} // namespace marnolt
