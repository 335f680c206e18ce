#pragma once
// Export: a copy of a mod folder, with everything in it, into a folder that
// the user chooses.
#include <cstdint>
#include <filesystem>
#include <functional>

namespace rookvale {

// Codes of an export besides the Windows error codes of its steps.
inline constexpr std::int32_t kExportCancelled = 1223;   // the user declined to replace files (ERROR_CANCELLED)
inline constexpr std::int32_t kExportIntoItself = 0x76;  // the destination lies inside the mod folder

// Asked once, before anything is copied, when `existingFolder` (the mod's
// folder inside the destination) exists already: true replaces the files of
// the same names, false ends the export as failed.
using AskReplace = std::function<bool(const std::filesystem::path& existingFolder)>;

// The folder that an export of `modFolder` into `destination` makes.
std::filesystem::path exportTarget(const std::filesystem::path& modFolder, const std::filesystem::path& destination);

// Copies `modFolder` with its files and subfolders into `destination`, giving
// destination/<mod name>. Files of the target that the mod does not have stay.
// Symbolic links in the mod folder are left out and links in the target are
// replaced, never written through: nothing outside the two folders is
// touched. Returns 0 on success, otherwise a Windows error code (or one of
// the codes above).
[[nodiscard]] std::int32_t exportModFolder(const std::filesystem::path& modFolder, const std::filesystem::path& destination,
                             const AskReplace& askReplace);

}  // namespace rookvale
