// The text helpers that are not small enough to stand in the header.
#include "SharedText.h"

#include <filesystem>

namespace marnolt::text {

// The views own no characters, so the storage they point to must outlive the list.
std::vector<std::string_view> SplitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    ForEachLine(text, [&lines](std::string_view line) { lines.push_back(line); });
    return lines;
}

// Returns copies, which may outlive text. A final line feed adds no empty line: "a\r\nb\n" gives
// "a" and "b", and empty text gives no lines.
std::vector<std::string> SplitLfLines(std::string_view text) {
    std::vector<std::string> lines;
    while (!text.empty()) {
        const size_t lf = text.find('\n');
        std::string_view line = text.substr(0, lf);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        lines.emplace_back(line);
        if (lf == std::string_view::npos) {
            break;
        }
        text.remove_prefix(lf + 1);
    }
    return lines;
}

// The result is never empty: "A.SRC" gives ".", and "/A.SRC" keeps its root as "/".
std::string FolderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Unlike FolderOf, this gives an empty string for a bare file name.
std::string ParentFolder(const std::string& path) {
    return std::filesystem::path(path).parent_path().string();
}

// For a path ending in a slash this equals its size, which substr accepts, so FileNameOf returns
// an empty name.
size_t FileNameStart(std::string_view path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string_view::npos ? 0 : slash + 1;
}

std::string FileNameOf(const std::string& path) {
    return path.substr(FileNameStart(path));
}

} // namespace marnolt::text
