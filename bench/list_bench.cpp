// `rookvale-mods list` over 10,000 mod folders, beside a plain read of the
// same 10,000 steam_metadata.ini files: the scan should cost little more
// than reading the files it has to read.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "app/modlist.h"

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

}  // namespace
