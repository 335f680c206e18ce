// The search for Steam's library in the games of the user's Steam library,
// over 2,000 game folders laid out as games are (a bin/ and lib/ folder, a
// Unity-style Game_Data/Plugins/x86_64/, a few files on each level), with
// the one libsteam_api.so in the last game's plugins. The editor runs the
// search on a thread of its own while its window is built (and not at all
// once a choice is kept), within SteamApiSearchLimits' defaults (50,000
// entries, 4 levels, 2 s). Goal: the whole search of such a library ends well
// within the time the window takes to appear (well under a second), so that
// the first launch check finds it done; counter `entries` is how many folder
// entries it looked at, `found` whether it got to the library, `cut_short`
// whether a bound stopped it. The same search bounded to 80 ms shows how far
// a search held below 100 ms on the window's thread would get.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/steam_api_search.h"

namespace {

namespace fs = std::filesystem;

constexpr int kGames = 2000;

struct GameLibrary {
    fs::path home;

    GameLibrary() {
        std::string pattern = (fs::temp_directory_path() / "rookvale_steam_search_XXXXXX").string();
        home = ::mkdtemp(pattern.data());
        const fs::path common = home / ".local/share/Steam/steamapps/common";
        const auto file = [](const fs::path& path) { std::ofstream(path, std::ios::binary) << "x"; };
        for (int i = 0; i < kGames; ++i) {
            const fs::path game = common / ("Game " + std::to_string(i));
            const fs::path plugins = game / "Game_Data" / "Plugins" / "x86_64";
            fs::create_directories(plugins);
            fs::create_directories(game / "bin");
            fs::create_directories(game / "lib");
            for (const char* name : {"game.x86_64", "README.txt", "icon.png"}) file(game / name);
            for (const char* name : {"libgame.so", "libfmod.so"}) file(game / "lib" / name);
            for (const char* name : {"level0", "sharedassets0.assets", "globalgamemanagers"})
                file(game / "Game_Data" / name);
            for (const char* name : {"libUnityPlugin.so", "libaudio.so"}) file(plugins / name);
        }
#ifdef ROOKVALE_FAKE_STEAM_021
        const fs::path library =
            common / ("Game " + std::to_string(kGames - 1)) / "Game_Data" / "Plugins" / "x86_64" / "libsteam_api.so";
        fs::copy_file(ROOKVALE_FAKE_STEAM_021, library);
        fs::permissions(library, fs::perms(0644));
#endif
    }
    ~GameLibrary() {
        std::error_code ec;
        fs::remove_all(home, ec);
    }
};

GameLibrary& gameLibrary() {
    static GameLibrary library;
    return library;
}

void search(benchmark::State& state, const rookvale::app::SteamApiSearchLimits& limits) {
    rookvale::locate::Environment environment;
    environment.home = gameLibrary().home;
    rookvale::app::SteamApiSearch result;
    for (auto _ : state) {
        result = rookvale::app::searchGamesForSteamApi(environment, limits);
        benchmark::DoNotOptimize(result);
    }
    state.counters["entries"] = static_cast<double>(result.entries);
    state.counters["found"] = static_cast<double>(result.usable.size());
    state.counters["cut_short"] = result.cutShort ? 1 : 0;
}

void BM_SteamApiSearch2000Games(benchmark::State& state) { search(state, {}); }
BENCHMARK(BM_SteamApiSearch2000Games)->Unit(benchmark::kMillisecond);

void BM_SteamApiSearch2000GamesWithin80ms(benchmark::State& state) {
    rookvale::app::SteamApiSearchLimits limits;
    limits.maxTime = std::chrono::milliseconds(80);
    search(state, limits);
}
BENCHMARK(BM_SteamApiSearch2000GamesWithin80ms)->Unit(benchmark::kMillisecond);

}  // namespace
