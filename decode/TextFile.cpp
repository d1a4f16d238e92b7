// Text files as 8-bit bytes: whole-file reads, line splitting, atomic saves, file names.
#include "TextFile.h"

#include "SharedText.h"
#include "Tables.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace marnolt {

namespace {

std::string Reason(int err) {
    return std::strerror(err);
}

// The temporary file of the latest save under way, for RemovePendingSave: a fixed buffer
// and a flag, which a signal handler may read.
char pendingName[PATH_MAX];
volatile std::sig_atomic_t pending = 0;

/// Forgets the pending name when it is this one.
void ForgetPending(const std::string& tempName) {
    if (pending != 0 && std::strcmp(pendingName, tempName.c_str()) == 0) {
        pending = 0;
    }
}

} // namespace

TFileReader::TFileReader(const std::string& fileName) : name_(fileName) {
    // Without O_NONBLOCK a named pipe would hold the run until something writes to it.
    fd_ = open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd_ < 0) {
        throw EFileError("Cannot open file \"" + fileName + "\". " + Reason(errno));
    }
    struct stat st {};
    int refusal = 0;
    if (fstat(fd_, &st) != 0) {
        refusal = errno;
    } else if (S_ISDIR(st.st_mode)) {
        refusal = EISDIR;
    }
    if (refusal != 0 || !S_ISREG(st.st_mode)) {
        close(fd_);
        throw EFileError("Cannot open file \"" + fileName + "\". " +
                         (refusal != 0 ? Reason(refusal) : "Not a regular file"));
    }
    size_ = st.st_size > 0 ? static_cast<size_t>(st.st_size) : 0;
}

TFileReader::~TFileReader() {
    close(fd_);
}

size_t TFileReader::Read(char* data, size_t size) {
    for (;;) {
        const ssize_t n = read(fd_, data, size);
        if (n >= 0) {
            return static_cast<size_t>(n);
        }
        if (errno != EINTR) {
            throw EFileError("Cannot read file \"" + name_ + "\". " + Reason(errno));
        }
    }
}

size_t TableRoomFor(const std::string& fileName) {
    constexpr uintmax_t kBytesPerEntry = 64;
    constexpr uintmax_t kMostEntries = uintmax_t{1} << 20;
    std::error_code error;
    const uintmax_t bytes = std::filesystem::file_size(fileName, error);
    return error ? 0 : static_cast<size_t>(std::min(bytes / kBytesPerEntry, kMostEntries));
}

size_t CountFileLines(const std::string& fileName) {
    // The texts are those that the lines are read from. In each, every LF ends a line, and
    // so does every CR that no LF follows; its last byte ends its last line, or that line
    // has no end: it counts either way.
    size_t lines = 0;
    ForEachFileText(fileName, [&lines](std::string_view text) {
        if (text.empty()) {
            return;
        }
        // A plain loop, which the compiler turns into wide compares. A text holds the line
        // ends of one block at most (what came before them is a line not yet ended), so 32
        // bits count them.
        uint32_t ends = 0;
        for (size_t k = 0; k + 1 < text.size(); ++k) {
            const uint8_t isFeed = text[k] == '\n';
            const uint8_t isReturn = text[k] == '\r';
            const uint8_t noFeedBehind = text[k + 1] != '\n';
            ends += isFeed | (isReturn & noFeedBehind);
        }
        lines += ends + 1;
    });
    return lines;
}

TSaveFile::~TSaveFile() {
    if (fd_ >= 0) {
        close(fd_);
    }
    if (!tempName_.empty()) {
        ForgetPending(tempName_);
        unlink(tempName_.c_str());
    }
}

void RemovePendingSave() noexcept {
    if (pending != 0) {
        unlink(pendingName);
    }
}

void TSaveFile::Fail(int err) {
    if (error_ == 0) {
        error_ = err == 0 ? EIO : err;
    }
}

void TSaveFile::Open() {
    struct stat old {};
    struct stat link {};
    const bool linked = lstat(name_.c_str(), &link) == 0 && S_ISLNK(link.st_mode);
    target_ = name_;
    if (stat(name_.c_str(), &old) == 0) {
        if (S_ISDIR(old.st_mode)) {
            Fail(EISDIR);
            return;
        }
        if (!S_ISREG(old.st_mode)) {
            OpenInPlace(); // a device or a pipe is written into, never replaced
            return;
        }
        mode_ = old.st_mode & 07777;
        // Through a link the file it names is replaced; the link stays.
        if (char* const real = linked ? realpath(name_.c_str(), nullptr) : nullptr) {
            target_ = real;
            std::free(real);
        }
    } else if (linked) {
        OpenInPlace(); // a link to nothing yet: the file is made where it points
        return;
    } else {
        const mode_t mask = umask(0);
        umask(mask);
        mode_ = 0666 & ~mask;
    }
    // The temporary name is the file's own with six random characters behind it, cut
    // short where needed: a file name of the longest length a directory allows must not
    // make the save fail.
    const size_t start = text::FileNameStart(target_);
    std::string temp = target_.substr(0, std::min(target_.size(), start + NAME_MAX - 7));
    temp += ".XXXXXX";
    // A stop signal between the file's making and its noting as pending would leave it
    // behind: the signals wait until both are done.
    sigset_t stops;
    sigset_t before;
    sigemptyset(&stops);
    sigaddset(&stops, SIGINT);
    sigaddset(&stops, SIGTERM);
    sigaddset(&stops, SIGHUP);
    sigprocmask(SIG_BLOCK, &stops, &before);
    fd_ = mkstemp(temp.data());
    const int made = errno;
    if (fd_ >= 0 && temp.size() < sizeof pendingName) {
        pending = 0;
        std::memcpy(pendingName, temp.c_str(), temp.size() + 1);
        pending = 1;
    }
    sigprocmask(SIG_SETMASK, &before, nullptr);
    if (fd_ < 0) {
        Fail(made);
        return;
    }
    tempName_ = std::move(temp);
}

void TSaveFile::OpenInPlace() {
    inPlace_ = true;
    fd_ = open(name_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd_ < 0) {
        Fail(errno);
    }
}

void TSaveFile::Write(std::string_view text) {
    if (fd_ < 0 && error_ == 0) {
        Open();
    }
    for (size_t done = 0; error_ == 0 && done < text.size();) {
        const ssize_t put = write(fd_, text.data() + done, text.size() - done);
        if (put < 0 && errno == EINTR) {
            continue;
        }
        if (put <= 0) {
            Fail(put < 0 ? errno : EIO);
        } else {
            done += static_cast<size_t>(put);
        }
    }
}

void TSaveFile::Commit() {
    Write({}); // an empty file is made too
    if (fd_ >= 0) {
        if (!inPlace_) {
            fchmod(fd_, static_cast<mode_t>(mode_));
        }
        if (close(fd_) != 0) {
            Fail(errno);
        }
        fd_ = -1;
    }
    if (error_ == 0 && !inPlace_ && std::rename(tempName_.c_str(), target_.c_str()) != 0) {
        Fail(errno);
    }
    if (error_ == 0) {
        // Forgotten only now, so that no moment is left when a stop would keep the
        // temporary file; once renamed, its old name names nothing.
        ForgetPending(tempName_);
    }
    if (error_ != 0) {
        throw EFileError("Cannot create file \"" + name_ + "\". " + Reason(error_));
    }
    tempName_.clear(); // the file has its name: nothing to remove
}

void SaveText(const std::string& fileName, std::string_view text) {
    TSaveFile file(fileName);
    file.Write(text);
    file.Commit();
}

bool FileExists(const std::string& fileName) {
    struct stat st {};
    return stat(fileName.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string_view ListingProblem(const std::string& fileName) {
    struct stat st {};
    return stat(fileName.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? kListFileIsFolder
                                                                   : kListFileMissing;
}

std::string ExtractFileExt(const std::string& fileName) {
    const size_t start = text::FileNameStart(fileName);
    const auto dot = fileName.find_last_of('.');
    if (dot == std::string::npos || dot < start) {
        return {};
    }
    return fileName.substr(dot);
}

std::string ChangeFileExt(const std::string& fileName, std::string_view ext) {
    const size_t start = text::FileNameStart(fileName);
    const auto dot = fileName.find_last_of('.');
    std::string base =
        (dot == std::string::npos || dot < start) ? fileName : fileName.substr(0, dot);
    base += ext;
    return base;
}

} // namespace marnolt
