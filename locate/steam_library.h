#pragma once
// Steam on this machine: its installations (native, Debian's package,
// Flatpak, Snap), the libraries each one lists in libraryfolders.vdf, the
// app manifests that tell whether a game is installed, and a game's Proton
// prefixes. What cannot be used (a dangling link, an unreadable or damaged
// file, a library that does not exist, a prefix of another user) is skipped
// with a line in `diagnostics`; nothing here creates anything.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace rookvale::locate {

using Diagnostics = std::vector<std::string>;

struct SteamInstall {
    std::filesystem::path root;  // the folder that holds steamapps/
    std::string kind;            // "native", "Debian package", "Flatpak", "Snap", "STEAM_DIR"
};

// Every Steam installation below `home` (and at `steamDir`, the STEAM_DIR
// override, when not empty), each once however many links lead to it.
std::vector<SteamInstall> findSteamInstalls(const std::filesystem::path& home, const std::string& steamDir,
                                            Diagnostics& diagnostics);

// The installation's libraries: its own root first, then those that its
// libraryfolders.vdf files (in steamapps/ and config/, old or new format)
// list and that exist; each once.
std::vector<std::filesystem::path> steamLibraries(const SteamInstall& install, const std::filesystem::path& home,
                                                  Diagnostics& diagnostics);

// Whether the library's manifest of `appId` says the game is installed
// (present, readable, and not marked uninstalled).
bool gameInstalledIn(const std::filesystem::path& library, std::uint32_t appId, Diagnostics& diagnostics);

struct ProtonPrefix {
    std::filesystem::path library;
    std::filesystem::path prefix;                             // <library>/steamapps/compatdata/<app>/pfx
    std::filesystem::path appData;                            // the local application-data folder inside it
    std::optional<std::filesystem::file_time_type> lastUsed;  // pfx.lock, touched at each start of the game
};

// The game's prefix in `library`, when one exists that belongs to this user
// and has the Windows user's profile.
std::optional<ProtonPrefix> protonPrefixIn(const std::filesystem::path& library, std::uint32_t appId,
                                           Diagnostics& diagnostics);

// Folders told apart by what they are (device and inode), not by how they
// are written: a set that answers in constant time whether a folder was seen
// under any of its names, so that thousands of libraries are checked in
// linear time. A path that cannot be looked at counts by its text.
class SeenFolders {
public:
    // True when `folder` was not seen before (it is now).
    bool insert(const std::filesystem::path& folder);

private:
    std::set<std::pair<std::uint64_t, std::uint64_t>> identities_;
    std::set<std::string> texts_;
};

// `base` followed by `parts`, each part matched without regard to case
// against what exists (Proton's drive_c may be case-folding or not); a part
// that does not exist is taken as written.
std::filesystem::path pathIgnoringCase(const std::filesystem::path& base, const std::vector<std::string>& parts);

}  // namespace rookvale::locate
