#pragma once
// The Workshop service's socket server: listens on a Unix socket, takes only
// this user's clients, reads their request lines and sends the answers and
// events back, keeping what all clients together hold within a budget. One
// thread serves every connection with poll(). What a request does is the
// operations' part (operations.h); the server starts and completes the calls
// they take, with the fault switches and the configured latency.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "steam/steam_api.h"
#include "steam/wire.h"
#include "workshop_service/service.h"

namespace rookvale::workshop {

using ConnectionId = std::uint64_t;

// Why a call is refused on a connection that has had no successful hello.
inline constexpr std::string_view kNoHelloText = "no successful hello on this connection";

// What the server hands on and asks of the operations.
class RequestHandler {
public:
    virtual ~RequestHandler() = default;
    // One request: its "op", its "req" and the whole object.
    virtual void handle(ConnectionId connection, long req, const std::string& op, const nlohmann::json& request) = 0;
    // A descriptor that turns readable when work done elsewhere (a
    // submission's copy) has news, and the handling of that news.
    virtual int newsDescriptor() const = 0;
    virtual void handleNews() = 0;
    // The service stops: work that has not started is given up.
    virtual void stop() = 0;
    // Whether work is still under way, which a stop waits for.
    virtual bool busy() const = 0;
};

class Server {
public:
    explicit Server(const Options& options);
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Serves clients on the listening socket `listenFd` until SIGTERM or
    // SIGINT (installStopSignals) and the work under way has ended; the exit code.
    int run(int listenFd, RequestHandler& handler);
    // Answers the request lines in `bytes` as for one client connected on
    // `fd`, without a socket to listen on, until every call has completed;
    // `fd` is closed.
    void answer(int fd, std::string_view bytes, RequestHandler& handler);

    // --- for the operations ---------------------------------------------------
    // Sends `message` to the client (nothing when it is gone), after the
    // answer latency when one is set.
    void reply(ConnectionId connection, const nlohmann::json& message);
    // A call starts: refused (handle 0), taken and never completed, or taken
    // and kept alive until it completes. Nothing when the fault switches
    // already decided its outcome, else the new handle for the real work.
    std::optional<SteamAPICall_t> startCall(ConnectionId connection, long req, std::string_view op);
    // Reports on a call under way (an event without "done").
    void report(ConnectionId connection, SteamAPICall_t call, nlohmann::json event);
    // Completes `call` after the configured latency; keep-alives go on until
    // then. `undoIfUnheard` runs when the client goes before the completion
    // has reached it (nobody would know of what the call made).
    void complete(ConnectionId connection, SteamAPICall_t call, nlohmann::json done,
                  std::function<void()> undoIfUnheard = {});
    // Sends the completions and answers whose latency has passed.
    void sendDue();
    // Whether the connection has had a successful hello, and marking it so.
    bool greeted(ConnectionId connection) const;
    void greet(ConnectionId connection);
    bool stopping() const { return stopping_; }
    // Gives up a client whose answer cannot be made (memory ran out): its
    // calls fail on its side when the connection closes.
    void drop(ConnectionId connection) { evict(connection); }

private:
    struct Connection {
        int fd = -1;
        steam::wire::LineReader reader{steam::wire::kMaxRequestLine};
        std::string unsent;
        std::size_t scheduledBytes = 0;  // completions and answers waiting for their latency
        bool closing = false;            // close once `unsent` is out
        bool greeted = false;            // a hello was answered with ok
        bool sentAll = false;            // the client half-closed: no more requests, answers still go out
        std::size_t calls = 0;           // calls taken and not yet completed
        std::uint64_t queuedBytes = 0;   // every byte ever queued for it, and sent to it
        std::uint64_t sentBytes = 0;
        std::size_t charged = 0;  // what it counts for in the service's total
        std::chrono::steady_clock::time_point connectedAt{};
        std::chrono::steady_clock::time_point lastHeard{};  // the last bytes it sent
        // When the last answer queued for it goes out (--answer-latency-ms).
        std::chrono::steady_clock::time_point answersDue{};

        std::size_t backlog() const { return unsent.size() + scheduledBytes; }
        // Its requests wait until it has read its answers.
        bool paused() const;
        bool reading() const { return !closing && !paused() && !sentAll; }
        std::size_t cost() const;
        // The bytes of its requests not yet whole and of its answers not yet read.
        std::size_t heldBytes() const { return unsent.size() + reader.size(); }
    };

    struct Scheduled {
        ConnectionId connection;
        SteamAPICall_t call;
        std::string line;
    };

    // A completion that must reach its client, and what undoes the call's
    // work when the client goes first.
    struct Unheard {
        ConnectionId connection;
        std::function<void()> undo;
        std::uint64_t deliveredAt = 0;  // the client's sentBytes once the completion is out; 0 while scheduled
    };

    void acceptClients();
    static void sayTooMany(int fd);
    // Closes the connection holding the most unfinished or unread bytes,
    // else the one idle longest, to make room for a newcomer; false when
    // none may be closed.
    bool makeRoom();
    // Closes the connections whose request line or hello is overdue.
    void closeOverdue();
    void turnAway();
    void serve(ConnectionId id, short events);
    void handleLines(ConnectionId id);
    void handleLine(ConnectionId connection, const std::string& line);
    template <class Work>
    void guarded(ConnectionId id, Work&& work);
    void sweep();
    void flush(Connection& c);
    void flushAll();
    void close(ConnectionId id);
    void recount(Connection& c);
    void keepWithinBudget();
    bool evictLargest();
    void evict(ConnectionId id);
    void forgetUnheard(ConnectionId id, const Connection& c);
    void settleUnheard(ConnectionId id);
    void queue(ConnectionId id, const nlohmann::json& message);
    void queueLine(ConnectionId id, const std::string& text);
    void beginCall(ConnectionId connection, SteamAPICall_t call);
    void endCall(SteamAPICall_t call);

    const Options& options_;
    RequestHandler* handler_ = nullptr;
    int listenFd_ = -1;
    int spareFd_ = -1;  // held back for turning a client away when no descriptor is left
    std::chrono::steady_clock::time_point acceptRestUntil_{};
    bool stopping_ = false;
    ConnectionId nextConnection_ = 1;
    SteamAPICall_t nextCall_ = 1;
    SteamAPICall_t startedCall_ = 0;  // taken by the request being handled
    std::map<ConnectionId, Connection> connections_;
    std::size_t held_ = 0;                            // what the connections hold together
    std::map<SteamAPICall_t, ConnectionId> working_;  // calls kept alive, by connection
    std::multimap<std::chrono::steady_clock::time_point, Scheduled> scheduled_;
    std::map<SteamAPICall_t, Unheard> unheard_;
};

// Makes SIGTERM and SIGINT end Server::run (after the work under way);
// SIGPIPE is ignored. False when that cannot be set up.
bool installStopSignals();

// Binds and listens on the socket `path`, refusing to take it from a live
// service; -1 (said on standard error) when it cannot.
int listenOn(const std::string& path);

}  // namespace rookvale::workshop
