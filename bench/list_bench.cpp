// `rookvale-mods list` over 10,000 mod folders, beside a plain read of the
// same 10,000 steam_metadata.ini files: the scan should cost little more
// than reading the files it has to read.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include "app/modlist.h"
#include "minimal_read.h"

namespace {

namespace fs = std::filesystem;

constexpr int kMods = 10000;

// A mods folder of kMods mod folders, each with a steam_metadata.ini as the
// editor writes it; every 50th shares its ID with the one before, every
// 100th has a name the name rule refuses. Made once, removed at exit.
const fs::path& modsFolder() {
    static const fs::path folder = [] {
        std::string pattern = (fs::temp_directory_path() / "rookvale_bench_XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) std::abort();
        const fs::path root = pattern;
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
        std::atexit([] {
            std::error_code ec;
            fs::remove_all(modsFolder(), ec);
        });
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

// Runs a program to its end with its output on /dev/null; false when it fails.
bool runQuietly(const char* program, std::initializer_list<const char*> arguments) {
    std::vector<char*> argv{const_cast<char*>(program)};
    for (const char* argument : arguments) argv.push_back(const_cast<char*>(argument));
    argv.push_back(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        const int devNull = open("/dev/null", O_WRONLY);
        dup2(devNull, STDOUT_FILENO);
        execv(program, argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// `rookvale-mods list` itself, as a user runs it: a process that scans the
// folder and prints every row (to /dev/null).
void BM_CliList(benchmark::State& state) {
    const std::string root = modsFolder().string();
    for (auto _ : state)
        if (!runQuietly(ROOKVALE_MODS_CLI, {"--mods-dir", root.c_str(), "list"}))
            state.SkipWithError("rookvale-mods list failed");
    state.SetItemsProcessed(state.iterations() * kMods);
}
BENCHMARK(BM_CliList)->Unit(benchmark::kMillisecond)->UseRealTime();

// The minimal read above as a C program of its own: what `rookvale-mods list`
// is measured against, process for process.
void BM_MinimalReadInCProcess(benchmark::State& state) {
    const std::string root = modsFolder().string();
    for (auto _ : state)
        if (!runQuietly(ROOKVALE_MINIMAL_READ, {root.c_str()})) state.SkipWithError("the minimal read failed");
    state.SetItemsProcessed(state.iterations() * kMods);
}
BENCHMARK(BM_MinimalReadInCProcess)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
