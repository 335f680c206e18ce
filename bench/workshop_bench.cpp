// The Workshop service's speed goals:
// - submitting a 200 MB content folder takes at most 1.2 times as long as
//   `cp -r` of the same folder followed by `sync` (compare the two
//   benchmarks' real times);
// - a client waiting 3 s on a call delayed by --latency-ms 3000 spends only
//   a few milliseconds of processor time (the CPU column of the wait
//   benchmark, measured for the whole client process).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>

#include "steam/connection.h"
#include "workshop_service_process.h"

namespace {

namespace fs = std::filesystem;
using rookvale::testing::WorkshopServiceProcess;

constexpr AppId_t kApp = 2450001;
constexpr std::size_t kFiles = 20;
constexpr std::size_t kFileBytes = 10 * 1024 * 1024;  // 200 MB in all

// A scratch folder with a 200 MB content folder in it, removed at exit.
struct Scratch {
    Scratch() {
        std::string pattern = (fs::temp_directory_path() / "rookvale_bench_XXXXXX").string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp");
        root = pattern;
        content = root / "content";
        fs::create_directories(content / "sprites");
        std::string bytes(kFileBytes, '\0');
        for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 131) >> 7);
        for (std::size_t i = 0; i < kFiles; ++i)
            std::ofstream(content / (i % 2 ? "sprites" : ".") / ("file" + std::to_string(i) + ".bin"), std::ios::binary)
                << bytes;
        preview = root / "preview.png";
        std::ofstream(preview, std::ios::binary) << std::string(4096, 'p');
    }
    ~Scratch() {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    fs::path root, content, preview;
};

Scratch& scratch() {
    static Scratch instance;
    return instance;
}

// A service on a private socket for one benchmark, and a connection to it.
struct Service {
    explicit Service(const std::vector<std::string>& switches) : process(scratch().root / "service") {
        fs::remove_all(scratch().root / "service" / "store");
        ::setenv("XDG_RUNTIME_DIR", process.runtimeFolder().c_str(), 1);
        steam = std::make_unique<rookvale::steam::Connection>(rookvale::steam::SteamEnvironment::fromProcess());
        if (!process.start(switches) || !steam->SteamAPI_Init()) throw std::runtime_error("service: " + process.error);
    }
    ~Service() {
        steam.reset();
        process.stop();
    }
    ISteamUGC* ugc() { return steam->SteamUGC(); }
    WorkshopServiceProcess process;
    std::unique_ptr<rookvale::steam::Connection> steam;
};

template <class P>
struct Completed {
    CCallResult<Completed, P> callResult;
    bool done = false;
    P record{};
    void on(P* result, bool) {
        done = true;
        record = *result;
    }
};

// The wait loop as the editor runs it: block on the connection between passes.
template <class P>
void wait(Service& service, Completed<P>& c) {
    while (!c.done) {
        service.steam->waitForActivity(std::chrono::milliseconds(100));
        service.steam->SteamAPI_RunCallbacks();
    }
}

PublishedFileId_t createItem(Service& service) {
    Completed<CreateItemResult_t> created;
    created.callResult.Set(service.ugc()->CreateItem(kApp, k_EWorkshopFileTypeCommunity), &created,
                           &Completed<CreateItemResult_t>::on);
    wait(service, created);
    return created.record.m_nPublishedFileId;
}

void BM_SubmitContentFolder200MB(benchmark::State& state) {
    Service service({});
    const PublishedFileId_t item = createItem(service);
    for (auto _ : state) {
        const UGCUpdateHandle_t update = service.ugc()->StartItemUpdate(kApp, item);
        service.ugc()->SetItemContent(update, scratch().content.c_str());
        service.ugc()->SetItemPreview(update, scratch().preview.c_str());
        Completed<SubmitItemUpdateResult_t> submitted;
        submitted.callResult.Set(service.ugc()->SubmitItemUpdate(update, "bench"), &submitted,
                                 &Completed<SubmitItemUpdateResult_t>::on);
        wait(service, submitted);
        if (submitted.record.m_eResult != k_EResultOK) state.SkipWithError("submission failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFiles * kFileBytes));
}
BENCHMARK(BM_SubmitContentFolder200MB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_CopyFolderAndSync200MB(benchmark::State& state) {
    const fs::path target = scratch().root / "copy";
    const std::string command = "cp -r '" + scratch().content.string() + "' '" + target.string() + "' && sync";
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) state.SkipWithError("cp -r failed");
        state.PauseTiming();
        fs::remove_all(target);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFiles * kFileBytes));
}
BENCHMARK(BM_CopyFolderAndSync200MB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// CPU: the client process's processor time while it waits for the delayed call.
void BM_WaitThreeSecondsOnADelayedCall(benchmark::State& state) {
    Service service({"--latency-ms", "3000"});
    for (auto _ : state) {
        Completed<CreateItemResult_t> created;
        created.callResult.Set(service.ugc()->CreateItem(kApp, k_EWorkshopFileTypeCommunity), &created,
                               &Completed<CreateItemResult_t>::on);
        wait(service, created);
    }
}
BENCHMARK(BM_WaitThreeSecondsOnADelayedCall)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->Iterations(2);

}  // namespace
