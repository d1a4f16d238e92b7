// Text files as 8-bit bytes: whole-file reads, line splitting, atomic saves, file names.
#pragma once

#include "Buffers.h"

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace marnolt {

using TStringList = std::vector<std::string>;

/// A file that could not be read or written; its text is shown to the user.
class EFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// Reads the whole file, without a final DOS end-of-file mark (Ctrl-Z); throws EFileError
/// when it cannot be opened or read.
TByteBuffer ReadWholeFile(const std::string& fileName);

/// Position of the first CR or LF at or after from, or the text's size.
size_t LineEnd(std::string_view text, size_t from);

/// Calls f(line) for each line of text; a line ends at CR LF, CR or LF. A final line
/// without an end counts; an empty text has no lines.
template <typename F> void ForEachLine(std::string_view text, F&& f) {
    size_t i = 0;
    const size_t n = text.size();
    while (i < n) {
        size_t j = LineEnd(text, i);
        f(text.substr(i, j - i));
        if (j < n && text[j] == '\r' && j + 1 < n && text[j + 1] == '\n') {
            ++j;
        }
        i = j + 1;
    }
}

/// Reads the file into text and replaces lines with views of its lines.
void LoadLines(const std::string& fileName, TByteBuffer& text,
               std::vector<std::string_view>& lines);

/// Writes text, replacing the file only once all is written: the text goes to a
/// temporary file in the same directory that is then renamed.
void SaveText(const std::string& fileName, std::string_view text);

/// True when a regular file (or a link to one) of that name exists.
bool FileExists(const std::string& fileName);

/// The name with the extension of its file-name part replaced (or appended when none).
std::string ChangeFileExt(const std::string& fileName, std::string_view ext);

/// The extension of the file-name part, from its last ".", or empty.
std::string ExtractFileExt(const std::string& fileName);

} // namespace marnolt
