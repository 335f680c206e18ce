#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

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
        case EROFS: return error::kAccessDenied;
        case EISDIR: return error::kDirectory;
        case EEXIST: return error::kAlreadyExists;
        case ENOTEMPTY: return error::kDirNotEmpty;
        case ENOSPC:
        case EDQUOT: return error::kDiskFull;
        case EBUSY:
        case ETXTBSY: return error::kSharingViolation;
        case EIO: return error::kWriteFault;
        case EFBIG: return error::kFileTooLarge;
        default: return error::kGeneralFailure;
    }
}

namespace {

constexpr int kReadFlags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;

// Reads the open file `fd` into `content` from its start until a read comes
// back short: the end of a file that did not grow meanwhile. `content`'s
// size on entry is the room for the first read; whenever a read fills the
// room, `whenFull(content)` says whether to go on (and may make room
// itself), else the room grows. The bytes read; nothing on a read error or
// when `whenFull` refuses.
template <class WhenFull>
std::optional<std::size_t> readUntilShort(int fd, std::string& content, WhenFull whenFull) {
    std::size_t filled = 0;
    for (;;) {
        if (filled == content.size()) {
            if (!whenFull(content)) return std::nullopt;
            if (filled == content.size()) content.resize(content.size() + std::max<std::size_t>(content.size(), 4096));
        }
        const ssize_t got = ::read(fd, content.data() + filled, content.size() - filled);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return std::nullopt;
        filled += static_cast<std::size_t>(got);
        if (filled < content.size()) return filled;
    }
}

// The size of the open file `fd` when it is a regular file.
std::optional<std::size_t> regularFileSize(int fd) {
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    return static_cast<std::size_t>(info.st_size);
}

// readRegularFile for `path`, relative to the folder `dirFd` (or AT_FDCWD).
std::optional<std::string> readRegularFileAt(int dirFd, const char* path) {
    const int fd = ::openat(dirFd, path, kReadFlags);
    if (fd < 0) return std::nullopt;
    const auto size = regularFileSize(fd);
    std::optional<std::size_t> filled;
    std::string content;
    if (size) {
        // One byte more than the file holds: a read that comes back short has
        // reached the end, so a file that did not grow takes a single read.
        content.resize(*size + 1);
        filled = readUntilShort(fd, content, [](std::string&) { return true; });
    }
    ::close(fd);
    if (!filled) return std::nullopt;
    content.resize(*filled);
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

std::optional<std::string_view> OpenFolder::readFile(std::initializer_list<std::string_view> parts) {
    if (fd_ < 0) return std::nullopt;
    path_.clear();
    for (const std::string_view part : parts) path_.append(path_.empty() ? "" : "/").append(part);
    const int fd = ::openat(fd_, path_.c_str(), kReadFlags);
    if (fd < 0) return std::nullopt;
    constexpr std::size_t kBuffer = 64 * 1024;
    if (content_.size() < kBuffer) content_.resize(kBuffer);
    bool looked = false;
    const auto filled = readUntilShort(fd, content_, [&](std::string& content) {
        if (looked) return true;
        looked = true;
        // A file that fills the buffer: only a regular one is read on, so
        // a device that never ends is not read at all.
        const auto size = regularFileSize(fd);
        if (size && *size >= content.size()) content.resize(*size + 1);
        return size.has_value();
    });
    ::close(fd);
    if (!filled) return std::nullopt;
    return std::string_view(content_.data(), *filled);
}

namespace {

// Calls `visit(folderFd, entry)` for every entry of `folder` but "." and
// "..", in the order the system lists them; false when the listing cannot
// start.
template <class Visit>
bool forEachEntry(const std::filesystem::path& folder, Visit visit) {
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return false;
    const int dirFd = ::dirfd(dir);
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..") continue;
        visit(dirFd, *entry);
    }
    ::closedir(dir);
    return true;
}

}  // namespace

EntryKind entryKind(int folderFd, const char* name, unsigned char listedType) {
    if (listedType == DT_UNKNOWN) {  // some file systems leave the kind open
        struct stat info {};
        if (::fstatat(folderFd, name, &info, AT_SYMLINK_NOFOLLOW) != 0) return {false, false};
        return {S_ISDIR(info.st_mode), S_ISLNK(info.st_mode)};
    }
    return {listedType == DT_DIR, listedType == DT_LNK};
}

std::optional<std::vector<DirEntry>> listDirectory(const std::filesystem::path& folder) {
    std::vector<DirEntry> entries;
    const bool listed = forEachEntry(folder, [&](int dirFd, const dirent& entry) {
        const EntryKind kind = entryKind(dirFd, entry.d_name, entry.d_type);
        entries.push_back(DirEntry{entry.d_name, kind.isDirectory, kind.isSymlink});
    });
    if (!listed) return std::nullopt;
    return entries;
}

std::optional<std::vector<std::string>> listDirectoryNames(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    if (!forEachEntry(folder, [&](int, const dirent& entry) { names.emplace_back(entry.d_name); })) return std::nullopt;
    return names;
}

std::string errorText(std::uint32_t code) {
    // The errno whose text describes each code best.
    int err = EIO;
    switch (code) {
        case error::kSuccess: err = 0; break;
        case error::kFileNotFound:
        case error::kPathNotFound: err = ENOENT; break;
        case error::kAccessDenied: err = EACCES; break;
        case error::kFileExists:
        case error::kAlreadyExists: err = EEXIST; break;
        case error::kDirNotEmpty: err = ENOTEMPTY; break;
        case error::kDiskFull: err = ENOSPC; break;
        case error::kSharingViolation: err = EBUSY; break;
        case error::kWriteFault: err = EIO; break;
        case error::kFileTooLarge: err = EFBIG; break;
        case error::kDirectory: err = EISDIR; break;
        case error::kNoMoreFiles: return "No more files";
        default: return "Unknown error " + std::to_string(code);
    }
    return std::strerror(err);
}

namespace {

constexpr std::string_view kTempMark = ".tmp";

// A name for a temporary file beside `file` that no other writer of this
// process or another one picks at the same moment: "." + name + ".tmp" +
// process id + "_" + counter + "_" + clock.
std::filesystem::path temporarySibling(const std::filesystem::path& file) {
    static std::atomic<unsigned> counter{0};
    const auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
    std::string name = ".";
    for (const auto& part :
         {file.filename().string(), std::string(kTempMark), std::to_string(::getpid()), std::string("_"),
          std::to_string(counter++), std::string("_"), std::to_string(ticks & 0xFFFFFF)})
        name.append(part);
    return file.parent_path() / name;
}

// The process id in the name of a temporary file, when `name` is one.
std::optional<long> leftoverWriter(std::string_view name) {
    if (name.size() < 2 || name.front() != '.') return std::nullopt;
    const std::size_t mark = name.rfind(kTempMark);
    if (mark == std::string_view::npos || mark < 2) return std::nullopt;
    std::string_view numbers = name.substr(mark + kTempMark.size());
    // Three runs of digits joined by "_".
    long pid = -1;
    for (int run = 0; run < 3; ++run) {
        std::size_t digits = 0;
        while (digits < numbers.size() && numbers[digits] >= '0' && numbers[digits] <= '9') ++digits;
        if (digits == 0 || digits > 18) return std::nullopt;
        if (run == 0) pid = std::stol(std::string(numbers.substr(0, digits)));
        numbers.remove_prefix(digits);
        if (run < 2) {
            if (numbers.empty() || numbers.front() != '_') return std::nullopt;
            numbers.remove_prefix(1);
        }
    }
    if (!numbers.empty()) return std::nullopt;
    return pid;
}

// Removes the temporary files of `file` whose writer is gone (killed before
// it could clean up). Those of a running writer stay: it still needs them.
void removeLeftoversOf(const std::filesystem::path& file) {
    std::string prefix(1, '.');
    prefix.append(file.filename().string()).append(kTempMark);
    const auto entries = listDirectory(file.parent_path());
    if (!entries) return;
    for (const DirEntry& entry : *entries) {
        if (entry.isDirectory || !entry.name.starts_with(prefix)) continue;
        const auto writer = leftoverWriter(entry.name);
        if (!writer || *writer == ::getpid()) continue;
        if (::kill(static_cast<pid_t>(*writer), 0) == 0 || errno != ESRCH) continue;
        ::unlink((file.parent_path() / entry.name).c_str());
    }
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

// The file that a write of `file` is to change: `file` itself, or the
// target of a link that stays inside the link's folder. Nothing for a link
// that leads out of it or to nothing.
std::optional<std::filesystem::path> writeTarget(const std::filesystem::path& file) {
    struct stat info {};
    if (::lstat(file.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return file;
    char* resolved = ::realpath(file.c_str(), nullptr);
    const std::filesystem::path parent = file.parent_path().empty() ? "." : file.parent_path();
    char* folder = ::realpath(parent.c_str(), nullptr);
    std::optional<std::filesystem::path> target;
    if (resolved != nullptr && folder != nullptr && isWithin(resolved, folder))
        target = std::filesystem::path(resolved);
    std::free(resolved);
    std::free(folder);
    return target;
}

// A file that may not be written: no write permission for this user, or
// none for anybody (a read-only file, which even root leaves alone).
bool isProtected(const std::filesystem::path& file, const struct stat& info) {
    return (info.st_mode & 0222) == 0 || ::faccessat(AT_FDCWD, file.c_str(), W_OK, AT_EACCESS) != 0;
}

// Rewrites the regular file `file` in place with what `fill` writes
// (`size` bytes): for a folder that takes no new entries. The space is
// reserved first; when a write fails, the old content goes back.
template <typename Fill>
std::uint32_t rewriteInPlace(const std::filesystem::path& file, std::size_t size, Fill fill) {
    const std::optional<std::string> old = readRegularFile(file);
    if (!old) return windowsErrorFromErrno(errno ? errno : EACCES);
    const int fd = ::open(file.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return windowsErrorFromErrno(errno);
    std::uint32_t code = error::kSuccess;
    if (size > old->size()) {
        // Blocks for the whole new content before anything is overwritten.
        if (::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(size)) != 0 && errno != EOPNOTSUPP)
            code = windowsErrorFromErrno(errno);
    }
    if (code == error::kSuccess) {
        code = fill(fd);
        if (code == error::kSuccess) {
            const off_t end = ::lseek(fd, 0, SEEK_CUR);
            if (end < 0 || ::ftruncate(fd, end) != 0 || ::fsync(fd) != 0) code = windowsErrorFromErrno(errno);
        }
        if (code != error::kSuccess) {
            // Put the old content back (it fits: those blocks were the file's).
            if (::lseek(fd, 0, SEEK_SET) == 0 && writeAll(fd, *old) == error::kSuccess)
                (void)!::ftruncate(fd, static_cast<off_t>(old->size()));
            ::fsync(fd);
        }
    }
    if (::close(fd) != 0 && code == error::kSuccess) code = windowsErrorFromErrno(errno);
    return code;
}

// Creates a new temporary file beside `file`, lets `fill` write it (`size`
// bytes), flushes it to disk and moves it to `file` (replacing it only when
// `replace`). On any failure the temporary file is removed and `file` is
// left as it was. A link at `file` is written through (writeTarget), or,
// without `throughLink`, replaced itself.
template <typename Fill>
std::uint32_t writeThroughTemporary(const std::filesystem::path& requested, bool replace, std::size_t size, Fill fill,
                                    unsigned mode = 0666, bool throughLink = true) {
    const std::optional<std::filesystem::path> target =
        throughLink ? writeTarget(requested) : std::optional<std::filesystem::path>(requested);
    if (!target) return error::kAccessDenied;
    const std::filesystem::path& file = *target;

    struct stat old {};
    const bool exists = ::lstat(file.c_str(), &old) == 0;
    if (exists && replace && S_ISREG(old.st_mode) && isProtected(file, old)) return error::kAccessDenied;

    removeLeftoversOf(file);
    const std::filesystem::path temp = temporarySibling(file);
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, static_cast<mode_t>(mode));
    if (fd < 0) {
        const int err = errno;
        // The folder takes no new entry, but the file itself may be written.
        if ((err == EACCES || err == EPERM) && exists && replace && S_ISREG(old.st_mode))
            return rewriteInPlace(file, size, fill);
        // A missing folder reads as "path not found", as CreateFile reports it.
        return err == ENOENT ? error::kPathNotFound : windowsErrorFromErrno(err);
    }
    std::uint32_t code = error::kSuccess;
    if (exists && S_ISREG(old.st_mode)) {
        // The new file is the old one as the file system knows it: same mode,
        // same owner and group where this user may set them.
        if (::fchown(fd, old.st_uid, old.st_gid) != 0) (void)!::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
        if (::fchmod(fd, old.st_mode & 07777) != 0) code = windowsErrorFromErrno(errno);
    }
    if (code == error::kSuccess) code = fill(fd);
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
    // The rename (or the new name) is on disk only once the folder is.
    if (code == error::kSuccess) flushFolder(file.parent_path());
    return code;
}

}  // namespace

bool flushFolderTree(const std::filesystem::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool flushed = ::syncfs(fd) == 0;
    const int err = errno;
    ::close(fd);
    errno = err;
    return flushed;
}

std::uint32_t writeFileAtomically(const std::filesystem::path& file, std::string_view bytes) {
    return writeThroughTemporary(file, true, bytes.size(), [&](int fd) { return writeAll(fd, bytes); });
}

namespace {

// Copies what is left of `in` to `out`, a piece at a time: in the kernel
// where the file systems allow it, else through a buffer. Writing back to
// disk starts after each piece, while the copy goes on, so that a flush at
// the end waits only for what is left.
CopyResult copyData(int in, int out, const CopyOptions& options) {
    const std::size_t piece = static_cast<std::size_t>(std::max<std::uint64_t>(options.piece, 1));
    bool kernelCopy = true;
    std::uint64_t copied = 0;
    std::vector<char> buffer;
    while (true) {
        ssize_t n = -1;
        if (kernelCopy) {
            n = ::copy_file_range(in, nullptr, out, nullptr, piece, 0);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                // Not here (another file system, an old kernel), or a failure
                // that reading and writing on their own tell apart.
                kernelCopy = false;
                continue;
            }
        } else {
            buffer.resize(std::min<std::size_t>(piece, 1024 * 1024));
            n = ::read(in, buffer.data(), buffer.size());
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return {windowsErrorFromErrno(errno), true};
            if (const std::uint32_t put = writeAll(out, std::string_view(buffer.data(), static_cast<std::size_t>(n))))
                return {put, false};
        }
        if (n == 0) return {};
        ::sync_file_range(out, static_cast<off_t>(copied), n, SYNC_FILE_RANGE_WRITE);
        copied += static_cast<std::uint64_t>(n);
        if (options.progress && !options.progress(copied)) return {error::kCancelled, false};
    }
}

}  // namespace

CopyResult copyFile(int in, const std::filesystem::path& to, const CopyOptions& options) {
    struct stat info {};
    if (::fstat(in, &info) != 0) return {windowsErrorFromErrno(errno), true};
    if (!S_ISREG(info.st_mode)) return {error::kAccessDenied, true};
    bool readFailed = false;
    const auto fill = [&](int out) {
        CopyResult copied;
        if (::lseek(in, 0, SEEK_SET) != 0)
            copied = {windowsErrorFromErrno(errno), true};
        else
            copied = copyData(in, out, options);
        readFailed = copied.reading;
        return copied.code;
    };
    std::uint32_t code = error::kSuccess;
    switch (options.target) {
        case CopyTarget::staged: {
            const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY,
                                   static_cast<mode_t>(options.mode));
            if (out < 0) return {windowsErrorFromErrno(errno), false};
            code = fill(out);
            if (::close(out) != 0 && code == error::kSuccess) code = windowsErrorFromErrno(errno);
            break;
        }
        case CopyTarget::create:
            if (::access(to.c_str(), F_OK) == 0) return {error::kFileExists, false};
            [[fallthrough]];
        case CopyTarget::replace:
            code =
                writeThroughTemporary(to, options.target == CopyTarget::replace, static_cast<std::size_t>(info.st_size),
                                      fill, options.mode, options.writeThroughLink);
            break;
    }
    return {code, code != error::kSuccess && readFailed};
}

CopyResult copyFile(const std::filesystem::path& from, const std::filesystem::path& to, const CopyOptions& options) {
    // Never waiting on a pipe or a device put where a file was.
    const int in =
        ::open(from.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | (options.followLinks ? 0 : O_NOFOLLOW));
    if (in < 0) return {windowsErrorFromErrno(errno), true};
    const CopyResult result = copyFile(in, to, options);
    ::close(in);
    return result;
}

int renameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
    // A file system without that guard: look first, then rename.
    struct stat info {};
    if (::lstat(to.c_str(), &info) == 0) return EEXIST;
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

bool flushFolder(const std::filesystem::path& folder) {
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool flushed = ::fsync(fd) == 0;
    ::close(fd);
    return flushed;
}

bool isWithin(const std::filesystem::path& inner, const std::filesystem::path& outer) {
    auto i = inner.begin();
    for (auto o = outer.begin(); o != outer.end(); ++o, ++i) {
        if (o->empty()) continue;  // trailing separator
        if (i == inner.end() || *i != *o) return false;
    }
    return true;
}

bool isWriteProtected(const std::filesystem::path& file) {
    struct stat info {};
    return ::stat(file.c_str(), &info) == 0 && S_ISREG(info.st_mode) && isProtected(file, info);
}

bool isSaveLeftover(std::string_view name) { return leftoverWriter(name).has_value(); }

std::optional<std::filesystem::path> keepFile(const std::filesystem::path& file) {
    struct stat info {};
    if (::lstat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    const std::filesystem::path kept = temporarySibling(file);
    // The writes above replace a file by renaming a new one over it, so a
    // second link keeps the old data as it is; file systems without links
    // get a copy.
    if (::link(file.c_str(), kept.c_str()) == 0) return kept;
    CopyOptions newFile;
    newFile.target = CopyTarget::create;
    if (copyFile(file, kept, newFile).ok()) return kept;
    return std::nullopt;
}

}  // namespace rookvale::platform
