// Running gpasm and reading what it writes: its messages, the HEX file and its listing.
#pragma once

#include "SharedText.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace marnolt::verify {

/// The full path of an executable found in a directory of PATH; empty when none holds it.
std::string FindOnPath(std::string_view name);

/// A fresh directory (mkdtemp under $TMPDIR or /tmp), removed with its files at the end.
class TTempDir {
public:
    TTempDir();
    ~TTempDir();
    TTempDir(const TTempDir&) = delete;
    TTempDir& operator=(const TTempDir&) = delete;
    bool ok() const { return !path_.empty(); }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

/// How a program ran: whether it started, its exit status, and its output and error output
/// together, in the order written.
struct TRunResult {
    bool started = false;
    int status = -1; // the exit status; -1 when it ended by a signal or did not start
    std::string output;
};

/// Runs program (a path) with argv (argv[0] included) in workDir, no shell between.
TRunResult RunProgram(const std::string& program, const std::vector<std::string>& argv,
                      const std::string& workDir);

/// One message gpasm printed: "file:LINE:Error[113]   text".
struct TGpasmMessage {
    std::string file;
    size_t line = 0;
    bool error = false; // an error; otherwise a warning or a message
    std::string text;   // gpasm's text after the kind and number
};

/// The messages in gpasm's output. Lines that name an error without the usual shape are
/// errors with no file and no line.
std::vector<TGpasmMessage> ParseGpasmMessages(std::string_view output);

/// The words of an Intel HEX text (inhx32) by word address; false when a record is broken.
bool ReadHexWords(std::string_view hex, std::map<uint32_t, uint16_t>& words);

/// From gpasm's listing of the main file, the line (from 1) of that file that wrote each
/// address that starts a line's words. A listing line counts as the main file's only when
/// its number and text are those of a later line of that file; the words of an included
/// file or of a macro's expansion belong to the main file's line before them, the INCLUDE
/// or the macro's call.
std::map<uint32_t, size_t> ListingAddressLines(std::string_view listing,
                                               const std::vector<std::string>& mainLines);

/// Every program word gpasm's listing shows, by address: what the HEX file would hold, for a
/// program that gpasm assembled with errors and so wrote none.
std::map<uint32_t, uint16_t> ListingWordsByAddress(std::string_view listing);

/// The lines of a text cut at LF, with a CR before the LF dropped.
inline constexpr auto& SplitLines = text::SplitLfLines;
/// The text with tabs as blanks, runs of blanks as one, and no blanks at either end.
std::string NormalizeBlanks(std::string_view text);

} // namespace marnolt::verify
