// Finding the mods folder with many Steam libraries: a native Steam whose
// libraryfolders.vdf lists N libraries (each with its steamapps folder, the
// game installed in the last one with its prefix). The time must grow with
// N, not with its square (BigO below).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "locate/mods_location.h"

namespace {

namespace fs = std::filesystem;
constexpr std::uint32_t kApp = 2450001;

void BM_ChooseModsFolderAmongLibraries(benchmark::State& state) {
    std::string pattern = (fs::temp_directory_path() / "rookvale_bench_XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp");
    const fs::path root = pattern;
    const fs::path steam = root / "home" / ".local" / "share" / "Steam";
    fs::create_directories(steam / "steamapps");
    const auto libraries = static_cast<int>(state.range(0));
    std::string list = "\"libraryfolders\"\n{\n";
    for (int i = 0; i < libraries; ++i) {
        const fs::path library = root / "libraries" / std::to_string(i);
        fs::create_directories(library / "steamapps");
        list += "\t\"" + std::to_string(i + 1) + "\"\n\t{\n\t\t\"path\"\t\t\"" + library.string() + "\"\n\t}\n";
    }
    std::ofstream(steam / "steamapps" / "libraryfolders.vdf") << list << "}\n";
    const fs::path last = root / "libraries" / std::to_string(libraries - 1);
    std::ofstream(last / "steamapps" / "appmanifest_2450001.acf") << "\"AppState\"\n{\n\t\"StateFlags\"\t\"4\"\n}\n";
    fs::create_directories(last / "steamapps" / "compatdata" / "2450001" / "pfx" / "drive_c" / "users" / "steamuser" /
                           "AppData" / "Local");

    rookvale::locate::Environment environment;
    environment.home = root / "home";
    environment.xdgDataHome = (root / "data").string();
    for (auto _ : state) {
        const auto choice = rookvale::locate::chooseModsFolder(environment, kApp);
        if (choice.chosen.source != rookvale::locate::Source::ProtonPrefix) throw std::runtime_error("no prefix found");
        benchmark::DoNotOptimize(choice);
    }
    state.SetComplexityN(libraries);
    std::error_code ec;
    fs::remove_all(root, ec);
}
BENCHMARK(BM_ChooseModsFolderAmongLibraries)
    ->Arg(300)
    ->Arg(1000)
    ->Arg(3000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace
