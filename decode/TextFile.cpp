// Text files as 8-bit bytes: whole-file reads, line splitting, atomic saves, file names.
#include "TextFile.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace marnolt {

namespace {

std::string Reason(int err) {
    return std::strerror(err);
}

size_t FileNamePartStart(const std::string& fileName) {
    const auto slash = fileName.find_last_of('/');
    return slash == std::string::npos ? 0 : slash + 1;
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

TByteBuffer ReadWholeFile(const std::string& fileName) {
    TFileReader file(fileName);
    // One byte more than the file's size, so that a file that has not grown is read in
    // one go and its end seen at once.
    TByteBuffer text(file.Size() > 0 ? file.Size() + 1 : 4096, '\0');
    size_t got = 0;
    for (;;) {
        if (got == text.size()) {
            text.resize(text.size() * 2);
        }
        const size_t n = file.Read(text.data() + got, text.size() - got);
        if (n == 0) {
            break;
        }
        got += n;
    }
    text.resize(WithoutEndMarks(std::string_view(text.data(), got)).size());
    return text;
}

void LoadLines(const std::string& fileName, TByteBuffer& text, TLineViews& lines) {
    lines.clear();
    text = ReadWholeFile(fileName);
    const std::string_view all = text;
    lines.reserve(all.size() / 16 + 16);
    ForEachLine(all, [&](std::string_view line) { lines.push_back(line); });
}

void SaveText(const std::string& fileName, std::string_view text) {
    const auto fail = [&](int err) {
        throw EFileError("Cannot create file \"" + fileName + "\". " + Reason(err));
    };
    struct stat old {};
    mode_t mode = 0;
    if (stat(fileName.c_str(), &old) == 0) {
        if (S_ISDIR(old.st_mode)) {
            fail(EISDIR);
        }
        mode = old.st_mode & 07777;
    } else {
        const mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }

    // The temporary name is the file's own with six random characters behind it, cut
    // short where needed: a file name of the longest length a directory allows must not
    // make the save fail.
    const size_t start = FileNamePartStart(fileName);
    std::string tempName = fileName.substr(0, std::min(fileName.size(), start + NAME_MAX - 7));
    tempName += ".XXXXXX";
    const int fd = mkstemp(tempName.data());
    if (fd < 0) {
        fail(errno);
    }
    bool ok = true;
    int err = 0;
    for (size_t done = 0; ok && done < text.size();) {
        const ssize_t put = write(fd, text.data() + done, text.size() - done);
        if (put < 0 && errno == EINTR) {
            continue;
        }
        if (put <= 0) {
            ok = false;
            err = put < 0 ? errno : EIO;
        } else {
            done += static_cast<size_t>(put);
        }
    }
    fchmod(fd, mode);
    if (close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (ok && std::rename(tempName.c_str(), fileName.c_str()) != 0) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        unlink(tempName.c_str());
        fail(err == 0 ? EIO : err);
    }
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
