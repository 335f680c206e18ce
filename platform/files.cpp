#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <string>

namespace rookvale::platform {

std::uint32_t windowsErrorFromErrno(int err) {
    switch (err) {
        case 0: return error::kSuccess;
        case ENOENT: return error::kFileNotFound;
        case ENOTDIR:
        case ENAMETOOLONG:
        case ELOOP: return error::kPathNotFound;
        case EACCES:
        case EPERM:
        case EROFS:
        case EISDIR: return error::kAccessDenied;
        case EEXIST: return error::kAlreadyExists;
        case ENOTEMPTY: return error::kDirNotEmpty;
        case ENOSPC:
        case EDQUOT: return error::kDiskFull;
        case EBUSY:
        case ETXTBSY: return error::kSharingViolation;
        case EIO: return error::kWriteFault;
        default: return error::kGeneralFailure;
    }
}

namespace {

// readRegularFile for `path`, relative to the folder `dirFd` (or AT_FDCWD).
std::optional<std::string> readRegularFileAt(int dirFd, const char* path) {
    const int fd = ::openat(dirFd, path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return std::nullopt;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    // One byte more than the file holds: a read that comes back short has
    // reached the end, so a file that did not grow takes a single read.
    std::string content;
    content.resize(static_cast<std::size_t>(info.st_size) + 1);
    std::size_t filled = 0;
    for (;;) {
        const ssize_t got = ::read(fd, content.data() + filled, content.size() - filled);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            ::close(fd);
            return std::nullopt;
        }
        if (got == 0) break;
        filled += static_cast<std::size_t>(got);
        if (filled < content.size()) break;
        content.resize(content.size() + 4096);  // the file grew
    }
    ::close(fd);
    content.resize(filled);
    return content;
}

}  // namespace

std::optional<std::string> readRegularFile(const std::filesystem::path& file) {
    return readRegularFileAt(AT_FDCWD, file.c_str());
}

OpenFolder::OpenFolder(const std::filesystem::path& folder)
    // Only a handle to open files by: the folder needs no read permission,
    // as with a path.
    : fd_(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC)) {}

OpenFolder::~OpenFolder() {
    if (fd_ >= 0) ::close(fd_);
}

std::optional<std::string> OpenFolder::readRegularFile(const std::filesystem::path& relative) const {
    if (fd_ < 0) return std::nullopt;
    return readRegularFileAt(fd_, relative.c_str());
}

std::optional<std::vector<DirEntry>> listDirectory(const std::filesystem::path& folder) {
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return std::nullopt;
    std::vector<DirEntry> entries;
    const int dirFd = ::dirfd(dir);
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..") continue;
        unsigned char type = entry->d_type;
        if (type == DT_UNKNOWN) {  // some file systems leave the kind open
            struct stat info {};
            if (::fstatat(dirFd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0)
                type = S_ISDIR(info.st_mode) ? DT_DIR : S_ISLNK(info.st_mode) ? DT_LNK : DT_REG;
        }
        entries.push_back(DirEntry{std::string(name), type == DT_DIR, type == DT_LNK});
    }
    ::closedir(dir);
    return entries;
}

namespace {

// A name for a temporary file beside `file` that no other writer of this
// process or another one picks at the same moment.
std::filesystem::path temporarySibling(const std::filesystem::path& file) {
    static std::atomic<unsigned> counter{0};
    const auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
    std::string name = ".";
    for (const auto& part : {file.filename().string(), std::string(".tmp"), std::to_string(::getpid()),
                             std::string("_"), std::to_string(counter++), std::string("_"),
                             std::to_string(ticks & 0xFFFFFF)})
        name.append(part);
    return file.parent_path() / name;
}

std::uint32_t writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t put = ::write(fd, bytes.data(), bytes.size());
        if (put < 0 && errno == EINTR) continue;
        if (put < 0) return windowsErrorFromErrno(errno);
        bytes.remove_prefix(static_cast<std::size_t>(put));
    }
    return error::kSuccess;
}

// Creates a new temporary file beside `file`, lets `fill` write it, flushes
// it to disk and moves it to `file` (replacing it only when `replace`). On
// any failure the temporary file is removed and `file` is left as it was.
template <typename Fill>
std::uint32_t writeThroughTemporary(const std::filesystem::path& file, bool replace, Fill fill) {
    const std::filesystem::path temp = temporarySibling(file);
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        const int err = errno;
        // A missing folder reads as "path not found", as CreateFile reports it.
        return err == ENOENT ? error::kPathNotFound : windowsErrorFromErrno(err);
    }
    std::uint32_t code = fill(fd);
    if (code == error::kSuccess && ::fsync(fd) != 0) code = windowsErrorFromErrno(errno);
    if (::close(fd) != 0 && code == error::kSuccess) code = windowsErrorFromErrno(errno);
    if (code == error::kSuccess) {
        if (replace) {
            if (::rename(temp.c_str(), file.c_str()) != 0) code = windowsErrorFromErrno(errno);
        } else if (::link(temp.c_str(), file.c_str()) != 0) {  // fails when the target exists
            code = errno == EEXIST ? error::kFileExists : windowsErrorFromErrno(errno);
        }
    }
    if (code != error::kSuccess || !replace) ::unlink(temp.c_str());
    return code;
}

}  // namespace

std::uint32_t writeFileAtomically(const std::filesystem::path& file, std::string_view bytes) {
    return writeThroughTemporary(file, true, [&](int fd) { return writeAll(fd, bytes); });
}

std::uint32_t copyFile(const std::filesystem::path& from, const std::filesystem::path& to, bool overwrite) {
    const int in = ::open(from.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (in < 0) return windowsErrorFromErrno(errno);
    struct stat info {};
    if (::fstat(in, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(in);
        return error::kAccessDenied;
    }
    if (!overwrite && ::access(to.c_str(), F_OK) == 0) {
        ::close(in);
        return error::kFileExists;
    }
    const std::uint32_t code = writeThroughTemporary(to, overwrite, [&](int out) {
        char buffer[1 << 16];
        for (;;) {
            const ssize_t got = ::read(in, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) return windowsErrorFromErrno(errno);
            if (got == 0) return error::kSuccess;
            if (const std::uint32_t put = writeAll(out, std::string_view(buffer, static_cast<std::size_t>(got))))
                return put;
        }
    });
    ::close(in);
    return code;
}

}  // namespace rookvale::platform
