// The converter's window in Qt Widgets: Start, Show Help, progress, and the help panel.
#include "MainWindow.h"

#include "SharedText.h"
#include "Tables.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QFrame>
#include <QMessageBox>
#include <QMetaObject>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTextDocument>
#include <QTextOption>
#include <QTimer>
#include <QUrl>
#include <QtMath>

#include <algorithm>
#include <string_view>

namespace marnolt {

namespace {

QString Latin1(std::string_view text) {
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

QString JoinedHelpText() {
    QStringList rows;
    for (const auto& row : HelpText()) {
        rows.append(Latin1(row));
    }
    return rows.join(QLatin1Char('\n'));
}

QString FileNameText(const std::string& name) {
    return QFile::decodeName(QByteArray::fromStdString(name));
}

constexpr std::string_view kStart = "Start";
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 25;
constexpr int kHelpWidth = 297;
/// The help may be set smaller than the window's font, down to seven ninths of it (7 points
/// beside the usual 9): its rows were broken for a narrower font than today's desktops use.
constexpr double kSmallestHelpShare = 7.0 / 9.0;

double WidestHelpRow(const QFont& font) {
    const QFontMetricsF metrics(font);
    double width = 0;
    for (const auto& row : HelpText()) {
        width = qMax(width, metrics.horizontalAdvance(Latin1(row)));
    }
    return width;
}

} // namespace

TMainWindow::TMainWindow(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      form_(*this) {
    form_.RecordOutputSources = true; // the window verifies every output it writes
    chooser_ = [this] { return ShowOpenDialog(); };
    sink_ = [this](MessageKind kind, const QString& text, const QString& details) {
        ShowMessageBox(kind, text, details);
    };
    asker_ = [this](MessageKind kind, const QString& text) { return ShowQuestionBox(kind, text); };

    setWindowTitle(Latin1(kCaption));
    setAcceptDrops(true);
    CreateComponents();
    scale_ = LayoutScale();
    PlaceComponents();
    FitHelpFont();
    SetClientHeight(kHelpHiddenHeight);
    CentreOnScreen();
}

TMainWindow::~TMainWindow() = default;

int TMainWindow::Scaled(int pixels) const {
    return qRound(pixels * scale_);
}

void TMainWindow::CreateComponents() {
    startButt_ = new QPushButton(Latin1(kStart), this);
    connect(startButt_, &QPushButton::clicked, this, &TMainWindow::StartButtClick);

    progressBar1_ = new QProgressBar(this);
    progressBar1_->setRange(0, 100);
    progressBar1_->setValue(0);
    progressBar1_->setTextVisible(false);

    // The frame is drawn behind the controls it surrounds and must not take their clicks.
    bevel1_ = new QFrame(this);
    bevel1_->setFrameStyle(QFrame::Box | QFrame::Sunken);
    bevel1_->setAttribute(Qt::WA_TransparentForMouseEvents);
    bevel1_->lower();

    helpButt_ = new QPushButton(Latin1(kShowHelp), this);
    connect(helpButt_, &QPushButton::clicked, this, &TMainWindow::HelpButtClick);

    memo1_ = new QPlainTextEdit(this);
    memo1_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // A row that still does not fit goes on below, never cut inside a word.
    memo1_->setWordWrapMode(QTextOption::WordWrap);
    memo1_->setPlainText(JoinedHelpText());
}

int TMainWindow::HelpPanelMargins() const {
    return 2 * memo1_->frameWidth() +
           style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, memo1_) +
           2 * qCeil(memo1_->document()->documentMargin()) + 2;
}

double TMainWindow::LayoutScale() const {
    // The layout was drawn for a small font at 96 dots per inch: it grows with the screen's
    // dots per inch, and further where the font needs room for a caption or a help row.
    const int dpi = logicalDpiY();
    double scale = dpi > 0 ? dpi / 96.0 : 1.0;
    const QFontMetricsF metrics(startButt_->font());
    // A caption keeps a quarter of a line's height clear inside the button's frame.
    const double frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, startButt_);
    const double padding = 2 * (frame + metrics.height() / 4);
    for (const std::string_view caption : {kStart, kShowHelp, kHideHelp}) {
        scale = qMax(scale, (metrics.horizontalAdvance(Latin1(caption)) + padding) / kButtonWidth);
    }
    scale = qMax(scale, (metrics.height() + padding) / kButtonHeight);
    QFont smallest = memo1_->font();
    if (smallest.pointSizeF() > 0) {
        smallest.setPointSizeF(smallest.pointSizeF() * kSmallestHelpShare);
        scale = qMax(scale, (WidestHelpRow(smallest) + 1 + HelpPanelMargins()) / kHelpWidth);
    }
    return scale;
}

void TMainWindow::PlaceComponents() {
    const auto place = [this](QWidget* w, int left, int top, int width, int height) {
        w->setGeometry(Scaled(left), Scaled(top), Scaled(width), Scaled(height));
    };
    place(startButt_, 64, 16, kButtonWidth, kButtonHeight);
    place(progressBar1_, 23, 48, 269, 16);
    place(bevel1_, 8, 8, 299, 63);
    place(helpButt_, 176, 16, kButtonWidth, kButtonHeight);
    place(memo1_, 8, 88, kHelpWidth, 110);
}

void TMainWindow::FitHelpFont() {
    // Each help row keeps a line of its own: in the window's font where the rows fit, else
    // in the largest size that fits, down to the smallest the layout has made room for.
    QFont font = memo1_->font();
    double points = font.pointSizeF();
    if (points <= 0) {
        return;
    }
    const double smallest = points * kSmallestHelpShare;
    const int room = memo1_->width() - HelpPanelMargins();
    while (points > smallest && WidestHelpRow(font) > room) {
        points = qMax(smallest, points - 0.5);
        font.setPointSizeF(points);
    }
    memo1_->setFont(font);
}

void TMainWindow::CentreOnScreen() {
    const QScreen* s = screen();
    if (s == nullptr) {
        return;
    }
    const QRect available = s->availableGeometry();
    move(available.center() - QPoint(width() / 2, height() / 2));
}

void TMainWindow::StartButtClick() {
    if (Busy()) {
        return;
    }
    // Busy until the run's boxes are closed: the verification and the boxes follow the run.
    busy_ = true;
    startButt_->setEnabled(false);
    pumped_.invalidate(); // the first line of a run always lets the window catch up
    form_.StartButtClick();
    verification_.reset();
    busy_ = false;
    droppedFile_.reset();
    startButt_->setEnabled(true);
    if (closePending_) {
        closePending_ = false;
        close();
    }
}

void TMainWindow::HelpButtClick() {
    form_.HelpButtClick();
}

void TMainWindow::StartRunOn(const QString& fileName) {
    if (Busy() || fileName.isEmpty()) {
        return;
    }
    droppedFile_ = fileName;
    StartButtClick();
}

void TMainWindow::ConvertOnStart(const QString& fileName) {
    // The run's boxes are modal: started from the event loop, they sit over a window that
    // is already shown.
    QTimer::singleShot(0, this, [this, fileName] { StartRunOn(fileName); });
}

bool TMainWindow::ChooseSourceFile(std::string& fileName) {
    std::optional<QString> chosen;
    if (droppedFile_) {
        chosen = std::move(droppedFile_);
        droppedFile_.reset();
    } else {
        chosen = chooser_();
    }
    if (!chosen || chosen->isEmpty()) {
        return false;
    }
    const QFileInfo info(*chosen);
    lastDirectory_ = info.absolutePath();
    // The converter works on the bytes the file system uses for the name.
    fileName = QFile::encodeName(info.absoluteFilePath()).toStdString();
    return true;
}

std::optional<QString> TMainWindow::ShowOpenDialog() {
    QFileDialog dialog(this, Latin1(kDialogTitle), lastDirectory_);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters({Latin1("Source Files (*.src)"), Latin1("All Files (*)")});
    dialog.setDefaultSuffix(Latin1(kDialogDefaultExt));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return dialog.selectedFiles().constFirst();
}

QString TMainWindow::MessageText(const TRunMessage& message, QString& details) const {
    // The run's texts stay as they are; the window adds where the files are, which the
    // user cannot tell from the box alone.
    const std::string& text = message.text;
    QString shown = QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size()));
    const TRunReport& report = form_.Report();
    if (message.kind == MessageKind::Information && report.converted) {
        shown += Latin1("\nOutput file: ") + FileNameText(report.output);
        details = FailedLinesDetails();
        if (verification_ && message.event == TRunEvent::Summary) {
            shown += QLatin1Char('\n') + FileNameText(verification_->report.summary);
            // The program's own faults, which no conversion mends, come next, as the
            // command writes them; the rest are in the details.
            const std::vector<TDiagnostic>& faults = verification_->assemblerErrors;
            for (size_t i = 0; i < faults.size() && i < kShownFaults; ++i) {
                shown += QLatin1Char('\n') + FileNameText(FormatDiagnostic(faults[i]));
            }
            if (faults.size() > kShownFaults) {
                const size_t more = faults.size() - kShownFaults;
                shown += Latin1(more == 1 ? "\nand 1 more, in the details."
                                          : "\nand %1 more, in the details.")
                             .arg(more);
            }
            const QString messages = VerificationDetails();
            if (!messages.isEmpty()) {
                details += (details.isEmpty() ? QString() : Latin1("\n\n")) + messages;
            }
        }
    } else if (message.event == TRunEvent::ListingMissing && !form_.LookedForListing().empty()) {
        shown += Latin1("\nLooked for: ") + FileNameText(form_.LookedForListing());
    }
    return shown;
}

TRunMessage TMainWindow::MessageShown(MessageKind kind, const std::string& text) const {
    const std::vector<TRunMessage>& messages = form_.Report().messages;
    return messages.empty() ? TRunMessage{kind, TRunEvent::Failure, text} : messages.back();
}

void TMainWindow::ShowMessage(MessageKind kind, const std::string& text) {
    const TRunMessage message = MessageShown(kind, text);
    const bool summary = message.event == TRunEvent::Summary && form_.Report().converted;
    if (summary && verifying_ && form_.Report().saved) {
        // The run shows its summary once the output is saved: it can be verified now.
        // The messages name the source as the box names nothing else: by its file name.
        verification_ = RunVerification(form_, text::FileNameOf(form_.SourceFileName));
    }
    QString details;
    const QString shown = MessageText(message, details);
    // An output that could not be proven, for whatever reason, is shown as a warning.
    warnBox_ = summary && verification_ && !verification_->proven;
    sink_(kind, shown, details);
    warnBox_ = false;
}

bool TMainWindow::AskQuestion(MessageKind kind, const std::string& text,
                              const std::string& question) {
    QString details;
    const QString shown = MessageText(MessageShown(kind, text), details);
    return asker_(kind, shown + Latin1("\n\n") + Latin1(question));
}

QString TMainWindow::VerificationDetails() const {
    std::vector<const TDiagnostic*> messages;
    for (const auto* list : {&verification_->assemblerErrors, &verification_->report.diagnostics}) {
        for (const TDiagnostic& message : *list) {
            messages.push_back(&message);
        }
    }
    QStringList rows;
    for (size_t i = 0; i < messages.size() && i < kDetailedLines; ++i) {
        rows.append(FileNameText(FormatDiagnostic(*messages[i])));
    }
    if (messages.size() > kDetailedLines) {
        const size_t more = messages.size() - kDetailedLines;
        rows.append(Latin1(more == 1 ? "and 1 more message." : "and %1 more messages.").arg(more));
    }
    return rows.join(QLatin1Char('\n'));
}

QString TMainWindow::FailedLinesDetails() const {
    // The notes and warnings first, as the command reports them, then the failed lines.
    const TRunReport& report = form_.Report();
    const auto& all = report.diagnostics;
    const size_t noteCount = std::min(report.notes, all.size());
    QStringList rows;
    for (size_t i = 0; i < noteCount && i < kDetailedLines; ++i) {
        rows.append(Latin1("Line %1: ").arg(all[i].place.line) + Latin1(DiagnosticBody(all[i])));
    }
    if (noteCount > kDetailedLines) {
        const size_t more = noteCount - kDetailedLines;
        rows.append(Latin1(more == 1 ? "and 1 more note." : "and %1 more notes.").arg(more));
    }
    const size_t failedCount = all.size() - noteCount;
    for (size_t i = 0; i < failedCount && i < kDetailedLines; ++i) {
        const TDiagnostic& failed = all[noteCount + i];
        // A line of an included file is named by that file's name.
        const std::string& path = failed.place.file;
        const QString line = path == report.source
                                 ? Latin1("Line %1").arg(failed.place.line)
                                 : FileNameText(path.substr(path.find_last_of('/') + 1)) +
                                       Latin1(", line %1").arg(failed.place.line);
        if (!failed.untranslated) {
            rows.append(line + Latin1(": ") + Latin1(failed.text));
            continue;
        }
        const QString reason =
            failed.text.empty() ? QString() : Latin1(" (") + Latin1(failed.text) + u')';
        rows.append(line + reason + Latin1(": ") + Latin1(failed.line));
    }
    if (failedCount > kDetailedLines) {
        const size_t more = failedCount - kDetailedLines;
        rows.append(Latin1(more == 1 ? "and 1 more line." : "and %1 more lines.").arg(more));
    }
    return rows.join(QLatin1Char('\n'));
}

void TMainWindow::ShowMessageBox(MessageKind kind, const QString& text, const QString& details) {
    const bool error = kind == MessageKind::Error;
    QMessageBox box(error      ? QMessageBox::Critical
                    : warnBox_ ? QMessageBox::Warning
                               : QMessageBox::Information,
                    Latin1(error      ? "Error"
                           : warnBox_ ? "Warning"
                                      : "Information"),
                    text, QMessageBox::Ok, this);
    // Paths and source lines are shown as they are, never taken for markup.
    box.setTextFormat(Qt::PlainText);
    if (!details.isEmpty()) {
        box.setDetailedText(details);
    }
    box.exec();
}

bool TMainWindow::ShowQuestionBox(MessageKind kind, const QString& text) {
    QMessageBox box(kind == MessageKind::Error ? QMessageBox::Warning : QMessageBox::Question,
                    Latin1(kind == MessageKind::Error ? "Error" : "Question"), text,
                    QMessageBox::Yes | QMessageBox::No, this);
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

void TMainWindow::SetProgress(int position) {
    progressBar1_->setValue(position);
}

void TMainWindow::ProcessMessages() {
    // Every call polls the window system, which on a long program costs more than the
    // conversion; a hundred times a second keeps the window as live as every line would.
    constexpr qint64 kPumpMs = 10;
    if (pumped_.isValid() && !pumped_.hasExpired(kPumpMs)) {
        return;
    }
    QCoreApplication::processEvents();
    pumped_.start();
}

void TMainWindow::SetClientHeight(int height) {
    clientHeight_ = height;
    setFixedSize(Scaled(kClientWidth), Scaled(height));
}

void TMainWindow::SetHelpCaption(const std::string& caption) {
    helpButt_->setText(Latin1(caption));
}

void TMainWindow::closeEvent(QCloseEvent* event) {
    // The run works on the form's lists between its event checks: closing now would
    // free them under it, so the window closes once the run has ended.
    if (Busy()) {
        closePending_ = true;
        event->ignore();
        return;
    }
    form_.FormClose();
    event->accept();
}

QString TMainWindow::DroppedSourceFile(const QMimeData* mime) {
    if (mime == nullptr || !mime->hasUrls() || mime->urls().size() != 1) {
        return {};
    }
    const QUrl url = mime->urls().constFirst();
    if (!url.isLocalFile()) {
        return {};
    }
    const QString path = url.toLocalFile();
    if (QFileInfo(path).suffix().compare(Latin1("src"), Qt::CaseInsensitive) != 0) {
        return {};
    }
    return path;
}

void TMainWindow::dragEnterEvent(QDragEnterEvent* event) {
    if (!Busy() && !DroppedSourceFile(event->mimeData()).isEmpty()) {
        event->acceptProposedAction();
    }
}

void TMainWindow::dropEvent(QDropEvent* event) {
    const QString file = DroppedSourceFile(event->mimeData());
    if (Busy() || file.isEmpty()) {
        return;
    }
    event->acceptProposedAction();
    // The run has modal boxes of its own: start it after the drop has been answered, so
    // that the application the file came from is not kept waiting.
    QMetaObject::invokeMethod(
        this, [this, file] { StartRunOn(file); }, Qt::QueuedConnection);
}

} // namespace marnolt
