#pragma once
// Valve's libsteam_api.so where a player has one: every native Linux game
// that uses Steam ships it, so the games of the user's Steam libraries
// (found by locate/) are searched for one, bounded in entries, depth and
// time, and the newest SDK generation is taken. The choice is kept in the
// editor's configuration folder, beside the kept mods folder, for the next
// run. Both front ends call useSteamApiOfGames() once as they start.
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "locate/mods_location.h"
#include "steam/steam_api.h"

namespace rookvale::app {

struct SteamApiSearchLimits {
    std::size_t maxEntries = 50000;  // folder entries looked at, all games together
    int maxDepth = 4;                // folders below a game's own folder
    std::chrono::milliseconds maxTime{2000};
};

struct SteamApiSearch {
    std::vector<steam::FoundLibrary> usable;            // newest generation first
    std::vector<std::string> passedOver;                // "PATH: why", for each file not usable
    std::vector<std::filesystem::path> steamLibraries;  // whose games were searched
    std::size_t entries = 0;                            // folder entries looked at
    bool cutShort = false;                              // a bound ended the search
};

// Searches the games (steamapps/common/*/ and below) of every Steam library
// of every Steam installation: folders level by level across all games, so
// that a bound cuts off the deepest places first. Links are never followed;
// each libsteam_api.so found is checked without running it
// (steam::inspectLibraryFile).
SteamApiSearch searchGamesForSteamApi(const locate::Environment& environment, const SteamApiSearchLimits& limits = {});

// The file that keeps the library chosen: <config>/rookvale-editor/steam-library.
std::optional<std::filesystem::path> steamApiChoiceFile(const locate::Environment& environment);

// Makes SteamAPI_Init look for a library in the user's games (after the
// program's own places), and keep its choice. With `searchEarly` (the
// window), unless the choice kept from an earlier run is still good, the
// search starts at once on a thread of its own, so that it runs while the
// program starts, off the window's thread, and is done when Steam is first
// asked; else it is made when Steam is first asked. Called again, it forgets
// the search made so far.
void useSteamApiOfGames(bool searchEarly = false);

}  // namespace rookvale::app
