// marnolt: the converter's window.
#include "MainWindow.h"

#include <QApplication>
#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QPixmap>

#include <cstdio>
#include <cstring>

namespace {

constexpr const char* kUsage =
    "Usage: marnolt\n"
    "Opens the window that converts a Parallax-style PIC source (FILE.src), with the\n"
    "SPASM listing of the same name (FILE.lst), into MPASM syntax in FILE.asm beside it.\n"
    "For conversions without a window, use marnolt-convert.\n"
    "\n"
    "  -h, --help     show this text\n"
    "  -v, --version  show the version\n";

/// Answers --help and --version before the toolkit starts, so that they work without a
/// display; false when neither was asked for.
bool AnswerInformationOptions(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(kUsage, stdout);
            return true;
        }
        if (std::strcmp(argv[i], "--version") == 0 || std::strcmp(argv[i], "-v") == 0) {
            std::printf("marnolt %s\n", MARNOLT_VERSION);
            return true;
        }
    }
    return false;
}

/// Draws the window as it first appears (or with the help unfolded) into an image file,
/// for the documentation; the window is never left open.
int SaveScreenshot(marnolt::TMainWindow& window, const QString& fileName, bool showHelp) {
    if (showHelp) {
        window.HelpButtClick();
    }
    window.show();
    QApplication::processEvents();
    if (!window.grab().save(fileName)) {
        std::fprintf(stderr, "marnolt: cannot write %s\n", qPrintable(fileName));
        return 1;
    }
    window.close();
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (AnswerInformationOptions(argc, argv)) {
        return 0;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("marnolt"));
    QApplication::setApplicationVersion(QStringLiteral(MARNOLT_VERSION));

    QCommandLineParser parser;
    QCommandLineOption screenshot(QStringLiteral("screenshot"),
                                  QStringLiteral("Save an image of the window and quit."),
                                  QStringLiteral("file"));
    screenshot.setFlags(QCommandLineOption::HiddenFromHelp);
    QCommandLineOption showHelp(QStringLiteral("show-help"),
                                QStringLiteral("With --screenshot: the help unfolded."));
    showHelp.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(screenshot);
    parser.addOption(showHelp);
    parser.process(app);

    marnolt::TMainWindow window;
    if (parser.isSet(screenshot)) {
        return SaveScreenshot(window, parser.value(screenshot), parser.isSet(showHelp));
    }
    window.show();
    return QApplication::exec();
}
