#include "storage/incoming_copy.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "platform/files.h"
#include "platform/text.h"

namespace rookvale {

namespace fs = std::filesystem;
namespace error = platform::error;

namespace {

// A file descriptor closed when it goes out of scope.
class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }
    // Closes now; false when the close reported an error (a write that failed late).
    bool close() {
        const int fd = fd_;
        fd_ = -1;
        return fd < 0 || ::close(fd) == 0;
    }

private:
    int fd_;
};

constexpr std::size_t kChunk = 1024 * 1024;

class IncomingCopy {
public:
    IncomingCopy(const IncomingLimits& limits, const IncomingProgress& progress, IncomingCopyResult& result)
        : limits_(limits), progress_(progress), result_(result) {}

    // Copies the folder open as `from` into the existing folder `to`.
    bool tree(int from, const fs::path& to, const std::string& relative, int depth) {
        if (depth > limits_.maxDepth)
            return fail(error::kFileTooLarge,
                        "The Workshop item's folders lie more than " + std::to_string(limits_.maxDepth) + " deep.");
        const int listed = ::dup(from);
        DIR* dir = listed < 0 ? nullptr : ::fdopendir(listed);
        if (!dir) {
            if (listed >= 0) ::close(listed);
            return failErrno("The Workshop item's files could not be read");
        }
        bool ok = true;
        while (ok) {
            errno = 0;
            const dirent* entry = ::readdir(dir);
            if (!entry) {
                if (errno != 0) ok = failErrno("The Workshop item's files could not be read");
                break;
            }
            const std::string name = entry->d_name;
            if (name == "." || name == "..") continue;
            ok = one(from, name, to, relative.empty() ? name : relative + "/" + name, depth);
        }
        ::closedir(dir);
        return ok;
    }

    bool fail(std::uint32_t code, std::string reason) {
        result_.code = static_cast<std::int32_t>(code);
        result_.reason = std::move(reason);
        return false;
    }

    bool failErrno(const std::string& what) {
        const std::uint32_t code = platform::windowsErrorFromErrno(errno);
        return fail(code, what + ": " + platform::errorText(code));
    }

private:
    bool one(int from, const std::string& name, const fs::path& to, const std::string& relative, int depth) {
        if (!isSafeIncomingName(name)) return leaveOut(relative);
        struct stat st {};
        if (::fstatat(from, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            return failErrno("The Workshop item's files could not be read");
        if (!S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode)) return leaveOut(relative);  // links, pipes, devices
        if (++entries_ > limits_.maxEntries)
            return fail(error::kFileTooLarge,
                        "The Workshop item holds more than " + std::to_string(limits_.maxEntries) + " files.");
        // O_NOFOLLOW: an entry swapped for a link after the look above is not opened.
        const Fd source(
            ::openat(from, name.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | (S_ISDIR(st.st_mode) ? O_DIRECTORY : 0)));
        if (source.get() < 0) return failErrno("The Workshop item's files could not be read");
        const fs::path target = to / name;
        if (S_ISDIR(st.st_mode)) {
            if (::mkdir(target.c_str(), 0755) != 0) return failErrno("The mod folder could not be written");
            folders_.push_back(target);
            return tree(source.get(), target, relative, depth + 1);
        }
        return file(source.get(), target);
    }

    std::string sizeText() const {
        constexpr std::uint64_t kMB = 1024 * 1024;
        return limits_.maxBytes >= kMB ? std::to_string(limits_.maxBytes / kMB) + " MB"
                                       : std::to_string(limits_.maxBytes) + " bytes";
    }

    bool leaveOut(const std::string& relative) {
        result_.leftOut.push_back(relative);
        return true;
    }

    bool file(int source, const fs::path& target) {
        struct stat st {};
        if (::fstat(source, &st) != 0 || !S_ISREG(st.st_mode))
            return failErrno("The Workshop item's files could not be read");
        Fd out(::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644));
        if (out.get() < 0) return failErrno("The mod folder could not be written");
        std::vector<char> buffer(kChunk);
        while (true) {
            const ssize_t n = ::read(source, buffer.data(), buffer.size());
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return failErrno("The Workshop item's files could not be read");
            if (n == 0) break;
            // The file may grow while it is read: the bound counts what is read.
            bytes_ += static_cast<std::uint64_t>(n);
            if (bytes_ > limits_.maxBytes)
                return fail(error::kFileTooLarge, "The Workshop item's files are larger than " + sizeText() + ".");
            for (ssize_t written = 0; written < n;) {
                const ssize_t w = ::write(out.get(), buffer.data() + written, static_cast<std::size_t>(n - written));
                if (w < 0 && errno == EINTR) continue;
                if (w < 0) return failErrno("The mod folder could not be written");
                written += w;
            }
            if (progress_) progress_(bytes_);
        }
        if (::fsync(out.get()) != 0 || !out.close()) return failErrno("The mod folder could not be written");
        return true;
    }

public:
    std::vector<fs::path> folders_;  // created, for flushing

private:
    const IncomingLimits& limits_;
    const IncomingProgress& progress_;
    IncomingCopyResult& result_;
    std::size_t entries_ = 0;
    std::uint64_t bytes_ = 0;
};

bool syncFolder(const fs::path& folder) {
    const Fd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return fd.get() >= 0 && ::fsync(fd.get()) == 0;
}

// A link, "." or ".." in the path Steam gave could lead the copy elsewhere
// than Steam meant; such a path is refused whole.
bool isPlainAbsolute(const fs::path& path) {
    if (!path.is_absolute()) return false;
    for (const fs::path& part : path)
        if (part == "." || part == "..") return false;
    return true;
}

}  // namespace

bool isSafeIncomingName(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (const char c : name)
        if (c == '/' || c == '\\' || c == ':' || static_cast<unsigned char>(c) < 0x20) return false;
    return true;
}

IncomingCopyResult copyIncomingFolder(const fs::path& source, const fs::path& target, const IncomingLimits& limits,
                                      const FinishIncoming& finish, const IncomingProgress& progress) {
    IncomingCopyResult result;
    IncomingCopy copy(limits, progress, result);
    if (!isPlainAbsolute(source)) {
        copy.fail(error::kPathNotFound,
                  "Steam gave an unusable folder for the Workshop item: " + platform::displayName(source.string()));
        return result;
    }
    std::error_code ec;
    if (fs::exists(fs::symlink_status(target, ec))) {
        copy.fail(error::kAlreadyExists, folderTakenText(target));
        return result;
    }
    const Fd from(::open(source.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (from.get() < 0) {
        copy.failErrno("The Workshop item's files could not be read");
        return result;
    }

    // Beside the target, so that the rename stays on one file system.
    std::string pattern = target.string() + ".download-XXXXXX";
    if (!::mkdtemp(pattern.data())) {
        copy.failErrno("The mod folder could not be created");
        return result;
    }
    const fs::path staged = pattern;
    ::chmod(staged.c_str(), 0755);
    bool ok = copy.tree(from.get(), staged, "", 0);
    if (ok && finish && !finish(staged)) ok = copy.fail(error::kWriteFault, "The mod folder could not be written.");
    // Every folder on disk before the copy is put in place.
    for (auto it = copy.folders_.rbegin(); ok && it != copy.folders_.rend(); ++it)
        if (!syncFolder(*it)) ok = copy.failErrno("The mod folder could not be written");
    if (ok && !syncFolder(staged)) ok = copy.failErrno("The mod folder could not be written");
    if (ok) {
        // Never over an existing entry, even one that appeared meanwhile.
        int renamed = ::renameat2(AT_FDCWD, staged.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE);
        if (renamed != 0 && (errno == EINVAL || errno == ENOSYS)) {
            // A file system without that guard: look first, then rename.
            renamed = fs::exists(fs::symlink_status(target, ec)) ? (errno = EEXIST, -1)
                                                                 : ::rename(staged.c_str(), target.c_str());
        }
        if (renamed != 0) {
            ok = errno == EEXIST ? copy.fail(error::kAlreadyExists, folderTakenText(target))
                                 : copy.failErrno("The mod folder could not be put in place");
        }
    }
    if (!ok) {
        fs::remove_all(staged, ec);
        return result;
    }
    syncFolder(target.parent_path());
    return result;
}

std::string folderTakenText(const fs::path& target) {
    return "A mod folder of that name exists already: " + platform::displayName(target.string());
}

std::string incomingLeftOutText(const IncomingCopyResult& result) {
    if (result.leftOut.empty()) return {};
    std::string text = "Not copied (links, special files and unusable names are left out): ";
    for (std::size_t i = 0; i < result.leftOut.size(); ++i)
        text += (i ? ", " : "") + platform::displayName(result.leftOut[i]);
    return text;
}

}  // namespace rookvale
