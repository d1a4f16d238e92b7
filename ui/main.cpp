// marnolt: the converter's window.
#include "MainWindow.h"
#include "StartOptions.h"

#include <QApplication>
#include <QFont>
#include <QPixmap>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr const char* kUsage =
    "Usage: marnolt [FILE.src]\n"
    "Opens the window that converts a Parallax-style PIC source (FILE.src), with the\n"
    "SPASM listing of the same name (FILE.lst), into MPASM syntax in FILE.asm beside it.\n"
    "A FILE.src given here is converted as soon as the window is open.\n"
    "For conversions without a window, use marnolt-convert.\n"
    "\n"
    "  -h, --help     show this text\n"
    "  -v, --version  show the version\n";

/// Answers --help and --version before the toolkit starts, so that they work without a
/// display; false when neither was asked for.
bool AnswerInformationOptions(int argc, char** argv) {
    for (int i = 1; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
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

/// True when the toolkit has somewhere to open the window: a display named in the
/// environment, or a platform chosen by the environment or the command line.
bool DisplayNamed(int argc, char** argv) {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        if (!qEnvironmentVariableIsEmpty(name)) {
            return true;
        }
    }
    for (int i = 1; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0) {
            return true;
        }
    }
    return false;
}

constexpr const char* kNoDisplay = "marnolt: the window needs a display, and neither DISPLAY nor "
                                   "WAYLAND_DISPLAY is set; marnolt-convert converts without one\n";
constexpr const char* kDisplayFailed = "marnolt: the window cannot be opened on this display; "
                                       "marnolt-convert converts without one\n";

QtMessageHandler toolkitHandler = nullptr;

/// While the toolkit starts, a display it cannot open ends the program with one line and
/// the status of a failed start, rather than an abort.
void StartupMessageHandler(QtMsgType type, const QMessageLogContext& context,
                           const QString& message) {
    if (type != QtFatalMsg) {
        toolkitHandler(type, context, message);
        return;
    }
    std::fputs(kDisplayFailed, stderr);
    std::_Exit(2);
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
    if (!DisplayNamed(argc, argv)) {
        std::fputs(kNoDisplay, stderr);
        return 2;
    }
    toolkitHandler = qInstallMessageHandler(StartupMessageHandler);
    QApplication app(argc, argv);
    qInstallMessageHandler(toolkitHandler);
    QApplication::setApplicationName(QStringLiteral("marnolt"));
    QApplication::setApplicationVersion(QStringLiteral(MARNOLT_VERSION));
    // Ties the window to the installed desktop entry, and so to its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("marnolt"));

    marnolt::TStartOptions options;
    if (const auto error = marnolt::ParseStartArguments(QApplication::arguments(), options)) {
        std::fprintf(stderr, "marnolt: %s\nTry 'marnolt --help'.\n", qPrintable(*error));
        return 2;
    }
    if (options.fontPoints > 0) {
        QFont font = QApplication::font();
        font.setPointSizeF(options.fontPoints);
        QApplication::setFont(font);
    }

    marnolt::TMainWindow window;
    if (!options.screenshot.isEmpty()) {
        return SaveScreenshot(window, options.screenshot, options.showHelp);
    }
    window.show();
    window.ConvertOnStart(options.fileName);
    return QApplication::exec();
}
