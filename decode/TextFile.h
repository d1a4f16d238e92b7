// Text files as 8-bit bytes: whole-file reads, line splitting, atomic saves, file names.
#pragma once

#include "Buffers.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace marnolt {

/// A list of strings; a long one sits in huge pages like the other large arrays.
using TStringList = std::vector<std::string, THugeAllocator<std::string>>;

/// A file that could not be read or written; its text is shown to the user.
class EFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// Reads the whole file, without a final DOS end-of-file mark (Ctrl-Z); throws EFileError
/// when it cannot be opened or read.
TByteBuffer ReadWholeFile(const std::string& fileName);

/// The first CR or LF in [p, end), or end. Sixteen bytes are looked at a time: lines
/// are short, and a call of memchr per line end costs more than the scan itself.
inline const char* FindLineEnd(const char* p, const char* end) {
#if defined(__SSE2__)
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    for (; end - p >= 16; p += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const int hits =
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(block, cr), _mm_cmpeq_epi8(block, lf)));
        if (hits != 0) {
            return p + __builtin_ctz(static_cast<unsigned>(hits));
        }
    }
#endif
    for (; p < end; ++p) {
        if (*p == '\r' || *p == '\n') {
            return p;
        }
    }
    return end;
}

/// Calls f(line) for each line of text; a line ends at CR LF, CR or LF. A final line
/// without an end counts; an empty text has no lines.
template <typename F> void ForEachLine(std::string_view text, F&& f) {
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p < end) {
        const char* const lineEnd = FindLineEnd(p, end);
        f(std::string_view(p, static_cast<size_t>(lineEnd - p)));
        if (lineEnd == end) {
            break;
        }
        p = lineEnd + 1;
        if (*lineEnd == '\r' && p < end && *p == '\n') {
            ++p;
        }
    }
}

/// Calls f(line) for each line of text, as ForEachLine gives them, in which find finds a
/// place: find(p, end) gives the first place at or after p where something of interest
/// may start, never a line end, or end when there is none. Where such places are rare,
/// the lines between them cost no more than the search.
template <typename Find, typename F>
void ForEachLineWith(std::string_view text, Find&& find, F&& f) {
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    for (const char* p = find(begin, end); p < end;) {
        const char* start = p;
        while (start > begin && start[-1] != '\n' && start[-1] != '\r') {
            --start;
        }
        const char* const lineEnd = FindLineEnd(p, end);
        f(std::string_view(start, static_cast<size_t>(lineEnd - start)));
        if (lineEnd == end) {
            break;
        }
        p = find(lineEnd + 1, end);
    }
}

/// Reads the file into text and replaces lines with views of its lines.
void LoadLines(const std::string& fileName, TByteBuffer& text, TLineViews& lines);

/// Writes a file, replacing it only once all is written: the bytes put go to a temporary
/// file in the same directory, on a thread of its own and in order, and Commit renames it
/// over the file (keeping the mode of the file it replaces). A stream dropped without
/// Commit removes its temporary file. Failures, one to make the temporary file included,
/// are reported by Commit as "Cannot create file "<name>". <reason>".
class TSaveStream {
public:
    explicit TSaveStream(const std::string& fileName);
    ~TSaveStream();
    TSaveStream(const TSaveStream&) = delete;
    TSaveStream& operator=(const TSaveStream&) = delete;

    /// Appends bytes to the file; they are copied.
    void Put(std::string_view bytes);
    /// Appends bytes to the file without a copy: they must stay where they are, unchanged,
    /// until Commit returns or the stream is dropped.
    void PutView(std::string_view bytes);
    /// Writes what is left and renames the temporary file over the file; throws EFileError.
    void Commit();

private:
    struct State;

    void Queue(std::string_view bytes, bool copy);

    std::string fileName_;
    std::unique_ptr<State> state_;
};

/// True when a regular file (or a link to one) of that name exists.
bool FileExists(const std::string& fileName);

/// The name with the extension of its file-name part replaced (or appended when none).
std::string ChangeFileExt(const std::string& fileName, std::string_view ext);

/// The extension of the file-name part, from its last ".", or empty.
std::string ExtractFileExt(const std::string& fileName);

} // namespace marnolt
