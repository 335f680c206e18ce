// Start-up of the editor on a mods folder of 1,000 mods, beside a bare Qt
// window of the same size (and, for reference, one showing a line of text, and
// one that also reads every mod's steam_metadata.ini first): the time from starting the process until
// its window is painted (for the editor: with "Ready" on the status line), and the process's peak memory (counter
// peak_rss_MiB). Each start is a fresh process in an environment of its own (the mods, and empty configuration, home
// and runtime folders); the window system is Qt's offscreen one, with a 1920 x 1080 screen that every window fits at
// its designed size (the editor never opens larger than the screen), unless QT_QPA_PLATFORM names another. The goal:
// the editor within 1.1 times the text window after the minimal read, in time and in memory, as the two started in
// turn measure it (time_ratio, memory_ratio). Now, with other builds running (load average 3.8 to 8.9): 1.13 to 1.16
// in time (was 1.23 to 1.38), the editor 31.0 to 36.7 ms; 1.14 in memory (31.1 MiB against 27.3 MiB, as before);
// 1.07 to 1.15 in time in runs at a load average of 0.9 to 3.8. The README tells where the rest goes.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

constexpr int kMods = 1000;

// An application-data folder whose mods folder holds kMods mods, each with
// the steam_metadata.ini the editor writes. Made once, removed at exit.
const fs::path& appDataFolder() {
    static const fs::path folder = [] {
        std::string pattern = (fs::temp_directory_path() / "rookvale_startup_XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) std::abort();
        const fs::path root = pattern;
        const fs::path mods = root / "Rookvale" / "mods";
        // Empty folders for what else a start looks at, so that every start
        // reads these mods and nothing of the machine: no kept choice of the
        // mods folder, no Steam, no Workshop service answering.
        for (const char* folder : {"config", "home", "runtime"}) fs::create_directories(root / folder);
        fs::permissions(root / "runtime", fs::perms::owner_all);
        std::ofstream(root / "screen.json", std::ios::binary)
            << R"({"screens": [{"name": "bench", "x": 0, "y": 0, "width": 1920, "height": 1080, )"
               R"("logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})";
        std::ofstream list;
        fs::create_directories(mods);
        list.open(mods / "mods.txt", std::ios::binary);
        for (int i = 0; i < kMods; ++i) {
            const std::string name = "mod_" + std::to_string(i);
            fs::create_directories(mods / name);
            std::ofstream(mods / name / "steam_metadata.ini", std::ios::binary)
                << "[steamID]\r\nid=\"0\";\r\n[steamData]\r\ntitle=\"Mod " << i
                << "\";\r\ndescription=\"\";\r\nchangeNotes=\"\";\r\n[credits]\r\nauthor=\"Bench\";\r\n"
                   "description_optional=\"\";\r\n";
            list << name << "\r\n";
        }
        std::atexit([] {
            std::error_code ec;
            fs::remove_all(appDataFolder(), ec);
        });
        return root;
    }();
    return folder;
}

// Runs the probe once; its time to ready in seconds, and its peak memory.
bool startOnce(const char* mode, double& seconds, long& peakKiB) {
    int ready[2];
    if (pipe(ready) != 0) return false;
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        close(ready[0]);  // first: the read end may be descriptor 3 itself
        dup2(ready[1], 3);
        const fs::path& root = appDataFolder();
        setenv("XDG_DATA_HOME", root.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
        setenv("HOME", (root / "home").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", (root / "runtime").c_str(), 1);
        for (const char* name : {"ROOKVALE_MODS_DIR", "STEAM_DIR", "ROOKVALE_STEAM_API_LIBRARY"}) unsetenv(name);
        setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + (root / "screen.json").string()).c_str(), 0);
        execl(ROOKVALE_STARTUP_PROBE, "rookvale_startup_probe", mode, static_cast<char*>(nullptr));
        _exit(127);
    }
    close(ready[1]);
    char byte = 0;
    const bool got = read(ready[0], &byte, 1) == 1;
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    close(ready[0]);
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    peakKiB = usage.ru_maxrss;
    return got && byte == 'R' && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void runStarts(benchmark::State& state, const char* mode) {
    appDataFolder();
    long peak = 0;
    for (auto _ : state) {
        double seconds = 0;
        long peakKiB = 0;
        if (!startOnce(mode, seconds, peakKiB)) {
            state.SkipWithError("the window did not get ready");
            break;
        }
        state.SetIterationTime(seconds);
        peak = std::max(peak, peakKiB);
    }
    state.counters["peak_rss_MiB"] = double(peak) / 1024.0;
}

// The editor and the text window after the minimal read started in turn,
// start by start, so that both meet the same load of a machine that others
// use too: the editor's time (the benchmark's) and memory, the text window's
// (text_ms, text_peak_rss_MiB), and the editor's as a multiple of the text
// window's (time_ratio, memory_ratio), the goal's measure.
void BM_EditorStartInTurnWithTextWindowAfterMinimalRead(benchmark::State& state) {
    appDataFolder();
    double editorSeconds = 0, textSeconds = 0;
    long editorPeak = 0, textPeak = 0;
    for (auto _ : state) {
        double editor = 0, text = 0;
        long editorKiB = 0, textKiB = 0;
        if (!startOnce("editor", editor, editorKiB) || !startOnce("textread", text, textKiB)) {
            state.SkipWithError("the window did not get ready");
            return;
        }
        state.SetIterationTime(editor);
        editorSeconds += editor;
        textSeconds += text;
        editorPeak = std::max(editorPeak, editorKiB);
        textPeak = std::max(textPeak, textKiB);
    }
    const double starts = double(state.iterations());
    state.counters["text_ms"] = textSeconds / starts * 1000.0;
    state.counters["time_ratio"] = editorSeconds / textSeconds;
    state.counters["peak_rss_MiB"] = double(editorPeak) / 1024.0;
    state.counters["text_peak_rss_MiB"] = double(textPeak) / 1024.0;
    state.counters["memory_ratio"] = double(editorPeak) / double(textPeak);
}

void BM_EditorStartWith1000Mods(benchmark::State& state) { runStarts(state, "editor"); }
void BM_BareWindowStart(benchmark::State& state) { runStarts(state, "bare"); }
void BM_BareWindowWithTextStart(benchmark::State& state) { runStarts(state, "text"); }
void BM_TextWindowAfterMinimalReadStart(benchmark::State& state) { runStarts(state, "textread"); }

BENCHMARK(BM_EditorStartWith1000Mods)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_BareWindowStart)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_BareWindowWithTextStart)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_TextWindowAfterMinimalReadStart)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_EditorStartInTurnWithTextWindowAfterMinimalRead)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

}  // namespace
