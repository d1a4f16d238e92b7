// Byte buffers for whole files and for the output being built.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace marnolt {

/// A growable byte buffer that is never zero-filled. Large buffers are mapped in huge pages
/// where the system allows it: a program of a million lines would otherwise spend much of
/// its time taking page faults on fresh memory.
class TByteBuffer {
public:
    TByteBuffer() = default;
    ~TByteBuffer();
    TByteBuffer(const TByteBuffer&) = delete;
    TByteBuffer& operator=(const TByteBuffer&) = delete;
    TByteBuffer(TByteBuffer&& other) noexcept;
    TByteBuffer& operator=(TByteBuffer&& other) noexcept;

    size_t size() const { return size_; }
    size_t capacity() const { return capacity_; }
    bool empty() const { return size_ == 0; }
    char* data() { return data_; }
    const char* data() const { return data_; }
    std::string_view view() const { return {data_, size_}; }

    void reserve(size_t capacity) {
        if (capacity > capacity_) {
            Grow(capacity);
        }
    }
    /// Sets the size; new bytes are left as they are.
    void resize(size_t size) {
        reserve(size);
        size_ = size;
    }
    void clear() {
        size_ = 0;
        FreeOldBlocks();
    }
    /// Gives the memory back.
    void release();
    /// While set, memory that growing the buffer leaves behind is kept (until clear or
    /// release), so that views of bytes already in the buffer stay valid.
    void KeepOldBlocks(bool keep) { keepOld_ = keep; }

    void append(std::string_view s) {
        reserve(size_ + s.size());
        if (!s.empty()) {
            std::char_traits<char>::copy(data_ + size_, s.data(), s.size());
        }
        size_ += s.size();
    }
    void append(size_t count, char c) {
        reserve(size_ + count);
        std::char_traits<char>::assign(data_ + size_, count, c);
        size_ += count;
    }

private:
    struct Block {
        char* data;
        size_t capacity;
        bool mapped;
    };

    void Grow(size_t atLeast);
    void FreeOldBlocks() noexcept;

    char* data_ = nullptr;
    size_t size_ = 0;
    size_t capacity_ = 0;
    bool mapped_ = false;
    bool keepOld_ = false;
    std::vector<Block> old_;
};

/// Memory for large arrays, in huge pages where the system allows it; small ones come
/// from the heap.
void* AllocateLarge(size_t bytes);
void FreeLarge(void* data, size_t bytes) noexcept;

template <typename T> struct THugeAllocator {
    using value_type = T;
    THugeAllocator() = default;
    template <typename U> THugeAllocator(const THugeAllocator<U>&) noexcept {}
    T* allocate(size_t n) { return static_cast<T*>(AllocateLarge(n * sizeof(T))); }
    void deallocate(T* p, size_t n) noexcept { FreeLarge(p, n * sizeof(T)); }
    friend bool operator==(const THugeAllocator&, const THugeAllocator&) { return true; }
};

/// Views of the lines of a text.
using TLineViews = std::vector<std::string_view, THugeAllocator<std::string_view>>;

/// The output lines, held as text in which every line is followed by CR LF, ready to be
/// written as it stands. Lines are only ever appended: text once made stays as it is. The
/// text is one block of memory, or a few when the lines of another list were taken over
/// with their memory (Adopt); lines are appended to the last.
class TOutputList {
public:
    size_t size() const { return starts_.size(); }
    bool empty() const { return starts_.empty(); }
    std::string_view operator[](size_t i) const;
    std::string_view back() const { return (*this)[size() - 1]; }
    void clear();
    void release();
    /// Room for this many more lines and bytes of text.
    void ReserveMore(size_t lines, size_t bytes) {
        starts_.reserve(starts_.size() + lines);
        text_.reserve(text_.size() + bytes);
    }
    /// Takes memory over for its text when it holds no lines yet and the memory is larger:
    /// pages already in use cost nothing to fill again, fresh ones must first be cleared.
    void Recycle(TByteBuffer&& memory) {
        if (starts_.empty() && memory.capacity() > text_.capacity()) {
            text_ = std::move(memory);
            text_.clear();
            text_.KeepOldBlocks(keepText_);
        }
        memory.release();
    }
    /// Appends the lines of other, taking its memory over: their text stays where it is.
    void Adopt(TOutputList&& other);
    /// While set, text already made stays where it is even when the list grows (until
    /// clear or release): it may be in the middle of being written out.
    void KeepText(bool keep) {
        keepText_ = keep;
        text_.KeepOldBlocks(keep);
    }
    void push_back(std::string_view line) {
        starts_.push_back(base_ + text_.size());
        text_.append(line);
        text_.append("\r\n");
    }

    /// Opens a line to be built in the buffer given; CloseLine ends it.
    TByteBuffer& OpenLine() {
        starts_.push_back(base_ + text_.size());
        return text_;
    }
    void CloseLine() { text_.append("\r\n"); }

    /// The size of the whole text, every line followed by CR LF.
    size_t TextSize() const { return base_ + text_.size(); }
    /// The whole text from a place in it on, as pieces in order.
    std::vector<std::string_view> TextFrom(size_t offset) const;
    std::vector<std::string> Lines() const;

    friend bool operator==(const TOutputList& list, const std::vector<std::string>& lines);

private:
    /// A block of text before the one lines are appended to.
    struct TPart {
        TByteBuffer text;
        size_t base;      // where its text starts in the whole
        size_t firstLine; // its first line
    };

    std::vector<TPart> parts_;
    TByteBuffer text_;     // the last block, which lines are appended to
    size_t base_ = 0;      // where it starts in the whole
    size_t firstLine_ = 0; // its first line
    bool keepText_ = false;
    // Where each line starts in the whole text.
    std::vector<size_t, THugeAllocator<size_t>> starts_;
};

} // namespace marnolt
