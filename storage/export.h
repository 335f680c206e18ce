#pragma once
// Export: a copy of a mod folder, with everything in it, into a folder that
// the user chooses.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace rookvale {

// Codes of an export besides the Windows error codes of its steps.
inline constexpr std::int32_t kExportCancelled = 1223;  // the user declined to replace files (ERROR_CANCELLED)
inline constexpr std::int32_t kExportIntoItself =
    0x76;  // the copy would land in the mods folder or the mod, or hold them

// Asked once, before anything is copied, when `existingFolder` (the mod's
// folder inside the destination) exists already: true replaces the files of
// the same names, false ends the export as failed.
using AskReplace = std::function<bool(const std::filesystem::path& existingFolder)>;

// A file of the copy whose content is given instead of taken from the mod
// folder (the editor's current values of a settings file).
struct ExportedFile {
    std::string name;   // file name directly inside the mod folder
    std::string bytes;  // its whole content
};

struct ExportResult {
    std::int32_t code = 0;             // 0, a Windows error code, or one of the codes above
    std::vector<std::string> leftOut;  // entries not copied (links), relative to the mod folder
    bool ok() const { return code == 0; }
};

// The folder that an export of `modFolder` into `destination` makes.
std::filesystem::path exportTarget(const std::filesystem::path& modFolder, const std::filesystem::path& destination);

// Copies `modFolder` (a folder of the mods folder) with its files and
// subfolders into `destination`, giving destination/<mod name>; the files of
// `written` get the given content instead of the mod's. Files of the target
// that the mod does not have stay.
//
// Never writes into the mods folder (the mod folder's parent), into the mod
// itself or into a folder that holds either. Symbolic links in the mod
// folder are left out (and named in the result), links in the target are
// replaced, never written through: nothing outside the two folders is
// touched. The temporary files of an interrupted save are no part of the
// copy. A failed export removes the files and folders it created and puts
// back the old content of the files it had already replaced.
[[nodiscard]] ExportResult exportModFolder(const std::filesystem::path& modFolder,
                                           const std::filesystem::path& destination, const AskReplace& askReplace,
                                           const std::vector<ExportedFile>& written = {});

// "Mod export failed: No space left on device", for a result that failed.
std::string exportFailureText(std::int32_t code);

// "Not exported (links are not copied): a, b"; empty when nothing was left out.
std::string exportLeftOutText(const ExportResult& result);

}  // namespace rookvale
