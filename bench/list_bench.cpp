// `rookvale-mods list` over 10,000 mod folders, beside a plain read of the
// same 10,000 steam_metadata.ini files: the scan should cost little more
// than reading the files it has to read. Goal: `list` as a process within
// 1.1 times the C loop of open, read and close as a process (counter
// `ratio` of BM_CliList: the medians of the two, run in turn). Each process
// runs in an environment of its own (home, configuration, data and runtime
// folders), so that what it finds of Steam is the benchmark's: nothing
// (BM_CliList), a Workshop service answering with no items
// (BM_CliListWithWorkshopService), or a Steam installation whose games
// bring no libsteam_api.so, as games run through Proton do
// (BM_CliListWithSteamGamesWithoutLibrary: each run searches them).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/modlist.h"
#include "minimal_read.h"
#include "workshop_service_process.h"

namespace {

namespace fs = std::filesystem;

constexpr int kMods = 10000;

// The benchmark's folder: the mods folder (mods/), and the homes and
// runtime folders of the environments below. Made once, removed at exit.
const fs::path& benchFolder() {
    static const fs::path folder = [] {
        std::string pattern = (fs::temp_directory_path() / "rookvale_bench_XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) std::abort();
        std::atexit([] {
            std::error_code ec;
            fs::remove_all(benchFolder(), ec);
        });
        return fs::path(pattern);
    }();
    return folder;
}

// A mods folder of kMods mod folders, each with a steam_metadata.ini as the
// editor writes it; every 50th shares its ID with the one before, every
// 100th has a name the name rule refuses.
const fs::path& modsFolder() {
    static const fs::path folder = [] {
        const fs::path root = benchFolder() / "mods";
        for (int i = 0; i < kMods; ++i) {
            const std::string name = (i % 100 == 99) ? "bad name " + std::to_string(i) : "mod_" + std::to_string(i);
            const int id = (i % 50 == 49) ? 1000000 + i - 1 : 1000000 + i;
            fs::create_directories(root / name);
            std::ofstream(root / name / "steam_metadata.ini", std::ios::binary)
                << "[steamID]\r\nid=\"" << id << "\";\r\n[steamData]\r\ntitle=\"Mod " << i
                << "\";\r\ndescription=\"A character made for the benchmark.\";\r\nchangeNotes=\"\";\r\n"
                   "[credits]\r\nauthor=\"Bench\";\r\ndescription_optional=\"\";\r\n";
        }
        std::ofstream(root / "mods.txt") << "mod_0\r\n";
        return root;
    }();
    return folder;
}

void BM_ListScan(benchmark::State& state) {
    const fs::path& root = modsFolder();
    for (auto _ : state) {
        auto rows = rookvale::scanModsFolder(root);
        if (rows.size() != kMods) state.SkipWithError("wrong row count");
        benchmark::DoNotOptimize(rows);
    }
    state.SetItemsProcessed(state.iterations() * kMods);
}
BENCHMARK(BM_ListScan)->Unit(benchmark::kMillisecond);

void BM_PlainReadOfMetadataFiles(benchmark::State& state) {
    const fs::path& root = modsFolder();
    for (auto _ : state) {
        std::size_t bytes = 0;
        for (const auto& entry : fs::directory_iterator(root)) {
            if (!entry.is_directory()) continue;
            std::ifstream in(entry.path() / "steam_metadata.ini", std::ios::binary);
            const std::string content{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
            bytes += content.size();
        }
        benchmark::DoNotOptimize(bytes);
    }
    state.SetItemsProcessed(state.iterations() * kMods);
}
BENCHMARK(BM_PlainReadOfMetadataFiles)->Unit(benchmark::kMillisecond);

// The least any list can do, in plain C: list the folder, then open, read and
// close each steam_metadata.ini.
void BM_MinimalReadInC(benchmark::State& state) {
    const std::string root = modsFolder().string();
    for (auto _ : state) {
        const std::size_t bytes = rookvale_minimal_read(root.c_str());
        if (bytes == std::size_t(-1)) state.SkipWithError("the minimal read failed");
        benchmark::DoNotOptimize(bytes);
    }
    state.SetItemsProcessed(state.iterations() * kMods);
}
BENCHMARK(BM_MinimalReadInC)->Unit(benchmark::kMillisecond);

// Where a process runs: its home (configuration and data below it, as XDG
// places them) and its runtime folder (where the Workshop service's socket
// is), nothing of the machine's.
struct Environment {
    fs::path home;
    fs::path runtime;
};

Environment emptyEnvironment(const std::string& name) {
    const fs::path root = benchFolder() / name;
    fs::create_directories(root / "home");
    fs::create_directories(root / "run");
    fs::permissions(root / "run", fs::perms::owner_all);
    return {root / "home", root / "run"};
}

// Runs a program to its end in `environment` with its output on /dev/null;
// its time in seconds, or nothing when it failed.
std::optional<double> runQuietly(const Environment& environment, const char* program,
                                 std::initializer_list<const char*> arguments) {
    std::vector<char*> argv{const_cast<char*>(program)};
    for (const char* argument : arguments) argv.push_back(const_cast<char*>(argument));
    argv.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        setenv("HOME", environment.home.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (environment.home / ".config").c_str(), 1);
        setenv("XDG_DATA_HOME", (environment.home / ".local" / "share").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", environment.runtime.c_str(), 1);
        for (const char* name : {"ROOKVALE_MODS_DIR", "STEAM_DIR", "ROOKVALE_STEAM_API_LIBRARY"}) unsetenv(name);
        const int devNull = open("/dev/null", O_WRONLY);
        dup2(devNull, STDOUT_FILENO);
        dup2(devNull, STDERR_FILENO);  // what list says of Steam
        execv(program, argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    return seconds;
}

double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const std::size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

// `rookvale-mods list` itself, as a user runs it: a process that scans the
// folder, asks for the Workshop items and prints every row (to /dev/null),
// each time right after the minimal read in C as a process of its own (the
// same files, the same environment). The iteration's time is list's;
// counters: the median of each (ms) and `ratio`, list's over the C loop's.
void listBesideMinimalRead(benchmark::State& state, const Environment& environment) {
    const std::string mods = modsFolder().string();
    std::vector<double> list;
    std::vector<double> minimal;
    for (auto _ : state) {
        const auto c = runQuietly(environment, ROOKVALE_MINIMAL_READ, {mods.c_str()});
        const auto listed = runQuietly(environment, ROOKVALE_MODS_CLI, {"--mods-dir", mods.c_str(), "list"});
        if (!c || !listed) {
            state.SkipWithError(c ? "rookvale-mods list failed" : "the minimal read failed");
            break;
        }
        minimal.push_back(*c);
        list.push_back(*listed);
        state.SetIterationTime(*listed);
    }
    state.SetItemsProcessed(state.iterations() * kMods);
    state.counters["list_ms"] = median(list) * 1000;
    state.counters["c_loop_ms"] = median(minimal) * 1000;
    state.counters["ratio"] = median(minimal) > 0 ? median(list) / median(minimal) : 0;
}

void BM_CliList(benchmark::State& state) {
    static const Environment environment = emptyEnvironment("no_steam");
    listBesideMinimalRead(state, environment);
}
BENCHMARK(BM_CliList)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(40);

// A Workshop service answers, with an empty store: list connects, says
// hello and reads the (empty) page of the user's items.
void BM_CliListWithWorkshopService(benchmark::State& state) {
    static const fs::path folder = benchFolder() / "workshop";
    static const auto service = [] {
        auto process = std::make_unique<rookvale::testing::WorkshopServiceProcess>(folder);
        if (!process->start()) std::fprintf(stderr, "service: %s\n", process->error.c_str());
        return process;
    }();
    if (!service->running()) {
        state.SkipWithError("the Workshop service did not start");
        return;
    }
    static const Environment environment{emptyEnvironment("with_service").home, service->runtimeFolder()};
    listBesideMinimalRead(state, environment);
}
BENCHMARK(BM_CliListWithWorkshopService)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(40);

// A Steam installation of 200 games without a libsteam_api.so (a bin/ folder,
// data/ with 100 files and a folder of 100 more each: 40,000 entries in all),
// no service: list looks for the library in every game before it says that
// Steam does not answer, and keeps no choice, so every run looks again.
void BM_CliListWithSteamGamesWithoutLibrary(benchmark::State& state) {
    static const Environment environment = [] {
        Environment made = emptyEnvironment("steam_games");
        const fs::path common = made.home / ".local/share/Steam/steamapps/common";
        for (int game = 0; game < 200; ++game) {
            const fs::path folder = common / ("Game " + std::to_string(game));
            fs::create_directories(folder / "bin");
            fs::create_directories(folder / "data" / "levels");
            for (int file = 0; file < 100; ++file) {
                std::ofstream(folder / "data" / ("asset" + std::to_string(file) + ".pak")) << "x";
                std::ofstream(folder / "data" / "levels" / ("level" + std::to_string(file))) << "x";
            }
        }
        return made;
    }();
    listBesideMinimalRead(state, environment);
}
BENCHMARK(BM_CliListWithSteamGamesWithoutLibrary)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(40);

// The minimal read above as a C program of its own: what `rookvale-mods list`
// is measured against, process for process.
void BM_MinimalReadInCProcess(benchmark::State& state) {
    static const Environment environment = emptyEnvironment("c_loop");
    const std::string mods = modsFolder().string();
    for (auto _ : state) {
        const auto seconds = runQuietly(environment, ROOKVALE_MINIMAL_READ, {mods.c_str()});
        if (!seconds) {
            state.SkipWithError("the minimal read failed");
            break;
        }
        state.SetIterationTime(*seconds);
    }
    state.SetItemsProcessed(state.iterations() * kMods);
}
BENCHMARK(BM_MinimalReadInCProcess)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(40);

}  // namespace
