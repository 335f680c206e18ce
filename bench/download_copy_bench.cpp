// The download copy of a Workshop item of 20,000 entries (100 folders of 199
// small files) into a new mod folder, flushed to disk and put in place, beside
// what the system's own tools take for the same: `cp -r` and then `sync`. The
// goal: within twice the system's time.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "storage/incoming_copy.h"

namespace {

namespace fs = std::filesystem;

constexpr int kFolders = 100;
constexpr int kFilesPerFolder = 199;  // with the folders, 20,000 entries

// The item's folder, made once per benchmark on the disk the temporary
// folder lies on (a file system in memory would flush nothing).
struct Item {
    Item() {
        std::string pattern = (fs::temp_directory_path() / "rookvale_bench_XXXXXX").string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp");
        root = pattern;
        for (int f = 0; f < kFolders; ++f) {
            const fs::path folder = root / "item" / ("folder" + std::to_string(f));
            fs::create_directories(folder);
            for (int i = 0; i < kFilesPerFolder; ++i)
                std::ofstream(folder / ("file" + std::to_string(i) + ".png"), std::ios::binary)
                    << std::string(512, static_cast<char>('a' + i % 26));
        }
        fs::create_directories(root / "mods");
        std::system("sync");
    }
    ~Item() {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    fs::path root;
};

void BM_DownloadCopyOf20000Entries(benchmark::State& state) {
    const Item item;
    for (auto _ : state) {
        const rookvale::IncomingCopyResult result =
            rookvale::copyIncomingFolder(item.root / "item", item.root / "mods" / "Rook");
        if (!result.ok()) throw std::runtime_error(result.reason);
        state.PauseTiming();
        fs::remove_all(item.root / "mods" / "Rook");
        std::system("sync");
        state.ResumeTiming();
    }
    state.counters["entries"] = kFolders * (kFilesPerFolder + 1);
}
BENCHMARK(BM_DownloadCopyOf20000Entries)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_CpRAndSyncOf20000Entries(benchmark::State& state) {
    const Item item;
    const std::string command =
        "cp -r '" + (item.root / "item").string() + "' '" + (item.root / "mods" / "Rook").string() + "' && sync";
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) throw std::runtime_error("cp -r failed");
        state.PauseTiming();
        fs::remove_all(item.root / "mods" / "Rook");
        std::system("sync");
        state.ResumeTiming();
    }
    state.counters["entries"] = kFolders * (kFilesPerFolder + 1);
}
BENCHMARK(BM_CpRAndSyncOf20000Entries)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
