#pragma once
// The user's local application-data folder: $XDG_DATA_HOME, else
// ~/.local/share. With `create`, the folder is made when missing.
#include <filesystem>
#include <optional>

namespace rookvale::platform {

// Nothing when neither variable gives a usable folder (or it cannot be made).
std::optional<std::filesystem::path> localAppDataFolder(bool create = true);

// The mods folder below an application-data folder: <base>/Rookvale/mods.
std::filesystem::path modsFolderUnder(const std::filesystem::path& appData);

// The editor's own mods folder: modsFolderUnder(localAppDataFolder(true)).
// Without an application-data folder the base is empty, so the mods folder
// sits at the root of the file system, as it did at the root of the drive.
std::filesystem::path editorModsFolder();

}  // namespace rookvale::platform
