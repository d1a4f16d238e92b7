// marnolt-bench-window: converts one source through the window, as pressing Start and
// choosing the file would, and reports how long the run took.
#include "MainWindow.h"

#include <QApplication>
#include <QString>

#include <chrono>
#include <cstdio>
#include <ctime>

int main(int argc, char** argv) {
    // Without a display the window is drawn off screen; the run is the same.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fputs("Usage: marnolt-bench-window FILE.src\n", stderr);
        return 2;
    }
    marnolt::TMainWindow window;
    // The conversion alone is timed, as the command's is without --verify.
    window.SetVerifying(false);
    // The message boxes would wait for a click; their texts go to the streams instead.
    window.SetMessageSink([](marnolt::MessageKind kind, const QString& text, const QString&) {
        std::FILE* stream = kind == marnolt::MessageKind::Error ? stderr : stdout;
        std::fprintf(stream, "%s\n", text.toLocal8Bit().constData());
    });
    window.show();
    QApplication::processEvents();

    const auto start = std::chrono::steady_clock::now();
    const std::clock_t cpuStart = std::clock();
    window.StartRunOn(QString::fromLocal8Bit(argv[1]));
    const std::clock_t cpuEnd = std::clock();
    const auto end = std::chrono::steady_clock::now();
    std::printf("run seconds: %.6f\n", std::chrono::duration<double>(end - start).count());
    std::printf("run cpu seconds: %.6f\n",
                static_cast<double>(cpuEnd - cpuStart) / static_cast<double>(CLOCKS_PER_SEC));

    if (!window.Form().OutputSaved()) {
        return 2;
    }
    return window.Form().ErrorCount > 0 ? 1 : 0;
}
