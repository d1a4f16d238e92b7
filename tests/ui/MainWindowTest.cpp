// The Qt window: layout at any font and scale, help toggle, runs through the window, what
// its boxes say, drops, a file named on the command line, errors, the program without a
// display, and the guards that keep a run from being entered twice or having the window
// closed under it.
#include "MainWindow.h"
#include "StartOptions.h"

#include "Tables.h"

#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFrame>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>
#include <QUrl>
#include <QtTest>

#include <functional>

using marnolt::MessageKind;
using marnolt::TMainWindow;

Q_DECLARE_METATYPE(MessageKind)

namespace {

/// A message as the window showed it, with the state of the window at that moment.
struct Shown {
    MessageKind kind;
    QString text;
    QString details;
    bool startEnabled;
    int progress;
    bool visible;
    bool warns = false; // the summary of an output that could not be proven
};

QByteArray Lines(const QStringList& lines) {
    return lines.join(QStringLiteral("\r\n")).toLatin1() + "\r\n";
}

/// A shown window in a fresh directory, with the dialog answered and messages recorded.
class Rig {
public:
    Rig() {
        // The window's own behaviour; the verification of its output has a test of its own.
        window.SetVerifying(false);
        window.SetFileChooser([this] {
            ++chooserCalls;
            return answer;
        });
        window.SetMessageSink(
            [this](MessageKind kind, const QString& text, const QString& details) {
                shown.push_back({kind, text, details, window.StartButt()->isEnabled(),
                                 window.ProgressBar1()->value(), window.isVisible(),
                                 window.SummaryWarns()});
                if (onMessage) {
                    onMessage();
                }
            });
        window.SetQuestionSink([this](MessageKind kind, const QString& text) {
            shown.push_back({kind, text, QString(), window.StartButt()->isEnabled(),
                             window.ProgressBar1()->value(), window.isVisible()});
            return answerYes;
        });
        window.show();
    }

    QString Path(const QString& name) const { return dir.filePath(name); }
    QString Write(const QString& name, const QByteArray& bytes) const {
        QFile file(Path(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
            qFatal("cannot write %s", qPrintable(name));
        }
        return file.fileName();
    }
    /// prog.src with the given lines and a listing of one empty line.
    QString WriteProgram(const QStringList& src, const QString& base = QStringLiteral("prog")) {
        Write(base + QStringLiteral(".lst"), "\r\n");
        return Write(base + QStringLiteral(".src"), Lines(src));
    }
    QByteArray Read(const QString& name) const {
        QFile file(Path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QStringList Files() const {
        return QDir(dir.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
    }
    void Start() { QTest::mouseClick(window.StartButt(), Qt::LeftButton); }

    QTemporaryDir dir;
    TMainWindow window;
    std::optional<QString> answer;
    bool answerYes = false; // to a question the run asks
    int chooserCalls = 0;
    std::vector<Shown> shown;
    std::function<void()> onMessage;
};

/// What the window asks when the listing is missing, behind the message's lines.
const QString kOffer = QStringLiteral("\n\nConvert from the source alone? Long calls, long jumps "
                                      "and page sets then select their page with the "
                                      "assembler's PAGESEL.");

const QStringList kCleanProgram = {QStringLiteral("start nop ; begin"), QStringLiteral("  clc"),
                                   QStringLiteral("  sleep"), QStringLiteral("  nop")};

/// The first line of the information that follows the summary of a run whose source
/// names no processor.
const QString kNoProcessor = QStringLiteral("no processor named: give one with --processor");

/// True when the message is the note that the source named no processor.
bool IsNoProcessorNote(const Shown& s) {
    return s.kind == MessageKind::Information &&
           s.text.section(QLatin1Char('\n'), 0, 0) == kNoProcessor;
}

/// The summary box's text for a run with errors failed lines whose output is output.
QString Summary(int errors, const QString& output) {
    return QStringLiteral("%1 error(s) were detected during conversion.\nOutput file: %2")
        .arg(errors)
        .arg(output);
}

QByteArray Fixture(const QString& name) {
    QFile file(QStringLiteral(MARNOLT_SOURCE_DIR "/tests/fixtures/window/") + name);
    if (!file.open(QIODevice::ReadOnly)) {
        qFatal("cannot read %s", qPrintable(file.fileName()));
    }
    return file.readAll();
}

} // namespace

class MainWindowTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }

    void Layout_data();
    void Layout();
    void WindowIsFixedCentredAndCaptioned();
    void HelpPanelHoldsTheHelpText();
    void HelpToggle_data();
    void HelpToggle();
    void RunThroughTheWindow_data();
    void RunThroughTheWindow();
    void InputDuringARunIsHeldOff();
    void CancelledDialogDoesNothing();
    void Drop_data();
    void Drop();
    void Errors_data();
    void Errors();
    void RealDialogAndMessageBoxes_data();
    void RealDialogAndMessageBoxes();
    void NothingIsClipped_data();
    void NothingIsClipped();
    void SummaryNamesTheOutputAndTheFailedLines_data();
    void SummaryNamesTheOutputAndTheFailedLines();
    void FailedLinesOfAnIncludedFileNameIt();
    void MissingListingNamesTheFileLookedFor_data();
    void MissingListingNamesTheFileLookedFor();
    void MissingListingOffersTheSourceAlone_data();
    void MissingListingOffersTheSourceAlone();
    void StartArguments_data();
    void StartArguments();
    void FileNamedOnTheCommandLineIsConvertedOnStart_data();
    void FileNamedOnTheCommandLineIsConvertedOnStart();
    void ProgramWithoutADisplay_data();
    void ProgramWithoutADisplay();
    void SummaryShowsTheVerification_data();
    void SummaryShowsTheVerification();
    void TheProgramsOwnFaultsFollowTheSummary();
    void AnUnprovenOutputIsAWarning();
};

void MainWindowTest::Layout_data() {
    QTest::addColumn<QString>("component");
    QTest::addColumn<QRect>("geometry");
    QTest::newRow("StartButt") << "StartButt" << QRect(64, 16, 75, 25);
    QTest::newRow("ProgressBar1") << "ProgressBar1" << QRect(23, 48, 269, 16);
    QTest::newRow("Bevel1") << "Bevel1" << QRect(8, 8, 299, 63);
    QTest::newRow("HelpButt") << "HelpButt" << QRect(176, 16, 75, 25);
    QTest::newRow("Memo1") << "Memo1" << QRect(8, 88, 297, 110);
}

void MainWindowTest::Layout() {
    QFETCH(QString, component);
    QFETCH(QRect, geometry);
    TMainWindow window;
    const std::map<QString, QWidget*> widgets = {
        {QStringLiteral("StartButt"), window.StartButt()},
        {QStringLiteral("ProgressBar1"), window.ProgressBar1()},
        {QStringLiteral("Bevel1"), window.Bevel1()},
        {QStringLiteral("HelpButt"), window.HelpButt()},
        {QStringLiteral("Memo1"), window.Memo1()}};
    const QRect scaled(window.Scaled(geometry.left()), window.Scaled(geometry.top()),
                       window.Scaled(geometry.width()), window.Scaled(geometry.height()));
    QCOMPARE(widgets.at(component)->geometry(), scaled);
    QCOMPARE(widgets.at(component)->parentWidget(), &window);
}

void MainWindowTest::WindowIsFixedCentredAndCaptioned() {
    TMainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.windowTitle(), QStringLiteral("Marnolt by Hollin Software"));
    const QSize client(window.Scaled(315), window.Scaled(77));
    QCOMPARE(window.size(), client);
    QCOMPARE(window.minimumSize(), client);
    QCOMPARE(window.maximumSize(), client);
    const Qt::WindowFlags flags = window.windowFlags();
    QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    // Centred on the screen, give or take the window manager's frame.
    const QPoint offset =
        window.frameGeometry().center() - window.screen()->availableGeometry().center();
    QVERIFY2(qAbs(offset.x()) <= 8 && qAbs(offset.y()) <= 8,
             qPrintable(QStringLiteral("off centre by %1,%2").arg(offset.x()).arg(offset.y())));
    QCOMPARE(window.StartButt()->text(), QStringLiteral("Start"));
    QCOMPARE(window.HelpButt()->text(), QStringLiteral("Show Help"));
    QCOMPARE(window.ProgressBar1()->minimum(), 0);
    QCOMPARE(window.ProgressBar1()->maximum(), 100);
    QCOMPARE(window.ProgressBar1()->value(), 0);
    // The frame lies behind the buttons: a click on Start reaches Start.
    QCOMPARE(window.childAt(window.StartButt()->geometry().center()), window.StartButt());
    QVERIFY(window.Memo1()->geometry().top() >= window.height());
}

void MainWindowTest::HelpPanelHoldsTheHelpText() {
    TMainWindow window;
    const QStringList rows = window.Memo1()->toPlainText().split(QLatin1Char('\n'));
    QCOMPARE(rows.size(), 42);
    QCOMPARE(rows.first(),
             QStringLiteral("Marnolt was created to convert Parallax style mnemonics "));
    QCOMPARE(rows.at(25), QStringLiteral("spasm myfile /L"));
    QCOMPARE(rows.at(38), QString());
    QCOMPARE(rows.at(39), QString());
    QCOMPARE(rows.at(40), QStringLiteral("Any problems please visit ") +
                              QLatin1String(marnolt::kMakerWebAddress) + QStringLiteral(" or "));
    QCOMPARE(rows.at(41), QStringLiteral("email ") + QLatin1String(marnolt::kMakerEmailAddress));
    QCOMPARE(window.Memo1()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
}

void MainWindowTest::HelpToggle_data() {
    QTest::addColumn<int>("presses");
    QTest::addColumn<int>("height");
    QTest::addColumn<QString>("caption");
    QTest::newRow("none") << 0 << 77 << "Show Help";
    QTest::newRow("once") << 1 << 207 << "Hide Help";
    QTest::newRow("twice") << 2 << 77 << "Show Help";
    QTest::newRow("three times") << 3 << 207 << "Hide Help";
}

void MainWindowTest::HelpToggle() {
    QFETCH(int, presses);
    QFETCH(int, height);
    QFETCH(QString, caption);
    TMainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    for (int i = 0; i < presses; ++i) {
        QTest::mouseClick(window.HelpButt(), Qt::LeftButton);
    }
    QCOMPARE(window.ClientHeight(), height);
    QCOMPARE(window.size(), QSize(window.Scaled(315), window.Scaled(height)));
    QCOMPARE(window.HelpButt()->text(), caption);
    const QRect panel = window.Memo1()->geometry();
    QCOMPARE(window.rect().contains(panel), height == 207);
}

void MainWindowTest::RunThroughTheWindow_data() {
    QTest::addColumn<QStringList>("source");
    QTest::addColumn<QString>("summary");
    QTest::addColumn<QList<int>>("progress");
    QTest::newRow("clean") << kCleanProgram << "0 error(s) were detected during conversion."
                           << QList<int>{25, 50, 75, 0};
    QTest::newRow("one line fails")
        << QStringList{QStringLiteral("start nop"), QStringLiteral(": nop"),
                       QStringLiteral("  clc")}
        << "1 error(s) were detected during conversion." << QList<int>{33, 66, 0};
}

void MainWindowTest::RunThroughTheWindow() {
    QFETCH(QStringList, source);
    QFETCH(QString, summary);
    QFETCH(QList<int>, progress);
    Rig rig;
    rig.answer = rig.WriteProgram(source);
    QList<int> seen;
    bool enabledDuringRun = false;
    connect(rig.window.ProgressBar1(), &QProgressBar::valueChanged, &rig.window, [&](int value) {
        seen.append(value);
        enabledDuringRun = enabledDuringRun || rig.window.StartButt()->isEnabled();
    });

    rig.Start();

    QCOMPARE(rig.chooserCalls, 1);
    QCOMPARE(seen, progress);
    QVERIFY(!enabledDuringRun);
    // The summary, then the note that the source names no processor.
    QCOMPARE(rig.shown.size(), size_t(2));
    QVERIFY2(IsNoProcessorNote(rig.shown.back()), qPrintable(rig.shown.back().text));
    const Shown& s = rig.shown.front();
    QCOMPARE(s.kind, MessageKind::Information);
    QCOMPARE(s.text, summary + QStringLiteral("\nOutput file: ") + rig.Path("prog.asm"));
    QVERIFY(!s.startEnabled);
    QCOMPARE(s.progress, 0);
    QVERIFY(rig.window.StartButt()->isEnabled());
    QCOMPARE(rig.window.ProgressBar1()->value(), 0);

    const QByteArray out = rig.Read(QStringLiteral("prog.asm"));
    QVERIFY(out.startsWith(";\r\n; ****"));
    QVERIFY(out.contains("\r\nstart        NOP"));
    QVERIFY(out.endsWith("\r\n             end\r\n"));
    QVERIFY(rig.window.Form().OutputSaved());
}

void MainWindowTest::InputDuringARunIsHeldOff() {
    Rig rig;
    QVERIFY(QTest::qWaitForWindowExposed(&rig.window));
    rig.answer = rig.WriteProgram(kCleanProgram);
    const QString other = rig.WriteProgram(kCleanProgram, QStringLiteral("other"));
    bool first = true;
    bool dropTaken = true;
    connect(rig.window.ProgressBar1(), &QProgressBar::valueChanged, &rig.window, [&](int) {
        if (!first) {
            return;
        }
        first = false;
        // The user presses Start again, something else starts a run, a file is dropped,
        // the help is unfolded, and the window is asked to close, all during the run.
        rig.Start();
        rig.window.StartButtClick();
        rig.window.StartRunOn(other);
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(other)});
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton,
                              Qt::NoModifier);
        QCoreApplication::sendEvent(&rig.window, &enter);
        dropTaken = enter.isAccepted();
        QTest::mouseClick(rig.window.HelpButt(), Qt::LeftButton);
        QMetaObject::invokeMethod(&rig.window, "close", Qt::QueuedConnection);
    });
    bool closedDuringRun = true;
    rig.onMessage = [&] { closedDuringRun = rig.window.close(); };

    rig.Start();

    QVERIFY(!first);
    QVERIFY(!dropTaken);
    QCOMPARE(rig.chooserCalls, 1);
    QCOMPARE(rig.shown.size(), size_t(2));
    QCOMPARE(rig.shown.front().kind, MessageKind::Information);
    QVERIFY(rig.shown.front().visible);
    QVERIFY2(IsNoProcessorNote(rig.shown.back()), qPrintable(rig.shown.back().text));
    QVERIFY(!closedDuringRun);
    QCOMPARE(rig.window.HelpButt()->text(), QStringLiteral("Hide Help"));
    QVERIFY(!rig.Read(QStringLiteral("prog.asm")).isEmpty());
    QVERIFY(!QFile::exists(rig.Path(QStringLiteral("other.asm"))));
    // The deferred close has happened now that the run is over.
    QVERIFY(!rig.window.isVisible());
    QVERIFY(!rig.window.ClosePending());
    QVERIFY(rig.window.Form().OutputLines.empty());
}

void MainWindowTest::CancelledDialogDoesNothing() {
    Rig rig;
    rig.WriteProgram(kCleanProgram);
    const QStringList before = rig.Files();

    rig.Start();

    QCOMPARE(rig.chooserCalls, 1);
    QVERIFY(rig.shown.empty());
    QCOMPARE(rig.Files(), before);
    QVERIFY(rig.window.StartButt()->isEnabled());
    QCOMPARE(rig.window.ProgressBar1()->value(), 0);

    // A later run works normally.
    rig.answer = rig.Path(QStringLiteral("prog.src"));
    rig.Start();
    QCOMPARE(rig.shown.size(), size_t(2));
    QCOMPARE(rig.shown.front().text, Summary(0, rig.Path(QStringLiteral("prog.asm"))));
    QVERIFY2(IsNoProcessorNote(rig.shown.back()), qPrintable(rig.shown.back().text));
    QVERIFY(QFile::exists(rig.Path(QStringLiteral("prog.asm"))));
}

void MainWindowTest::Drop_data() {
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<bool>("remote");
    QTest::addColumn<QString>("converted");
    QTest::newRow("source file") << QStringList{"prog.src"} << false << "prog.asm";
    QTest::newRow("extension in capitals") << QStringList{"PROG.SRC"} << false << "PROG.asm";
    QTest::newRow("listing") << QStringList{"prog.lst"} << false << "";
    QTest::newRow("two sources") << QStringList{"prog.src", "other.src"} << false << "";
    QTest::newRow("not a local file") << QStringList{"prog.src"} << true << "";
}

void MainWindowTest::Drop() {
    QFETCH(QStringList, files);
    QFETCH(bool, remote);
    QFETCH(QString, converted);
    Rig rig;
    rig.WriteProgram(kCleanProgram);
    rig.WriteProgram(kCleanProgram, QStringLiteral("other"));
    rig.Write(QStringLiteral("PROG.SRC"), Lines(kCleanProgram));
    rig.Write(QStringLiteral("PROG.LST"), "\r\n");
    QList<QUrl> urls;
    for (const auto& f : files) {
        urls.append(remote ? QUrl(QStringLiteral("https://example.com/") + f)
                           : QUrl::fromLocalFile(rig.Path(f)));
    }
    QMimeData mime;
    mime.setUrls(urls);
    const QPoint at = rig.window.rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&rig.window, &enter);
    QCOMPARE(enter.isAccepted(), !converted.isEmpty());
    QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&rig.window, &drop);
    QCOMPARE(drop.isAccepted(), !converted.isEmpty());

    if (converted.isEmpty()) {
        QTest::qWait(50);
        QVERIFY(rig.shown.empty());
        QVERIFY(!rig.Files().contains(QStringLiteral("prog.asm")));
        QVERIFY(!rig.Files().contains(QStringLiteral("other.asm")));
    } else {
        QTRY_COMPARE(rig.shown.size(), size_t(2));
        QCOMPARE(rig.shown.front().kind, MessageKind::Information);
        QCOMPARE(rig.shown.front().text, Summary(0, rig.Path(converted)));
        QVERIFY2(IsNoProcessorNote(rig.shown.back()), qPrintable(rig.shown.back().text));
        QVERIFY(!rig.shown.front().startEnabled);
        QVERIFY(rig.Files().contains(converted));
        QVERIFY(rig.window.StartButt()->isEnabled());
    }
    QCOMPARE(rig.chooserCalls, 0);
}

void MainWindowTest::Errors_data() {
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QList<MessageKind>>("kinds");
    QTest::addColumn<QString>("error");
    QTest::newRow("listing missing") << "no listing" << QList<MessageKind>{MessageKind::Error}
                                     << "Cannot convert. List file missing.";
    QTest::newRow("source is a directory")
        << "source directory" << QList<MessageKind>{MessageKind::Error} << "prog.src";
    QTest::newRow("output cannot be written")
        << "output directory"
        << QList<MessageKind>{MessageKind::Information, MessageKind::Information,
                              MessageKind::Error}
        << "prog.asm";
}

void MainWindowTest::Errors() {
    QFETCH(QString, setup);
    QFETCH(QList<MessageKind>, kinds);
    QFETCH(QString, error);
    Rig rig;
    rig.answer = rig.Path(QStringLiteral("prog.src"));
    QDir dir(rig.dir.path());
    if (setup == QStringLiteral("no listing")) {
        rig.Write(QStringLiteral("prog.src"), Lines(kCleanProgram));
    } else if (setup == QStringLiteral("source directory")) {
        rig.Write(QStringLiteral("prog.lst"), "\r\n");
        QVERIFY(dir.mkdir(QStringLiteral("prog.src")));
    } else {
        rig.WriteProgram(kCleanProgram);
        QVERIFY(dir.mkdir(QStringLiteral("prog.asm")));
    }

    rig.Start();

    QList<MessageKind> shownKinds;
    for (const auto& s : rig.shown) {
        shownKinds.append(s.kind);
    }
    QCOMPARE(shownKinds, kinds);
    const QString text = rig.shown.back().text;
    QVERIFY2(text.contains(error), qPrintable(text));
    QVERIFY(!rig.window.Form().OutputSaved());
    QVERIFY(!QFileInfo(rig.Path(QStringLiteral("prog.asm"))).isFile());
    QCOMPARE(rig.window.ProgressBar1()->value(), 0);

    // The window stays usable: the next run converts another file.
    QVERIFY(rig.window.StartButt()->isEnabled());
    rig.shown.clear();
    rig.answer = rig.WriteProgram(kCleanProgram, QStringLiteral("other"));
    rig.Start();
    QCOMPARE(rig.shown.size(), size_t(2));
    QCOMPARE(rig.shown.front().kind, MessageKind::Information);
    QVERIFY2(IsNoProcessorNote(rig.shown.back()), qPrintable(rig.shown.back().text));
    QVERIFY(!rig.Read(QStringLiteral("other.asm")).isEmpty());
}

void MainWindowTest::RealDialogAndMessageBoxes_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("source");
    QTest::addColumn<bool>("listing");
    QTest::addColumn<int>("icon");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text"); // DIR stands for the files' directory
    QTest::addColumn<QString>("details");
    QTest::addColumn<int>("buttons");
    QTest::addColumn<int>("defaultButton");
    const QString summary = Summary(0, QStringLiteral("DIR/prog.asm"));
    const int ok = QMessageBox::Ok;
    QTest::newRow("summary") << "prog.src" << kCleanProgram << true << int(QMessageBox::Information)
                             << "Information" << summary << "" << ok << 0;
    QTest::newRow("name without extension")
        << "prog" << kCleanProgram << true << int(QMessageBox::Information) << "Information"
        << summary << "" << ok << 0;
    QTest::newRow("lines fail") << "prog.src"
                                << QStringList{"start nop", "  nop", ": nop", "  movb a,b"} << true
                                << int(QMessageBox::Information) << "Information"
                                << Summary(2, QStringLiteral("DIR/prog.asm"))
                                << "Line 3 (a local label without a name): : nop\n"
                                   "Line 4 (MOVB takes two bits):   movb a,b"
                                << ok << 0;
    QTest::newRow("an include fails: the reason")
        << "prog.src" << QStringList{"start nop", "  include 'nope.h'"} << true
        << int(QMessageBox::Information) << "Information"
        << Summary(1, QStringLiteral("DIR/prog.asm")) << "Line 2: cannot open include file 'nope.h'"
        << ok << 0;
    QTest::newRow("listing missing: the offer, No by default")
        << "prog.src" << kCleanProgram << false << int(QMessageBox::Warning) << "Error"
        << "Cannot convert. List file missing.\nLooked for: DIR/prog.lst" + kOffer << ""
        << int(QMessageBox::Yes | QMessageBox::No) << int(QMessageBox::No);
}

void MainWindowTest::RealDialogAndMessageBoxes() {
    QFETCH(QString, typed);
    QFETCH(QStringList, source);
    QFETCH(bool, listing);
    QFETCH(int, icon);
    QFETCH(QString, title);
    QFETCH(QString, text);
    QFETCH(QString, details);
    QFETCH(int, buttons);
    QFETCH(int, defaultButton);
    QTemporaryDir dir;
    text.replace(QStringLiteral("DIR"), dir.path());
    {
        QFile src(dir.filePath(QStringLiteral("prog.src")));
        QVERIFY(src.open(QIODevice::WriteOnly));
        src.write(Lines(source));
        if (listing) {
            QFile lst(dir.filePath(QStringLiteral("prog.lst")));
            QVERIFY(lst.open(QIODevice::WriteOnly));
            lst.write("\r\n");
        }
    }
    TMainWindow window;
    window.SetVerifying(false); // the boxes themselves; the verification is tested apart
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // The modal dialogs run their own loops: answer them from a timer, noting what they
    // showed. The dialog's answer is repeated until it takes, and anything unexpected is
    // dismissed, so that a failure cannot hang the test.
    struct Seen {
        QString dialogTitle, defaultSuffix, boxTitle, boxText, boxDetails;
        QStringList filters;
        QStringList boxFirstLines; // of every box, in turn
        int fileMode = -1, boxIcon = -1, boxButtons = 0, boxDefault = 0, dialogTicks = 0, boxes = 0;
        Qt::TextFormat boxFormat = Qt::AutoText;
    } seen;
    QTimer timer;
    connect(&timer, &QTimer::timeout, &window, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || !modal->isVisible()) {
            return;
        }
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        auto* box = qobject_cast<QMessageBox*>(modal);
        if (dialog != nullptr && seen.dialogTicks++ == 0) {
            seen.dialogTitle = dialog->windowTitle();
            seen.filters = dialog->nameFilters();
            seen.defaultSuffix = dialog->defaultSuffix();
            seen.fileMode = dialog->fileMode();
            dialog->setDirectory(dir.path());
        }
        if (dialog != nullptr && seen.dialogTicks < 200) {
            // As the user types it: selectFile() leaves a focused name field alone.
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            if (name != nullptr) {
                name->setText(typed);
            } else {
                dialog->selectFile(typed);
            }
            static_cast<QDialog*>(dialog)->accept();
        } else if (box != nullptr && box->parentWidget() == &window) {
            seen.boxFirstLines.append(box->text().section(QLatin1Char('\n'), 0, 0));
            if (seen.boxes++ == 0) {
                seen.boxTitle = box->windowTitle();
                seen.boxText = box->text();
                seen.boxDetails = box->detailedText();
                seen.boxFormat = box->textFormat();
                seen.boxIcon = box->icon();
                seen.boxButtons = static_cast<int>(box->standardButtons());
                seen.boxDefault = box->defaultButton() == nullptr
                                      ? 0
                                      : static_cast<int>(box->standardButton(box->defaultButton()));
            }
            // A question is left with its default answer, as a user pressing Enter would.
            (box->defaultButton() != nullptr ? box->defaultButton() : box->button(QMessageBox::Ok))
                ->click();
        } else {
            modal->close();
        }
    });
    timer.start(20);

    QTest::mouseClick(window.StartButt(), Qt::LeftButton);
    timer.stop();

    // A converted source that names no processor: the note follows in a box of its own.
    QCOMPARE(seen.boxes, listing ? 2 : 1);
    if (listing) {
        QCOMPARE(seen.boxFirstLines.back(), kNoProcessor);
    }
    QCOMPARE(seen.dialogTitle, QStringLiteral("File Open"));
    QCOMPARE(seen.filters, (QStringList{QStringLiteral("Source Files (*.src)"),
                                        QStringLiteral("All Files (*)")}));
    QCOMPARE(seen.defaultSuffix, QStringLiteral("src"));
    QCOMPARE(seen.fileMode, int(QFileDialog::ExistingFile));
    QCOMPARE(seen.boxIcon, icon);
    QCOMPARE(seen.boxTitle, title);
    QCOMPARE(seen.boxText, text);
    QCOMPARE(seen.boxDetails, details);
    QCOMPARE(seen.boxFormat, Qt::PlainText);
    QCOMPARE(seen.boxButtons, buttons);
    QCOMPARE(seen.boxDefault, defaultButton);
    QCOMPARE(window.Form().SourceFileName,
             QFile::encodeName(QDir(dir.path()).absoluteFilePath(QStringLiteral("prog.src")))
                 .toStdString());
    QCOMPARE(QFile::exists(dir.filePath(QStringLiteral("prog.asm"))), listing);
}

void MainWindowTest::NothingIsClipped_data() {
    QTest::addColumn<double>("points");
    QTest::newRow("desktop font") << 0.0;
    QTest::newRow("11 points") << 11.0;
    QTest::newRow("14 points") << 14.0;
}

void MainWindowTest::NothingIsClipped() {
    QFETCH(double, points);
    const QFont desktop = QApplication::font();
    const auto restore = qScopeGuard([&desktop] { QApplication::setFont(desktop); });
    if (points > 0) {
        QFont font = desktop;
        font.setPointSizeF(points);
        QApplication::setFont(font);
    }
    TMainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    if (qEnvironmentVariableIsSet("QT_SCALE_FACTOR")) {
        QCOMPARE(window.devicePixelRatio(), qEnvironmentVariable("QT_SCALE_FACTOR").toDouble());
    }
    // A caption fits where the style draws it: inside the button's frame.
    const auto captionFits = [](const QPushButton* button) {
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        const QRect room =
            button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
        const QFontMetrics metrics(button->font());
        return metrics.horizontalAdvance(button->text()) <= room.width() &&
               metrics.height() <= room.height();
    };
    // Both captions of the help button, the help unfolded at the end.
    for (const bool unfold : {true, false}) {
        for (const QPushButton* button : {window.StartButt(), window.HelpButt()}) {
            QVERIFY2(captionFits(button), qPrintable(button->text()));
            QVERIFY(window.rect().contains(button->geometry()));
        }
        if (unfold) {
            window.HelpButtClick();
        }
    }
    // The layout keeps its arrangement, grown alike in every direction.
    QCOMPARE(window.size(), QSize(window.Scaled(315), window.Scaled(207)));
    QCOMPARE(window.Memo1()->geometry(),
             QRect(window.Scaled(8), window.Scaled(88), window.Scaled(297), window.Scaled(110)));
    QVERIFY(window.rect().contains(window.Memo1()->geometry()));
    // Every help row stays on a line of its own, in a font not far below the window's.
    QVERIFY(window.Memo1()->font().pointSizeF() >= window.font().pointSizeF() * 0.75);
    QTextDocument* help = window.Memo1()->document();
    int rows = 0;
    for (QTextBlock row = help->begin(); row.isValid(); row = row.next(), ++rows) {
        help->documentLayout()->blockBoundingRect(row); // lays the row out
        QVERIFY2(row.layout()->lineCount() == 1, qPrintable(row.text()));
    }
    QCOMPARE(rows, 42);
}

void MainWindowTest::SummaryNamesTheOutputAndTheFailedLines_data() {
    QTest::addColumn<QByteArray>("source");
    QTest::addColumn<int>("errors");
    QTest::addColumn<QStringList>("details");
    QTest::newRow("every line translated") << Lines(kCleanProgram) << 0 << QStringList();
    // As read: blanks, a comment that looks like markup, and trailing blanks stay.
    QTest::newRow("fixture")
        << Fixture(QStringLiteral("failed_lines.src")) << 5
        << QStringList{"Line 3 (MOV takes W, a register or !port, and W, a register "
                       "or a literal):         mov     count",
                       "Line 5 (a local label without a name): :       nop",
                       "Line 7 (ADD takes W or a register, and W, a register or a "
                       "literal):         add     w",
                       "Line 9 (DJNZ takes a register and an address):         djnz    ",
                       "Line 10 (MOVB takes two bits):         movb    a,b"};
    // Notes and warnings first, as the command reports them; a failed line with its reason.
    QTest::newRow("notes and reasons")
        << Lines({QStringLiteral("start nop"), QStringLiteral("  xtal 4"),
                  QStringLiteral("  frob 1"), QStringLiteral("  mov w,w")})
        << 1
        << QStringList{
               "Line 2: note: 'xtal' is no MPASM directive, kept as a comment",
               "Line 3: warning: 'frob' is no instruction or directive; copied as it stands",
               "Line 4 (W is no file register here):   mov w,w"};
    for (const int failing : {200, 201, 1234}) {
        QStringList source{QStringLiteral("start nop")};
        QStringList listed;
        for (int i = 0; i < failing; ++i) {
            source.append(QStringLiteral(":  nop ; %1").arg(i));
            if (i < 200) {
                listed.append(QStringLiteral("Line %1 (a local label without a name): :  nop ; %2")
                                  .arg(i + 2)
                                  .arg(i));
            }
        }
        if (failing == 201) {
            listed.append(QStringLiteral("and 1 more line."));
        } else if (failing > 201) {
            listed.append(QStringLiteral("and %1 more lines.").arg(failing - 200));
        }
        QTest::newRow(qPrintable(QStringLiteral("%1 lines fail").arg(failing)))
            << Lines(source) << failing << listed;
    }
}

void MainWindowTest::SummaryNamesTheOutputAndTheFailedLines() {
    QFETCH(QByteArray, source);
    QFETCH(int, errors);
    QFETCH(QStringList, details);
    Rig rig;
    rig.Write(QStringLiteral("prog.lst"), "\r\n");
    rig.answer = rig.Write(QStringLiteral("prog.src"), source);

    rig.Start();

    QCOMPARE(rig.shown.size(), size_t(2));
    QCOMPARE(rig.shown.front().kind, MessageKind::Information);
    QCOMPARE(rig.shown.front().text, Summary(errors, rig.Path(QStringLiteral("prog.asm"))));
    QVERIFY2(IsNoProcessorNote(rig.shown.back()), qPrintable(rig.shown.back().text));
    QCOMPARE(rig.shown.front().details, details.join(QLatin1Char('\n')));
    QCOMPARE(rig.Read(QStringLiteral("prog.asm")).count("Marnolt ERROR Found"), errors);
}

void MainWindowTest::FailedLinesOfAnIncludedFileNameIt() {
    Rig rig;
    rig.Write(QStringLiteral("util.src"),
              Lines({QStringLiteral("  nop"), QStringLiteral("  jmp #5")}));
    rig.answer = rig.WriteProgram({QStringLiteral("start nop"), QStringLiteral("  add w"),
                                   QStringLiteral("  include 'util.src'")});

    rig.Start();

    QCOMPARE(rig.shown.front().text, Summary(2, rig.Path(QStringLiteral("prog.asm"))));
    QCOMPARE(
        rig.shown.front().details,
        QStringLiteral("Line 2 (ADD takes W or a register, and W, a register or a literal):   add "
                       "w\nutil.src, line 2 (JMP takes an address, PC+W or W):   jmp #5"));
    QVERIFY(rig.Read(QStringLiteral("util.inc")).contains("Marnolt ERROR Found"));
    QVERIFY(rig.Read(QStringLiteral("prog.asm")).contains("#include \"util.inc\""));
}

void MainWindowTest::MissingListingNamesTheFileLookedFor_data() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("lookedFor");
    QTest::newRow("lower case") << "prog.src"
                                << "prog.lst";
    QTest::newRow("capitals") << "PROG.SRC"
                              << "PROG.lst";
    QTest::newRow("two dots") << "my.prog.src"
                              << "my.prog.lst";
}

void MainWindowTest::MissingListingNamesTheFileLookedFor() {
    QFETCH(QString, source);
    QFETCH(QString, lookedFor);
    Rig rig;
    rig.answer = rig.Write(source, Lines(kCleanProgram));
    rig.Write(QStringLiteral("other.lst"), "\r\n");

    rig.Start();

    QCOMPARE(rig.shown.size(), size_t(1));
    QCOMPARE(rig.shown.front().kind, MessageKind::Error);
    QCOMPARE(rig.shown.front().text, QStringLiteral("Cannot convert. List file missing.\n"
                                                    "Looked for: ") +
                                         rig.Path(lookedFor) + kOffer);
    QVERIFY(rig.shown.front().details.isEmpty());
    QStringList files = rig.Files();
    QStringList expected{source, QStringLiteral("other.lst")};
    files.sort();
    expected.sort();
    QCOMPARE(files, expected);
}

void MainWindowTest::MissingListingOffersTheSourceAlone_data() {
    QTest::addColumn<bool>("yes");
    QTest::newRow("No keeps to the listing") << false;
    QTest::newRow("Yes converts from the source alone") << true;
}

void MainWindowTest::MissingListingOffersTheSourceAlone() {
    QFETCH(bool, yes);
    Rig rig;
    rig.answerYes = yes;
    rig.answer = rig.Write(QStringLiteral("prog.src"),
                           Lines({QStringLiteral("start lcall far ; go"), QStringLiteral("  skip"),
                                  QStringLiteral("far   nop")}));

    rig.Start();

    QVERIFY(!rig.shown.empty());
    QCOMPARE(rig.shown.front().kind, MessageKind::Error);
    QCOMPARE(rig.shown.front().text,
             QStringLiteral("Cannot convert. List file missing.\nLooked for: ") +
                 rig.Path(QStringLiteral("prog.lst")) + kOffer);
    if (!yes) {
        QCOMPARE(rig.shown.size(), size_t(1));
        QCOMPARE(rig.Files(), QStringList{QStringLiteral("prog.src")});
        QVERIFY(!rig.window.Form().OutputSaved());
        return;
    }
    QCOMPARE(rig.shown.size(), size_t(3));
    QCOMPARE(rig.shown[1].text, Summary(0, rig.Path(QStringLiteral("prog.asm"))));
    QVERIFY2(IsNoProcessorNote(rig.shown.back()), qPrintable(rig.shown.back().text));
    const QByteArray out = rig.Read(QStringLiteral("prog.asm"));
    QVERIFY2(out.contains("PAGESEL far"), out.constData());
    QVERIFY2(out.contains("BTFSC PCLATH,7"), out.constData());
    // The choice holds for that run only: the next one asks again.
    rig.shown.clear();
    rig.answerYes = false;
    rig.Start();
    QCOMPARE(rig.shown.size(), size_t(1));
    QCOMPARE(rig.shown.front().kind, MessageKind::Error);
}

void MainWindowTest::StartArguments_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("error"); // a part of the reason; empty: accepted
    QTest::addColumn<QString>("file");
    QTest::addColumn<double>("points");
    QTest::newRow("nothing") << QStringList{} << ""
                             << "" << 0.0;
    QTest::newRow("a file") << QStringList{"prog.src"} << ""
                            << "prog.src" << 0.0;
    QTest::newRow("a file after --") << QStringList{"--", "-odd.src"} << ""
                                     << "-odd.src" << 0.0;
    QTest::newRow("font size") << QStringList{"--font-size", "11", "prog.src"} << ""
                               << "prog.src" << 11.0;
    QTest::newRow("two files") << QStringList{"a.src", "b.src"} << "one file at a time"
                               << "" << 0.0;
    QTest::newRow("unknown option") << QStringList{"--bogus"} << "bogus"
                                    << "" << 0.0;
    QTest::newRow("bad font size") << QStringList{"--font-size", "big"} << "big"
                                   << "" << 0.0;
}

void MainWindowTest::StartArguments() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, error);
    QFETCH(QString, file);
    QFETCH(double, points);
    marnolt::TStartOptions options;
    options.fileName = QStringLiteral("untouched");
    const auto reason =
        marnolt::ParseStartArguments(QStringList{QStringLiteral("marnolt")} + arguments, options);
    if (error.isEmpty()) {
        QVERIFY2(!reason, qPrintable(reason.value_or(QString())));
        QCOMPARE(options.fileName, file);
        QCOMPARE(options.fontPoints, points);
    } else {
        QVERIFY(reason);
        QVERIFY2(reason->contains(error), qPrintable(*reason));
        QCOMPARE(options.fileName, QStringLiteral("untouched"));
    }
}

void MainWindowTest::FileNamedOnTheCommandLineIsConvertedOnStart_data() {
    QTest::addColumn<QString>("named");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text"); // DIR stands for the directory
    QTest::newRow("source") << "prog.src" << int(MessageKind::Information)
                            << Summary(0, QStringLiteral("DIR/prog.asm"));
    QTest::newRow("missing source")
        << "absent.src" << int(MessageKind::Error) << "Cannot convert. Source file missing.";
}

void MainWindowTest::FileNamedOnTheCommandLineIsConvertedOnStart() {
    QFETCH(QString, named);
    QFETCH(int, kind);
    QFETCH(QString, text);
    Rig rig;
    rig.WriteProgram(kCleanProgram);
    // Named relative to the directory the program was started in.
    const QString started = QDir::currentPath();
    QVERIFY(QDir::setCurrent(rig.dir.path()));
    const auto back = qScopeGuard([&started] { QDir::setCurrent(started); });
    marnolt::TStartOptions options;
    QVERIFY(!marnolt::ParseStartArguments({QStringLiteral("marnolt"), named}, options));

    rig.window.ConvertOnStart(options.fileName);
    QVERIFY(rig.shown.empty()); // not before the event loop runs

    // A converted source that names no processor: its note follows the summary.
    const bool converted = kind == int(MessageKind::Information);
    QTRY_COMPARE(rig.shown.size(), size_t(converted ? 2 : 1));
    QVERIFY(!converted || IsNoProcessorNote(rig.shown.back()));
    QCOMPARE(int(rig.shown.front().kind), kind);
    QCOMPARE(rig.shown.front().text, text.replace(QStringLiteral("DIR"), rig.dir.path()));
    QVERIFY(rig.shown.front().visible);
    QCOMPARE(rig.chooserCalls, 0);
    QCOMPARE(rig.window.Form().OutputSaved(), kind == int(MessageKind::Information));
    QVERIFY(rig.window.StartButt()->isEnabled());
}

void MainWindowTest::ProgramWithoutADisplay_data() {
    QTest::addColumn<QString>("platform"); // QT_QPA_PLATFORM for the program; empty: unset
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err"); // the start of the one line on stderr
    const QString noDisplay = QStringLiteral("marnolt: the window needs a display");
    QTest::newRow("no arguments") << "" << QStringList{} << 2 << "" << noDisplay;
    QTest::newRow("a file") << "" << QStringList{"prog.src"} << 2 << "" << noDisplay;
    QTest::newRow("--help") << "" << QStringList{"--help"} << 0 << "Usage: marnolt [FILE.src]"
                            << "";
    QTest::newRow("--version") << "" << QStringList{"--version"} << 0
                               << "marnolt " MARNOLT_VERSION "\n"
                               << "";
    QTest::newRow("two files") << "offscreen" << QStringList{"a.src", "b.src"} << 2 << ""
                               << "marnolt: one file at a time";
}

void MainWindowTest::ProgramWithoutADisplay() {
    QFETCH(QString, platform);
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, out);
    QFETCH(QString, err);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        environment.remove(QLatin1String(name));
    }
    const QTemporaryDir runtime; // private to the user, as the toolkit wants it
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    if (!platform.isEmpty()) {
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    }
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(MARNOLT_WINDOW_PROGRAM), arguments);
    QVERIFY(program.waitForFinished(30000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), status);
    const QString stdOut = QString::fromLocal8Bit(program.readAllStandardOutput());
    const QString stdErr = QString::fromLocal8Bit(program.readAllStandardError());
    QVERIFY2(out.isEmpty() ? stdOut.isEmpty() : stdOut.startsWith(out), qPrintable(stdOut));
    if (err.isEmpty()) {
        QVERIFY2(stdErr.isEmpty(), qPrintable(stdErr));
    } else if (platform.isEmpty()) {
        // One line that says what is missing and what works without it.
        QCOMPARE(stdErr.count(QLatin1Char('\n')), 1);
        QVERIFY2(stdErr.startsWith(err) && stdErr.contains(QStringLiteral("marnolt-convert")),
                 qPrintable(stdErr));
    } else {
        QVERIFY2(stdErr.startsWith(err) &&
                     stdErr.endsWith(QStringLiteral("\nTry 'marnolt --help'.\n")),
                 qPrintable(stdErr));
    }
}

/// The example program and its listing in the rig's directory; its listing's word at 0007
/// planted wrong when asked.
QString LayBlink(Rig& rig, bool plantWrongWord) {
    QByteArray lst;
    QFile listing(QStringLiteral(MARNOLT_SOURCE_DIR "/examples/blink.lst"));
    if (!listing.open(QIODevice::ReadOnly)) {
        qFatal("cannot read the example's listing");
    }
    lst = listing.readAll();
    if (plantWrongWord) {
        lst.replace("0007- 0A8E", "0007- 0A8F");
    }
    rig.Write(QStringLiteral("blink.lst"), lst);
    QFile source(QStringLiteral(MARNOLT_SOURCE_DIR "/examples/blink.src"));
    if (!source.open(QIODevice::ReadOnly)) {
        qFatal("cannot read the example");
    }
    return rig.Write(QStringLiteral("blink.src"), source.readAll());
}

const QString kTrisWarning =
    QStringLiteral("blink.src:10: gpasm: warning: Use of this instruction is not recommended: "
                   "\"tris\"");

/// A source whose names the Parallax assembler would refuse, converted from itself alone.
const QStringList kUndefinedNames = {
    QStringLiteral("\t\tdevice\tpic16f84"), QStringLiteral("start\t\tmov\tw,#one"),
    QStringLiteral("\t\tmov\tw,#two"),      QStringLiteral("\t\tmov\tw,#three"),
    QStringLiteral("\t\tmov\tw,#four"),     QStringLiteral("\t\tjmp\tstart")};

void MainWindowTest::SummaryShowsTheVerification_data() {
    QTest::addColumn<QString>("run"); // "blink" or "planted"
    QTest::addColumn<bool>("gpasmOnPath");
    QTest::addColumn<bool>("warns");
    QTest::addColumn<QString>("verification");
    QTest::addColumn<QString>("details");
    QTest::newRow("proven") << "blink" << true << false
                            << "blink.src: verified: 29 of 29 program words and 1 configuration "
                               "word as the Parallax assembler made them, 4 of them, which the listing does not show, "
                               "as the assembler of the source makes them"
                            << kTrisWarning;
    QTest::newRow("a word differs")
        << "planted" << true << true << "blink.src: not verified: 1 of 29 program words differ"
        << kTrisWarning + QStringLiteral("\nblink.src:16: verify: the listing has 0A8F (INCF "
                                         "0Fh,F), the source assembles to 0A8E (INCF 0Eh,F) as "
                                         "the output has it: the listing is not of this source");
    QTest::newRow("without gpasm")
        << "blink" << false << true
        << "blink.src: not verified: gpasm not found: install gputils (apt-get install gputils) "
           "to verify"
        << QString();
}

void MainWindowTest::SummaryShowsTheVerification() {
    QFETCH(QString, run);
    QFETCH(bool, gpasmOnPath);
    QFETCH(bool, warns);
    QFETCH(QString, verification);
    QFETCH(QString, details);
    Rig rig;
    rig.window.SetVerifying(true);
    rig.answer = LayBlink(rig, run == QStringLiteral("planted"));
    const QByteArray path = qgetenv("PATH");
    if (!gpasmOnPath) {
        qputenv("PATH", rig.dir.path().toLocal8Bit());
    }
    rig.Start();
    qputenv("PATH", path);

    QCOMPARE(rig.shown.size(), size_t(1));
    QCOMPARE(rig.shown.front().kind, MessageKind::Information);
    QCOMPARE(rig.shown.front().warns, warns);
    QCOMPARE(rig.shown.front().text,
             Summary(0, rig.Path(QStringLiteral("blink.asm"))) + QLatin1Char('\n') + verification);
    QCOMPARE(rig.shown.front().details, details);
    // The box comes up while the run still holds the window, and the run then ends.
    QVERIFY(!rig.shown.front().startEnabled);
    QVERIFY(rig.window.StartButt()->isEnabled());
    QCOMPARE(rig.Files(), QStringList({"blink.asm", "blink.lst", "blink.src"}));
}

void MainWindowTest::TheProgramsOwnFaultsFollowTheSummary() {
    Rig rig;
    rig.window.SetVerifying(true);
    rig.Write(QStringLiteral("prog.src"), Lines(kUndefinedNames));
    rig.answer = rig.Path(QStringLiteral("prog.src"));
    rig.answerYes = true; // no listing: converted from the source alone
    rig.Start();

    // The question, then the summary.
    QCOMPARE(rig.shown.size(), size_t(2));
    const Shown& summary = rig.shown[1];
    QCOMPARE(summary.kind, MessageKind::Information);
    QVERIFY(summary.warns);
    const QStringList lines = summary.text.split(QLatin1Char('\n'));
    QCOMPARE(lines.mid(0, 2), Summary(0, rig.Path(QStringLiteral("prog.asm"))).split('\n'));
    QVERIFY2(lines.value(2).startsWith(QStringLiteral("prog.src: not verified: ")),
             qPrintable(summary.text));
    // The first three of the four faults, as the command names them, and the count of the
    // rest; all four lead the details.
    const char* names[] = {"one", "two", "three", "four"};
    const QStringList details = summary.details.split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 7);
    for (int i = 0; i < 4; ++i) {
        const QString fault = QStringLiteral("prog.src:%1: assembler: ").arg(i + 2);
        if (i < 3) {
            QVERIFY2(lines.at(3 + i).startsWith(fault) &&
                         lines.at(3 + i).contains(QLatin1String(names[i])),
                     qPrintable(summary.text));
        }
        QVERIFY2(details.value(i).startsWith(fault), qPrintable(summary.details));
    }
    QCOMPARE(lines.at(6), QStringLiteral("and 1 more, in the details."));
}

void MainWindowTest::AnUnprovenOutputIsAWarning() {
    // The real boxes: the summary of a proven output is information, of one that differs a
    // warning; the boxes are answered from a timer, as a user would press OK.
    for (const bool plant : {false, true}) {
        QTemporaryDir dir;
        TMainWindow window;
        Rig files; // only to lay the files
        const QString source = LayBlink(files, plant);
        window.SetFileChooser([&] { return std::optional<QString>(source); });
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        int icon = -1;
        QString title, firstLines;
        QTimer timer;
        connect(&timer, &QTimer::timeout, &window, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr || !box->isVisible()) {
                return;
            }
            icon = box->icon();
            title = box->windowTitle();
            firstLines = box->text().section(QLatin1Char('\n'), 2, 2);
            box->button(QMessageBox::Ok)->click();
        });
        timer.start(20);
        QTest::mouseClick(window.StartButt(), Qt::LeftButton);
        timer.stop();
        QCOMPARE(icon, int(plant ? QMessageBox::Warning : QMessageBox::Information));
        QCOMPARE(title, QString::fromLatin1(plant ? "Warning" : "Information"));
        QCOMPARE(firstLines.startsWith(QStringLiteral("blink.src: not verified: ")), plant);
    }
}

QTEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"
