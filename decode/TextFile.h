// Text files as 8-bit bytes: whole-file reads, line splitting, atomic saves, file names.
#pragma once

#include "Buffers.h"
#include "SharedText.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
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

using text::ForEachLine;
using text::HasLoneReturn;

/// Drops the DOS end-of-file marks (Ctrl-Z) that end a text: they mark its end, no line.
inline std::string_view WithoutEndMarks(std::string_view text) {
    while (!text.empty() && text.back() == '\x1A') {
        text.remove_suffix(1);
    }
    return text;
}

/// The size of the blocks files are read in: small enough to come from the heap, so that
/// later reads reuse the memory of earlier ones rather than mapping fresh pages.
inline constexpr size_t kReadBlock = size_t{64} << 10;

/// Reads the file a block at a time and calls f(text) for each block, text holding the
/// lines that the block completes, held only until f returns: only a block and a line not
/// yet ended are held. Together the texts are the whole file without the DOS end-of-file
/// marks (Ctrl-Z) that end it, cut only behind line ends. Throws EFileError as TFileReader
/// does.
template <typename F> void ForEachFileText(const std::string& fileName, F&& f) {
    TFileReader file(fileName);
    // Not cleared first: only the bytes read are ever looked at, and a small file touches
    // no more of the block than it fills.
    size_t capacity = kReadBlock;
    std::unique_ptr<char[]> buffer(new char[capacity]);
    size_t kept = 0; // bytes at the front of buffer that belong to lines not yet handed over
    for (;;) {
        if (capacity < kept + kReadBlock) {
            // A line longer than a block: room for it and a block more, grown by half.
            capacity = std::max(kept + kReadBlock, capacity + capacity / 2);
            std::unique_ptr<char[]> larger(new char[capacity]);
            std::memcpy(larger.get(), buffer.get(), kept);
            buffer = std::move(larger);
        }
        const size_t got = file.Read(buffer.get() + kept, kReadBlock);
        const std::string_view text(buffer.get(), kept + got);
        if (got == 0) {
            f(WithoutEndMarks(text));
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
            f(text.substr(0, cut));
            std::memmove(buffer.get(), buffer.get() + cut, text.size() - cut);
        }
        kept = text.size() - cut;
    }
}

/// Calls f(lines) for each block of the file that ForEachFileText reads, lines holding the
/// lines that the block completes as views held only until f returns. The lines are those
/// that ForEachLine gives for the whole file without its end-of-file marks.
template <typename F> void ForEachFileBlock(const std::string& fileName, TLineViews& lines, F&& f) {
    ForEachFileText(fileName, [&lines, &f](std::string_view text) {
        lines.clear();
        ForEachLine(text, [&lines](std::string_view line) { lines.push_back(line); });
        f(lines);
        lines.clear();
    });
}

/// Calls f(line) for each line of the file, as ForEachFileBlock reads them.
template <typename F> void ForEachFileLine(const std::string& fileName, F&& f) {
    ForEachFileText(fileName, [&f](std::string_view text) { ForEachLine(text, f); });
}

/// The number of lines of the file, as ForEachFileLine counts them.
size_t CountFileLines(const std::string& fileName);

/// How many entries a table filled from the file makes room for: about one per 64 bytes of
/// it, so that the table seldom moves its strings as it grows. Memory that no entry reaches
/// is never touched, and so costs nothing; a cap keeps a huge file from asking for more than
/// it may need. 0 when the file's size cannot be read (its read reports why).
size_t TableRoomFor(const std::string& fileName);

/// A file written piece by piece that takes its name only once all is written: the pieces
/// go to a temporary file in the same directory, which Commit renames over the name. The
/// first failure is kept and thrown by Commit, so that a run may finish before it reports
/// it; a file never committed is removed. A name that is a link replaces the file the link
/// names, and the link stays; a device or a pipe (/dev/null, a FIFO) is written into as it
/// is, never replaced by a file.
class TSaveFile {
public:
    explicit TSaveFile(std::string fileName) : name_(std::move(fileName)) {}
    ~TSaveFile();
    TSaveFile(const TSaveFile&) = delete;
    TSaveFile& operator=(const TSaveFile&) = delete;

    /// Appends text; the temporary file is made at the first piece.
    void Write(std::string_view text);
    /// Gives the file its name; throws EFileError when any step failed.
    void Commit();

private:
    void Open();
    /// Writes straight into the file: a device, a pipe, or a link to no file yet.
    void OpenInPlace();
    void Fail(int err);

    std::string name_;
    std::string target_; // the file the temporary one replaces: name_, or where its link points
    std::string tempName_;
    bool inPlace_ = false;
    int fd_ = -1;
    int error_ = 0; // the first failure's errno, 0 while all is well
    unsigned mode_ = 0;
};

/// Removes the temporary file of the save under way, if there is one. Safe to call from a
/// signal handler: the command calls it when it is interrupted, so that a run cut short
/// leaves no temporary file behind.
void RemovePendingSave() noexcept;

/// Writes text, replacing the file only once all is written (see TSaveFile).
void SaveText(const std::string& fileName, std::string_view text);

/// True when a regular file (or a link to one) of that name exists.
bool FileExists(const std::string& fileName);
/// Why a listing that is no regular file cannot be read: it is missing, or a directory.
std::string_view ListingProblem(const std::string& fileName);

/// The name with the extension of its file-name part replaced (or appended when none).
std::string ChangeFileExt(const std::string& fileName, std::string_view ext);

/// The extension of the file-name part, from its last ".", or empty.
std::string ExtractFileExt(const std::string& fileName);

} // namespace marnolt
