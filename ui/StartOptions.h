// What the window program is asked to do as it starts: the file to convert, and the hidden
// options that the documentation's pictures are taken with.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace marnolt {

struct TStartOptions {
    /// Converted once the window is open, as though chosen in the dialog; empty: none.
    QString fileName;
    /// Save an image of the window in this file and quit; empty: open the window.
    QString screenshot;
    /// With screenshot: the help unfolded.
    bool showHelp = false;
    /// The window's font size in points, as a desktop set to that size gives it; 0: the
    /// desktop's own.
    double fontPoints = 0;
};

/// Reads the arguments the toolkit has left, the program's name first; the reason when
/// they make no sense.
std::optional<QString> ParseStartArguments(const QStringList& arguments, TStartOptions& options);

} // namespace marnolt
