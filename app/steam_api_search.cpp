/*
 * Finds a usable libsteam_api.so among the user's installed games and remembers the one chosen for
 * the next run. searchGamesForSteamApi queues the game folders of the Steam libraries and walks
 * them breadth first, keeping no state between calls. SteamApiOfGames wraps it: early_ holds a
 * search started on another thread, search_ the finished result, and searched() moves the one into
 * the other. These members have no lock, so calls on one object must not overlap. chosen() writes
 * the three-line file that keptChoice() reads back.
 */
#include "app/steam_api_search.h"

#include <algorithm>
#include <deque>

#include "locate/steam_library.h"
#include "platform/appdata.h"
#include "platform/files.h"
#include "steam/library_file.h"

namespace rookvale::app {

namespace fs = std::filesystem;

namespace {

constexpr const char* kLibraryName = "libsteam_api.so";
constexpr const char* kConfigFolder = "rookvale-editor";
constexpr const char* kChoiceFile = "steam-library";

struct Folder {
    fs::path path;
    // An index and not a pointer: games still grows while folders are queued, and growth can move
    // its elements.
    std::size_t game;  // index into the games
    int depth;         // below the game's own folder
};

struct Game {
    std::string name;  // its folder's name
    fs::path library;  // the Steam library it is installed in
};

std::string originText(const std::string& game, const fs::path& library) {
    return "the game " + game + " in " + library.string();
}

std::vector<fs::path> steamLibrariesOf(const locate::Environment& environment) {
    std::vector<fs::path> libraries;
    // With neither a home nor a Steam folder there is nowhere to look; a Steam folder alone is
    // enough, and home is then an empty path.
    if (!environment.home && environment.steamDir.empty()) return libraries;
    const fs::path home = environment.home.value_or(fs::path());
    locate::Diagnostics ignored;
    for (const locate::SteamInstall& install : locate::findSteamInstalls(home, environment.steamDir, ignored))
        for (fs::path& library : locate::steamLibraries(install, home, ignored)) {
            std::error_code ec;
            // Two installations can name one library by different paths, for example through a
            // link; equivalent compares what the paths lead to, so its games are not searched
            // twice. A comparison that fails counts as different and keeps the library.
            const bool known = std::any_of(libraries.begin(), libraries.end(),
                                           [&](const fs::path& seen) { return fs::equivalent(seen, library, ec); });
            if (!known) libraries.push_back(std::move(library));
        }
    return libraries;
}

}  // namespace

SteamApiSearch searchGamesForSteamApi(const locate::Environment& environment, const SteamApiSearchLimits& limits) {
    using Clock = std::chrono::steady_clock;
    // Taken before the libraries are looked up, so the lookup uses up part of maxTime.
    const auto deadline = Clock::now() + limits.maxTime;
    SteamApiSearch search;
    search.steamLibraries = steamLibrariesOf(environment);
    std::vector<Game> games;
    std::deque<Folder> queue;
    for (const fs::path& library : search.steamLibraries) {
        const fs::path common = locate::pathIgnoringCase(library, {"steamapps", "common"});
        const auto entries = platform::listDirectory(common);
        if (!entries) continue;
        for (const platform::DirEntry& entry : *entries) {
            ++search.entries;
            // A game folder that is a link leads out of the library.
            if (!entry.isDirectory || entry.isSymlink) continue;
            games.push_back({entry.name, library});
            queue.push_back({common / entry.name, games.size() - 1, 0});
        }
    }
    // Level by level across all games: the common places (the game's own
    // folder, bin/, lib/, Game_Data/Plugins/) come before the deep ones.
    while (!queue.empty()) {
        // The bounds are tested between folders, not inside one: with maxEntries 50000, a count of
        // 49990 still lets a folder of 100 entries be read whole, and the next round stops at
        // 50090. What was found until then is kept and sorted.
        if (search.entries >= limits.maxEntries || Clock::now() >= deadline) {
            search.cutShort = true;
            break;
        }
        const Folder folder = std::move(queue.front());
        queue.pop_front();
        const auto entries = platform::listDirectory(folder.path);
        if (!entries) continue;  // unreadable: passed by
        for (const platform::DirEntry& entry : *entries) {
            ++search.entries;
            // Most entries are files passed by: the path is made only for
            // the library and for a folder to look into.
            const auto pathOf = [&] { return folder.path / entry.name; };
            if (entry.name == kLibraryName) {
                if (entry.isDirectory) continue;
                const fs::path path = pathOf();
                const steam::LibraryFile file = steam::inspectLibraryFile(path.string());
                if (!file.usable()) {
                    search.passedOver.push_back(path.string() + ": " + file.problem);
                    continue;
                }
                const Game& game = games[folder.game];
                search.usable.push_back({path.string(), game.name, game.library.string(),
                                         originText(game.name, game.library), file.ugcVersion});
            } else if (entry.isDirectory && !entry.isSymlink && folder.depth < limits.maxDepth) {
                // With maxDepth 4, a folder at depth 3 still queues its subfolders at depth 4;
                // those are listed but queue nothing further.
                queue.push_back({pathOf(), folder.game, folder.depth + 1});
            }
        }
    }
    std::stable_sort(search.usable.begin(), search.usable.end(),
                     [](const steam::FoundLibrary& a, const steam::FoundLibrary& b) {
                         // Equal generations are ordered by path, so their order does not depend
                         // on how the folders were listed.
                         if (a.ugcVersion != b.ugcVersion) return a.ugcVersion > b.ugcVersion;
                         return a.path < b.path;
                     });
    return search;
}

std::optional<fs::path> steamApiChoiceFile(const locate::Environment& environment) {
    const auto config = platform::xdgFolder(environment.xdgConfigHome, environment.home, ".config");
    if (!config) return std::nullopt;
    return *config / kConfigFolder / kChoiceFile;
}

namespace {

// The choice kept from an earlier run, when its library is still there. The
// connection checks it, as every library, before it loads it.
std::optional<steam::FoundLibrary> keptChoice(const locate::Environment& environment) {
    const auto file = steamApiChoiceFile(environment);
    if (!file) return std::nullopt;
    const auto text = platform::readRegularFile(*file);
    if (!text) return std::nullopt;
    // Three lines: the library, its game, the Steam library of the game.
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text->size() && lines.size() < 3) {
        // Without a further line break find gives npos, which min turns into the text's end, so an
        // unterminated last line still counts.
        const std::size_t end = std::min(text->find('\n', start), text->size());
        lines.push_back(text->substr(start, end - start));
        start = end + 1;
    }
    std::error_code ec;
    // The count is tested first, since lines[0] may not exist otherwise. symlink_status does not
    // follow a link, so a path that is one is refused, as is a missing file.
    if (lines.size() < 3 || !fs::path(lines[0]).is_absolute() || !fs::is_regular_file(fs::symlink_status(lines[0], ec)))
        return std::nullopt;
    return steam::FoundLibrary{lines[0], lines[1], lines[2], originText(lines[1], lines[2])};
}

}  // namespace

SteamApiOfGames::SteamApiOfGames(locate::Environment environment, SteamApiSearchLimits limits)
    : environment_(std::move(environment)), limits_(limits) {}

SteamApiOfGames::~SteamApiOfGames() {
    // After get() in searched() the future is no longer valid, and waiting on such a future is
    // undefined.
    if (early_.valid()) early_.wait();
}

void SteamApiOfGames::searchEarly() {
    if (early_.valid() || search_ || keptChoice(environment_)) return;
    // The thread works on copies of the environment and limits and hands its result over through
    // the future, so it touches no member.
    early_ = std::async(std::launch::async, [environment = environment_, limits = limits_] {
        return searchGamesForSteamApi(environment, limits);
    });
}

std::optional<steam::FoundLibrary> SteamApiOfGames::remembered() { return keptChoice(environment_); }

const SteamApiSearch& SteamApiOfGames::searched() {
    // get() waits for the early search and rethrows what it threw; search_ is then still empty and
    // early_ no longer valid, so a later call searches anew. Once set, search_ is not replaced,
    // and the returned reference lasts as long as the object.
    if (!search_) search_ = early_.valid() ? early_.get() : searchGamesForSteamApi(environment_, limits_);
    return *search_;
}

std::vector<steam::FoundLibrary> SteamApiOfGames::search(std::vector<std::string>& passedOver) {
    const SteamApiSearch& found = searched();
    passedOver.insert(passedOver.end(), found.passedOver.begin(), found.passedOver.end());
    return found.usable;
}

std::string SteamApiOfGames::searchedPlaces() {
    // Makes the search if there is no result yet, so asking for this text can take as long as
    // search().
    const SteamApiSearch& found = searched();
    if (found.steamLibraries.empty())
        return "the games of a Steam library (no Steam installation was found in your home folder)";
    std::string places =
        found.steamLibraries.size() == 1 ? "the games of the Steam library " : "the games of the Steam libraries ";
    for (std::size_t i = 0; i < found.steamLibraries.size(); ++i)
        places += (i ? ", " : "") + found.steamLibraries[i].string();
    return places;
}

void SteamApiOfGames::chosen(const steam::FoundLibrary& library) {
    const auto file = steamApiChoiceFile(environment_);
    if (!file) return;
    const std::string text = library.path + "\n" + library.game + "\n" + library.steamLibrary + "\n";
    // One line each: a name with a line break is not kept.
    if (std::count(text.begin(), text.end(), '\n') != 3) return;
    // An unchanged choice is not written again; a file that could not be read compares unequal and
    // is written.
    if (platform::readRegularFile(*file) == text) return;
    // A failure here or in the write is not passed on to the caller.
    std::error_code ec;
    fs::create_directories(file->parent_path(), ec);
    (void)platform::writeFileAtomically(*file, text);
}

}  // namespace rookvale::app
