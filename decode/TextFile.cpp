// Text files as 8-bit bytes: whole-file reads, line splitting, atomic saves, file names.
#include "TextFile.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace marnolt {

namespace {

std::string Reason(int err) {
    return std::strerror(err);
}

class FdCloser {
public:
    explicit FdCloser(int fd) : fd_(fd) {}
    ~FdCloser() { close(fd_); }
    FdCloser(const FdCloser&) = delete;
    FdCloser& operator=(const FdCloser&) = delete;

private:
    int fd_;
};

size_t FileNamePartStart(const std::string& fileName) {
    const auto slash = fileName.find_last_of('/');
    return slash == std::string::npos ? 0 : slash + 1;
}

} // namespace

TByteBuffer ReadWholeFile(const std::string& fileName) {
    // Without O_NONBLOCK a named pipe would hold the run until something writes to it.
    const int fd = open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        throw EFileError("Cannot open file \"" + fileName + "\". " + Reason(errno));
    }
    FdCloser closer(fd);
    struct stat st {};
    if (fstat(fd, &st) != 0) {
        throw EFileError("Cannot open file \"" + fileName + "\". " + Reason(errno));
    }
    if (S_ISDIR(st.st_mode)) {
        throw EFileError("Cannot open file \"" + fileName + "\". " + Reason(EISDIR));
    }
    if (!S_ISREG(st.st_mode)) {
        throw EFileError("Cannot open file \"" + fileName + "\". Not a regular file");
    }
    // One byte more than the file's size, so that a file that has not grown is read in
    // one go and its end seen at once.
    TByteBuffer text;
    text.reserve(st.st_size > 0 ? static_cast<size_t>(st.st_size) + 1 : 4096);
    for (;;) {
        if (text.size() == text.capacity()) {
            text.reserve(text.capacity() * 2);
        }
        const ssize_t got = read(fd, text.data() + text.size(), text.capacity() - text.size());
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw EFileError("Cannot read file \"" + fileName + "\". " + Reason(errno));
        }
        if (got == 0) {
            break;
        }
        text.resize(text.size() + static_cast<size_t>(got));
    }
    // DOS editors ended a text file with Ctrl-Z; it marks the end, it is no line.
    size_t size = text.size();
    while (size > 0 && text.data()[size - 1] == '\x1A') {
        --size;
    }
    text.resize(size);
    return text;
}

void LoadLines(const std::string& fileName, TByteBuffer& text, TLineViews& lines) {
    lines.clear();
    text = ReadWholeFile(fileName);
    const std::string_view all = text.view();
    lines.reserve(all.size() / 16 + 16);
    ForEachLine(all, [&](std::string_view line) { lines.push_back(line); });
}

namespace {

/// The temporary file that a save writes before renaming it over the file itself.
struct TempFile {
    int fd = -1;
    std::string name;
    mode_t mode = 0; // what the file gets: the mode of the file it replaces, if any
    int error = 0;   // why it could not be made
};

TempFile OpenTemp(const std::string& fileName) {
    TempFile temp;
    struct stat old {};
    if (stat(fileName.c_str(), &old) == 0) {
        if (S_ISDIR(old.st_mode)) {
            temp.error = EISDIR;
            return temp;
        }
        temp.mode = old.st_mode & 07777;
    } else {
        const mode_t mask = umask(0);
        umask(mask);
        temp.mode = 0666 & ~mask;
    }
    // The temporary name is the file's own with six random characters behind it, cut
    // short where needed: a file name of the longest length a directory allows must not
    // make the save fail.
    const size_t start = FileNamePartStart(fileName);
    temp.name = fileName.substr(0, std::min(fileName.size(), start + NAME_MAX - 7));
    temp.name += ".XXXXXX";
    temp.fd = mkstemp(temp.name.data());
    if (temp.fd < 0) {
        temp.error = errno;
    }
    return temp;
}

/// Writes all of text; gives 0 or the reason it could not.
int WriteAll(int fd, std::string_view text) {
    for (size_t done = 0; done < text.size();) {
        const ssize_t put = write(fd, text.data() + done, text.size() - done);
        if (put < 0 && errno == EINTR) {
            continue;
        }
        if (put <= 0) {
            return put < 0 ? errno : EIO;
        }
        done += static_cast<size_t>(put);
    }
    return 0;
}

/// Closes the temporary file and puts it in the file's place when all went well (error is
/// 0), or removes it; throws the reason of the first failure.
void FinishTemp(TempFile& temp, const std::string& fileName, int error) {
    if (temp.fd >= 0) {
        fchmod(temp.fd, temp.mode);
        if (close(temp.fd) != 0 && error == 0) {
            error = errno;
        }
        temp.fd = -1;
        if (error == 0 && std::rename(temp.name.c_str(), fileName.c_str()) != 0) {
            error = errno;
        }
        if (error != 0) {
            unlink(temp.name.c_str());
        }
    }
    if (error != 0) {
        throw EFileError("Cannot create file \"" + fileName + "\". " + Reason(error));
    }
}

} // namespace

struct TSaveStream::State {
    /// A part of the file: bytes the caller keeps, or a copy of its own.
    struct Part {
        std::string_view bytes;
        std::string owned;
    };

    TempFile temp;
    std::thread writer;
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<Part> queue; // what the writer has still to write, in order
    bool closing = false;
    int error = 0; // the first failure of a write

    void Write(std::string_view bytes) {
        if (error == 0) {
            error = WriteAll(temp.fd, bytes);
        }
    }

    // Written bytes go to the disk from time to time as the file is made: replacing a
    // file would otherwise send all of the new one at once when it is renamed into place.
    off_t written = 0;
    off_t sent = 0;
    void StartWriteback(size_t bytes) {
        constexpr off_t kSendEvery = off_t{8} << 20;
        written += static_cast<off_t>(bytes);
#if defined(__linux__)
        if (written - sent >= kSendEvery) {
            sync_file_range(temp.fd, sent, written - sent, SYNC_FILE_RANGE_WRITE);
            sent = written;
        }
#endif
    }
};

TSaveStream::TSaveStream(const std::string& fileName) : fileName_(fileName), state_(new State) {
    State& st = *state_;
    st.temp = OpenTemp(fileName);
    if (st.temp.error != 0) {
        st.error = st.temp.error;
        return;
    }
    try {
        st.writer = std::thread([&st] {
            std::unique_lock lock(st.mutex);
            for (;;) {
                st.changed.wait(lock, [&st] { return !st.queue.empty() || st.closing; });
                if (st.queue.empty()) {
                    return;
                }
                // The front part stays where it is while parts are added behind it.
                const State::Part& part = st.queue.front();
                const std::string_view bytes = part.owned.empty() ? part.bytes : part.owned;
                if (st.error == 0) {
                    lock.unlock();
                    const int error = WriteAll(st.temp.fd, bytes);
                    st.StartWriteback(bytes.size());
                    lock.lock();
                    st.error = st.error != 0 ? st.error : error;
                }
                st.queue.pop_front();
                st.changed.notify_all();
            }
        });
    } catch (const std::system_error&) {
        // No thread to be had: the parts are written as they come.
    }
}

TSaveStream::~TSaveStream() {
    State& st = *state_;
    if (st.writer.joinable()) {
        {
            const std::lock_guard lock(st.mutex);
            st.closing = true;
            st.error = st.error != 0 ? st.error : ECANCELED; // what is still queued is dropped
        }
        st.changed.notify_all();
        st.writer.join();
    }
    if (st.temp.fd >= 0) {
        close(st.temp.fd);
        unlink(st.temp.name.c_str());
    }
}

void TSaveStream::Queue(std::string_view bytes, bool copy) {
    State& st = *state_;
    if (st.temp.fd < 0 || bytes.empty()) {
        return;
    }
    if (!st.writer.joinable()) {
        st.Write(bytes);
        return;
    }
    {
        const std::lock_guard lock(st.mutex);
        State::Part& part = st.queue.emplace_back();
        if (copy) {
            part.owned.assign(bytes);
        } else {
            part.bytes = bytes;
        }
    }
    st.changed.notify_all();
}

void TSaveStream::Put(std::string_view bytes) {
    Queue(bytes, true);
}

void TSaveStream::PutView(std::string_view bytes) {
    Queue(bytes, false);
}

void TSaveStream::Commit() {
    State& st = *state_;
    if (st.writer.joinable()) {
        {
            const std::lock_guard lock(st.mutex);
            st.closing = true;
        }
        st.changed.notify_all();
        st.writer.join();
    }
    FinishTemp(st.temp, fileName_, st.error);
}

bool FileExists(const std::string& fileName) {
    struct stat st {};
    return stat(fileName.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string ExtractFileExt(const std::string& fileName) {
    const size_t start = FileNamePartStart(fileName);
    const auto dot = fileName.find_last_of('.');
    if (dot == std::string::npos || dot < start) {
        return {};
    }
    return fileName.substr(dot);
}

std::string ChangeFileExt(const std::string& fileName, std::string_view ext) {
    const size_t start = FileNamePartStart(fileName);
    const auto dot = fileName.find_last_of('.');
    std::string base =
        (dot == std::string::npos || dot < start) ? fileName : fileName.substr(0, dot);
    base += ext;
    return base;
}

} // namespace marnolt
