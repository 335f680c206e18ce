#include "workshop_service/server.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <thread>
#include <vector>

namespace rookvale::workshop {

namespace {

using json = nlohmann::json;
using Clock = std::chrono::steady_clock;
namespace wire = rookvale::steam::wire;

constexpr auto kKeepAliveEvery = std::chrono::milliseconds(250);
// A client's requests wait while its answers wait for it to read them (past
// a little slack for events); what one connection holds is then at most one
// answer more. Past the hard bound (events of calls already taken keep
// coming) the client is dropped.
constexpr std::size_t kPauseReadingAt = 64 * 1024;
constexpr std::size_t kMaxBacklog = kPauseReadingAt + 2 * wire::kMaxAnswerLine;
// While no descriptor is left, the listening socket rests this long between tries.
constexpr auto kAcceptRest = std::chrono::milliseconds(100);
constexpr std::string_view kTooManyText = "too many connections";

// What all clients together may hold in the service: their unread answers,
// their requests not yet read whole, and a fixed share for each connection.
// Past it a new client is turned away with "too many connections", and the
// clients holding the most unread bytes are closed first.
constexpr std::size_t kMemoryBudget = 24 * 1024 * 1024;
constexpr std::size_t kConnectionCost = 4 * 1024;
// A connection that sent nothing for this long, with no call under way and
// nothing held, is idle: it may be closed to let a newcomer in.
constexpr auto kIdleAfter = std::chrono::seconds(1);
constexpr std::string_view kTimedOutText = "timed out";

int signalPipe[2] = {-1, -1};

void onStopSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(signalPipe[1], &byte, 1);
}

std::string line(const json& message) { return message.dump(-1, ' ', false, json::error_handler_t::replace) + '\n'; }

}  // namespace

bool Server::Connection::paused() const { return backlog() >= kPauseReadingAt; }

std::size_t Server::Connection::cost() const {
    return kConnectionCost + unsent.capacity() + scheduledBytes + reader.capacity();
}

Server::Server(const Options& options) : options_(options) {}

// Runs `work` for one connection; when memory runs out for it, that
// connection is given up (its buffers freed), never the service.
template <class Work>
void Server::guarded(ConnectionId id, Work&& work) {
    try {
        work();
    } catch (const std::bad_alloc&) {
        evict(id);
    }
}

int Server::run(int listenFd, RequestHandler& handler) {
    handler_ = &handler;
    listenFd_ = listenFd;
    spareFd_ = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    auto nextKeepAlive = Clock::now() + kKeepAliveEvery;
    while (!(stopping_ && !handler.busy())) {
        try {
            std::vector<pollfd> fds;
            fds.push_back({signalPipe[0], POLLIN, 0});
            fds.push_back({handler.newsDescriptor(), POLLIN, 0});
            const bool accepting = Clock::now() >= acceptRestUntil_;
            fds.push_back({accepting ? listenFd_ : -1, POLLIN, 0});
            std::vector<ConnectionId> ids;
            for (auto& [id, c] : connections_) {
                fds.push_back(
                    {c.fd, static_cast<short>((c.reading() ? POLLIN : 0) | (c.unsent.empty() ? 0 : POLLOUT)), 0});
                ids.push_back(id);
            }
            auto wakeAt = nextKeepAlive;
            if (!scheduled_.empty()) wakeAt = std::min(wakeAt, scheduled_.begin()->first);
            if (!accepting) wakeAt = std::min(wakeAt, acceptRestUntil_);
            const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(wakeAt - Clock::now()).count();
            const int ready = ::poll(fds.data(), fds.size(), static_cast<int>(std::max<long long>(0, wait + 1)));
            if (ready < 0 && errno != EINTR) {
                std::cerr << "rookvale-workshop: poll: " << std::strerror(errno) << '\n';
                return 1;
            }
            if (ready > 0) {
                if (fds[0].revents) {
                    char drain[16];
                    [[maybe_unused]] const ssize_t n = ::read(signalPipe[0], drain, sizeof(drain));
                    stopping_ = true;
                    handler.stop();
                }
                if (fds[1].revents) handler.handleNews();
                if (fds[2].revents) acceptClients();
                for (std::size_t i = 0; i < ids.size(); ++i)
                    if (fds[i + 3].revents) guarded(ids[i], [&] { serve(ids[i], fds[i + 3].revents); });
            }
            sendDue();
            if (Clock::now() >= nextKeepAlive) {
                for (const auto& [call, connection] : working_)
                    queue(connection, {{wire::kEvent, wire::kEventAlive}, {"call", call}});
                nextKeepAlive = Clock::now() + kKeepAliveEvery;
            }
            // Requests that waited while their client's answers were unread.
            for (const ConnectionId id : ids) guarded(id, [&] { handleLines(id); });
            sweep();
        } catch (const std::bad_alloc&) {
            // Out of memory outside any one request: the client holding
            // the most gives way, never the service.
            evictLargest();
            sweep();
        }
    }
    flushAll();
    if (spareFd_ >= 0) ::close(spareFd_);
    return 0;
}

void Server::answer(int fd, std::string_view bytes, RequestHandler& handler) {
    handler_ = &handler;
    const ConnectionId id = nextConnection_++;
    connections_[id].fd = fd;
    connections_[id].connectedAt = connections_[id].lastHeard = Clock::now();
    connections_[id].reader.append(bytes.data(), bytes.size());
    guarded(id, [&] { handleLines(id); });
    while (handler.busy()) {
        pollfd p{handler.newsDescriptor(), POLLIN, 0};
        ::poll(&p, 1, 100);
        handler.handleNews();
    }
    while (!scheduled_.empty()) {
        std::this_thread::sleep_until(scheduled_.begin()->first);
        sendDue();
    }
    close(id);
}

// --- connections ----------------------------------------------------------

void Server::acceptClients() {
    while (true) {
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0 && (errno == EMFILE || errno == ENFILE)) {
            if (makeRoom()) continue;
            return turnAway();
        }
        if (fd < 0) return;
        ucred peer{};
        socklen_t size = sizeof(peer);
        if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || peer.uid != ::geteuid()) {
            ::close(fd);  // another user's program gets no answer at all
            continue;
        }
        if (held_ + kConnectionCost > kMemoryBudget) sweep();
        while (held_ + kConnectionCost > kMemoryBudget && makeRoom()) {
        }
        if (held_ + kConnectionCost > kMemoryBudget) {
            sayTooMany(fd);
            continue;
        }
        try {
            Connection& c = connections_[nextConnection_];
            ++nextConnection_;
            c.fd = fd;
            c.connectedAt = c.lastHeard = Clock::now();
            recount(c);
        } catch (const std::bad_alloc&) {
            sayTooMany(fd);
            return;
        }
    }
}

bool Server::makeRoom() {
    auto victim = connections_.end();
    for (auto it = connections_.begin(); it != connections_.end(); ++it)
        if (!it->second.closing && it->second.heldBytes() > 0 &&
            (victim == connections_.end() || it->second.heldBytes() > victim->second.heldBytes()))
            victim = it;
    if (victim == connections_.end()) {
        const auto idleSince = Clock::now() - kIdleAfter;
        for (auto it = connections_.begin(); it != connections_.end(); ++it) {
            const Connection& c = it->second;
            if (!c.closing && c.calls == 0 && c.backlog() == 0 && c.lastHeard <= idleSince &&
                (victim == connections_.end() || c.lastHeard < victim->second.lastHeard))
                victim = it;
        }
    }
    if (victim == connections_.end()) return false;
    close(victim->first);
    return true;
}

void Server::closeOverdue() {
    const auto now = Clock::now();
    const auto bound = std::chrono::milliseconds(options_.clientTimeoutMs);
    static const std::string said = line({{"re", "error"}, {"error", kTimedOutText}});
    for (auto it = connections_.begin(); it != connections_.end();) {
        const auto next = std::next(it);
        const Connection& c = it->second;
        const bool noHello = !c.greeted && now - c.connectedAt > bound;
        const bool stalledLine = c.reading() && c.reader.size() > 0 && !c.reader.hasLine() && now - c.lastHeard > bound;
        if (!c.closing && (noHello || stalledLine)) {
            [[maybe_unused]] const ssize_t n = ::send(c.fd, said.data(), said.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
            close(it->first);
        }
        it = next;
    }
}

void Server::sayTooMany(int fd) {
    static const std::string busy = line({{"re", "error"}, {"error", kTooManyText}});
    [[maybe_unused]] const ssize_t n = ::send(fd, busy.data(), busy.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    ::close(fd);
}

// No descriptor is left for a new client: the one kept in reserve takes
// each waiting client for as long as it takes to say so, and the
// listening socket rests a moment instead of waking the loop at once.
void Server::turnAway() {
    acceptRestUntil_ = Clock::now() + kAcceptRest;
    if (spareFd_ < 0) return;
    ::close(spareFd_);
    for (int fd; (fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK)) >= 0;) sayTooMany(fd);
    spareFd_ = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
}

void Server::serve(ConnectionId id, short events) {
    auto it = connections_.find(id);
    if (it == connections_.end()) return;
    Connection& c = it->second;
    if (events & POLLOUT) flush(c);
    // Nobody reads any more: the client is gone.
    if ((events & (POLLHUP | POLLERR)) && (c.closing || c.paused() || c.sentAll)) return close(id);
    if ((events & (POLLIN | POLLHUP | POLLERR)) && c.reading()) {
        char chunk[65536];
        while (connections_.count(id) && c.reading()) {
            const ssize_t n = ::recv(c.fd, chunk, sizeof(chunk), 0);
            if (n > 0) {
                c.lastHeard = Clock::now();
                c.reader.append(chunk, static_cast<std::size_t>(n));
                recount(c);
                handleLines(id);
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
            if (n < 0) return close(id);  // the client went away, maybe in the middle of a call
            // It has sent all it will: its requests are answered, then
            // the connection closes.
            c.sentAll = true;
            handleLines(id);
            break;
        }
    }
    if ((events & POLLERR) && connections_.count(id)) close(id);
}

// Answers the complete requests a connection has sent, while its
// answers are being read.
void Server::handleLines(ConnectionId id) {
    for (auto it = connections_.find(id); it != connections_.end() && !it->second.closing && !it->second.paused();
         it = connections_.find(id)) {
        Connection& c = it->second;
        if (auto request = c.reader.next()) {
            recount(c);
            handleLine(id, *request);
        } else {
            if (c.reader.overlong()) {
                reply(id, {{"re", "error"}, {"error", "line too long"}});
                c.closing = true;
            }
            return;
        }
    }
}

void Server::handleLine(ConnectionId connection, const std::string& text) {
    const json request = json::parse(text, nullptr, false);
    const auto op = request.is_object() ? request.find("op") : request.end();
    const auto reqField = request.is_object() ? request.find("req") : request.end();
    const auto req = reqField != request.end() ? wire::integer<long>(*reqField) : std::nullopt;
    if (op == request.end() || !op->is_string() || !req) {
        reply(connection, {{"re", "error"}, {"error", "expected a JSON object with op and req"}});
        return;
    }
    startedCall_ = 0;
    try {
        handler_->handle(connection, *req, op->get<std::string>(), request);
    } catch (const std::bad_alloc&) {
        // This request could not be answered in the memory there is; it
        // fails, and so does its client when even that cannot be said.
        try {
            if (startedCall_ != 0)
                complete(connection, startedCall_, {{"result", k_EResultFail}});
            else
                reply(connection, {{"re", "error"}, {"req", *req}, {"error", "out of memory"}});
        } catch (const std::bad_alloc&) {
            evict(connection);
        }
    } catch (const std::exception& e) {
        // A field of the wrong kind, or the store failed. A call already
        // taken still completes, as a failure.
        if (startedCall_ != 0) {
            std::cerr << "rookvale-workshop: " << e.what() << '\n';
            complete(connection, startedCall_, {{"result", k_EResultFail}});
        } else {
            reply(connection, {{"re", "error"}, {"req", *req}, {"error", e.what()}});
        }
    }
}

// Closes the connections that are done, and those whose client has let
// more than the bound wait unread; a client that half-closed once its
// calls are answered.
// Allocates nothing, so that it also serves when memory has run out.
void Server::sweep() {
    closeOverdue();
    for (auto it = connections_.begin(); it != connections_.end();) {
        const auto next = std::next(it);
        Connection& c = it->second;
        if (c.sentAll && c.calls == 0 && !c.reader.hasLine()) c.closing = true;
        if (c.backlog() > kMaxBacklog || (c.closing && c.unsent.empty())) close(it->first);
        it = next;
    }
}

void Server::flush(Connection& c) {
    while (!c.unsent.empty()) {
        const ssize_t n = ::send(c.fd, c.unsent.data(), c.unsent.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            c.unsent.erase(0, static_cast<std::size_t>(n));
            c.sentBytes += static_cast<std::uint64_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
                c.unsent.clear();
                c.closing = true;
            }
            break;
        }
    }
    if (c.unsent.empty()) std::string().swap(c.unsent);  // a long answer's room goes back at once
    recount(c);
}

// On a clean stop: what is queued for each client goes out, briefly.
void Server::flushAll() {
    const auto deadline = Clock::now() + std::chrono::seconds(1);
    for (auto& [id, c] : connections_) {
        while (!c.unsent.empty() && Clock::now() < deadline) {
            flush(c);
            if (c.closing) break;
            pollfd p{c.fd, POLLOUT, 0};
            ::poll(&p, 1, 50);
        }
    }
    while (!connections_.empty()) close(connections_.begin()->first);
}

void Server::close(ConnectionId id) {
    auto it = connections_.find(id);
    if (it == connections_.end()) return;
    forgetUnheard(id, it->second);
    held_ -= it->second.charged;
    ::close(it->second.fd);
    connections_.erase(it);
    std::erase_if(working_, [&](const auto& entry) { return entry.second == id; });
}

// --- what the clients hold ------------------------------------------------

void Server::recount(Connection& c) {
    const std::size_t now = c.cost();
    held_ = held_ - c.charged + now;
    c.charged = now;
}

// Over the budget: the clients holding the most unread bytes go first.
void Server::keepWithinBudget() {
    while (held_ > kMemoryBudget && evictLargest()) {
    }
}

// Gives up the client that holds the most; false when none is left to.
bool Server::evictLargest() {
    auto most = connections_.end();
    for (auto it = connections_.begin(); it != connections_.end(); ++it)
        if (!it->second.closing && (most == connections_.end() || it->second.cost() > most->second.cost())) most = it;
    if (most == connections_.end()) return false;
    evict(most->first);
    return true;
}

// Gives a connection up: its buffers and waiting answers are freed now,
// the socket closes with the next sweep.
void Server::evict(ConnectionId id) {
    const auto it = connections_.find(id);
    if (it == connections_.end()) return;
    Connection& c = it->second;
    c.closing = true;
    std::string().swap(c.unsent);
    c.reader = wire::LineReader(wire::kMaxRequestLine);
    for (auto s = scheduled_.begin(); s != scheduled_.end();) {
        if (s->second.connection == id) {
            endCall(s->second.call);
            s = scheduled_.erase(s);
        } else {
            ++s;
        }
    }
    c.scheduledBytes = 0;
    forgetUnheard(id, c);
    recount(c);
}

// What the calls of the client `id` made is undone where their completion
// never reached it.
void Server::forgetUnheard(ConnectionId id, const Connection& c) {
    for (auto it = unheard_.begin(); it != unheard_.end();) {
        const Unheard& made = it->second;
        const bool mine = made.connection == id;
        if (mine && (made.deliveredAt == 0 || made.deliveredAt > c.sentBytes)) {
            try {
                made.undo();
            } catch (const std::exception& e) {
                std::cerr << "rookvale-workshop: " << e.what() << '\n';
            }
        }
        it = mine ? unheard_.erase(it) : std::next(it);
    }
}

// Completions that have reached the client `id` are settled.
void Server::settleUnheard(ConnectionId id) {
    const auto it = connections_.find(id);
    if (it == connections_.end()) return;
    std::erase_if(unheard_, [&](const auto& entry) {
        return entry.second.connection == id && entry.second.deliveredAt != 0 &&
               entry.second.deliveredAt <= it->second.sentBytes;
    });
}

void Server::queue(ConnectionId id, const json& message) { queueLine(id, line(message)); }

void Server::queueLine(ConnectionId id, const std::string& text) {
    auto it = connections_.find(id);
    if (it == connections_.end() || it->second.closing) return;
    it->second.unsent += text;
    it->second.queuedBytes += text.size();
    flush(it->second);
    keepWithinBudget();
}

void Server::reply(ConnectionId connection, const json& message) {
    if (options_.answerLatencyMs == 0) return queue(connection, message);
    const auto it = connections_.find(connection);
    if (it == connections_.end() || it->second.closing) return;
    std::string text = line(message);
    it->second.answersDue = Clock::now() + std::chrono::milliseconds(options_.answerLatencyMs);
    it->second.scheduledBytes += text.size();
    scheduled_.emplace(it->second.answersDue, Scheduled{connection, 0, std::move(text)});
    recount(it->second);
    keepWithinBudget();
}

// --- calls ----------------------------------------------------------------

void Server::report(ConnectionId connection, SteamAPICall_t call, json event) {
    event[wire::kEvent] = wire::kEventProgress;
    event["call"] = call;
    queue(connection, event);
}

void Server::complete(ConnectionId connection, SteamAPICall_t call, json done, std::function<void()> undoIfUnheard) {
    done[wire::kEvent] = wire::kEventDone;
    done["call"] = call;
    std::string text = line(done);
    if (undoIfUnheard) unheard_[call] = Unheard{connection, std::move(undoIfUnheard)};
    const auto it = connections_.find(connection);
    if (it == connections_.end() || it->second.closing) return endCall(call);
    it->second.scheduledBytes += text.size();
    // Never before the call's answer (--answer-latency-ms).
    const auto due = std::max(Clock::now() + std::chrono::milliseconds(options_.latencyMs), it->second.answersDue);
    scheduled_.emplace(due, Scheduled{connection, call, std::move(text)});
    recount(it->second);
    keepWithinBudget();
}

void Server::sendDue() {
    const auto now = Clock::now();
    while (!scheduled_.empty() && scheduled_.begin()->first <= now) {
        const Scheduled s = std::move(scheduled_.begin()->second);
        scheduled_.erase(scheduled_.begin());
        endCall(s.call);
        const auto it = connections_.find(s.connection);
        if (it == connections_.end()) continue;
        it->second.scheduledBytes -= s.line.size();
        queueLine(s.connection, s.line);
        const auto c = connections_.find(s.connection);
        const auto made = unheard_.find(s.call);
        if (c != connections_.end() && !c->second.closing && made != unheard_.end())
            made->second.deliveredAt = c->second.queuedBytes;
        settleUnheard(s.connection);
    }
}

void Server::beginCall(ConnectionId connection, SteamAPICall_t call) {
    working_[call] = connection;
    if (const auto it = connections_.find(connection); it != connections_.end()) ++it->second.calls;
}

void Server::endCall(SteamAPICall_t call) {
    const auto it = working_.find(call);
    if (it == working_.end()) return;
    if (const auto c = connections_.find(it->second); c != connections_.end() && c->second.calls > 0) --c->second.calls;
    working_.erase(it);
}

std::optional<SteamAPICall_t> Server::startCall(ConnectionId connection, long req, std::string_view op) {
    if (!greeted(connection)) {
        reply(connection, {{"re", "call"}, {"req", req}, {"call", 0}, {"error", kNoHelloText}});
        return std::nullopt;
    }
    const Fault* fault = options_.fault(op);
    if (fault && fault->refuse) {
        reply(connection, {{"re", "call"}, {"req", req}, {"call", 0}});
        return std::nullopt;
    }
    const SteamAPICall_t call = nextCall_++;
    reply(connection, {{"re", "call"}, {"req", req}, {"call", call}});
    if (fault && fault->silent) return std::nullopt;
    startedCall_ = call;
    beginCall(connection, call);
    if (fault && fault->ioFailure) {
        complete(connection, call, {{"result", k_EResultFail}, {"io_failure", true}});
        return std::nullopt;
    }
    if (fault && fault->failCode) {
        complete(connection, call, {{"result", *fault->failCode}});
        return std::nullopt;
    }
    return call;
}

bool Server::greeted(ConnectionId connection) const {
    const auto it = connections_.find(connection);
    return it != connections_.end() && it->second.greeted;
}

void Server::greet(ConnectionId connection) { connections_.at(connection).greeted = true; }

// --- the socket -----------------------------------------------------------

bool installStopSignals() {
    if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return false;
    struct sigaction stop {};
    stop.sa_handler = onStopSignal;
    sigemptyset(&stop.sa_mask);
    ::sigaction(SIGTERM, &stop, nullptr);
    ::sigaction(SIGINT, &stop, nullptr);
    ::signal(SIGPIPE, SIG_IGN);
    return true;
}

int listenOn(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof(address.sun_path)) {
        std::cerr << "rookvale-workshop: socket path too long: " << path << '\n';
        return -1;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0) {
        if (!S_ISSOCK(st.st_mode)) {
            std::cerr << "rookvale-workshop: " << path << " exists and is not a socket\n";
            return -1;
        }
        const int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const bool live = ::connect(probe, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
        ::close(probe);
        if (live) {
            std::cerr << "rookvale-workshop: another service is already listening on " << path << '\n';
            return -1;
        }
        ::unlink(path.c_str());  // left by a service that died
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    const mode_t mask = ::umask(077);
    const bool bound = fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    ::umask(mask);
    if (!bound || ::listen(fd, 64) != 0) {
        std::cerr << "rookvale-workshop: cannot listen on " << path << ": " << std::strerror(errno) << '\n';
        if (fd >= 0) ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace rookvale::workshop
