// The converter's window in Qt Widgets: Start, Show Help, progress, and the help panel.
#include "MainWindow.h"

#include "Tables.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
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
#include <QUrl>
#include <QtMath>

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

} // namespace

TMainWindow::TMainWindow(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      form_(*this) {
    chooser_ = [this] { return ShowOpenDialog(); };
    sink_ = [this](MessageKind kind, const QString& text) { ShowMessageBox(kind, text); };

    const int dpi = logicalDpiY();
    scale_ = dpi > 0 ? dpi / 96.0 : 1.0;
    setWindowTitle(Latin1(kCaption));
    setAcceptDrops(true);
    CreateComponents();
    SetClientHeight(kHelpHiddenHeight);
    CentreOnScreen();
}

TMainWindow::~TMainWindow() = default;

int TMainWindow::Scaled(int pixels) const {
    return qRound(pixels * scale_);
}

void TMainWindow::CreateComponents() {
    const auto place = [this](QWidget* w, int left, int top, int width, int height) {
        w->setGeometry(Scaled(left), Scaled(top), Scaled(width), Scaled(height));
    };

    startButt_ = new QPushButton(Latin1("Start"), this);
    place(startButt_, 64, 16, 75, 25);
    connect(startButt_, &QPushButton::clicked, this, &TMainWindow::StartButtClick);

    progressBar1_ = new QProgressBar(this);
    place(progressBar1_, 23, 48, 269, 16);
    progressBar1_->setRange(0, 100);
    progressBar1_->setValue(0);
    progressBar1_->setTextVisible(false);

    // The frame is drawn behind the controls it surrounds and must not take their clicks.
    bevel1_ = new QFrame(this);
    place(bevel1_, 8, 8, 299, 63);
    bevel1_->setFrameStyle(QFrame::Box | QFrame::Sunken);
    bevel1_->setAttribute(Qt::WA_TransparentForMouseEvents);
    bevel1_->lower();

    helpButt_ = new QPushButton(Latin1(kShowHelp), this);
    place(helpButt_, 176, 16, 75, 25);
    connect(helpButt_, &QPushButton::clicked, this, &TMainWindow::HelpButtClick);

    memo1_ = new QPlainTextEdit(this);
    place(memo1_, 8, 88, 297, 110);
    memo1_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo1_->setPlainText(JoinedHelpText());
    FitHelpFont();
}

void TMainWindow::FitHelpFont() {
    // The help rows were broken to fit the panel in a small font; keep them one line each
    // where a readable size allows, and let the panel wrap whatever is still too wide.
    constexpr double kSmallestPoints = 7.0;
    const int textWidth = memo1_->width() - 2 * memo1_->frameWidth() -
                          style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, memo1_) -
                          2 * qCeil(memo1_->document()->documentMargin()) - 2;
    QFont font = memo1_->font();
    double points = font.pointSizeF();
    if (points <= 0) {
        return;
    }
    const auto widest = [&font] {
        const QFontMetrics metrics(font);
        int width = 0;
        for (const auto& row : HelpText()) {
            width = qMax(width, metrics.horizontalAdvance(Latin1(row)));
        }
        return width;
    };
    while (points > kSmallestPoints && widest() > textWidth) {
        points = qMax(kSmallestPoints, points - 0.5);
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
    if (form_.Running()) {
        return;
    }
    startButt_->setEnabled(false);
    pumped_.invalidate(); // the first line of a run always lets the window catch up
    form_.StartButtClick();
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
    if (form_.Running() || fileName.isEmpty()) {
        return;
    }
    droppedFile_ = fileName;
    StartButtClick();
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

void TMainWindow::ShowMessage(MessageKind kind, const std::string& text) {
    sink_(kind, QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size())));
}

void TMainWindow::ShowMessageBox(MessageKind kind, const QString& text) {
    const bool error = kind == MessageKind::Error;
    QMessageBox box(error ? QMessageBox::Critical : QMessageBox::Information,
                    Latin1(error ? "Error" : "Information"), text, QMessageBox::Ok, this);
    box.exec();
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
    if (form_.Running()) {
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
    if (!form_.Running() && !DroppedSourceFile(event->mimeData()).isEmpty()) {
        event->acceptProposedAction();
    }
}

void TMainWindow::dropEvent(QDropEvent* event) {
    const QString file = DroppedSourceFile(event->mimeData());
    if (form_.Running() || file.isEmpty()) {
        return;
    }
    event->acceptProposedAction();
    // The run has modal boxes of its own: start it after the drop has been answered, so
    // that the application the file came from is not kept waiting.
    QMetaObject::invokeMethod(
        this, [this, file] { StartRunOn(file); }, Qt::QueuedConnection);
}

} // namespace marnolt
