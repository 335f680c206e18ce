#include "storage/incoming_copy.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/file.h>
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

private:
    int fd_;
};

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
        // An entry swapped since the look above is opened as what it is now:
        // never through a link (O_NOFOLLOW), never waiting on a pipe or a
        // device (O_NONBLOCK), and then looked at again.
        const Fd source(::openat(
            from, name.c_str(),
            O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | (S_ISDIR(st.st_mode) ? O_DIRECTORY : 0)));
        if (source.get() < 0 && (errno == ELOOP || errno == ENOTDIR)) return leaveOut(relative);
        if (source.get() < 0) return failErrno("The Workshop item's files could not be read");
        struct stat opened {};
        if (::fstat(source.get(), &opened) != 0) return failErrno("The Workshop item's files could not be read");
        if ((opened.st_mode & S_IFMT) != (st.st_mode & S_IFMT)) return leaveOut(relative);
        const fs::path target = to / name;
        if (S_ISDIR(st.st_mode)) {
            if (::mkdir(target.c_str(), 0755) != 0) return failErrno("The mod folder could not be written");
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

    // Flushed with the whole tree before it is put in place.
    bool file(int source, const fs::path& target) {
        const std::uint64_t before = bytes_;
        platform::CopyOptions options;
        options.target = platform::CopyTarget::staged;
        options.mode = 0644;
        bool tooLarge = false;
        options.progress = [&](std::uint64_t copied) {
            // The file may grow while it is read: the bound counts what is read.
            bytes_ = before + copied;
            if (bytes_ > limits_.maxBytes) return !(tooLarge = true);
            if (progress_) progress_(bytes_);
            return true;
        };
        const platform::CopyResult copied = platform::copyFile(source, target, options);
        if (tooLarge)
            return fail(error::kFileTooLarge, "The Workshop item's files are larger than " + sizeText() + ".");
        if (!copied.ok())
            return fail(copied.code, std::string(copied.reading ? "The Workshop item's files could not be read"
                                                                : "The mod folder could not be written") +
                                         ": " + platform::errorText(copied.code));
        return true;
    }

    const IncomingLimits& limits_;
    const IncomingProgress& progress_;
    IncomingCopyResult& result_;
    std::size_t entries_ = 0;
    std::uint64_t bytes_ = 0;
};

constexpr std::string_view kStagedMark = ".download-";
constexpr std::size_t kStagedRandom = 6;  // the XXXXXX of mkdtemp

// Whether `name` is one of the hidden folders a copy fills before it is
// put in place: "<name>.download-" and six characters.
bool isStagedName(std::string_view name) {
    const std::size_t mark = name.rfind(kStagedMark);
    return mark != std::string_view::npos && mark > 0 && name.size() == mark + kStagedMark.size() + kStagedRandom;
}

// Removes what copies that were killed left beside their targets in
// `folder`. A running copy holds a lock on its hidden folder, so only
// abandoned ones go.
void removeAbandonedCopies(const fs::path& folder) {
    const auto entries = platform::listDirectory(folder);
    if (!entries) return;
    for (const platform::DirEntry& entry : *entries) {
        if (!entry.isDirectory || !isStagedName(entry.name)) continue;
        const fs::path staged = folder / entry.name;
        const Fd held(::open(staged.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (held.get() < 0 || ::flock(held.get(), LOCK_EX | LOCK_NB) != 0) continue;
        std::error_code ec;
        fs::remove_all(staged, ec);
    }
}

// The folder Steam named, opened without following a link in it or in the
// item's folder that holds it (its last two parts): a link there would copy
// some other folder. Above those, the path is taken as the system resolves it.
int openSourceFolder(const fs::path& source) {
    std::vector<fs::path> guarded;
    fs::path above = source;
    while (guarded.size() < 2 && above.has_relative_path()) {
        guarded.insert(guarded.begin(), above.filename());
        above = above.parent_path();
    }
    int fd = ::open(above.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (const fs::path& part : guarded) {
        if (fd < 0) break;
        const int inner = ::openat(fd, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        const int err = errno;
        ::close(fd);
        errno = err;
        fd = inner;
    }
    return fd;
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
        if (c == '/' || c == '\\' || c == ':' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
    return true;
}

std::string printableIncomingName(std::string_view shown) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(shown.size());
    const auto escape = [&](unsigned char byte) {
        text += "\\x";
        text += kHex[byte >> 4];
        text += kHex[byte & 0xF];
    };
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const auto byte = static_cast<unsigned char>(shown[i]);
        const auto next = i + 1 < shown.size() ? static_cast<unsigned char>(shown[i + 1]) : 0;
        if (byte < 0x20 || byte == 0x7F) {
            escape(byte);  // C0 controls and DEL
        } else if (byte == 0xC2 && next >= 0x80 && next <= 0x9F) {
            escape(next);  // C1 controls (U+0080 to U+009F)
            ++i;
        } else {
            text += shown[i];
        }
    }
    return text;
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
    const Fd from(openSourceFolder(source));
    if (from.get() < 0) {
        if (errno == ELOOP || errno == ENOTDIR)
            copy.fail(error::kAccessDenied,
                      "Steam gave a link, not a folder, for the Workshop item's files: " + source.string());
        else
            copy.failErrno("The Workshop item's files could not be read");
        return result;
    }

    removeAbandonedCopies(target.parent_path());
    // Beside the target, so that the rename stays on one file system; locked
    // while the copy runs, so that only an abandoned one is ever removed.
    std::string pattern = target.string() + std::string(kStagedMark) + "XXXXXX";
    if (!::mkdtemp(pattern.data())) {
        copy.failErrno("The mod folder could not be created");
        return result;
    }
    const fs::path staged = pattern;
    const Fd held(::open(staged.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (held.get() >= 0) ::flock(held.get(), LOCK_EX | LOCK_NB);
    ::chmod(staged.c_str(), 0755);
    bool ok =
        held.get() >= 0 ? copy.tree(from.get(), staged, "", 0) : copy.failErrno("The mod folder could not be created");
    if (ok && finish && !finish(staged)) ok = copy.fail(error::kWriteFault, "The mod folder could not be written.");
    // Every file and folder on disk, at once, before the copy is put in place.
    if (ok && !platform::flushFolderTree(staged)) ok = copy.failErrno("The mod folder could not be written");
    if (ok) {
        // Never over an existing entry, even one that appeared meanwhile.
        if (const int err = platform::renameNoReplace(staged, target)) {
            errno = err;
            ok = err == EEXIST ? copy.fail(error::kAlreadyExists, folderTakenText(target))
                               : copy.failErrno("The mod folder could not be put in place");
        }
    }
    if (!ok) {
        fs::remove_all(staged, ec);
        return result;
    }
    platform::flushFolder(target.parent_path());
    return result;
}

std::string folderTakenText(const fs::path& target) {
    return "A mod folder of that name exists already: " + platform::displayName(target.string());
}

std::string incomingLeftOutText(const IncomingCopyResult& result) {
    if (result.leftOut.empty()) return {};
    std::string text = "Not copied (links, special files and unusable names are left out): ";
    for (std::size_t i = 0; i < result.leftOut.size(); ++i)
        text += (i ? ", " : "") + printableIncomingName(platform::displayName(result.leftOut[i]));
    return text;
}

}  // namespace rookvale
