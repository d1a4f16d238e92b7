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

/// A file opened for reading as bytes. Throws EFileError when the file cannot be opened,
/// is a directory or something else than a regular file (a named pipe would hold the
/// run), or cannot be read.
class TFileReader {
public:
    explicit TFileReader(const std::string& fileName);
    ~TFileReader();
    TFileReader(const TFileReader&) = delete;
    TFileReader& operator=(const TFileReader&) = delete;

    /// Reads up to size bytes into data; 0 at the end of the file.
    size_t Read(char* data, size_t size);
    /// The file's size when it was opened.
    size_t Size() const { return size_; }

private:
    std::string name_;
    int fd_ = -1;
    size_t size_ = 0;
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

/// Drops the DOS end-of-file marks (Ctrl-Z) that end a text: they mark its end, no line.
inline std::string_view WithoutEndMarks(std::string_view text) {
    while (!text.empty() && text.back() == '\x1A') {
        text.remove_suffix(1);
    }
    return text;
}

/// Calls f(line) for each line of the file, as ForEachLine does for the text that
/// ReadWholeFile gives, but reads the file a block at a time: only a block and a line not
/// yet ended are held. Throws EFileError as TFileReader does.
template <typename F> void ForEachFileLine(const std::string& fileName, F&& f) {
    // Small enough to come from the heap, so that the second pass reuses the first one's
    // memory rather than mapping fresh pages.
    constexpr size_t kBlock = size_t{64} << 10;
    TFileReader file(fileName);
    std::string buffer;
    size_t kept = 0; // bytes at the front of buffer that belong to lines not yet handed over
    for (;;) {
        buffer.resize(kept + kBlock);
        const size_t got = file.Read(buffer.data() + kept, kBlock);
        buffer.resize(kept + got);
        const std::string_view text = buffer;
        if (got == 0) {
            ForEachLine(WithoutEndMarks(text), f);
            return;
        }
        // The lines are certain up to the last line end in the new bytes (or the last kept
        // byte, a CR that waited for them); a CR at the very end may yet pair with an LF.
        size_t cut = 0;
        for (size_t at = text.size(); at > (kept > 0 ? kept - 1 : 0); --at) {
            const char c = text[at - 1];
            if (c == '\n' || (c == '\r' && at < text.size())) {
                cut = at;
                break;
            }
        }
        if (cut > 0) {
            ForEachLine(text.substr(0, cut), f);
            buffer.erase(0, cut);
        }
        kept = buffer.size();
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
