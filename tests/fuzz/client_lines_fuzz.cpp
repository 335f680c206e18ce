// The client's line handling: whatever the service sends after a hello and a
// call, the Steam calls go on and the program does not end. A stand-in
// service on a private socket answers the hello and the first call, then
// sends the input and hangs up.
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <thread>

#include "steam/connection.h"

namespace {

using json = nlohmann::json;

struct Setup {
    Setup() {
        std::string pattern = (std::filesystem::temp_directory_path() / "rookvale_fuzz_XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        folder = pattern;
        const std::string socket = (folder / "rookvale-workshop.sock").string();
        listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, socket.c_str(), sizeof(address.sun_path) - 1);
        if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || ::listen(listener, 4) != 0)
            std::abort();
        // The stand-in's socket, and no Steam library.
        environment.socketPath = socket;
    }
    ~Setup() {
        ::close(listener);
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    std::filesystem::path folder;
    int listener = -1;
    rookvale::steam::SteamEnvironment environment;
};

// Reads one request line; its number and operation.
bool readRequest(int fd, std::string& buffer, json& request) {
    // One recv may bring part of a line or several lines, so the caller keeps the buffer between
    // calls: what follows the newline stays there for the next request.
    while (buffer.find('\n') == std::string::npos) {
        pollfd p{fd, POLLIN, 0};
        // Two seconds without data count as the end, so a silent client cannot hold the service
        // thread, and the join on it, forever.
        if (::poll(&p, 1, 2000) <= 0) return false;
        char chunk[4096];
        const ssize_t n = ::recv(fd, chunk, sizeof(chunk), 0);
        if (n <= 0) return false;
        buffer.append(chunk, static_cast<std::size_t>(n));
    }
    const std::size_t end = buffer.find('\n');
    // With exceptions off, a malformed line gives a discarded value, which is not an object, so it
    // returns false like a hang-up.
    request = json::parse(buffer.substr(0, end), nullptr, false);
    buffer.erase(0, end + 1);
    return request.is_object();
}

// A send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a connection the
// client has already closed into an error return; a SIGPIPE would end the fuzzer.
void say(int fd, std::string_view bytes) {
    for (std::size_t sent = 0; sent < bytes.size();) {
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return;
        sent += static_cast<std::size_t>(n);
    }
}

void playService(int listener, std::string_view input) {
    const int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) return;
    std::string buffer;
    json request;
    if (readRequest(fd, buffer, request)) {
        say(fd,
            json{{"re", "hello"}, {"req", request["req"]}, {"ok", true}, {"version", 1}, {"account", 5}}.dump() + "\n");
        if (readRequest(fd, buffer, request)) {
            // The second request is answered as a call whatever its operation, with its own "req"
            // echoed and call number 1. The input follows on the same stream, so its first bytes
            // start a new line.
            say(fd, json{{"re", "call"}, {"req", request["req"]}, {"call", 1}}.dump() + "\n");
            say(fd, input);
        }
    }
    ::shutdown(fd, SHUT_WR);
    // Only the writing side is shut, so the client's later requests are still read and dropped
    // until it closes or falls silent.
    while (readRequest(fd, buffer, request)) {
    }
    ::close(fd);
}

struct Result : CCallbackBase {
    int callbackKind() const override { return SteamUGCQueryCompleted_t::k_iCallback; }
    void Run(void*, bool, SteamAPICall_t) override { ++runs; }
    int runs = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Setup setup;
    const std::string input(reinterpret_cast<const char*>(data), size);
    rookvale::steam::Connection steam(setup.environment);
    std::thread service(playService, setup.listener, std::string_view(input));
    if (steam.SteamAPI_Init()) {
        ISteamUGC* ugc = steam.SteamUGC();
        const UGCQueryHandle_t query =
            ugc->CreateQueryUserUGCRequest(5, k_EUserUGCList_Published, k_EUGCMatchingUGCType_Items_ReadyToUse,
                                           k_EUserUGCListSortOrder_CreationOrderDesc, 1, 1, 1);
        ugc->SetReturnMetadata(query, true);
        Result result;
        const SteamAPICall_t call = ugc->SendQueryUGCRequest(query);
        SteamAPI_RegisterCallResult(&result, call);
        // Until the stand-in hangs up (the client's side is then closed).
        for (int pass = 0; pass < 200 && steam.pollDescriptor() >= 0; ++pass) {
            steam.waitForActivity(std::chrono::milliseconds(10));
            steam.SteamAPI_RunCallbacks();
        }
        SteamUGCDetails_t details;
        for (uint32 i = 0; ugc->GetQueryUGCResult(query, i, &details); ++i) {
            char metadata[k_cchDeveloperMetadataMax + 1];
            ugc->GetQueryUGCMetadata(query, i, metadata, sizeof(metadata));
        }
        SteamAPI_UnregisterCallResult(&result, call);
        ugc->ReleaseQueryUGCRequest(query);
    }
    steam.SteamAPI_Shutdown();
    steam.SteamAPI_RunCallbacks();
    service.join();
    return 0;
}
