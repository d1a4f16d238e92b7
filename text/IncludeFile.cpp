// Where an included file is found.
#include "IncludeFile.h"

#include <filesystem>
#include <system_error>

namespace marnolt::text {

namespace {

namespace fs = std::filesystem;

// Folds only A to Z, whatever the locale; other bytes, such as those of accented letters, must be
// equal as they stand.
bool SameLetters(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        const auto fold = [](char c) {
            return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
        };
        if (fold(a[i]) != fold(b[i])) {
            return false;
        }
    }
    return true;
}

/// The entry of folder named part: the exact name, else the first (in byte order) that
/// differs from it only in case; empty when there is none.
fs::path Entry(const fs::path& folder, std::string_view part) {
    std::error_code ec;
    const fs::path exact = folder / std::string(part);
    if (fs::exists(exact, ec)) {
        return exact;
    }
    std::string best;
    // An empty folder means the current one, which the iterator needs spelled as ".". With the
    // error_code forms, a folder that is missing or can't be read ends the loop instead of
    // throwing.
    for (fs::directory_iterator it(folder.empty() ? fs::path(".") : folder, ec), end;
         !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // Directory order is unspecified, so keeping the smallest name makes the choice
        // repeatable: "DEFS.INC" wins over "Defs.inc" because 'E' sorts before 'e'.
        if (SameLetters(name, part) && (best.empty() || name < best)) {
            best = name;
        }
    }
    return best.empty() ? fs::path{} : folder / best;
}

/// The regular file the relative parts name from folder, or empty.
std::string Resolve(fs::path folder, std::string_view name) {
    // Takes one part per turn: "LIB/DEFS.INC" gives "LIB", then "DEFS.INC". Both std::min calls
    // serve the last part, where find returns npos and the prefix to remove must not exceed what
    // is left.
    while (!name.empty()) {
        const size_t slash = std::min(name.find('/'), name.size());
        const std::string_view part = name.substr(0, slash);
        name.remove_prefix(std::min(slash + 1, name.size()));
        if (part.empty() || part == ".") {
            continue;
        }
        // Appended rather than matched against entries or folded away, so the file system itself
        // resolves it, symbolic links included.
        if (part == "..") {
            folder /= "..";
            continue;
        }
        // Each part settles on one entry with no going back: if "Lib" is chosen, a file that
        // exists only under "LIB" is not found.
        folder = Entry(folder, part);
        if (folder.empty()) {
            return {};
        }
    }
    std::error_code ec;
    return fs::is_regular_file(folder, ec) ? folder.string() : std::string{};
}

} // namespace

// The result is a view into operand, so it must not outlive those characters.
std::string_view IncludeOperandName(std::string_view operand) {
    const auto trim = [](std::string_view s) {
        while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) {
            s.remove_prefix(1);
        }
        while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) {
            s.remove_suffix(1);
        }
        return s;
    };
    std::string_view s = trim(operand);
    // Quotes are handled before comments, so a semicolon between them stays in the name. For 'AB'
    // the closing quote is at 3 and substr(1, 2) gives AB.
    if (!s.empty() && (s.front() == '\'' || s.front() == '"' || s.front() == '<')) {
        const char close = s.front() == '<' ? '>' : s.front();
        const size_t end = s.find(close, 1);
        return end == std::string_view::npos ? trim(s.substr(1)) : s.substr(1, end - 1);
    }
    // The second trim removes blanks before the comment: "DEFS.INC ; x" gives "DEFS.INC".
    return trim(s.substr(0, std::min(s.find(';'), s.size())));
}

std::string FindIncludeFile(std::string_view given, const std::string& includerDir,
                            const std::vector<std::string>& dirs) {
    std::string name(given);
    // Must come before the test for a leading slash, so that "\LIB\A.INC" also counts as absolute.
    for (char& c : name) {
        c = c == '\\' ? '/' : c;
    }
    if (name.empty()) {
        return {};
    }
    if (name[0] == '/') {
        return Resolve("/", std::string_view(name).substr(1));
    }
    // A folder "." is left out of the names found: "GLIBPIC.H", not "./GLIBPIC.H".
    const auto from = [](const std::string& dir) {
        return dir == "." ? fs::path{} : fs::path(dir);
    };
    if (std::string found = Resolve(from(includerDir), name); !found.empty()) {
        return found;
    }
    // The order of dirs is the priority: the first folder that yields a regular file ends the
    // search.
    for (const std::string& dir : dirs) {
        if (std::string found = Resolve(from(dir), name); !found.empty()) {
            return found;
        }
    }
    return {};
}

} // namespace marnolt::text
