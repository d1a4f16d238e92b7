// The views of a text's lines, the output being built, and the index of symbol names.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace marnolt {

/// Views of the lines of a text that outlives them.
using TLineViews = std::vector<std::string_view>;

/// The output lines, held as one text in which every line is followed by CR LF, ready to
/// be written in one go. The text is kept in a buffer longer than the lines, so that a line
/// is written in place byte by byte, with no string growing under it.
class TOutputList {
public:
    size_t size() const { return starts_.size(); }
    bool empty() const { return starts_.empty(); }
    std::string_view operator[](size_t i) const {
        const size_t end = i + 1 < starts_.size() ? starts_[i + 1] : used_;
        return Text().substr(starts_[i], end - starts_[i] - 2);
    }
    std::string_view back() const { return (*this)[size() - 1]; }
    void clear() {
        used_ = 0;
        starts_.clear();
    }
    /// Empties the list and gives its memory back.
    void release() {
        text_ = {};
        starts_ = {};
        used_ = 0;
    }
    void reserve(size_t lines, size_t bytes) {
        starts_.reserve(lines);
        if (text_.size() < bytes) {
            text_.resize(bytes);
        }
    }
    void push_back(std::string_view line) {
        char* const to = OpenLine(line.size());
        std::copy(line.begin(), line.end(), to);
        CloseLine();
    }

    /// Keeps the first lines and drops the rest.
    void Truncate(size_t lines) {
        if (lines < starts_.size()) {
            used_ = starts_[lines];
            starts_.resize(lines);
        }
    }

    /// Opens a line of size bytes, each of which the caller writes in place before
    /// CloseLine ends it.
    char* OpenLine(size_t size) {
        if (text_.size() - used_ < size + 2) {
            Grow(size + 2);
        }
        starts_.push_back(used_);
        used_ += size;
        return text_.data() + used_ - size;
    }
    /// Ends the line OpenLine opened, whose room has its CR LF.
    void CloseLine() {
        text_[used_] = '\r';
        text_[used_ + 1] = '\n';
        used_ += 2;
    }

    /// Every line followed by CR LF.
    std::string_view Text() const { return std::string_view(text_).substr(0, used_); }
    std::vector<std::string> Lines() const;

    friend bool operator==(const TOutputList& list, const std::vector<std::string>& lines);

private:
    /// Room for bytes more at the end: the buffer at least doubles.
    void Grow(size_t bytes);

    std::string text_; // the lines, then room
    size_t used_ = 0;  // the bytes of the lines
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
    /// Find of name in lower case, folded and hashed in one walk.
    int32_t FindFolded(std::string_view name, const std::vector<std::string>& names) const;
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
    /// Tag, one byte after another: TagEnd of TagStep from kTagStart over the bytes.
    static constexpr uint32_t kTagStart = 2166136261u;
    static uint32_t TagStep(uint32_t h, char c);
    static uint32_t TagEnd(uint32_t h);
    /// The slot of name: the one that holds it, or the free one where the search ended.
    size_t Probe(std::string_view name, uint32_t tag, const std::vector<std::string>& names) const;
    void Grow();

    std::vector<TSlot> slots_; // empty, or a power of two of them, at most half taken
    size_t taken_ = 0;
};

} // namespace marnolt
