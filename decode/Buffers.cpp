// The output list's ways of being read back line by line.
#include "Buffers.h"

namespace marnolt {

std::vector<std::string> TOutputList::Lines() const {
    std::vector<std::string> lines;
    lines.reserve(size());
    for (size_t i = 0; i < size(); ++i) {
        lines.emplace_back((*this)[i]);
    }
    return lines;
}

bool operator==(const TOutputList& list, const std::vector<std::string>& lines) {
    if (list.size() != lines.size()) {
        return false;
    }
    for (size_t i = 0; i < lines.size(); ++i) {
        if (list[i] != lines[i]) {
            return false;
        }
    }
    return true;
}

} // namespace marnolt
