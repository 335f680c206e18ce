#pragma once
// Valve's libsteam_api.so where a player has one: every native Linux game
// that uses Steam ships it, so the games of the user's Steam libraries
// (found by locate/) are searched for one, bounded in entries, depth and
// time, and the newest SDK generation is taken. The choice is kept in the
// editor's configuration folder, beside the kept mods folder, for the next
// run. Both front ends make one SteamApiOfGames as they start and give it to
// their Steam connection.
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <future>
#include <optional>
#include <string>
#include <vector>

#include "locate/mods_location.h"
#include "steam/connection.h"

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

// The libraries of the user's games, for the run's Steam connection to look
// in after the program's own places: the choice kept from an earlier run,
// else the search (made once), and the choice kept for the next run.
class SteamApiOfGames final : public steam::LibraryFinder {
public:
    explicit SteamApiOfGames(locate::Environment environment, SteamApiSearchLimits limits = {});
    ~SteamApiOfGames() override;  // waits for a search still running
    // Starts the search at once on a thread of its own (the window: it runs
    // while the program starts, off the window's thread, and is done when
    // Steam is first asked), unless the choice kept from an earlier run is
    // still good; without it the search is made when the connection first
    // asks.
    void searchEarly();

    std::optional<steam::FoundLibrary> remembered() override;
    std::vector<steam::FoundLibrary> search(std::vector<std::string>& passedOver) override;
    std::string searchedPlaces() override;
    void chosen(const steam::FoundLibrary& library) override;

private:
    // The search's result: the early one's (waited for, within its bounds),
    // else made now.
    const SteamApiSearch& searched();

    const locate::Environment environment_;
    const SteamApiSearchLimits limits_;
    std::future<SteamApiSearch> early_;
    std::optional<SteamApiSearch> search_;
};

}  // namespace rookvale::app
