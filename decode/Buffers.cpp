// Byte buffers for whole files and for the output being built.
#include "Buffers.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <sys/mman.h>

namespace marnolt {

namespace {

constexpr size_t kMapAbove = size_t{4} << 20;
constexpr size_t kHugePage = size_t{2} << 20;

void Free(char* data, size_t capacity, bool mapped) {
    if (data == nullptr) {
        return;
    }
    if (mapped) {
        munmap(data, capacity);
    } else {
        std::free(data);
    }
}

} // namespace

TByteBuffer::~TByteBuffer() {
    Free(data_, capacity_, mapped_);
    FreeOldBlocks();
}

TByteBuffer::TByteBuffer(TByteBuffer&& other) noexcept
    : data_(other.data_), size_(other.size_), capacity_(other.capacity_), mapped_(other.mapped_),
      keepOld_(other.keepOld_), old_(std::move(other.old_)) {
    other.data_ = nullptr;
    other.size_ = other.capacity_ = 0;
    other.mapped_ = false;
    other.old_.clear();
}

TByteBuffer& TByteBuffer::operator=(TByteBuffer&& other) noexcept {
    if (this != &other) {
        Free(data_, capacity_, mapped_);
        FreeOldBlocks();
        data_ = other.data_;
        size_ = other.size_;
        capacity_ = other.capacity_;
        mapped_ = other.mapped_;
        keepOld_ = other.keepOld_;
        old_ = std::move(other.old_);
        other.data_ = nullptr;
        other.size_ = other.capacity_ = 0;
        other.mapped_ = false;
        other.old_.clear();
    }
    return *this;
}

void TByteBuffer::release() {
    Free(data_, capacity_, mapped_);
    FreeOldBlocks();
    data_ = nullptr;
    size_ = capacity_ = 0;
    mapped_ = false;
}

void TByteBuffer::FreeOldBlocks() noexcept {
    for (const Block& block : old_) {
        Free(block.data, block.capacity, block.mapped);
    }
    old_.clear();
}

void TByteBuffer::Grow(size_t atLeast) {
    size_t capacity = std::max({atLeast, capacity_ + capacity_ / 2, size_t{256}});
    if (keepOld_ && data_ != nullptr) {
        old_.reserve(old_.size() + 1); // before anything moves, so that nothing is lost
    }
    if (capacity < kMapAbove && keepOld_ && data_ != nullptr) {
        void* grown = std::malloc(capacity);
        if (grown == nullptr) {
            throw std::bad_alloc();
        }
        std::memcpy(grown, data_, size_);
        old_.push_back({data_, capacity_, mapped_});
        data_ = static_cast<char*>(grown);
        capacity_ = capacity;
        mapped_ = false;
        return;
    }
    if (capacity < kMapAbove) {
        void* grown = std::realloc(data_, capacity);
        if (grown == nullptr) {
            throw std::bad_alloc();
        }
        data_ = static_cast<char*>(grown);
        capacity_ = capacity;
        return;
    }
    capacity = (capacity + kHugePage - 1) / kHugePage * kHugePage;
    if (mapped_ && !keepOld_) {
        // The pages already there move with the mapping: nothing is copied or zeroed again.
        void* moved = mremap(data_, capacity_, capacity, MREMAP_MAYMOVE);
        if (moved != MAP_FAILED) {
            madvise(moved, capacity, MADV_HUGEPAGE);
            data_ = static_cast<char*>(moved);
            capacity_ = capacity;
            return;
        }
    }
    void* mapped =
        mmap(nullptr, capacity, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) {
        throw std::bad_alloc();
    }
    madvise(mapped, capacity, MADV_HUGEPAGE); // advice only: fine where it is not taken
    if (size_ > 0) {
        std::memcpy(mapped, data_, size_);
    }
    if (keepOld_ && data_ != nullptr) {
        old_.push_back({data_, capacity_, mapped_});
    } else {
        Free(data_, capacity_, mapped_);
    }
    data_ = static_cast<char*>(mapped);
    capacity_ = capacity;
    mapped_ = true;
}

void* AllocateLarge(size_t bytes) {
    if (bytes < kMapAbove) {
        void* data = std::malloc(bytes == 0 ? 1 : bytes);
        if (data == nullptr) {
            throw std::bad_alloc();
        }
        return data;
    }
    const size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    void* data = mmap(nullptr, rounded, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (data == MAP_FAILED) {
        throw std::bad_alloc();
    }
    madvise(data, rounded, MADV_HUGEPAGE);
    return data;
}

void FreeLarge(void* data, size_t bytes) noexcept {
    if (bytes < kMapAbove) {
        std::free(data);
    } else {
        munmap(data, (bytes + kHugePage - 1) / kHugePage * kHugePage);
    }
}

std::string_view TOutputList::operator[](size_t i) const {
    const size_t next = i + 1 < starts_.size() ? starts_[i + 1] : TextSize();
    if (i >= firstLine_) {
        return text_.view().substr(starts_[i] - base_, next - starts_[i] - 2);
    }
    // The block holding the line: the last that starts at or before it.
    auto part = parts_.end();
    do {
        --part;
    } while (part->firstLine > i);
    const size_t end = std::min(next, part->base + part->text.size());
    return part->text.view().substr(starts_[i] - part->base, end - starts_[i] - 2);
}

void TOutputList::clear() {
    parts_.clear();
    text_.clear();
    base_ = 0;
    firstLine_ = 0;
    starts_.clear();
}

void TOutputList::release() {
    std::vector<TPart>().swap(parts_);
    text_.release();
    base_ = 0;
    firstLine_ = 0;
    starts_ = {};
}

void TOutputList::Adopt(TOutputList&& other) {
    if (other.empty()) {
        other.release();
        return;
    }
    const size_t base = TextSize();
    const size_t lines = size();
    starts_.reserve(lines + other.size());
    for (const size_t start : other.starts_) {
        starts_.push_back(base + start);
    }
    // The block appended to so far, unless it holds nothing, goes before the other's.
    if (!text_.empty()) {
        parts_.push_back({std::move(text_), base_, firstLine_});
    }
    for (TPart& part : other.parts_) {
        parts_.push_back({std::move(part.text), base + part.base, lines + part.firstLine});
    }
    text_ = std::move(other.text_);
    text_.KeepOldBlocks(keepText_);
    base_ = base + other.base_;
    firstLine_ = lines + other.firstLine_;
    other.release();
}

std::vector<std::string_view> TOutputList::TextFrom(size_t offset) const {
    std::vector<std::string_view> pieces;
    for (const TPart& part : parts_) {
        const size_t end = part.base + part.text.size();
        if (offset < end) {
            pieces.push_back(part.text.view().substr(offset - part.base));
            offset = end;
        }
    }
    if (offset < TextSize()) {
        pieces.push_back(text_.view().substr(offset - base_));
    }
    return pieces;
}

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
