// Text files as 8-bit bytes: whole-file reads, line splitting, atomic saves, file names.
#pragma once

#include "Buffers.h"

#include <cstdint>
#include <cstring>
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

/// Calls f(line) for each line of text; a line ends at CR LF, CR or LF. A final line
/// without an end counts; an empty text has no lines.
template <typename F> void ForEachLine(std::string_view text, F&& f) {
    // The next CR and the next LF are each found once (by memchr) and kept until passed,
    // so the text is scanned once whatever its line ends are.
    const size_t n = text.size();
    const auto find = [text, n](char c, size_t from) {
        const size_t at = text.find(c, from);
        return at == std::string_view::npos ? n : at;
    };
    size_t nextLf = find('\n', 0);
    size_t nextCr = find('\r', 0);
    size_t i = 0;
    while (i < n) {
        if (nextLf < i) {
            nextLf = find('\n', i);
        }
        if (nextCr < i) {
            nextCr = find('\r', i);
        }
        size_t j = nextLf < nextCr ? nextLf : nextCr;
        f(text.substr(i, j - i));
        if (j == nextCr && j + 1 == nextLf) {
            ++j;
        }
        i = j + 1;
    }
}

/// Reads the file into text and replaces lines with views of its lines.
void LoadLines(const std::string& fileName, TByteBuffer& text, TLineViews& lines);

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
