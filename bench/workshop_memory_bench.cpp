// The Workshop service's memory goal: under 64 MB resident (the peak,
// VmHWM) with 200 clients at once and one client that sends queries without
// ever reading the answers (the 200 are all answered), and with 1,000 clients
// that never read while a client that reads is answered within a second.
// Counters: peak_MB and rss_MB of the service; answered (of 200) and
// unread_requests_sent (how many of the silent client's queries went out
// before the service stopped reading them and its sending stalled); for the
// thousand, answer_ms (the reading client's query) and closed (silent
// clients the service closed to stay within its budget).
#include <benchmark/benchmark.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/resource.h>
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

#include "steam/connection.h"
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
    void wait(rookvale::steam::Connection& steam) {
        while (!done) {
            steam.waitForActivity(std::chrono::milliseconds(50));
            steam.SteamAPI_RunCallbacks();
        }
        done = false;
    }
};

// A service whose store holds one ready item with its texts at Steam's
// limits, each byte one that JSON writes out at its longest: every query's
// answer is long. `query` asks for it.
struct LongItemService {
    explicit LongItemService(const fs::path& root) : service(root / "service") {
        ::setenv("XDG_RUNTIME_DIR", service.runtimeFolder().c_str(), 1);
        rookvale::steam::Connection steam(rookvale::steam::SteamEnvironment::fromProcess());
        if (!service.start() || !steam.SteamAPI_Init()) throw std::runtime_error("service: " + service.error);
        ISteamUGC* ugc = steam.SteamUGC();
        Completed c;
        c.created.Set(ugc->CreateItem(kApp, k_EWorkshopFileTypeCommunity), &c, &Completed::onCreated);
        c.wait(steam);
        fs::create_directories(root / "content");
        std::ofstream(root / "content" / "config.ini") << "[character]\r\n";
        std::ofstream(root / "preview.png") << std::string(64, 'p');
        const UGCUpdateHandle_t update = ugc->StartItemUpdate(kApp, c.item);
        ugc->SetItemTitle(update, std::string(k_cchPublishedDocumentTitleMax, '\x01').c_str());
        ugc->SetItemDescription(update, std::string(k_cchPublishedDocumentDescriptionMax, '\x01').c_str());
        ugc->SetItemMetadata(update, std::string(k_cchDeveloperMetadataMax, '\x01').c_str());
        ugc->SetItemContent(update, (root / "content").c_str());
        ugc->SetItemPreview(update, (root / "preview.png").c_str());
        c.submitted.Set(ugc->SubmitItemUpdate(update, ""), &c, &Completed::onSubmitted);
        c.wait(steam);
        query = json{{"op", "query"},
                     {"req", 2},
                     {"account", steam.SteamUser()->GetSteamID().GetAccountID()},
                     {"list", k_EUserUGCList_Published},
                     {"sort", k_EUserUGCListSortOrder_CreationOrderDesc},
                     {"consumer", kApp},
                     {"creator", kApp},
                     {"matching", k_EUGCMatchingUGCType_Items_ReadyToUse},
                     {"page", 1},
                     {"metadata", true}}
                    .dump() +
                "\n";
    }
    ~LongItemService() { service.stop(); }
    double megabytes(const char* figure) const { return statusBytes(service.pid(), figure) / (1024 * 1024); }

    WorkshopServiceProcess service;
    std::string query;
    const std::string hello = R"({"op":"hello","req":1,"version":1})"
                              "\n";
};

fs::path benchFolder() {
    std::string pattern = (fs::temp_directory_path() / "rookvale_bench_XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp");
    return pattern;
}

void BM_ServiceMemoryWith200ClientsAndOneThatNeverReads(benchmark::State& state) {
    const fs::path root = benchFolder();
    for (auto _ : state) {
        LongItemService s(root);
        const int silent = connectTo(s.service.socketPath());
        sendSoon(silent, s.hello);
        int taken = 0;
        while (taken < kUnreadQueries && sendSoon(silent, s.query)) ++taken;

        std::vector<int> clients;
        for (int i = 0; i < kClients; ++i) {
            clients.push_back(connectTo(s.service.socketPath()));
            sendSoon(clients.back(), s.hello + s.query);
        }
        int answered = 0;
        for (const int fd : clients) answered += readLines(fd, 3);  // hello, the call, its completion
        state.counters["peak_MB"] = s.megabytes("VmHWM");
        state.counters["rss_MB"] = s.megabytes("VmRSS");
        state.counters["answered"] = answered;
        state.counters["unread_requests_sent"] = taken;
        for (const int fd : clients) ::close(fd);
        ::close(silent);
    }
    std::error_code ec;
    fs::remove_all(root, ec);
}
BENCHMARK(BM_ServiceMemoryWith200ClientsAndOneThatNeverReads)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

// Whether the service has closed `fd`, reading what it sent meanwhile.
bool closedByService(int fd) {
    char chunk[65536];
    while (true) {
        const ssize_t n = ::recv(fd, chunk, sizeof(chunk), MSG_DONTWAIT);
        if (n > 0) continue;
        if (n < 0 && errno == EINTR) continue;
        return n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
    }
}

void BM_ServiceMemoryWith1000ClientsThatNeverRead(benchmark::State& state) {
    constexpr int kSilent = 1000;
    constexpr int kQueriesEach = 20;
    // A descriptor for each client here and in the service (which inherits the limit).
    rlimit files{};
    ::getrlimit(RLIMIT_NOFILE, &files);
    const rlimit saved = files;
    files.rlim_cur = std::max<rlim_t>(files.rlim_cur, std::min<rlim_t>(files.rlim_max, 4 * kSilent));
    ::setrlimit(RLIMIT_NOFILE, &files);
    const fs::path root = benchFolder();
    for (auto _ : state) {
        LongItemService s(root);
        std::string queries = s.hello;
        for (int i = 0; i < kQueriesEach; ++i) queries += s.query;
        std::vector<int> silent;
        for (int i = 0; i < kSilent; ++i) {
            silent.push_back(connectTo(s.service.socketPath()));
            sendSoon(silent.back(), queries);
        }
        // A client that reads: its hello, the call and the completion.
        const auto asked = std::chrono::steady_clock::now();
        const int reader = connectTo(s.service.socketPath());
        sendSoon(reader, s.hello + s.query);
        const bool answered = readLines(reader, 3);
        const auto answerMs =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - asked).count();
        ::close(reader);
        int closed = 0;
        for (const int fd : silent) closed += closedByService(fd);
        state.counters["peak_MB"] = s.megabytes("VmHWM");
        state.counters["rss_MB"] = s.megabytes("VmRSS");
        state.counters["answer_ms"] = answered ? answerMs : -1;
        state.counters["closed"] = closed;
        for (const int fd : silent) ::close(fd);
    }
    std::error_code ec;
    fs::remove_all(root, ec);
    ::setrlimit(RLIMIT_NOFILE, &saved);
}
BENCHMARK(BM_ServiceMemoryWith1000ClientsThatNeverRead)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace
