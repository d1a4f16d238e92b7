// marnolt: the converter's window.
#include "MainWindow.h"

#include <QApplication>
#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QPixmap>

#include <cstdio>

namespace {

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
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("marnolt"));
    QApplication::setApplicationVersion(QStringLiteral(MARNOLT_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Converts Parallax-style PIC sources to MPASM syntax."));
    parser.addHelpOption();
    parser.addVersionOption();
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
