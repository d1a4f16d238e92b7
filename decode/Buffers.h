// The views of a text's lines, the output being built, and the index of symbol names.
#pragma once

#include <cstddef>
#include <cstdint>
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
        CloseLine();
    }

    /// Keeps the first lines and drops the rest.
    void Truncate(size_t lines) {
        if (lines < starts_.size()) {
            text_.resize(starts_[lines]);
            starts_.resize(lines);
        }
    }

    /// Opens a line to be built at the end of the returned text; CloseLine ends it.
    std::string& OpenLine() {
        starts_.push_back(text_.size());
        return text_;
    }
    /// Opens a line of size blanks, to be written over in place; CloseLine ends it. The
    /// line's first byte is at the returned place of the text.
    size_t OpenBlankLine(size_t size) {
        const size_t start = text_.size();
        starts_.push_back(start);
        text_.append(size, ' ');
        return start;
    }
    /// The text of the line OpenLine opened, up to where it is built.
    std::string& OpenText() { return text_; }
    void CloseLine() {
        // Two bytes on their own: the compiler writes them in place, with no copy call.
        text_.push_back('\r');
        text_.push_back('\n');
    }

    /// Every line followed by CR LF.
    std::string_view Text() const { return text_; }
    std::vector<std::string> Lines() const;

    friend bool operator==(const TOutputList& list, const std::vector<std::string>& lines);

private:
    std::string text_;
    std::vector<size_t> starts_;
};

/// For each symbol name, the entry of a name table where it first came. The index is one
/// vector of slots: a name's hash gives its slot, and a taken slot passes the search on to
/// the next. Each slot keeps 32 bits of its name's hash beside the entry, so that a search
/// reads a name from the table only where those bits agree: the table is large, and each
/// read of it may be a trip to main memory.
class TSymbolIndex {
public:
    /// The entry of name in names, or -1.
    int32_t Find(std::string_view name, const std::vector<std::string>& names) const;
    /// Records entry as the place of names[entry], unless its name has a place already at an
    /// entry from replaceBelow on: a place before it is taken over. True when entry was
    /// recorded.
    bool Insert(int32_t entry, const std::vector<std::string>& names, int32_t replaceBelow = 0);
    /// Forgets every name; keeps the memory.
    void clear();
    /// Forgets every name and gives the memory back.
    void release();

private:
    struct TSlot {
        uint32_t tag = 0;
        int32_t entry = -1; // -1: free
    };
    static uint32_t Tag(std::string_view name);
    /// The slot of name: the one that holds it, or the free one where the search ended.
    size_t Probe(std::string_view name, uint32_t tag, const std::vector<std::string>& names) const;
    void Grow();

    std::vector<TSlot> slots_; // empty, or a power of two of them, at most half taken
    size_t taken_ = 0;
};

} // namespace marnolt
