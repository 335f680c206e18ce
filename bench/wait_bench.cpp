// The processor time an upload spends waiting for a slow Workshop
// (rookvale-workshop --latency-ms 3000: the creation and the submission each
// answer after 3 s): the editor's wait, which blocks on the connection between
// passes, beside the same wait written as a loop that calls
// SteamAPI_RunCallbacks without pause. Goal: a few milliseconds of processor
// time for the editor's wait (counter cpu_ms), where the busy loop burns the
// whole wait. With real Steam there is nothing to block on: the same wait
// through a Steam library (the tests' fake libsteam_api.so, forwarding to the
// same service) sleeps between passes, and must cost as little.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <time.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "steam/connection.h"
#include "workshop/CGameManager.h"
#include "workshop/steam_wait.h"
#include "workshop_service_process.h"

namespace {

namespace fs = std::filesystem;

double processSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// A slow service on a private socket and a mod folder to upload; made once.
struct SlowWorkshop {
    fs::path root;
    std::unique_ptr<rookvale::testing::WorkshopServiceProcess> service;
    fs::path mod;

    SlowWorkshop() {
        std::string pattern = (fs::temp_directory_path() / "rookvale_wait_bench_XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) std::abort();
        root = pattern;
        service = std::make_unique<rookvale::testing::WorkshopServiceProcess>(root / "workshop");
        ::setenv("XDG_RUNTIME_DIR", service->runtimeFolder().c_str(), 1);
        if (!service->start({"--latency-ms", "3000"})) {
            std::fprintf(stderr, "service: %s\n", service->error.c_str());
            std::abort();
        }
        mod = root / "Rook";
        fs::create_directories(mod);
        std::ofstream(mod / "config.ini") << "[info]\r\n";
        std::ofstream(mod / "preview.png") << std::string(64, 'p');
    }
    ~SlowWorkshop() {
        service.reset();
        std::error_code ec;
        fs::remove_all(root, ec);
    }
};

SlowWorkshop& workshop() {
    static SlowWorkshop slow;
    return slow;
}

// A run's connection to the slow service (through the library that the
// environment names, if any).
std::unique_ptr<rookvale::steam::Connection> connect() {
    workshop();  // the service first
    return std::make_unique<rookvale::steam::Connection>(rookvale::steam::SteamEnvironment::fromProcess());
}

void startUpload(rookvale::CGameManager& manager) {
    const SlowWorkshop& slow = workshop();
    if (!manager.steam().SteamAPI_Init()) {
        std::fprintf(stderr, "no Workshop service answers\n");
        std::abort();
    }
    manager.itemTitle = "Rook";
    manager.contentFolder = slow.mod.string();
    manager.previewFile = (slow.mod / "preview.png").string();
    manager.metadata = "Rook";
    manager.visibility = 0;
    manager.CreateItem();
}

void BM_UploadWait_Editor(benchmark::State& state) {
    const auto steam = connect();
    for (auto _ : state) {
        rookvale::CGameManager manager(*steam);
        startUpload(manager);
        const double before = processSeconds();
        rookvale::WaitFrontEnd quiet;
        rookvale::waitForSteam(manager, quiet, rookvale::WaitOptions{}, false);
        state.counters["cpu_ms"] = (processSeconds() - before) * 1000;
        if (manager.statusMessage != rookvale::kStatusUploaded) state.SkipWithError("upload failed");
    }
}

#ifdef ROOKVALE_FAKE_STEAM_021
void BM_UploadWait_EditorThroughSteamLibrary(benchmark::State& state) {
    ::setenv("ROOKVALE_STEAM_API_LIBRARY", ROOKVALE_FAKE_STEAM_021, 1);
    BM_UploadWait_Editor(state);
    ::unsetenv("ROOKVALE_STEAM_API_LIBRARY");
}
#endif

void BM_UploadWait_BusyLoop(benchmark::State& state) {
    const auto steam = connect();
    for (auto _ : state) {
        rookvale::CGameManager manager(*steam);
        startUpload(manager);
        const double before = processSeconds();
        while (!manager.queryFinished) steam->SteamAPI_RunCallbacks();
        state.counters["cpu_ms"] = (processSeconds() - before) * 1000;
        if (manager.statusMessage != rookvale::kStatusUploaded) state.SkipWithError("upload failed");
    }
}

}  // namespace

BENCHMARK(BM_UploadWait_Editor)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
#ifdef ROOKVALE_FAKE_STEAM_021
BENCHMARK(BM_UploadWait_EditorThroughSteamLibrary)
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();
#endif
BENCHMARK(BM_UploadWait_BusyLoop)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
