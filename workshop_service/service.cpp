#include "workshop_service/service.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <deque>
#include <iostream>
#include <list>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>
#include <vector>

#include "platform/files.h"
#include "platform/text.h"
#include "steam/steam_api.h"
#include "steam/wire.h"
#include "workshop_service/store.h"

namespace rookvale::workshop {

namespace {

using json = nlohmann::json;
using Clock = std::chrono::steady_clock;
namespace wire = rookvale::steam::wire;

constexpr auto kKeepAliveEvery = std::chrono::milliseconds(250);
constexpr std::size_t kCopyChunk = 8 * 1024 * 1024;
// A client's requests wait while its answers wait for it to read them (past
// a little slack for events); what one connection holds is then at most one
// answer more. Past the hard bound (events of calls already taken keep
// coming) the client is dropped.
constexpr std::size_t kPauseReadingAt = 64 * 1024;
constexpr std::size_t kMaxBacklog = kPauseReadingAt + 2 * wire::kMaxAnswerLine;
// While no descriptor is left, the listening socket rests this long between tries.
constexpr auto kAcceptRest = std::chrono::milliseconds(100);
constexpr std::string_view kStoppingText = "the service is stopping";
constexpr std::string_view kNoHelloText = "no successful hello on this connection";
constexpr std::string_view kTooManyText = "too many connections";

// What all clients together may hold in the service: their unread answers,
// their requests not yet read whole, and a fixed share for each connection.
// Past it a new client is turned away with "too many connections", and the
// clients holding the most unread bytes are closed first.
constexpr std::size_t kMemoryBudget = 24 * 1024 * 1024;
constexpr std::size_t kConnectionCost = 4 * 1024;

// Submissions copying at once, each on a thread of its own; more wait their
// turn in order, and past that a submission is refused as Busy.
constexpr std::size_t kRunningSubmissions = 4;
constexpr std::size_t kWaitingSubmissions = 32;

int signalPipe[2] = {-1, -1};

void onStopSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(signalPipe[1], &byte, 1);
}

// Blocks every signal on this thread while it lives (so that a thread
// started meanwhile never takes the stop signals), and restores the mask on
// every way out.
class SignalsBlocked {
public:
    SignalsBlocked() {
        sigset_t all;
        sigfillset(&all);
        pthread_sigmask(SIG_SETMASK, &all, &previous_);
    }
    ~SignalsBlocked() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
    SignalsBlocked(const SignalsBlocked&) = delete;
    SignalsBlocked& operator=(const SignalsBlocked&) = delete;

private:
    sigset_t previous_;
};

// ---------------------------------------------------------------------------
// A submission's files, copied on a thread of its own
// ---------------------------------------------------------------------------

struct Progress {
    EItemUpdateStatus stage = k_EItemUpdateStatusPreparingConfig;
    std::uint64_t done = 0;
    std::uint64_t total = 0;
};

// Messages from submission threads to the serving thread.
struct WorkerNews {
    SteamAPICall_t call = 0;
    bool finished = false;
    Progress progress;
    EResult result = k_EResultOK;
};

class Mailbox {
public:
    Mailbox() : fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}
    ~Mailbox() { ::close(fd_); }
    int fd() const { return fd_; }
    void post(WorkerNews news) {
        {
            std::lock_guard lock(mutex_);
            news_.push_back(news);
        }
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(fd_, &one, sizeof(one));
    }
    std::deque<WorkerNews> take() {
        std::uint64_t count = 0;
        [[maybe_unused]] const ssize_t n = ::read(fd_, &count, sizeof(count));
        std::lock_guard lock(mutex_);
        return std::exchange(news_, {});
    }

private:
    int fd_;
    std::mutex mutex_;
    std::deque<WorkerNews> news_;
};

// Opens a file to copy as it is now: never through a link, never waiting on
// a pipe or device put in its place since the folder was scanned.
int openRegularFile(const fs::path& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || ::fcntl(fd, F_SETFL, 0) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool copyFile(const fs::path& from, const fs::path& to, Progress& progress, const std::function<void()>& report,
              std::chrono::milliseconds pause) {
    const int in = openRegularFile(from);
    if (in < 0) return false;
    const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (out < 0) {
        ::close(in);
        return false;
    }
    bool ok = true;
    bool kernelCopy = true;
    std::uint64_t written = 0;
    std::vector<char> buffer;
    while (true) {
        ssize_t n = -1;
        if (kernelCopy) {
            n = ::copy_file_range(in, nullptr, out, nullptr, kCopyChunk, 0);
            if (n < 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP)) {
                kernelCopy = false;
                continue;
            }
        } else {
            buffer.resize(1024 * 1024);
            n = ::read(in, buffer.data(), buffer.size());
            for (ssize_t written = 0; n > 0 && written < n;) {
                const ssize_t w = ::write(out, buffer.data() + written, static_cast<std::size_t>(n - written));
                if (w < 0 && errno == EINTR) continue;
                if (w <= 0) {
                    n = -1;
                    break;
                }
                written += w;
            }
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ok = false;
            break;
        }
        if (n == 0) break;
        // Writing back starts now, while the copy goes on; the flush at the
        // end then waits only for what is left.
        ::sync_file_range(out, static_cast<off_t>(written), n, SYNC_FILE_RANGE_WRITE);
        written += static_cast<std::uint64_t>(n);
        progress.done += static_cast<std::uint64_t>(n);
        report();
        if (pause.count() > 0) std::this_thread::sleep_for(pause);
    }
    ::close(in);
    if (::close(out) != 0) ok = false;
    return ok;
}

// Copies the content folder and the preview into `staged` (content/ and
// preview), whole or not at all; the result code of the submission.
EResult stageFiles(const std::optional<std::string>& content, const std::optional<std::string>& preview,
                   const fs::path& staged, SteamAPICall_t call, Mailbox& mailbox, std::chrono::milliseconds pause) {
    Progress progress;
    auto report = [&] { mailbox.post({call, false, progress, k_EResultOK}); };
    report();
    std::error_code ec;
    if (preview) {
        const auto status = fs::status(*preview, ec);
        if (ec || !fs::is_regular_file(status)) return k_EResultLimitExceeded;
        const auto size = fs::file_size(*preview, ec);
        if (ec || size < k_cubPreviewFileMin || size >= k_cubPreviewFileMax) return k_EResultLimitExceeded;
    }
    if (content) {
        progress.stage = k_EItemUpdateStatusPreparingContent;
        report();
        if (!fs::is_directory(fs::status(*content, ec)) || ec) return k_EResultFileNotFound;
        // Only folders and regular files are taken; links are not followed out
        // of the folder, and pipes or devices would never end.
        std::vector<fs::path> folders, files;
        for (fs::recursive_directory_iterator it(*content, ec), end; !ec && it != end; it.increment(ec)) {
            const auto type = it->symlink_status(ec).type();
            const fs::path relative = fs::relative(it->path(), *content, ec);
            if (type == fs::file_type::directory) {
                folders.push_back(relative);
            } else if (type == fs::file_type::regular) {
                files.push_back(relative);
                progress.total += it->file_size(ec);
            }
        }
        if (ec) return k_EResultFileNotFound;
        progress.stage = k_EItemUpdateStatusUploadingContent;
        report();
        fs::create_directory(staged / "content", ec);
        for (const auto& folder : folders) fs::create_directories(staged / "content" / folder, ec);
        for (const auto& file : files)
            if (!copyFile(fs::path(*content) / file, staged / "content" / file, progress, report, pause))
                return k_EResultFail;
    }
    if (preview) {
        progress = {k_EItemUpdateStatusUploadingPreview, 0, fs::file_size(*preview, ec)};
        report();
        if (!copyFile(*preview, staged / "preview", progress, report, pause)) return k_EResultFail;
    }
    // Everything on disk, at once, before it is put in place.
    if (!platform::flushFolderTree(staged)) return k_EResultFail;
    progress.stage = k_EItemUpdateStatusCommittingChanges;
    report();
    return k_EResultOK;
}

// ---------------------------------------------------------------------------
// The server
// ---------------------------------------------------------------------------

struct Connection {
    int fd = -1;
    wire::LineReader reader{wire::kMaxRequestLine};
    std::string unsent;
    std::size_t scheduledBytes = 0;  // completions waiting for their latency
    bool closing = false;            // close once `unsent` is out
    bool greeted = false;            // a hello was answered with ok
    bool sentAll = false;            // the client half-closed: no more requests, answers still go out
    std::size_t calls = 0;           // calls taken and not yet completed
    std::uint64_t queuedBytes = 0;   // every byte ever queued for it, and sent to it
    std::uint64_t sentBytes = 0;
    std::size_t charged = 0;  // what it counts for in the service's total

    std::size_t backlog() const { return unsent.size() + scheduledBytes; }
    // Its requests wait until it has read its answers.
    bool paused() const { return backlog() >= kPauseReadingAt; }
    bool reading() const { return !closing && !paused() && !sentAll; }
    std::size_t cost() const { return kConnectionCost + unsent.capacity() + scheduledBytes + reader.capacity(); }
};

struct Submission {
    std::uint64_t connection;
    std::uint64_t item;
    std::optional<std::string> content, preview;
    ItemChanges changes;
    fs::path staged;  // once it runs
    std::thread thread;
};

// An item made by a create whose completion has not reached its client yet:
// removed again if the client goes first, since nobody would know of it.
struct Creation {
    std::uint64_t connection;
    std::uint64_t item;
    std::uint64_t deliveredAt = 0;  // the client's sentBytes once the completion is out; 0 while scheduled
};

class Server {
public:
    Server(const Options& options, Store& store) : options_(options), store_(store) {}

    int run(int listenFd) {
        listenFd_ = listenFd;
        spareFd_ = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        auto nextKeepAlive = Clock::now() + kKeepAliveEvery;
        while (!(stopping_ && submissions_.empty())) {
            try {
                std::vector<pollfd> fds;
                fds.push_back({signalPipe[0], POLLIN, 0});
                fds.push_back({mailbox_.fd(), POLLIN, 0});
                const bool accepting = Clock::now() >= acceptRestUntil_;
                fds.push_back({accepting ? listenFd_ : -1, POLLIN, 0});
                std::vector<std::uint64_t> ids;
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
                        dropWaitingSubmissions();
                    }
                    if (fds[1].revents) handleNews();
                    if (fds[2].revents) acceptClients();
                    for (std::size_t i = 0; i < ids.size(); ++i)
                        if (fds[i + 3].revents) guarded(ids[i], [&] { serve(ids[i], fds[i + 3].revents); });
                }
                sendDue();
                if (Clock::now() >= nextKeepAlive) {
                    for (const auto& [call, connection] : working_)
                        queue(connection, {{"ev", "alive"}, {"call", call}});
                    nextKeepAlive = Clock::now() + kKeepAliveEvery;
                }
                // Requests that waited while their client's answers were unread.
                for (const std::uint64_t id : ids) guarded(id, [&] { handleLines(id); });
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

    // One client's requests, all answered, without the socket loop.
    void answer(int fd, std::string_view bytes) {
        const std::uint64_t id = nextConnection_++;
        connections_[id].fd = fd;
        connections_[id].reader.append(bytes.data(), bytes.size());
        guarded(id, [&] { handleLines(id); });
        while (!submissions_.empty()) {
            pollfd p{mailbox_.fd(), POLLIN, 0};
            ::poll(&p, 1, 100);
            handleNews();
        }
        while (!scheduled_.empty()) {
            std::this_thread::sleep_until(scheduled_.begin()->first);
            sendDue();
        }
        close(id);
    }

private:
    // --- connections ------------------------------------------------------
    void acceptClients() {
        while (true) {
            const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            if (fd < 0 && (errno == EMFILE || errno == ENFILE)) return turnAway();
            if (fd < 0) return;
            ucred peer{};
            socklen_t size = sizeof(peer);
            if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || peer.uid != ::geteuid()) {
                ::close(fd);  // another user's program gets no answer at all
                continue;
            }
            if (held_ + kConnectionCost > kMemoryBudget) {
                sayTooMany(fd);
                continue;
            }
            Connection& c = connections_[nextConnection_++];
            c.fd = fd;
            recount(c);
        }
    }

    static void sayTooMany(int fd) {
        static const std::string busy = line({{"re", "error"}, {"error", kTooManyText}});
        [[maybe_unused]] const ssize_t n = ::send(fd, busy.data(), busy.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        ::close(fd);
    }

    // No descriptor is left for a new client: the one kept in reserve takes
    // each waiting client for as long as it takes to say so, and the
    // listening socket rests a moment instead of waking the loop at once.
    void turnAway() {
        acceptRestUntil_ = Clock::now() + kAcceptRest;
        if (spareFd_ < 0) return;
        ::close(spareFd_);
        for (int fd; (fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK)) >= 0;) sayTooMany(fd);
        spareFd_ = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    }

    void serve(std::uint64_t id, short events) {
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
    void handleLines(std::uint64_t id) {
        for (auto it = connections_.find(id); it != connections_.end() && !it->second.closing && !it->second.paused();
             it = connections_.find(id)) {
            Connection& c = it->second;
            if (auto line = c.reader.next()) {
                recount(c);
                handleLine(id, *line);
            } else {
                if (c.reader.overlong()) {
                    reply(id, {{"re", "error"}, {"error", "line too long"}});
                    c.closing = true;
                }
                return;
            }
        }
    }

    // Runs `work` for one connection; when memory runs out for it, that
    // connection is given up (its buffers freed), never the service.
    template <class Work>
    void guarded(std::uint64_t id, Work&& work) {
        try {
            work();
        } catch (const std::bad_alloc&) {
            evict(id);
        }
    }

    // Closes the connections that are done, and those whose client has let
    // more than the bound wait unread; a client that half-closed once its
    // calls are answered.
    void sweep() {
        std::vector<std::uint64_t> done;
        for (auto& [id, c] : connections_) {
            if (c.sentAll && c.calls == 0 && !c.reader.hasLine()) c.closing = true;
            if (c.backlog() > kMaxBacklog || (c.closing && c.unsent.empty())) done.push_back(id);
        }
        for (const std::uint64_t id : done) close(id);
    }

    void flush(Connection& c) {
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
    void flushAll() {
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

    void close(std::uint64_t id) {
        auto it = connections_.find(id);
        if (it == connections_.end()) return;
        forgetCreations(id, it->second);
        held_ -= it->second.charged;
        ::close(it->second.fd);
        connections_.erase(it);
        std::erase_if(working_, [&](const auto& entry) { return entry.second == id; });
    }

    // --- what the clients hold ----------------------------------------------
    void recount(Connection& c) {
        const std::size_t now = c.cost();
        held_ = held_ - c.charged + now;
        c.charged = now;
    }

    // Over the budget: the clients holding the most unread bytes go first.
    void keepWithinBudget() {
        while (held_ > kMemoryBudget && evictLargest()) {
        }
    }

    // Gives up the client that holds the most; false when none is left to.
    bool evictLargest() {
        auto most = connections_.end();
        for (auto it = connections_.begin(); it != connections_.end(); ++it)
            if (!it->second.closing && (most == connections_.end() || it->second.cost() > most->second.cost()))
                most = it;
        if (most == connections_.end()) return false;
        evict(most->first);
        return true;
    }

    // Gives a connection up: its buffers and waiting answers are freed now,
    // the socket closes with the next sweep.
    void evict(std::uint64_t id) {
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
        forgetCreations(id, c);
        recount(c);
    }

    // Items whose creation the client `id` will never hear of are removed again.
    void forgetCreations(std::uint64_t id, const Connection& c) {
        for (auto it = creations_.begin(); it != creations_.end();) {
            const Creation& made = it->second;
            const bool mine = made.connection == id;
            if (mine && (made.deliveredAt == 0 || made.deliveredAt > c.sentBytes)) {
                try {
                    store_.deleteItem(made.item);
                } catch (const std::exception& e) {
                    std::cerr << "rookvale-workshop: " << e.what() << '\n';
                }
            }
            it = mine ? creations_.erase(it) : std::next(it);
        }
    }

    static std::string line(const json& message) {
        return message.dump(-1, ' ', false, json::error_handler_t::replace) + '\n';
    }

    void queue(std::uint64_t id, const json& message) { queueLine(id, line(message)); }

    void queueLine(std::uint64_t id, const std::string& text) {
        auto it = connections_.find(id);
        if (it == connections_.end() || it->second.closing) return;
        it->second.unsent += text;
        it->second.queuedBytes += text.size();
        flush(it->second);
        keepWithinBudget();
    }

    void reply(std::uint64_t id, json message) { queue(id, message); }

    // --- completions --------------------------------------------------------
    // Completes `call` after the configured latency; keep-alives go on until then.
    void complete(std::uint64_t connection, SteamAPICall_t call, json done) {
        done["ev"] = "done";
        done["call"] = call;
        std::string text = line(done);
        const auto it = connections_.find(connection);
        if (it == connections_.end() || it->second.closing) return endCall(call);
        it->second.scheduledBytes += text.size();
        scheduled_.emplace(Clock::now() + std::chrono::milliseconds(options_.latencyMs),
                           Scheduled{connection, call, std::move(text)});
        recount(it->second);
        keepWithinBudget();
    }

    void sendDue() {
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
            const auto made = creations_.find(s.call);
            if (c != connections_.end() && !c->second.closing && made != creations_.end())
                made->second.deliveredAt = c->second.queuedBytes;
            settleCreations(s.connection);
        }
    }

    // Creations whose completion has reached the client are settled.
    void settleCreations(std::uint64_t id) {
        const auto it = connections_.find(id);
        if (it == connections_.end()) return;
        std::erase_if(creations_, [&](const auto& entry) {
            return entry.second.connection == id && entry.second.deliveredAt != 0 &&
                   entry.second.deliveredAt <= it->second.sentBytes;
        });
    }

    void beginCall(std::uint64_t connection, SteamAPICall_t call) {
        working_[call] = connection;
        if (const auto it = connections_.find(connection); it != connections_.end()) ++it->second.calls;
    }

    void endCall(SteamAPICall_t call) {
        const auto it = working_.find(call);
        if (it == working_.end()) return;
        if (const auto c = connections_.find(it->second); c != connections_.end() && c->second.calls > 0)
            --c->second.calls;
        working_.erase(it);
    }

    // A call starts: refused (handle 0), taken and never completed, or taken
    // and reported on until it completes. Nothing when the switches already
    // decided its outcome, else the new handle for the real work.
    std::optional<SteamAPICall_t> startCall(std::uint64_t connection, long req, std::string_view op) {
        if (!greeted(connection)) {
            reply(connection, {{"re", "call"}, {"req", req}, {"call", 0}, {"error", kNoHelloText}});
            return std::nullopt;
        }
        const Fault* fault = faultOf(op);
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

    bool greeted(std::uint64_t connection) const {
        const auto it = connections_.find(connection);
        return it != connections_.end() && it->second.greeted;
    }

    const Fault* faultOf(std::string_view op) const {
        const auto it = options_.faults.find(op);
        return it == options_.faults.end() ? nullptr : &it->second;
    }

    // --- requests -----------------------------------------------------------
    void handleLine(std::uint64_t connection, const std::string& line) {
        const json request = json::parse(line, nullptr, false);
        const auto op = request.is_object() ? request.find("op") : request.end();
        const auto reqField = request.is_object() ? request.find("req") : request.end();
        const auto req = reqField != request.end() ? wire::integer<long>(*reqField) : std::nullopt;
        if (op == request.end() || !op->is_string() || !req) {
            reply(connection, {{"re", "error"}, {"error", "expected a JSON object with op and req"}});
            return;
        }
        startedCall_ = 0;
        try {
            dispatch(connection, *req, op->get<std::string>(), request);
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

    // A text of the request as narrow bytes; like Steam's, texts and paths
    // end at their first NUL, so one that holds a NUL is refused.
    static std::string bytes(const json& request, const char* key) { return narrow(request.at(key), key); }

    static std::string narrow(const json& value, const char* key) {
        auto text = value.is_string() ? wire::fromWire(value.get_ref<const std::string&>()) : std::nullopt;
        if (!text || text->find('\0') != std::string::npos)
            throw std::invalid_argument(std::string("not narrow text: ") + key);
        return *text;
    }

    // A number of the request, only when it is a whole number in T's range.
    template <class T>
    static std::optional<T> optionalNumber(const json& request, const char* key) {
        const auto it = request.find(key);
        if (it == request.end()) return std::nullopt;
        if (auto value = wire::integer<T>(*it)) return value;
        throw std::invalid_argument(std::string("number out of range: ") + key);
    }

    template <class T>
    static T number(const json& request, const char* key) {
        if (auto value = optionalNumber<T>(request, key)) return *value;
        throw std::invalid_argument(std::string("missing number: ") + key);
    }

    // One of Steam's numbered choices: a whole number from `first` to `last`.
    static int choice(const json& request, const char* key, int first, int last) {
        const int value = number<int>(request, key);
        if (value < first || value > last) throw std::invalid_argument(std::string("number out of range: ") + key);
        return value;
    }

    static bool flag(const json& request, const char* key) {
        const auto it = request.find(key);
        if (it == request.end()) return false;
        if (!it->is_boolean()) throw std::invalid_argument(std::string("not true or false: ") + key);
        return it->get<bool>();
    }

    static std::optional<std::string> optionalBytes(const json& request, const char* key) {
        if (!request.contains(key)) return std::nullopt;
        return bytes(request, key);
    }

    static bool isCall(std::string_view op) {
        return op == wire::kOpQuery || op == wire::kOpCreate || op == wire::kOpSubmit || op == wire::kOpDelete ||
               op == wire::kOpDownload;
    }

    void dispatch(std::uint64_t connection, long req, const std::string& op, const json& request) {
        if (stopping_) return refuse(connection, req, op, kStoppingText);
        if (op == wire::kOpHello) return hello(connection, req, request);
        if (op == wire::kOpOverlay) {
            const std::string url = bytes(request, "url");
            if (!greeted(connection)) return refuse(connection, req, op, kNoHelloText);
            store_.addOverlayLink(url);
            return reply(connection, {{"re", op}, {"req", req}, {"ok", true}});
        }
        if (op == wire::kOpQuery) return query(connection, req, request);
        if (op == wire::kOpCreate) return create(connection, req, request);
        if (op == wire::kOpSubmit) return submit(connection, req, request);
        if (op == wire::kOpDelete) return remove(connection, req, request);
        if (op == wire::kOpDownload) return download(connection, req, request);
        if (op == wire::kOpInstallInfo) return installInfo(connection, req, request);
        reply(connection, {{"re", "error"}, {"req", req}, {"error", "unknown op"}});
    }

    // A request refused at once, so that no client waits for its own bound:
    // a call gets handle 0, anything else ok false. While the service stops,
    // and on a connection without a successful hello.
    void refuse(std::uint64_t connection, long req, const std::string& op, std::string_view why) {
        if (isCall(op)) return reply(connection, {{"re", "call"}, {"req", req}, {"call", 0}, {"error", why}});
        const bool known = op == wire::kOpHello || op == wire::kOpOverlay || op == wire::kOpInstallInfo;
        reply(connection, {{"re", known ? op : std::string("error")}, {"req", req}, {"ok", false}, {"error", why}});
    }

    void hello(std::uint64_t connection, long req, const json& request) {
        const auto version = request.find("version");
        if (version == request.end() || wire::integer<int>(*version) != wire::kVersion)
            return reply(connection, {{"re", "hello"},
                                      {"req", req},
                                      {"ok", false},
                                      {"version", wire::kVersion},
                                      {"error", "unsupported version"}});
        const Fault* fault = faultOf(wire::kOpInit);
        if (fault && fault->silent) return;
        if (fault && (fault->refuse || fault->ioFailure || fault->failCode))
            return reply(
                connection,
                {{"re", "hello"}, {"req", req}, {"ok", false}, {"result", fault->failCode.value_or(k_EResultFail)}});
        connections_.at(connection).greeted = true;
        reply(
            connection,
            {{"re", "hello"}, {"req", req}, {"ok", true}, {"version", wire::kVersion}, {"account", options_.account}});
    }

    // Whether this account may see `item`: its own, or another's public one.
    // Private and friends-only items belong to their owner alone, as on Steam.
    bool visible(const Item& item) const {
        return item.owner == options_.account ||
               item.visibility.value_or(k_ERemoteStoragePublishedFileVisibilityPrivate) ==
                   k_ERemoteStoragePublishedFileVisibilityPublic;
    }

    void query(std::uint64_t connection, long req, const json& request) {
        const auto account = number<std::uint32_t>(request, "account");
        const auto app = number<std::uint32_t>(request, "consumer");
        const auto creator = number<std::uint32_t>(request, "creator");
        (void)choice(request, "list", kFirstList, kLastList);
        (void)choice(request, "sort", kFirstSort, kLastSort);
        const bool readyOnly = number<int>(request, "matching") == k_EUGCMatchingUGCType_Items_ReadyToUse;
        const auto page = std::max<std::uint32_t>(1, number<std::uint32_t>(request, "page"));
        const bool withMetadata = flag(request, "metadata");
        const bool longDescription = flag(request, "long_description");
        const auto call = startCall(connection, req, wire::kOpQuery);
        if (!call) return;
        std::uint32_t total = 0;
        json items = json::array();
        const bool publicOnly = account != options_.account;
        for (const Item& item : store_.itemsOf(account, app, readyOnly, publicOnly, page, kItemsPerPage, total)) {
            std::string tags;
            for (const auto& tag : item.tags) tags += (tags.empty() ? "" : ",") + tag;
            json entry = {
                {"id", item.id},
                {"owner", item.owner},
                {"app", item.app},
                {"creator", creator},
                {"title", wire::toWire(item.title)},
                {"description",
                 wire::toWire(longDescription ? item.description : item.description.substr(0, kShortDescription))},
                {"visibility", item.visibility.value_or(k_ERemoteStoragePublishedFileVisibilityPrivate)},
                {"tags", wire::toWire(tags)},
                {"content_bytes", item.contentBytes},
                {"preview_bytes", item.previewBytes},
                {"created", item.created},
                {"updated", item.updated}};
            if (withMetadata && !options_.noMetadata.count(item.id)) entry["metadata"] = wire::toWire(item.metadata);
            items.push_back(std::move(entry));
        }
        complete(connection, *call, {{"result", k_EResultOK}, {"items", std::move(items)}, {"total", total}});
    }

    void create(std::uint64_t connection, long req, const json& request) {
        const auto app = number<std::uint32_t>(request, "app");
        (void)choice(request, "type", kFirstFileType, kLastFileType);
        const auto call = startCall(connection, req, wire::kOpCreate);
        if (!call) return;
        const std::uint64_t item = store_.createItem(options_.account, app);
        creations_[*call] = Creation{connection, item};
        complete(connection, *call, {{"result", k_EResultOK}, {"item", item}, {"legal", options_.legalAgreement}});
    }

    void remove(std::uint64_t connection, long req, const json& request) {
        const auto id = number<std::uint64_t>(request, "item");
        const auto call = startCall(connection, req, wire::kOpDelete);
        if (!call) return;
        const auto item = store_.item(id);
        EResult result = k_EResultOK;
        if (!item)
            result = k_EResultFileNotFound;
        else if (item->owner != options_.account)
            result = k_EResultAccessDenied;
        else
            store_.deleteItem(id);
        complete(connection, *call, {{"result", result}, {"item", id}});
    }

    // The folder of an item's files as last submitted, when this account may
    // see the item and the folder is the store's own (a record altered to name
    // another place, or a link put in, gives nothing).
    std::optional<fs::path> downloadableContent(const std::optional<Item>& item) const {
        if (!item || !item->ready || !visible(*item)) return std::nullopt;
        return store_.contentFolder(*item);
    }

    // DownloadItem: the item's files are in the store already, so they are
    // "downloaded" at once; from then on installInfo names their folder.
    void download(std::uint64_t connection, long req, const json& request) {
        const auto id = number<std::uint64_t>(request, "item");
        const auto call = startCall(connection, req, wire::kOpDownload);
        if (!call) return;
        const auto item = store_.item(id);
        if (!downloadableContent(item))
            return complete(connection, *call, {{"result", k_EResultFileNotFound}, {"item", id}, {"app", 0}});
        downloaded_.insert(id);
        complete(connection, *call, {{"result", k_EResultOK}, {"item", id}, {"app", item->app}});
    }

    // GetItemInstallInfo: the folder of the item's content as last
    // submitted, for reading only.
    void installInfo(std::uint64_t connection, long req, const json& request) {
        const auto id = number<std::uint64_t>(request, "item");
        if (!greeted(connection)) return refuse(connection, req, std::string(wire::kOpInstallInfo), kNoHelloText);
        json answer = {{"re", wire::kOpInstallInfo}, {"req", req}, {"ok", false}};
        const auto item = store_.item(id);
        const auto content = downloadableContent(item);
        if (content && downloaded_.count(id)) {
            answer["ok"] = true;
            answer["folder"] = wire::toWire(fs::absolute(*content).string());
            answer["bytes"] = item->contentBytes;
            answer["time"] = item->updated;
        }
        reply(connection, answer);
    }

    void submit(std::uint64_t connection, long req, const json& request) {
        const auto id = number<std::uint64_t>(request, "item");
        (void)number<std::uint32_t>(request, "app");
        ItemChanges changes;
        changes.title = optionalBytes(request, "title");
        changes.description = optionalBytes(request, "description");
        changes.metadata = optionalBytes(request, "metadata");
        changes.changeNote = optionalBytes(request, "note").value_or("");
        changes.visibility = optionalNumber<int>(request, "visibility");
        if (const auto tags = request.find("tags"); tags != request.end()) {
            if (!tags->is_array()) throw std::invalid_argument("not a list: tags");
            changes.tags.emplace();
            for (const auto& tag : *tags) changes.tags->push_back(narrow(tag, "tags"));
        }
        const auto content = optionalBytes(request, "content");
        const auto preview = optionalBytes(request, "preview");
        const bool legal = options_.legalAgreement;

        const auto call = startCall(connection, req, wire::kOpSubmit);
        if (!call) return;
        auto finish = [&](EResult result) {
            complete(connection, *call, {{"result", result}, {"item", id}, {"legal", legal}});
        };
        const auto item = store_.item(id);
        if (!item) return finish(k_EResultFileNotFound);
        if (item->owner != options_.account) return finish(k_EResultAccessDenied);
        // As Steam counts: the bytes of the text in UTF-8.
        const auto over = [](const std::optional<std::string>& text, std::size_t limit) {
            return text && platform::utf8Size(platform::AnsiText(*text)) > limit;
        };
        std::size_t joinedTags = 0;  // as the query gives them: separated by commas
        if (changes.tags)
            for (std::size_t i = 0; i < changes.tags->size(); ++i) joinedTags += (*changes.tags)[i].size() + (i > 0);
        if (over(changes.title, k_cchPublishedDocumentTitleMax) ||
            over(changes.description, k_cchPublishedDocumentDescriptionMax) ||
            over(changes.metadata, k_cchDeveloperMetadataMax) ||
            platform::utf8Size(platform::AnsiText(changes.changeNote)) > k_cchPublishedDocumentChangeDescriptionMax ||
            joinedTags >= k_cchTagListMax)
            return finish(k_EResultLimitExceeded);
        if (changes.visibility && (*changes.visibility < k_ERemoteStoragePublishedFileVisibilityPublic ||
                                   *changes.visibility > k_ERemoteStoragePublishedFileVisibilityPrivate))
            return finish(k_EResultInvalidParam);
        if (running_ + waiting_.size() >= kRunningSubmissions + kWaitingSubmissions) return finish(k_EResultBusy);

        submissions_[*call] = Submission{connection, id, content, preview, std::move(changes), {}, {}};
        waiting_.push_back(*call);
        startWaitingSubmissions();
    }

    // --- submissions ----------------------------------------------------------
    // Starts waiting submissions while fewer than the bound copy at once.
    void startWaitingSubmissions() {
        while (running_ < kRunningSubmissions && !waiting_.empty()) {
            const SteamAPICall_t call = waiting_.front();
            waiting_.pop_front();
            const auto it = submissions_.find(call);
            if (it == submissions_.end()) continue;
            if (startSubmission(call, it->second)) {
                ++running_;
            } else {
                const Submission& s = it->second;
                complete(s.connection, call,
                         {{"result", k_EResultFail}, {"item", s.item}, {"legal", options_.legalAgreement}});
                submissions_.erase(it);
            }
        }
    }

    // Once the service stops, submissions that have not started never do:
    // each fails at once, so that the stop waits only for those copying.
    void dropWaitingSubmissions() {
        for (const SteamAPICall_t call : std::exchange(waiting_, {})) {
            const auto it = submissions_.find(call);
            if (it == submissions_.end()) continue;
            complete(it->second.connection, call,
                     {{"result", k_EResultFail}, {"item", it->second.item}, {"legal", options_.legalAgreement}});
            submissions_.erase(it);
        }
    }

    // Its staging folder and copying thread; false (and nothing left) when
    // either cannot be had.
    bool startSubmission(SteamAPICall_t call, Submission& s) {
        std::error_code ec;
        try {
            s.staged = store_.newStagingFolder();
            // The copying thread must not take the stop signals meant for this one.
            const SignalsBlocked blocked;
            s.thread = std::thread([this, content = s.content, preview = s.preview, staged = s.staged, call] {
                const EResult result = stageFiles(content, preview, staged, call, mailbox_,
                                                  std::chrono::milliseconds(options_.copyPauseMs));
                mailbox_.post({call, true, {}, result});
            });
            return true;
        } catch (const std::exception& e) {
            std::cerr << "rookvale-workshop: cannot start a submission: " << e.what() << '\n';
            if (!s.staged.empty()) fs::remove_all(s.staged, ec);
            return false;
        }
    }

    void handleNews() {
        for (const WorkerNews& news : mailbox_.take()) {
            auto it = submissions_.find(news.call);
            if (it == submissions_.end()) continue;
            Submission& s = it->second;
            if (!news.finished) {
                queue(s.connection, {{"ev", "progress"},
                                     {"call", news.call},
                                     {"stage", news.progress.stage},
                                     {"done", news.progress.done},
                                     {"total", news.progress.total}});
                continue;
            }
            s.thread.join();
            --running_;
            EResult result = news.result;
            std::string retired;
            if (result == k_EResultOK) {
                try {
                    if (!store_.commit(s.item, s.staged, s.content.has_value(), s.preview.has_value(), s.changes,
                                       retired))
                        result = k_EResultFileNotFound;  // deleted meanwhile
                } catch (const std::exception& e) {
                    std::cerr << "rookvale-workshop: " << e.what() << '\n';
                    result = k_EResultFail;
                }
            }
            std::error_code ec;
            fs::remove_all(s.staged, ec);  // whatever was not put in place
            complete(s.connection, news.call,
                     {{"result", result}, {"item", s.item}, {"legal", options_.legalAgreement}});
            submissions_.erase(it);
            sendDue();
            store_.removeFiles(retired);  // after the answer is on its way
        }
        startWaitingSubmissions();
    }

    struct Scheduled {
        std::uint64_t connection;
        SteamAPICall_t call;
        std::string line;
    };

    // Steam's numbered choices the requests carry (EUserUGCList,
    // EUserUGCListSortOrder, EWorkshopFileType).
    static constexpr int kFirstList = 0, kLastList = 8;
    static constexpr int kFirstSort = 0, kLastSort = 6;
    static constexpr int kFirstFileType = 0, kLastFileType = 16;

    const Options& options_;
    Store& store_;
    int listenFd_ = -1;
    int spareFd_ = -1;  // held back for turning a client away when no descriptor is left
    Clock::time_point acceptRestUntil_{};
    bool stopping_ = false;
    Mailbox mailbox_;
    std::uint64_t nextConnection_ = 1;
    SteamAPICall_t nextCall_ = 1;
    SteamAPICall_t startedCall_ = 0;  // taken by the request being handled
    std::map<std::uint64_t, Connection> connections_;
    std::size_t held_ = 0;                             // what the connections hold together
    std::map<SteamAPICall_t, std::uint64_t> working_;  // calls kept alive, by connection
    std::multimap<Clock::time_point, Scheduled> scheduled_;
    std::map<SteamAPICall_t, Submission> submissions_;
    std::deque<SteamAPICall_t> waiting_;  // submissions not started yet, in order
    std::size_t running_ = 0;             // submissions copying
    std::map<SteamAPICall_t, Creation> creations_;
    std::set<std::uint64_t> downloaded_;  // items DownloadItem has made readable
};

// Binds the socket, refusing to take it from a live service.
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

}  // namespace

void answerLines(const Options& options, Store& store, int fd, std::string_view bytes) {
    Server(options, store).answer(fd, bytes);
}

int runService(const Options& options) {
    std::string socketPath = options.socket;
    if (socketPath.empty()) {
        socketPath = wire::defaultSocketPath();
        const char* runtime = ::getenv("XDG_RUNTIME_DIR");
        std::string why;
        const std::string folder = fs::path(socketPath).parent_path().string();
        if (!(runtime && *runtime) && !wire::preparePrivateFolder(folder, why)) {
            std::cerr << "rookvale-workshop: unsafe socket folder " << folder << ": " << why << '\n';
            return 1;
        }
    }
    std::optional<Store> store;
    try {
        store.emplace(options.store, false);
        store->removeLeftovers();
    } catch (const std::exception& e) {
        std::cerr << "rookvale-workshop: " << e.what() << '\n';
        return 1;
    }
    if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return 1;
    struct sigaction stop {};
    stop.sa_handler = onStopSignal;
    sigemptyset(&stop.sa_mask);
    ::sigaction(SIGTERM, &stop, nullptr);
    ::sigaction(SIGINT, &stop, nullptr);
    ::signal(SIGPIPE, SIG_IGN);

    const int listenFd = listenOn(socketPath);
    if (listenFd < 0) return 1;
    struct stat ours {};
    ::stat(socketPath.c_str(), &ours);
    std::cout << "listening on " << socketPath << std::endl;

    Server server(options, *store);
    const int code = server.run(listenFd);
    ::close(listenFd);
    struct stat now {};
    if (::stat(socketPath.c_str(), &now) == 0 && now.st_ino == ours.st_ino && now.st_dev == ours.st_dev)
        ::unlink(socketPath.c_str());
    return code;
}

}  // namespace rookvale::workshop
