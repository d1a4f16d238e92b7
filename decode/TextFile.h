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

/// Position of the first CR or LF at or after from, or the text's size. Eight bytes are
/// tested at a time, so lines of any length and any line ends cost one pass.
inline size_t LineBreakFrom(std::string_view text, size_t from) {
    constexpr uint64_t kOnes = 0x0101010101010101ULL;
    constexpr uint64_t kHighs = 0x8080808080808080ULL;
    const auto hasZeroByte = [](uint64_t v) { return ((v - kOnes) & ~v & kHighs) != 0; };
    const char* p = text.data();
    const size_t n = text.size();
    size_t i = from;
    for (; i + 8 <= n; i += 8) {
        uint64_t w = 0;
        std::memcpy(&w, p + i, 8);
        if (hasZeroByte(w ^ (kOnes * '\n')) || hasZeroByte(w ^ (kOnes * '\r'))) {
            break;
        }
    }
    while (i < n && p[i] != '\r' && p[i] != '\n') {
        ++i;
    }
    return i;
}

/// Calls f(line) for each line of text; a line ends at CR LF, CR or LF. A final line
/// without an end counts; an empty text has no lines.
template <typename F> void ForEachLine(std::string_view text, F&& f) {
    const size_t n = text.size();
    size_t i = 0;
    while (i < n) {
        size_t j = LineBreakFrom(text, i);
        f(text.substr(i, j - i));
        if (j + 1 < n && text[j] == '\r' && text[j + 1] == '\n') {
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
