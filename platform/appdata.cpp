#include "platform/appdata.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <system_error>

namespace rookvale::platform {
namespace {

std::optional<std::filesystem::path> homeFolder() {
    if (const char* home = std::getenv("HOME"); home != nullptr && *home == '/') return std::filesystem::path(home);
    if (const passwd* user = ::getpwuid(::getuid()); user != nullptr && user->pw_dir != nullptr && *user->pw_dir == '/')
        return std::filesystem::path(user->pw_dir);
    return std::nullopt;
}

}  // namespace

std::optional<std::filesystem::path> localAppDataFolder(bool create) {
    std::filesystem::path folder;
    // A relative $XDG_DATA_HOME is invalid and ignored, as the desktop's rules say.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && *xdg == '/') {
        folder = xdg;
    } else if (const auto home = homeFolder()) {
        folder = *home / ".local" / "share";
    } else {
        return std::nullopt;
    }
    if (create) {
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        if (!std::filesystem::is_directory(folder, ec)) return std::nullopt;
    }
    return folder;
}

std::filesystem::path modsFolderUnder(const std::filesystem::path& appData) { return appData / "Rookvale" / "mods"; }

std::filesystem::path editorModsFolder() {
    const auto appData = localAppDataFolder(true);
    return modsFolderUnder(appData ? *appData : std::filesystem::path("/"));
}

}  // namespace rookvale::platform
