#pragma once
// The user's local application-data folder: $XDG_DATA_HOME, else
// ~/.local/share. With `create`, the folder is made when missing. The
// user's configuration folder: $XDG_CONFIG_HOME, else ~/.config.
#include <filesystem>
#include <optional>
#include <string_view>

namespace rookvale::platform {

// $HOME when it is an absolute path, else the home folder of the user's
// account; nothing when neither gives one.
std::optional<std::filesystem::path> homeFolder();

// An XDG base folder: `variable` when it is an absolute path (a relative one
// is invalid and ignored, as the desktop's rules say), else `home` followed
// by `fallback` (".local/share", ".config"); nothing without either.
std::optional<std::filesystem::path> xdgFolder(std::string_view variable,
                                               const std::optional<std::filesystem::path>& home,
                                               const std::filesystem::path& fallback);

// Nothing when neither variable gives a usable folder (or it cannot be made).
std::optional<std::filesystem::path> localAppDataFolder(bool create = true);

// The mods folder below an application-data folder: <base>/Rookvale/mods.
std::filesystem::path modsFolderUnder(const std::filesystem::path& appData);

// The editor's own mods folder: modsFolderUnder(localAppDataFolder(true)).
// Without an application-data folder the base is empty, so the mods folder
// sits at the root of the file system, as it did at the root of the drive.
std::filesystem::path editorModsFolder();

}  // namespace rookvale::platform
