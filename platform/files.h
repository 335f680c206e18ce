#pragma once
// File-system stand-ins for the Windows calls the editor was built on. Codes
// are Windows error numbers so that callers can report them as the system
// always has.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rookvale::platform {

namespace error {
inline constexpr std::uint32_t kSuccess = 0;
inline constexpr std::uint32_t kFileNotFound = 2;
inline constexpr std::uint32_t kPathNotFound = 3;
inline constexpr std::uint32_t kAccessDenied = 5;
inline constexpr std::uint32_t kNoMoreFiles = 18;
inline constexpr std::uint32_t kWriteFault = 29;
inline constexpr std::uint32_t kSharingViolation = 32;
inline constexpr std::uint32_t kFileExists = 80;
inline constexpr std::uint32_t kDiskFull = 112;
inline constexpr std::uint32_t kDirNotEmpty = 145;
inline constexpr std::uint32_t kAlreadyExists = 183;
inline constexpr std::uint32_t kFileTooLarge = 223;
inline constexpr std::uint32_t kDirectory = 267;  // a folder where a file was expected
inline constexpr std::uint32_t kGeneralFailure = 31;
inline constexpr std::uint32_t kCancelled = 1223;  // stopped by its caller
}  // namespace error

// The Windows code closest to an errno value.
std::uint32_t windowsErrorFromErrno(int err);

struct EntryKind {
    bool isDirectory;  // a real folder (a link to a folder is not one)
    bool isSymlink;    // the entry itself is a symbolic link
};

struct DirEntry {
    std::string name;  // file name only, bytes as on disk
    bool isDirectory;  // a real folder (a link to a folder is not one)
    bool isSymlink;    // the entry itself is a symbolic link
};

// Every entry of `folder` except "." and "..", in the order the system lists
// them; nothing when the listing cannot start (errno then tells why).
[[nodiscard]] std::optional<std::vector<DirEntry>> listDirectory(const std::filesystem::path& folder);

// The same names without their kinds: nothing but the listing itself is
// read, on any file system (for callers that take every entry alike).
[[nodiscard]] std::optional<std::vector<std::string>> listDirectoryNames(const std::filesystem::path& folder);

// The kind of the entry `name` of the folder open as `folderFd`, whose
// listing gave it the type `listedType` (a dirent d_type): the listed type
// as it is, without looking at the entry; only DT_UNKNOWN (file systems
// that leave the kind open) looks at the entry itself, without following a
// link. An entry that cannot be looked at is neither folder nor link.
EntryKind entryKind(int folderFd, const char* name, unsigned char listedType);

// The whole content of a regular file; nothing when it cannot be read. Other
// kinds of file (a folder, a pipe, a device behind a link) count as
// unreadable: reading them could block or never end.
[[nodiscard]] std::optional<std::string> readRegularFile(const std::filesystem::path& file);

// The system's own text for a code of this file ("No space left on device").
std::string errorText(std::uint32_t code);

// A folder held open, so that many small files inside it are read relative
// to it instead of walking its whole path again for each, into one buffer
// kept from file to file (the mod list reads one file in each of thousands
// of mod folders).
class OpenFolder {
public:
    explicit OpenFolder(const std::filesystem::path& folder);
    ~OpenFolder();
    OpenFolder(const OpenFolder&) = delete;
    OpenFolder& operator=(const OpenFolder&) = delete;

    // The whole content of the file at `parts` (names inside the folder,
    // joined by "/"), valid until the next read; nothing when it cannot be
    // read or the folder could not be opened. Like readRegularFile it never
    // waits and never reads without end, at the cost of one read call for a
    // file smaller than the buffer (64 KiB, grown for larger files): the
    // file's kind is asked only of one that fills the buffer, which is
    // refused unless it is a regular file. So a folder reads as nothing,
    // and a pipe or a device as the bytes it holds at that moment (a pipe
    // without a writer as empty).
    std::optional<std::string_view> readFile(std::initializer_list<std::string_view> parts);

private:
    int fd_ = -1;
    std::string path_;     // the path of the last read, reused
    std::string content_;  // its content, reused
};

// Writes `bytes` as the whole new content of `file`: into a temporary file in
// the same folder, flushed to disk, then renamed over the old one and the
// folder flushed too. The old file stays untouched when anything fails.
// Returns a Windows error code.
//
// What the file system says about the old file is kept: the new file gets
// its mode (and, where allowed, its owner and group). A file that may not be
// written (no write permission for this user, or none for anybody, which is
// how a file is made read-only) is not replaced: access denied.
//
// A link is written through to its target only when that target lies inside
// the link's own folder; a link leading anywhere else (or nowhere) is left as
// it is: access denied. Nothing outside the folder is ever written.
//
// A writable file in a folder that takes no new entries (read-only) cannot be
// replaced by a rename; it is rewritten in place instead: the space is
// reserved first, so a full disk cannot cut it, and a write that fails puts
// the old content back.
//
// Temporary files that writers of `file` left behind when they were killed
// are removed first.
[[nodiscard]] std::uint32_t writeFileAtomically(const std::filesystem::path& file, std::string_view bytes);

// Whether the regular file `file` may not be written, so that a save leaves
// it as it is: no write permission for this user, or none for anybody (how a
// file is made read-only; even root leaves it alone). False for anything
// else, a missing file included.
bool isWriteProtected(const std::filesystem::path& file);

// Told the bytes of the file copied so far after each piece of a copy;
// false stops the copy (error::kCancelled).
using CopyProgress = std::function<bool(std::uint64_t copied)>;

// How a copy puts the new file in place.
enum class CopyTarget {
    // A new or an existing file, replaced whole in the same safe way as
    // writeFileAtomically (the old file's mode kept, a protected file left alone).
    replace,
    // A new file only (error::kFileExists when the name is taken), appearing
    // whole and flushed to disk.
    create,
    // A new file in a folder that is filled first, flushed whole
    // (flushFolderTree) and only then put in place: written where it is
    // (never through a link, never over an existing entry) and not flushed
    // on its own. A failed copy may leave part of it: the caller drops the
    // folder whole.
    staged,
};

struct CopyOptions {
    CopyTarget target = CopyTarget::replace;
    // A link given as the source is copied as the file it leads to; when
    // false it is refused (error::kPathNotFound).
    bool followLinks = true;
    // A link standing at `to` (CopyTarget::replace): written through to its
    // target when that lies in the link's own folder, as writeFileAtomically
    // does; when false the link itself is replaced by the new file, and the
    // file it led to is left as it was.
    bool writeThroughLink = true;
    unsigned mode = 0666;  // of a new file, before the umask
    CopyProgress progress;
    std::uint64_t piece = 1024 * 1024;  // bytes copied between two reports of the progress
};

struct CopyResult {
    std::uint32_t code = error::kSuccess;  // a Windows error code
    bool reading = false;                  // the failure was in reading the source, else in writing the copy
    bool ok() const { return code == error::kSuccess; }
};

// Copies the regular file `from` to `to`. The source is opened as it is
// now: anything but a regular file (a folder, a pipe or a device, which could
// block or never end) is refused with error::kAccessDenied.
[[nodiscard]] CopyResult copyFile(const std::filesystem::path& from, const std::filesystem::path& to,
                                  const CopyOptions& options = {});
// The same from a source already open for reading.
[[nodiscard]] CopyResult copyFile(int from, const std::filesystem::path& to, const CopyOptions& options = {});

// Renames `from` to `to` unless an entry named `to` exists, even one that
// appears meanwhile (on a file system that cannot tell, it is looked for
// first): 0, else the errno (EEXIST: `to` is taken).
int renameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to);

// Flushes the entries of `folder` (a file created, renamed or removed in
// it) to disk; false when it cannot be opened or flushed.
bool flushFolder(const std::filesystem::path& folder);

// Flushes everything written below `folder` (its files, its folders and
// their entries) to disk at once: one flush of the file system that holds it
// (syncfs), so a tree of thousands of files costs one journal commit instead
// of one per file. For copies that are put in place with a rename: flush the
// tree, rename, then flush the folder the rename changed. False when the
// folder cannot be opened or the flush reports a write error (errno says which).
[[nodiscard]] bool flushFolderTree(const std::filesystem::path& folder);

// Keeps the present content of the regular file `file` under a hidden name
// beside it (a second link to the same data, else a copy), so that it can be
// put back after the file has been replaced by a write above: rename the
// kept file over `file`, or remove it when it is no longer needed. Its name
// is one of a temporary file (isSaveLeftover). Nothing when no such file can
// be made there.
std::optional<std::filesystem::path> keepFile(const std::filesystem::path& file);

// Whether `inner` is `outer` or lies inside it, compared part by part (resolve
// links and ".." first where they matter).
bool isWithin(const std::filesystem::path& inner, const std::filesystem::path& outer);

// Whether `name` is one of the temporary files of the writes above (left
// behind when a writer was killed before it could rename or remove it):
// "." + the file's name + ".tmp" + numbers. Such entries are never part of a
// mod: deletion removes them, export leaves them out.
bool isSaveLeftover(std::string_view name);

}  // namespace rookvale::platform
