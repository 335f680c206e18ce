// The Workshop service's memory goal: with 200 clients at once and one client
// that sends queries without ever reading the answers, the service stays
// under 64 MB resident (the peak, VmHWM), and the 200 are all answered.
// Counters: peak_MB and rss_MB of the service, answered (of 200), and
// unread_requests_sent (how many of the silent client's queries went out
// before the service stopped reading them and its sending stalled).
#include <benchmark/benchmark.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "steam/steam_api.h"
#include "workshop_service_process.h"

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;
using rookvale::testing::WorkshopServiceProcess;

constexpr AppId_t kApp = 2450001;
constexpr int kClients = 200;
constexpr int kUnreadQueries = 1000;

// One of the service's /proc/PID/status figures, in bytes.
double statusBytes(pid_t pid, const std::string& name) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(name + ":", 0) == 0) return std::stod(line.substr(name.size() + 1)) * 1024;
    return 0;
}

int connectTo(const fs::path& socket) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socket.c_str(), sizeof(address.sun_path) - 1);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0)
        throw std::runtime_error("cannot connect");
    return fd;
}

// Sends without waiting more than a second for the service to take it.
bool sendSoon(int fd, const std::string& bytes) {
    for (std::size_t sent = 0; sent < bytes.size();) {
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
            continue;
        }
        pollfd p{fd, POLLOUT, 0};
        if (n < 0 && errno != EAGAIN) return false;
        if (::poll(&p, 1, 1000) <= 0) return false;
    }
    return true;
}

// Reads until `lines` lines have come (false on a closed connection or after 20 s).
bool readLines(int fd, int lines) {
    char chunk[65536];
    while (lines > 0) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 20000) <= 0) return false;
        const ssize_t n = ::recv(fd, chunk, sizeof(chunk), 0);
        if (n <= 0) return false;
        for (ssize_t i = 0; i < n; ++i) lines -= chunk[i] == '\n';
    }
    return true;
}

struct Completed {
    CCallResult<Completed, SubmitItemUpdateResult_t> submitted;
    CCallResult<Completed, CreateItemResult_t> created;
    bool done = false;
    PublishedFileId_t item = 0;
    void onCreated(CreateItemResult_t* r, bool) {
        item = r->m_nPublishedFileId;
        done = true;
    }
    void onSubmitted(SubmitItemUpdateResult_t*, bool) { done = true; }
    void wait() {
        while (!done) {
            rookvale::steam::waitForActivity(std::chrono::milliseconds(50));
            SteamAPI_RunCallbacks();
        }
        done = false;
    }
};

void BM_ServiceMemoryWith200ClientsAndOneThatNeverReads(benchmark::State& state) {
    std::string pattern = (fs::temp_directory_path() / "rookvale_bench_XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp");
    const fs::path root = pattern;
    for (auto _ : state) {
        WorkshopServiceProcess service(root / "service");
        ::setenv("XDG_RUNTIME_DIR", service.runtimeFolder().c_str(), 1);
        if (!service.start() || !SteamAPI_Init()) throw std::runtime_error("service: " + service.error);

        // One ready item whose texts are at Steam's limits, each byte one
        // that JSON writes out at its longest: every query's answer is long.
        Completed c;
        c.created.Set(SteamUGC()->CreateItem(kApp, k_EWorkshopFileTypeCommunity), &c, &Completed::onCreated);
        c.wait();
        fs::create_directories(root / "content");
        std::ofstream(root / "content" / "config.ini") << "[character]\r\n";
        std::ofstream(root / "preview.png") << std::string(64, 'p');
        const UGCUpdateHandle_t update = SteamUGC()->StartItemUpdate(kApp, c.item);
        SteamUGC()->SetItemTitle(update, std::string(k_cchPublishedDocumentTitleMax, '\x01').c_str());
        SteamUGC()->SetItemDescription(update, std::string(k_cchPublishedDocumentDescriptionMax, '\x01').c_str());
        SteamUGC()->SetItemMetadata(update, std::string(k_cchDeveloperMetadataMax, '\x01').c_str());
        SteamUGC()->SetItemContent(update, (root / "content").c_str());
        SteamUGC()->SetItemPreview(update, (root / "preview.png").c_str());
        c.submitted.Set(SteamUGC()->SubmitItemUpdate(update, ""), &c, &Completed::onSubmitted);
        c.wait();
        const std::string query =
            json{{"op", "query"},    {"req", 2},        {"account", SteamUser()->GetSteamID().GetAccountID()},
                 {"consumer", kApp}, {"creator", kApp}, {"matching", k_EUGCMatchingUGCType_Items_ReadyToUse},
                 {"page", 1},        {"metadata", true}}
                .dump() +
            "\n";
        const std::string hello = R"({"op":"hello","req":1,"version":1})"
                                  "\n";

        const int silent = connectTo(service.socketPath());
        int taken = 0;
        while (taken < kUnreadQueries && sendSoon(silent, query)) ++taken;

        std::vector<int> clients;
        for (int i = 0; i < kClients; ++i) {
            clients.push_back(connectTo(service.socketPath()));
            sendSoon(clients.back(), hello + query);
        }
        int answered = 0;
        for (const int fd : clients) answered += readLines(fd, 3);  // hello, the call, its completion
        state.counters["peak_MB"] = statusBytes(service.pid(), "VmHWM") / (1024 * 1024);
        state.counters["rss_MB"] = statusBytes(service.pid(), "VmRSS") / (1024 * 1024);
        state.counters["answered"] = answered;
        state.counters["unread_requests_sent"] = taken;
        for (const int fd : clients) ::close(fd);
        ::close(silent);
        SteamAPI_Shutdown();
        service.stop();
    }
    std::error_code ec;
    fs::remove_all(root, ec);
}
BENCHMARK(BM_ServiceMemoryWith200ClientsAndOneThatNeverReads)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

}  // namespace
