/*
 * Works out the user's folders from environment variables and the account entry.
 * localAppDataFolder passes the result of homeFolder to xdgFolder, and a missing folder travels on
 * as an empty optional until editorModsFolder replaces it with "/". Nothing is cached, so a
 * changed environment shows at the next call.
 */
#include "platform/appdata.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <system_error>

namespace rookvale::platform {

std::optional<std::filesystem::path> homeFolder() {
    if (const char* home = std::getenv("HOME"); home != nullptr && *home == '/') return std::filesystem::path(home);
    if (const passwd* user = ::getpwuid(::getuid()); user != nullptr && user->pw_dir != nullptr && *user->pw_dir == '/')
        return std::filesystem::path(user->pw_dir);
    return std::nullopt;
}

std::optional<std::filesystem::path> xdgFolder(std::string_view variable,
                                               const std::optional<std::filesystem::path>& home,
                                               const std::filesystem::path& fallback) {
    if (variable.starts_with('/')) return std::filesystem::path(variable);
    if (home) return *home / fallback;
    return std::nullopt;
}

std::optional<std::filesystem::path> localAppDataFolder(bool create) {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // A string_view must not be built from null, so an unset variable becomes empty text, which
    // xdgFolder passes over.
    const auto folder = xdgFolder(xdg != nullptr ? xdg : "", homeFolder(), ".local/share");
    if (!folder) return std::nullopt;
    if (create) {
        std::error_code ec;
        std::filesystem::create_directories(*folder, ec);
        // This check decides, not the error of the creation: an existing folder passes, a plain
        // file in its place does not.
        if (!std::filesystem::is_directory(*folder, ec)) return std::nullopt;
    }
    return folder;
}

std::filesystem::path modsFolderUnder(const std::filesystem::path& appData) { return appData / "Rookvale" / "mods"; }

std::filesystem::path editorModsFolder() {
    const auto appData = localAppDataFolder(true);
    return modsFolderUnder(appData ? *appData : std::filesystem::path("/"));
}

}  // namespace rookvale::platform
