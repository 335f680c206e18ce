#pragma once
// The Workshop service: accepts this user's clients on a Unix socket
// (server.h), answers their Steam calls from the store (operations.h) and
// produces the failures its fault switches ask for. One thread serves every
// connection with poll(); each submission copies its files on a thread of
// its own (staging.h), so a large one never holds up the others.
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "steam/wire.h"

namespace rookvale::workshop {

class Store;

// What a fault switch makes of one operation (init, query, create, submit, delete).
struct Fault {
    std::optional<int> failCode;  // --fail OP[=CODE]
    bool ioFailure = false;       // --io-failure OP
    bool silent = false;          // --silent OP
    bool refuse = false;          // --refuse OP
};

struct Options {
    std::filesystem::path store;
    std::string socket;
    std::uint32_t account = 0;
    int latencyMs = 0;
    // Delays every answer to a request (--answer-latency-ms), as a loaded
    // machine would; what follows an answer on its connection waits for it.
    int answerLatencyMs = 0;
    std::map<std::string, Fault, std::less<>> faults;
    std::set<std::uint64_t> noMetadata;
    bool legalAgreement = false;
    // Pause after each chunk a submission copies (--copy-pause-ms), so that
    // tests and demonstrations can act while a submission is under way.
    int copyPauseMs = 0;
    // A store whose database is gone starts empty, its item folders moved
    // aside (--start-afresh); else such a store is refused.
    bool startAfresh = false;
    // A request line that gets no more bytes, and a connection without a
    // successful hello, are closed after this long (--client-timeout-ms).
    int clientTimeoutMs = 30000;

    // The fault switches set for `op`; nothing when none is.
    const Fault* fault(std::string_view op) const {
        const auto it = faults.find(op);
        return it == faults.end() ? nullptr : &it->second;
    }
};

// The account a service plays when none is given.
inline constexpr std::uint32_t kDefaultAccount = 12345678;
inline constexpr std::uint32_t kItemsPerPage = steam::wire::kItemsPerPage;

// Answers the request lines in `bytes` as for one client connected on
// `fd`, without a socket to listen on, until every call has completed; the
// answers are left on `fd` as far as it takes them, and `fd` is closed.
// How the fuzz target drives the service's line handling.
void answerLines(const Options& options, Store& store, int fd, std::string_view bytes);
// Bytes of an item's description in a query's results unless the whole
// description is asked for.
inline constexpr std::size_t kShortDescription = 255;

// Runs the service until SIGTERM or SIGINT; the exit code (0 after a clean
// stop, 1 when it cannot start, e.g. another service listens on the socket).
int runService(const Options& options);

}  // namespace rookvale::workshop
