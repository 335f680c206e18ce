#pragma once
// File-system stand-ins for the Windows calls the editor was built on. Codes
// are Windows error numbers so that callers can report them as the system
// always has.
#include <cstdint>
#include <filesystem>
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
inline constexpr std::uint32_t kGeneralFailure = 31;
}  // namespace error

// The Windows code closest to an errno value.
std::uint32_t windowsErrorFromErrno(int err);

struct DirEntry {
    std::string name;       // file name only, bytes as on disk
    bool isDirectory;       // a real folder (a link to a folder is not one)
    bool isSymlink;         // the entry itself is a symbolic link
};

// Every entry of `folder` except "." and "..", in the order the system lists
// them; nothing when the listing cannot start (errno then tells why).
[[nodiscard]] std::optional<std::vector<DirEntry>> listDirectory(const std::filesystem::path& folder);

// The whole content of a regular file; nothing when it cannot be read. Other
// kinds of file (a folder, a pipe, a device behind a link) count as
// unreadable: reading them could block or never end.
[[nodiscard]] std::optional<std::string> readRegularFile(const std::filesystem::path& file);

// Writes `bytes` as the whole new content of `file`: into a temporary file in
// the same folder, flushed to disk, then renamed over the old one. The old
// file stays untouched when anything fails. Returns a Windows error code.
[[nodiscard]] std::uint32_t writeFileAtomically(const std::filesystem::path& file, std::string_view bytes);

// Copies a file, replacing an existing target when `overwrite`.
[[nodiscard]] std::uint32_t copyFile(const std::filesystem::path& from, const std::filesystem::path& to, bool overwrite);

}  // namespace rookvale::platform
