// What the window program is asked to do as it starts.
#include "StartOptions.h"

#include <QCommandLineOption>
#include <QCommandLineParser>

namespace marnolt {

std::optional<QString> ParseStartArguments(const QStringList& arguments, TStartOptions& options) {
    QCommandLineParser parser;
    // --help and --version are answered before the toolkit starts; these are for the
    // documentation's pictures only.
    QCommandLineOption screenshot(QStringLiteral("screenshot"), QString(), QStringLiteral("file"));
    QCommandLineOption showHelp(QStringLiteral("show-help"), QString());
    QCommandLineOption fontSize(QStringLiteral("font-size"), QString(), QStringLiteral("points"));
    parser.addOptions({screenshot, showHelp, fontSize});
    parser.addPositionalArgument(QStringLiteral("file"), QString());
    if (!parser.parse(arguments)) {
        return parser.errorText();
    }
    const QStringList files = parser.positionalArguments();
    if (files.size() > 1) {
        return QStringLiteral("one file at a time (marnolt-convert takes several)");
    }
    TStartOptions read;
    read.fileName = files.value(0);
    read.screenshot = parser.value(screenshot);
    read.showHelp = parser.isSet(showHelp);
    if (parser.isSet(fontSize)) {
        bool number = false;
        read.fontPoints = parser.value(fontSize).toDouble(&number);
        if (!number || read.fontPoints <= 0) {
            return QStringLiteral("not a font size: ") + parser.value(fontSize);
        }
    }
    options = read;
    return std::nullopt;
}

} // namespace marnolt
