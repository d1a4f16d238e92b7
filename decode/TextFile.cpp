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

class FileCloser {
public:
    explicit FileCloser(std::FILE* f) : f_(f) {}
    ~FileCloser() {
        if (f_ != nullptr) {
            std::fclose(f_);
        }
    }
    FileCloser(const FileCloser&) = delete;
    FileCloser& operator=(const FileCloser&) = delete;

private:
    std::FILE* f_;
};

size_t FileNamePartStart(const std::string& fileName) {
    const auto slash = fileName.find_last_of('/');
    return slash == std::string::npos ? 0 : slash + 1;
}

} // namespace

std::string ReadWholeFile(const std::string& fileName) {
    std::FILE* f = std::fopen(fileName.c_str(), "rb");
    if (f == nullptr) {
        throw EFileError("Cannot open file \"" + fileName + "\". " + Reason(errno));
    }
    FileCloser closer(f);
    std::string text;
    struct stat st {};
    if (fstat(fileno(f), &st) == 0 && S_ISDIR(st.st_mode)) {
        throw EFileError("Cannot open file \"" + fileName + "\". " + Reason(EISDIR));
    }
    // The first read asks for one byte more than the file's size, so a file that has not
    // grown is read in one go; a small file must not cost a large zeroed buffer.
    constexpr size_t kBlock = 1 << 20;
    size_t block = st.st_size > 0 ? static_cast<size_t>(st.st_size) + 1 : 4096;
    size_t used = 0;
    for (;;) {
        text.resize(used + block);
        const size_t got = std::fread(text.data() + used, 1, block, f);
        used += got;
        if (got < block) {
            break;
        }
        block = kBlock;
    }
    text.resize(used);
    if (std::ferror(f) != 0) {
        throw EFileError("Cannot read file \"" + fileName + "\". " + Reason(errno));
    }
    // DOS editors ended a text file with Ctrl-Z; it marks the end, it is no line.
    while (!text.empty() && text.back() == '\x1A') {
        text.pop_back();
    }
    return text;
}

void LoadLines(const std::string& fileName, TStringList& list) {
    const std::string text = ReadWholeFile(fileName);
    list.clear();
    ForEachLine(text, [&](std::string_view line) { list.emplace_back(line); });
}

void SaveLines(const std::string& fileName, const TStringList& list) {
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
    std::FILE* f = fdopen(fd, "wb");
    if (f == nullptr) {
        const int err = errno;
        close(fd);
        unlink(tempName.c_str());
        fail(err);
    }
    std::string block;
    constexpr size_t kBlock = 1 << 20;
    block.reserve(kBlock + 4096);
    bool ok = true;
    for (const auto& line : list) {
        block += line;
        block += "\r\n";
        if (block.size() >= kBlock) {
            ok = ok && std::fwrite(block.data(), 1, block.size(), f) == block.size();
            block.clear();
        }
    }
    ok = ok && std::fwrite(block.data(), 1, block.size(), f) == block.size();
    int err = ok ? 0 : errno;
    ok = ok && std::fflush(f) == 0;
    if (!ok && err == 0) {
        err = errno;
    }
    fchmod(fileno(f), mode);
    if (std::fclose(f) != 0 && ok) {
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
