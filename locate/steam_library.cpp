/*
 * Finds the Steam installations of this user, the libraries they list, and a game's manifest and
 * Proton prefix in a library. The calls go from the top down: findSteamInstalls gives resolved
 * roots, steamLibraries expands one root, and gameInstalledIn and protonPrefixIn each look into
 * one library. A dead end does not stop the search; those worth telling add a line to the caller's
 * diagnostics. SeenFolders drops folders reached by a second path, and pathIgnoringCase looks up
 * the names below a folder, whose case on disk may differ.
 */
#include "locate/steam_library.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <system_error>

#include "locate/vdf.h"

namespace rookvale::locate {
namespace fs = std::filesystem;
namespace {

// Where Steam lives, in the order Proton tools try the places.
struct SteamPlace {
    // Joined to the home folder, so it must be relative: an absolute path would replace the home
    // in the join.
    const char* belowHome;
    // Shown in the wording of candidates, but "Flatpak" is also compared in libraryPath, so the
    // two spellings must stay the same.
    const char* kind;
};
constexpr SteamPlace kSteamPlaces[] = {
    {".steam/steam", "native"},
    {".local/share/Steam", "native"},
    {".steam/root", "native"},
    {".steam/debian-installation", "Debian package"},
    {".var/app/com.valvesoftware.Steam/.local/share/Steam", "Flatpak"},
    {"snap/steam/common/.local/share/Steam", "Snap"},
    {".snap/data/steam/common/.local/share/Steam", "Snap"},
};

// Inside the Flatpak, its Steam sees its own folder at ~/.local/share/Steam
// and lists its libraries so.
constexpr const char* kFlatpakInnerRoot = ".local/share/Steam";

// Texts of different length are unequal. Only A to Z are folded, whatever the locale, so accented
// capitals still differ from their small letters.
bool equalIgnoringCase(const std::string& a, const std::string& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        return lower(x) == lower(y);
    });
}

bool isDirectory(const fs::path& path) {
    std::error_code ec;
    return fs::is_directory(path, ec);
}

bool allDigits(const std::string& text) {
    // Empty text is ruled out first, because all_of is true for an empty range.
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A library path as the installation's own file writes it, seen from here.
fs::path libraryPath(const SteamInstall& install, const fs::path& home, const std::string& written) {
    const fs::path path(written);
    if (install.kind != "Flatpak") return path;
    const fs::path inner = home / kFlatpakInnerRoot;
    // Compares whole path parts, so a folder Steam2 is not taken for Steam. With home /home/u, a
    // written /home/u/.local/share/Steam/games leaves the part games, which is put below
    // install.root; /games/lib does not match to the end and stays as written.
    const auto [innerEnd, pathEnd] = std::mismatch(inner.begin(), inner.end(), path.begin(), path.end());
    if (innerEnd != inner.end()) return path;
    fs::path mapped = install.root;
    for (auto part = pathEnd; part != path.end(); ++part) mapped /= *part;
    return mapped;
}

bool ownedByThisUser(const fs::path& path) {
    struct stat info {};
    // stat follows links, so it is the owner of the target that counts. A path that cannot be
    // looked up counts as not owned.
    return ::stat(path.c_str(), &info) == 0 && info.st_uid == ::geteuid();
}

}  // namespace

// True means the folder is new. Device and inode tell folders apart however their paths are
// written or linked; one that cannot be looked up is remembered by its text instead.
bool SeenFolders::insert(const fs::path& folder) {
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0) return texts_.insert(folder.string()).second;
    return identities_.emplace(static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)).second;
}

fs::path pathIgnoringCase(const fs::path& base, const std::vector<std::string>& parts) {
    fs::path path = base;
    for (const std::string& part : parts) {
        std::error_code ec;
        // An exact match wins over one that differs in case. The link itself is looked at, so a
        // link that leads nowhere still counts as present and the caller can report it.
        if (fs::exists(fs::symlink_status(path / part, ec))) {
            path /= part;
            continue;
        }
        // Stays as asked for when no entry matches or the folder cannot be read. Later parts are
        // then added in the same way, so the result may name something that does not exist, and
        // callers must test it.
        fs::path found = path / part;
        for (fs::directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec)) {
            if (equalIgnoringCase(it->path().filename().string(), part)) {
                found = it->path();
                break;
            }
        }
        path = found;
    }
    return path;
}

std::vector<SteamInstall> findSteamInstalls(const fs::path& home, const std::string& steamDir,
                                            Diagnostics& diagnostics) {
    std::vector<SteamInstall> places;
    // STEAM_DIR goes in front of the known places but does not replace them. If it names one of
    // them, the folder is kept once, under the kind "STEAM_DIR".
    if (!steamDir.empty()) {
        if (steamDir.starts_with('/'))
            places.push_back({steamDir, "STEAM_DIR"});
        else
            diagnostics.push_back("STEAM_DIR " + steamDir + ": not an absolute path; skipped");
    }
    for (const SteamPlace& place : kSteamPlaces) places.push_back({home / place.belowHome, place.kind});

    std::vector<SteamInstall> installs;
    SeenFolders roots;
    for (const SteamInstall& place : places) {
        std::error_code ec;
        // Looks at the link itself first, to tell a place that is not there, which is normal and
        // passed over in silence, from a link whose target is gone, which is reported.
        const auto link = fs::symlink_status(place.root, ec);
        if (!fs::exists(link)) continue;
        if (!fs::exists(fs::status(place.root, ec))) {
            diagnostics.push_back("Steam folder " + place.root.string() + ": the link leads nowhere; skipped");
            continue;
        }
        // A folder without steamapps is not taken for an installation.
        if (!isDirectory(place.root) || !isDirectory(pathIgnoringCase(place.root, {"steamapps"}))) continue;
        // Several places are often links to one folder. Resolving them leaves one installation,
        // with the kind of the place listed first.
        const fs::path resolved = fs::canonical(place.root, ec);
        if (ec || !roots.insert(resolved)) continue;
        installs.push_back({resolved, place.kind});
    }
    return installs;
}

std::vector<fs::path> steamLibraries(const SteamInstall& install, const fs::path& home, Diagnostics& diagnostics) {
    std::vector<fs::path> libraries{install.root};
    SeenFolders seen;
    // The root is a library itself and already heads the list. Marking it as seen keeps it from
    // being added again when a list file names it too.
    seen.insert(install.root);
    const fs::path lists[] = {pathIgnoringCase(install.root, {"steamapps", "libraryfolders.vdf"}),
                              pathIgnoringCase(install.root, {"config", "libraryfolders.vdf"})};
    // Both files are read even when the first one is good; a library named in both is added once,
    // thanks to seen.
    for (const fs::path& list : lists) {
        std::error_code ec;
        if (!fs::exists(fs::symlink_status(list, ec))) continue;
        const VdfReading reading = readVdfFile(list);
        if (!reading.root) {
            diagnostics.push_back(list.string() + ": " + reading.error + "; its libraries are skipped");
            continue;
        }
        const VdfNode* folders = reading.root->child("libraryfolders");
        if (folders == nullptr || !folders->isObject) {
            diagnostics.push_back(list.string() + ": no \"libraryfolders\" entry; its libraries are skipped");
            continue;
        }
        for (const VdfNode& entry : folders->children) {
            // Newer files give each library an object with its "path",
            // older ones the path itself; only numbered entries are libraries.
            if (!allDigits(entry.key)) continue;
            const std::string written = entry.isObject ? entry.text("path") : entry.value;
            if (written.empty()) continue;
            // Mapped before the tests, because a path written from inside the Flatpak may not
            // exist as seen from here.
            const fs::path library = libraryPath(install, home, written);
            if (!library.is_absolute()) {
                diagnostics.push_back(list.string() + ": library " + written + " is no absolute path; skipped");
            } else if (!isDirectory(library)) {
                diagnostics.push_back("Steam library " + library.string() + " (listed in " + list.string() +
                                      ") does not exist; skipped");
            } else if (seen.insert(library)) {
                libraries.push_back(library);
            }
        }
    }
    return libraries;
}

bool gameInstalledIn(const fs::path& library, std::uint32_t appId, Diagnostics& diagnostics) {
    const fs::path manifest = pathIgnoringCase(library, {"steamapps", "appmanifest_" + std::to_string(appId) + ".acf"});
    std::error_code ec;
    // No manifest is the plain answer that the game is not in this library, so nothing is
    // reported. One that is there but cannot be used is reported below.
    if (!fs::exists(fs::symlink_status(manifest, ec))) return false;
    const VdfReading reading = readVdfFile(manifest);
    const VdfNode* state = reading.root ? reading.root->child("AppState") : nullptr;
    if (state == nullptr || !state->isObject) {
        diagnostics.push_back(manifest.string() + ": " +
                              (reading.root ? std::string("no \"AppState\" entry") : reading.error) + "; skipped");
        return false;
    }
    // Flag 1: uninstalled.
    const std::string flagsText = state->text("StateFlags");
    // Stays 0 when StateFlags is absent or no number, so such a manifest counts as installed. Of
    // readable values, an even one such as 4 counts as installed and an odd one such as 5 does
    // not.
    unsigned long flags = 0;
    std::from_chars(flagsText.data(), flagsText.data() + flagsText.size(), flags);
    return (flags & 1U) == 0;
}

std::optional<ProtonPrefix> protonPrefixIn(const fs::path& library, std::uint32_t appId, Diagnostics& diagnostics) {
    const fs::path compat = pathIgnoringCase(library, {"steamapps", "compatdata", std::to_string(appId)});
    if (!isDirectory(compat)) return std::nullopt;
    const fs::path prefix = pathIgnoringCase(compat, {"pfx"});
    if (!isDirectory(prefix)) {
        diagnostics.push_back("Proton folder " + compat.string() + " has no prefix yet; skipped");
        return std::nullopt;
    }
    // Both are checked because both are used: the lock file is read from the outer folder, and the
    // mods folder lies in the inner one.
    if (!ownedByThisUser(compat) || !ownedByThisUser(prefix)) {
        diagnostics.push_back("Proton prefix " + prefix.string() + " belongs to another user; skipped");
        return std::nullopt;
    }
    const fs::path profile = pathIgnoringCase(prefix, {"drive_c", "users", "steamuser"});
    // These are the parts that prepareChosenFolder never makes, so a prefix without them could not
    // be made ready later.
    if (!isDirectory(profile)) {
        diagnostics.push_back("Proton prefix " + prefix.string() + " has no Windows user steamuser; skipped");
        return std::nullopt;
    }
    // AppData/Local need not exist yet; missing parts keep this spelling.
    ProtonPrefix found{library, prefix, pathIgnoringCase(profile, {"AppData", "Local"}), std::nullopt};
    std::error_code ec;
    const auto lockTime = fs::last_write_time(pathIgnoringCase(compat, {"pfx.lock"}), ec);
    // Without a readable lock file the time stays unset, and the prefix is still returned.
    // prefixCandidates then ranks it as the one used longest ago.
    if (!ec) found.lastUsed = lockTime;
    return found;
}

}  // namespace rookvale::locate
