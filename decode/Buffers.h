// The views of a text's lines, and the output being built.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace marnolt {

/// Views of the lines of a text that outlives them.
using TLineViews = std::vector<std::string_view>;

/// The output lines, held as one text in which every line is followed by CR LF, ready to
/// be written in one go.
class TOutputList {
public:
    size_t size() const { return starts_.size(); }
    bool empty() const { return starts_.empty(); }
    std::string_view operator[](size_t i) const {
        const size_t end = i + 1 < starts_.size() ? starts_[i + 1] : text_.size();
        return std::string_view(text_).substr(starts_[i], end - starts_[i] - 2);
    }
    std::string_view back() const { return (*this)[size() - 1]; }
    void clear() {
        text_.clear();
        starts_.clear();
    }
    /// Empties the list and gives its memory back.
    void release() {
        text_ = {};
        starts_ = {};
    }
    void reserve(size_t lines, size_t bytes) {
        starts_.reserve(lines);
        text_.reserve(bytes);
    }
    void push_back(std::string_view line) {
        starts_.push_back(text_.size());
        text_.append(line);
        text_.append("\r\n");
    }

    /// Opens a line to be built at the end of the returned text; CloseLine ends it.
    std::string& OpenLine() {
        starts_.push_back(text_.size());
        return text_;
    }
    void CloseLine() { text_.append("\r\n"); }

    /// Every line followed by CR LF.
    std::string_view Text() const { return text_; }
    std::vector<std::string> Lines() const;

    friend bool operator==(const TOutputList& list, const std::vector<std::string>& lines);

private:
    std::string text_;
    std::vector<size_t> starts_;
};

} // namespace marnolt
