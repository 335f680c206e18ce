// The Steam stand-in's client: one connection to rookvale-workshop, the calls
// it has pending and the queries and item updates collected on this side
// until they are sent. Completions go to the shared call-result registry.
#include "steam/steam_api.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <deque>
#include <functional>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "platform/text.h"
#include "steam/backend.h"
#include "steam/call_results.h"
#include "steam/wire.h"

namespace {

using json = nlohmann::json;
using Clock = std::chrono::steady_clock;
namespace wire = rookvale::steam::wire;
using rookvale::steam::callResults;
using rookvale::steam::Record;

// How long any request may block its caller (the window's thread): the
// connection and the hello of SteamAPI_Init, starting a call, the install
// info. What is not answered by then is answered inside the caller's wait,
// which keeps the window painted and ends a call that stays silent.
constexpr auto kBlockBound = std::chrono::milliseconds(200);
constexpr uint64 kIndividualSteamIdBase = 0x0110000100000000ull;

// A call that has been started and not yet completed. The record starts with what is known at the
// start, such as the item or query handle, and those fields survive into a failed completion.
// `update` stays invalid for calls that submit no item update.
struct PendingCall {
    Record record;  // filled in when the call completes
    Clock::time_point lastHeard;
    UGCUpdateHandle_t update = k_UGCUpdateHandleInvalid;
};

// A request held back until the hello is answered: a call's, or an overlay
// link's (call 0).
struct Held {
    SteamAPICall_t call = k_uAPICallInvalid;
    json request;
    bool accountOfHello = false;  // a query for the account the hello names
};

// What GetItemInstallInfo gives for an item.
struct InstallInfo {
    bool ok = false;
    std::string folder;
    uint64 bytes = 0;
    uint32 time = 0;
};

// An install info asked for and not answered yet; `download` is the
// download whose completion waits for it (0: a GetItemInstallInfo asked).
struct InstallWait {
    PublishedFileId_t item = 0;
    SteamAPICall_t download = k_uAPICallInvalid;
};

// One item of a query's answer. Metadata is kept apart from the details because it may be absent,
// which GetQueryUGCMetadata() reports as false, unlike an empty text.
struct QueryResult {
    SteamUGCDetails_t details;
    std::optional<std::string> metadata;
};

struct Query {
    json request;
    bool sent = false;
    // Made for account 0 while the hello had not named the user yet (what
    // GetSteamID gave then): the query is for the account the hello names.
    bool accountOfHello = false;
    std::vector<QueryResult> results;
};

// An item update. `fields` collects what the setters were given, under the names used on the wire,
// and the last three members mirror the progress the service last reported.
struct Update {
    AppId_t app = 0;
    PublishedFileId_t item = 0;
    json fields = json::object();
    EItemUpdateStatus stage = k_EItemUpdateStatusInvalid;
    uint64 done = 0;
    uint64 total = 0;
};

// Copies as much as fits and terminates it, cutting by bytes: "abcdef" into a char[5] becomes
// "abcd".
template <std::size_t N>
void copyText(char (&target)[N], const std::string& bytes) {
    const std::size_t n = std::min(bytes.size(), N - 1);
    std::memcpy(target, bytes.data(), n);
    target[n] = '\0';
}

// The fields of the service's lines (wire.h). A field that is there but of
// the wrong kind, or a number out of its range, makes the whole line a bad one.
using wire::BadField;
using wire::flag;
using wire::number;
using wire::optionalText;

// Texts travel to and from the service as Windows-1252 (the editor's are
// UTF-8); paths travel as they are.
std::string textToWire(std::string_view utf8) { return wire::toWire(rookvale::platform::utf8ToAnsi(utf8).bytes); }
// Undoes textToWire() on the way back: the narrow text becomes the UTF-8 that Steam's structures
// carry.
std::string textFromWire(std::string narrow) {
    return rookvale::platform::ansiToUtf8(rookvale::platform::AnsiText(std::move(narrow)));
}

// A line the client cannot use is dropped and said on standard error.
void dropLine(const std::string& why) {
    std::cerr << "Steam: dropped a line from the Workshop service: " << why << '\n';
}

class Client final : public rookvale::steam::Backend {
public:
    explicit Client(std::string socketPath) : socketPath_(std::move(socketPath)) {}
    ~Client() override { drop(); }

    // --- connection -------------------------------------------------------
    // Connects (again) and says hello, blocking at most kBlockBound. True
    // when the service accepts, and also while its answer is still to come:
    // the calls started meanwhile are held until it comes, sent when the
    // hello is accepted, failed with its result when it is refused, and
    // ended by the caller's wait when it never comes.
    bool init() override {
        const auto deadline = Clock::now() + kBlockBound;
        pump();  // notices a service that has gone
        if (fd_ >= 0) {
            greet(deadline);
            if (fd_ >= 0 || helloRefused_) return fd_ >= 0;
            // It had gone away: a new connection.
        }
        return connect(deadline) && greet(deadline);
    }

    void shutdown() override { drop(); }

    void pump() override { pump(nullptr); }

    bool waitForActivity(std::chrono::milliseconds bound) override {
        // A completion in the queue or a whole line already in the reader gives the caller
        // something to do, and polling the socket would not show either.
        if (callResults().hasCompletions() || reader_.hasLine()) return true;
        if (fd_ < 0) return false;
        pollfd p{fd_, POLLIN, 0};
        // A negative timeout would make poll() wait without end, so it is raised to 0.
        const int ready = ::poll(&p, 1, static_cast<int>(std::max<long long>(0, bound.count())));
        return ready > 0;
    }

    Clock::duration sinceLastHeard(SteamAPICall_t call) const override {
        const auto it = pending_.find(call);
        // A call that is unknown or has completed counts as not silent at all.
        return it == pending_.end() ? Clock::duration::zero() : Clock::now() - it->second.lastHeard;
    }

    Clock::duration sinceDownloadLastHeard(PublishedFileId_t item) const override {
        const auto it = downloads_.find(item);
        if (it == downloads_.end()) return Clock::duration::zero();
        // While the call is pending its own time is the one kept up to date; the time in the watch
        // matters after the end.
        if (pending_.count(it->second.call)) return sinceLastHeard(it->second.call);
        return Clock::now() - it->second.lastHeard;  // ended: nothing more will come
    }

    Clock::duration sinceLastHeard() const override {
        // Covers whatever bytes arrive on the connection, not one call; without a connection there
        // is no silence to measure.
        return fd_ < 0 ? Clock::duration::zero() : Clock::now() - lastHeard_;
    }

    int descriptor() const override { return fd_; }

    std::chrono::milliseconds silenceBound() const override { return std::chrono::seconds(30); }

    // --- ISteamUser -------------------------------------------------------
    // Nobody (account 0) until the hello has named the user.
    CSteamID GetSteamID() override { return account_ == 0 ? CSteamID() : CSteamID(kIndividualSteamIdBase | account_); }

    // --- ISteamFriends ----------------------------------------------------
    // Sent without waiting: its answer says nothing the caller needs.
    void ActivateGameOverlayToWebPage(const char* url, EActivateGameOverlayToWebPageMode) override {
        if (!url || fd_ < 0) return;
        json request = {{"op", wire::kOpOverlay}, {"url", textToWire(url)}};
        if (greeting()) return held_.push_back(Held{k_uAPICallInvalid, std::move(request)});
        request["req"] = nextRequest_++;
        send(request);
    }

    // --- ISteamUGC: queries -------------------------------------------------
    UGCQueryHandle_t CreateQueryUserUGCRequest(AccountID_t account, EUserUGCList listType,
                                               EUGCMatchingUGCType matchingType, EUserUGCListSortOrder sortOrder,
                                               AppId_t creatorAppId, AppId_t consumerAppId, uint32 page) override {
        if (page == 0) return k_UGCQueryHandleInvalid;
        const UGCQueryHandle_t handle = nextLocalHandle_++;
        Query& query = queries_[handle];
        query.request = {{"op", wire::kOpQuery},      {"account", account}, {"list", listType},
                         {"matching", matchingType},  {"sort", sortOrder},  {"creator", creatorAppId},
                         {"consumer", consumerAppId}, {"page", page},       {"metadata", false},
                         {"long_description", false}};
        query.accountOfHello = account == 0 && greeting();
        return handle;
    }

    bool SetReturnMetadata(UGCQueryHandle_t query, bool returnMetadata) override {
        const auto it = queries_.find(query);
        // The request has gone out once `sent` is set, so a change could no longer reach the
        // service.
        if (it == queries_.end() || it->second.sent) return false;
        it->second.request["metadata"] = returnMetadata;
        return true;
    }

    bool SetReturnLongDescription(UGCQueryHandle_t query, bool returnLongDescription) override {
        const auto it = queries_.find(query);
        if (it == queries_.end() || it->second.sent) return false;
        it->second.request["long_description"] = returnLongDescription;
        return true;
    }

    SteamAPICall_t SendQueryUGCRequest(UGCQueryHandle_t query) override {
        const auto it = queries_.find(query);
        if (it == queries_.end() || it->second.sent) return k_uAPICallInvalid;
        it->second.sent = true;
        SteamUGCQueryCompleted_t record;
        record.m_handle = query;
        return startCall(it->second.request, record, k_UGCUpdateHandleInvalid, it->second.accountOfHello);
    }

    bool GetQueryUGCResult(UGCQueryHandle_t query, uint32 index, SteamUGCDetails_t* details) override {
        // Null until the completion has been read, and for an index past the last result.
        const QueryResult* result = queryResult(query, index);
        if (!result || !details) return false;
        *details = result->details;
        return true;
    }

    bool GetQueryUGCMetadata(UGCQueryHandle_t query, uint32 index, char* metadata, uint32 size) override {
        const QueryResult* result = queryResult(query, index);
        // A size of 0 is refused here because size - 1 below would wrap around.
        if (!result || !result->metadata || !metadata || size == 0) return false;
        const std::size_t n = std::min<std::size_t>(result->metadata->size(), size - 1);
        std::memcpy(metadata, result->metadata->data(), n);
        metadata[n] = '\0';
        return true;
    }

    // May come while the call is still pending: the completion then finds no query, its results
    // are discarded, and its record is still queued for the handler.
    bool ReleaseQueryUGCRequest(UGCQueryHandle_t query) override { return queries_.erase(query) > 0; }

    // --- ISteamUGC: items -------------------------------------------------
    SteamAPICall_t CreateItem(AppId_t consumerAppId, EWorkshopFileType fileType) override {
        // The record starts empty, as the new item's number comes with the completion.
        return startCall({{"op", wire::kOpCreate}, {"app", consumerAppId}, {"type", fileType}}, CreateItemResult_t{});
    }

    UGCUpdateHandle_t StartItemUpdate(AppId_t consumerAppId, PublishedFileId_t item) override {
        if (item == 0) return k_UGCUpdateHandleInvalid;
        const UGCUpdateHandle_t handle = nextLocalHandle_++;
        // Nothing is sent yet. The setters collect fields in this entry, and SubmitItemUpdate()
        // sends them in one request.
        updates_[handle] = Update{consumerAppId, item};
        return handle;
    }

    bool SetItemTitle(UGCUpdateHandle_t update, const char* title) override {
        return setText(update, wire::kFieldTitle, title, k_cchPublishedDocumentTitleMax);
    }
    bool SetItemDescription(UGCUpdateHandle_t update, const char* description) override {
        return setText(update, wire::kFieldDescription, description, k_cchPublishedDocumentDescriptionMax);
    }
    bool SetItemMetadata(UGCUpdateHandle_t update, const char* metadata) override {
        return setText(update, wire::kFieldMetadata, metadata, k_cchDeveloperMetadataMax);
    }
    bool SetItemContent(UGCUpdateHandle_t update, const char* contentFolder) override {
        return setPath(update, wire::kFieldContent, contentFolder);
    }
    bool SetItemPreview(UGCUpdateHandle_t update, const char* previewFile) override {
        return setPath(update, wire::kFieldPreview, previewFile);
    }

    bool SetItemVisibility(UGCUpdateHandle_t update, ERemoteStoragePublishedFileVisibility visibility) override {
        Update* u = findUpdate(update);
        // Values outside the range from Public to Private are refused and leave an earlier choice
        // in place.
        if (!u || visibility < k_ERemoteStoragePublishedFileVisibilityPublic ||
            visibility > k_ERemoteStoragePublishedFileVisibilityPrivate)
            return false;
        u->fields[wire::kFieldVisibility] = visibility;
        return true;
    }

    bool SetItemTags(UGCUpdateHandle_t update, const SteamParamStringArray_t* tags) override {
        Update* u = findUpdate(update);
        // A count of 0 is valid, even with a null array, and stores an empty list.
        if (!u || !tags || tags->m_nNumStrings < 0 || (tags->m_nNumStrings > 0 && !tags->m_ppStrings)) return false;
        json list = json::array();
        std::size_t joined = 0;
        for (int32 i = 0; i < tags->m_nNumStrings; ++i) {
            const char* tag = tags->m_ppStrings[i];
            if (!tag) return false;
            // Counts the tags as one list with a separator between neighbours: "map" and "hard"
            // make 3 + 1 + 4 = 8.
            joined += std::strlen(tag) + (i > 0 ? 1 : 0);
            list.push_back(textToWire(tag));
        }
        // Equality is refused as well, which leaves room for a terminator. The update's earlier
        // tags are untouched by a refusal, since the list is stored only after this test.
        if (joined >= k_cchTagListMax) return false;
        u->fields[wire::kFieldTags] = std::move(list);
        return true;
    }

    SteamAPICall_t SubmitItemUpdate(UGCUpdateHandle_t update, const char* changeNote) override {
        Update* u = findUpdate(update);
        // A null note is sent as an empty one.
        const std::string note = changeNote ? changeNote : "";
        if (!u || note.size() > k_cchPublishedDocumentChangeDescriptionMax) return k_uAPICallInvalid;
        // A copy, so the update keeps the fields it has collected.
        json request = u->fields;
        request["op"] = wire::kOpSubmit;
        request["app"] = u->app;
        request["item"] = u->item;
        request[wire::kFieldNote] = textToWire(note);
        SubmitItemUpdateResult_t record;
        record.m_nPublishedFileId = u->item;
        // Set before the call starts: startCall() reads lines while it waits, and progress or a
        // completion among them may already change the stage, which a later assignment would
        // overwrite.
        u->stage = k_EItemUpdateStatusPreparingConfig;
        u->done = u->total = 0;
        const SteamAPICall_t call = startCall(request, record, update);
        // `u` is still good after startCall(), because entries of updates_ are not removed and a
        // std::map does not move them.
        if (call == k_uAPICallInvalid) u->stage = k_EItemUpdateStatusInvalid;
        return call;
    }

    EItemUpdateStatus GetItemUpdateProgress(UGCUpdateHandle_t update, uint64* bytesProcessed,
                                            uint64* bytesTotal) override {
        const Update* u = findUpdate(update);
        // Either pointer may be null; an unknown handle reports 0 of 0 and an invalid stage.
        if (bytesProcessed) *bytesProcessed = u ? u->done : 0;
        if (bytesTotal) *bytesTotal = u ? u->total : 0;
        return u ? u->stage : k_EItemUpdateStatusInvalid;
    }

    SteamAPICall_t DeleteItem(PublishedFileId_t item) override {
        DeleteItemResult_t record;
        // The completion of a delete does not fill in the item, so it is put in the record here.
        record.m_nPublishedFileId = item;
        return startCall({{"op", wire::kOpDelete}, {"item", item}}, record);
    }

    // --- ISteamUGC: downloads ----------------------------------------------
    bool DownloadItem(PublishedFileId_t item, bool highPriority) override {
        if (item == 0) return false;
        callResults().dropQueuedDownloads(item);
        // What was said of the item's files before this download no longer counts.
        installAnswers_.erase(item);
        std::erase_if(installWaits_, [item](const auto& w) { return w.second.item == item && !w.second.download; });
        DownloadItemResult_t record;
        record.m_nPublishedFileId = item;
        const SteamAPICall_t call =
            startCall({{"op", wire::kOpDownload}, {"item", item}, {"high", highPriority}}, record);
        if (call == k_uAPICallInvalid) return false;
        downloads_[item] = DownloadWatch{call, Clock::now()};
        return true;
    }

    // The service's answer kept for the item (asked when its download
    // ended, or come after its asker had stopped waiting), else its answer
    // now, waited for at most kBlockBound; an answer that comes later is kept
    // for the next call. Each answer serves one call.
    bool GetItemInstallInfo(PublishedFileId_t item, uint64* sizeOnDisk, char* folder, uint32 folderSize,
                            uint32* timeStamp) override {
        if (!folder || folderSize == 0) return false;
        pump();
        if (!installAnswers_.count(item) && fd_ >= 0 && !greeting()) {
            const bool asked = std::any_of(installWaits_.begin(), installWaits_.end(),
                                           [item](const auto& w) { return w.second.item == item; });
            if (asked || askInstallInfo(item, k_uAPICallInvalid))
                waitUntil([&] { return installAnswers_.count(item) > 0; }, Clock::now() + kBlockBound);
        }
        auto answer = installAnswers_.extract(item);
        if (answer.empty() || !answer.mapped().ok) return false;
        const InstallInfo& info = answer.mapped();
        const std::size_t n = std::min<std::size_t>(info.folder.size(), folderSize - 1);
        std::memcpy(folder, info.folder.data(), n);
        folder[n] = '\0';
        if (sizeOnDisk) *sizeOnDisk = info.bytes;
        if (timeStamp) *timeStamp = info.time;
        return true;
    }

private:
    // A download that ended is heard of no more: its silence counts from now.
    void noteEnd(const Record& record) {
        // Does nothing for other kinds of record, or when the item has no watch yet.
        if (const auto* r = std::get_if<DownloadItemResult_t>(&record))
            if (const auto it = downloads_.find(r->m_nPublishedFileId); it != downloads_.end())
                it->second.lastHeard = Clock::now();
    }

    // Connects to the service's socket; a service too busy to take the
    // connection (its queue of newcomers full) is tried again until `deadline`.
    bool connect(Clock::time_point deadline) {
        const std::string& path = socketPath_;
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (path.size() >= sizeof(address.sun_path)) return false;
        std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0) return false;
        int connected = -1;
        while ((connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address))) != 0 &&
               (errno == EINTR || errno == EAGAIN) && Clock::now() < deadline) {
            if (errno == EAGAIN) ::poll(nullptr, 0, 5);
        }
        if (connected != 0 || !peerIsThisUser(fd)) {
            ::close(fd);
            return false;
        }
        fd_ = fd;
        lastHeard_ = Clock::now();
        reader_ = wire::LineReader(wire::kMaxAnswerLine);
        return true;
    }

    // The first hello of this connection is still unanswered: the user is
    // not known yet, and the service takes no call.
    bool greeting() const { return helloReq_.has_value() && account_ == 0; }

    // Says hello (unless one is on its way) and waits for the answer until
    // `deadline`. True when the service accepted it, or its answer is still
    // to come; false when it refused or the connection is gone.
    bool greet(Clock::time_point deadline) {
        helloRefused_ = false;
        if (!helloReq_) {
            helloReq_ = nextRequest_++;
            if (!send({{"op", wire::kOpHello}, {"version", wire::kVersion}, {"req", *helloReq_}})) return false;
        }
        waitUntil([this] { return !helloReq_; }, deadline);
        return fd_ >= 0;
    }

    // Only a service of this same user plays Steam for us.
    static bool peerIsThisUser(int fd) {
        ucred peer{};
        socklen_t size = sizeof(peer);
        // The kernel supplies these credentials for a Unix socket, so the other side does not get
        // to state them itself.
        return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::geteuid();
    }

    // The answer to the hello, whenever it comes: accepted, the held
    // requests go out; refused (or unreadable), the held calls fail with its
    // result and the connection is given up.
    void helloAnswered(const json& answer) {
        helloReq_.reset();
        EResult verdict = k_EResultFail;
        try {
            const auto account = number<AccountID_t>(answer, "account", 0);
            if (flag(answer, "ok") && number<int>(answer, "version", 0) == wire::kVersion && account != 0) {
                account_ = account;
                return sendHeld();
            }
            verdict = static_cast<EResult>(number<int>(answer, "result", k_EResultFail));
            if (verdict == k_EResultOK) verdict = k_EResultFail;  // a refusal is no success, whatever it says
        } catch (const BadField& e) {
            dropLine(e.what());
        }
        helloRefused_ = true;
        std::vector<Held> held = std::move(held_);
        held_.clear();
        for (const Held& h : held) failCall(h.call, verdict);
        drop();
    }

    // The hello was accepted: what waited for it goes out, in order; each
    // call waits for its answer in the caller's wait.
    void sendHeld() {
        std::vector<Held> held = std::move(held_);
        held_.clear();
        for (Held& h : held) {
            if (fd_ < 0) return;  // gone: drop() has ended the held calls
            if (h.accountOfHello) h.request["account"] = account_;
            const long req = nextRequest_++;
            h.request["req"] = req;
            if (h.call == k_uAPICallInvalid) {
                send(h.request);
                continue;
            }
            const auto it = pending_.find(h.call);
            if (it == pending_.end()) continue;
            it->second.lastHeard = Clock::now();
            lateAnswers_[req] = h.call;
            send(h.request);
        }
    }

    // The connection is gone: every pending call completes with the
    // I/O-failure flag.
    void drop() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
        account_ = 0;
        helloReq_.reset();
        held_.clear();
        installWaits_.clear();
        installAnswers_.clear();
        reader_ = wire::LineReader(wire::kMaxAnswerLine);
        for (auto& [call, pending] : pending_) {
            std::visit([](auto& r) { r.m_eResult = k_EResultNoConnection; }, pending.record);
            noteEnd(pending.record);
            callResults().complete(call, pending.record, true);
            if (Update* u = findUpdate(pending.update)) u->stage = k_EItemUpdateStatusInvalid;
        }
        pending_.clear();
        serviceCalls_.clear();
        lateAnswers_.clear();
    }

    bool send(const json& message) {
        if (fd_ < 0) return false;
        const std::string line = message.dump() + '\n';
        std::size_t sent = 0;
        while (sent < line.size()) {
            const ssize_t n = ::send(fd_, line.data() + sent, line.size() - sent, MSG_NOSIGNAL);
            if (n > 0) {
                sent += static_cast<std::size_t>(n);
            } else if (n < 0 && errno == EINTR) {
                continue;
            } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                // A service that has not read for so long is not reading.
                pollfd p{fd_, POLLOUT, 0};
                if (::poll(&p, 1, static_cast<int>(kBlockBound.count())) <= 0) {
                    drop();
                    return false;
                }
            } else {
                drop();
                return false;
            }
        }
        return true;
    }

    // The answer a request waits for, and what to do the moment it is read
    // (before the lines after it, which may already speak of the new call).
    struct Awaiting {
        // Request numbers start at 1, and an answer without one is read as -2, so neither is
        // mistaken for the other.
        long req = -1;
        std::optional<json> answer;
        std::function<void(const json&)> onAnswer;
    };

    // Reads what has arrived, without blocking, and handles each line.
    void pump(Awaiting* awaited) {
        while (fd_ >= 0) {
            char chunk[65536];
            // Reads until the socket has no more to give; each chunk may hold several lines, or
            // part of one that the reader keeps for the next.
            const ssize_t n = ::recv(fd_, chunk, sizeof(chunk), MSG_DONTWAIT);
            if (n > 0) {
                reader_.append(chunk, static_cast<std::size_t>(n));
                lastHeard_ = Clock::now();
                handleLines(awaited);
                // Lines before the overlong one were handled just above. Skipping it uncovers
                // those after it, among which another may be too long, so this repeats.
                while (fd_ >= 0 && reader_.overlong()) {
                    overlongLine(reader_.skipOverlong());
                    handleLines(awaited);
                }
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
            // Otherwise a call whose completion was the last line sent would be failed by drop()
            // although it had succeeded.
            handleLines(awaited);  // what came before the end still counts
            drop();
            return;
        }
        // Also handles lines left in the reader, even when the socket gave nothing or there is no
        // connection.
        handleLines(awaited);
    }

    void handleLines(Awaiting* awaited) {
        while (auto line = reader_.next()) {
            json message = json::parse(*line, nullptr, false);
            if (!message.is_object()) {
                dropLine("not a JSON object");
                continue;
            }
            try {
                if (message.contains("re")) {
                    const long req = number<long>(message, "req", -2);
                    if (awaited && req == awaited->req) {
                        if (awaited->onAnswer) awaited->onAnswer(message);
                        awaited->answer = std::move(message);
                    } else if (const auto late = lateAnswers_.find(req); late != lateAnswers_.end()) {
                        const SteamAPICall_t call = late->second;
                        lateAnswers_.erase(late);
                        lateAnswer(call, message);
                    } else if (helloReq_ && req == *helloReq_) {
                        helloAnswered(message);
                    } else if (const auto install = installWaits_.find(req); install != installWaits_.end()) {
                        const InstallWait wait = install->second;
                        installWaits_.erase(install);
                        installAnswered(wait, message);
                    }
                    continue;
                }
                handleEvent(message);
            } catch (const std::exception& e) {
                dropLine(e.what());
                failUnreadableDone(message);
            }
        }
    }

    // A line longer than any answer the service gives is dropped as it
    // arrives; the call it completes (named at its start) fails, so its wait
    // ends at once with the failure.
    void overlongLine(const std::string& head) {
        dropLine("a line of more than " + std::to_string(wire::kMaxAnswerLine) + " bytes");
        const std::string_view start = R"({"call":)";
        // The call can be found only if the line begins with its number, so this relies on the
        // service writing "call" first and without spaces.
        if (head.compare(0, start.size(), start) != 0) return;
        uint64 serviceCall = 0;
        const char* digits = head.data() + start.size();
        const auto [end, error] = std::from_chars(digits, head.data() + head.size(), serviceCall);
        const std::string doneField = std::string(",\"") + wire::kEvent + "\":\"" + wire::kEventDone + "\"";
        // The completion field has to follow the number directly. For a head that begins
        // {"call":7, and goes on with it, call 7 is failed; an overlong line of another kind is
        // simply dropped.
        if (error != std::errc() || std::string_view(end, head.data() + head.size()).rfind(doneField, 0) != 0) return;
        // Goes the normal way of a completion, with no items in it, so a query ends with an empty
        // result list.
        handleEvent({{"call", serviceCall}, {wire::kEvent, wire::kEventDone}, {"result", k_EResultLimitExceeded}});
    }

    // A completion whose fields cannot be read fails its call at once (the
    // reason went to standard error), instead of leaving it to the silence
    // bound as if Steam had stopped answering.
    void failUnreadableDone(const json& event) {
        const auto kind = event.find(wire::kEvent);
        const auto serviceCall = event.find("call");
        // get<uint64>() below is reached only for an unsigned number, and a line that was no
        // completion leaves its call pending.
        if (kind == event.end() || *kind != wire::kEventDone || serviceCall == event.end() ||
            !serviceCall->is_number_unsigned())
            return;
        const auto known = serviceCalls_.find(serviceCall->get<uint64>());
        if (known == serviceCalls_.end()) return;
        // The number is needed for this, so the mapping is erased after it.
        failCall(known->second);
        serviceCalls_.erase(known);
    }

    // Completes the pending call `call` as failed with `result` (no I/O failure).
    void failCall(SteamAPICall_t call, EResult result = k_EResultFail) {
        const auto it = pending_.find(call);
        if (it == pending_.end()) return;
        std::visit([result](auto& r) { r.m_eResult = result; }, it->second.record);
        if (Update* u = findUpdate(it->second.update)) u->stage = k_EItemUpdateStatusInvalid;
        noteEnd(it->second.record);
        callResults().complete(call, it->second.record, false);
        pending_.erase(it);
    }

    void handleEvent(const json& event) {
        const auto known = serviceCalls_.find(number<uint64>(event, "call", 0));
        if (known == serviceCalls_.end()) return;
        const SteamAPICall_t call = known->second;
        const auto it = pending_.find(call);
        if (it == pending_.end()) return;
        it->second.lastHeard = Clock::now();
        const std::string kind = optionalText(event, wire::kEvent).value_or("");
        if (kind == wire::kEventProgress) {
            const auto stage = static_cast<EItemUpdateStatus>(number<int>(event, "stage", 0));
            const auto done = number<uint64>(event, "done", 0);
            const auto total = number<uint64>(event, "total", 0);
            if (Update* u = findUpdate(it->second.update)) {
                u->stage = stage;
                u->done = done;
                u->total = total;
            }
        } else if (kind == wire::kEventDone) {
            const bool delivered = complete(call, it->second, event);
            serviceCalls_.erase(known);
            if (delivered) {
                pending_.erase(it);
                return;
            }
            // A download that succeeded is handed over with where its files
            // are: its handler asks GetItemInstallInfo at once, which then
            // need not wait. (A failed send has ended the download with the
            // connection.)
            askInstallInfo(std::get<DownloadItemResult_t>(it->second.record).m_nPublishedFileId, call);
        }
    }

    // Completes `call` with the fields of its "done" line; false when a
    // download that succeeded waits for its install info instead (the
    // record kept in `pending`).
    bool complete(SteamAPICall_t call, PendingCall& pending, const json& event) {
        const auto result = static_cast<EResult>(number<int>(event, "result", k_EResultFail));
        const bool ioFailure = flag(event, "io_failure");
        Record record = pending.record;  // filled in whole before anything changes
        std::vector<QueryResult> results;
        std::visit(
            [&](auto& r) {
                using R = std::decay_t<decltype(r)>;
                r.m_eResult = result;
                if constexpr (std::is_same_v<R, CreateItemResult_t>) {
                    r.m_nPublishedFileId = number<PublishedFileId_t>(event, "item", 0);
                    r.m_bUserNeedsToAcceptWorkshopLegalAgreement = flag(event, "legal");
                } else if constexpr (std::is_same_v<R, SubmitItemUpdateResult_t>) {
                    r.m_bUserNeedsToAcceptWorkshopLegalAgreement = flag(event, "legal");
                } else if constexpr (std::is_same_v<R, SteamUGCQueryCompleted_t>) {
                    results = queryResults(r, event);
                } else if constexpr (std::is_same_v<R, DownloadItemResult_t>) {
                    r.m_unAppID = number<AppId_t>(event, "app", 0);
                }
            },
            record);
        if (Update* u = findUpdate(pending.update)) u->stage = k_EItemUpdateStatusInvalid;
        if (auto* r = std::get_if<SteamUGCQueryCompleted_t>(&record)) {
            if (const auto query = queries_.find(r->m_handle); query != queries_.end())
                query->second.results = std::move(results);
        }
        if (const auto* r = std::get_if<DownloadItemResult_t>(&record);
            r && r->m_eResult == k_EResultOK && !ioFailure) {
            pending.record = record;
            pending.lastHeard = Clock::now();
            return false;
        }
        noteEnd(record);
        callResults().complete(call, record, ioFailure);
        return true;
    }

    // Asks the service where the item's files are; `download`, when not 0,
    // completes with the answer. False when the request could not be sent.
    bool askInstallInfo(PublishedFileId_t item, SteamAPICall_t download) {
        if (fd_ < 0) return false;
        const long req = nextRequest_++;
        if (!send({{"op", wire::kOpInstallInfo}, {"item", item}, {"req", req}})) return false;
        installWaits_[req] = InstallWait{item, download};
        return true;
    }

    // The answer kept for the next GetItemInstallInfo of the item; a
    // download that waited for it completes now.
    void installAnswered(const InstallWait& wait, const json& answer) {
        installAnswers_[wait.item] = readInstallInfo(answer);
        const auto it = pending_.find(wait.download);
        if (it == pending_.end()) return;
        noteEnd(it->second.record);
        callResults().complete(wait.download, it->second.record, false);
        pending_.erase(it);
    }

    // An answer whose fields cannot be read says that nothing is there.
    static InstallInfo readInstallInfo(const json& answer) {
        try {
            InstallInfo info;
            if (!flag(answer, "ok")) return info;
            info.folder = optionalText(answer, "folder").value_or("");
            info.bytes = number<uint64>(answer, "bytes", 0);
            info.time = number<uint32>(answer, "time", 0);
            if (info.folder.empty() || info.folder.find('\0') != std::string::npos)
                throw BadField("\"folder\" is no path");
            info.ok = true;
            return info;
        } catch (const BadField& e) {
            dropLine(e.what());
            return {};
        }
    }

    std::vector<QueryResult> queryResults(SteamUGCQueryCompleted_t& record, const json& event) {
        std::vector<QueryResult> results;
        const auto items = event.find("items");
        // A missing list is read as empty; something else under that name makes the completion
        // unreadable.
        if (items != event.end() && !items->is_array()) throw BadField("\"items\" is not a list");
        for (const json& object : items != event.end() ? *items : json::array()) {
            const wire::Item item = wire::itemFromJson(object);
            QueryResult result;
            SteamUGCDetails_t& d = result.details;
            d.m_nPublishedFileId = item.id;
            d.m_eResult = k_EResultOK;
            d.m_nCreatorAppID = item.creator;
            d.m_nConsumerAppID = item.app;
            copyText(d.m_rgchTitle, textFromWire(item.title));
            copyText(d.m_rgchDescription, textFromWire(item.description));
            // The service gives the bare account number, which becomes a full Steam ID here.
            d.m_ulSteamIDOwner = kIndividualSteamIdBase | item.owner;
            d.m_rtimeCreated = item.created;
            d.m_rtimeUpdated = item.updated;
            d.m_eVisibility = static_cast<ERemoteStoragePublishedFileVisibility>(item.visibility);
            copyText(d.m_rgchTags, textFromWire(item.tags));
            // Steam gives sizes as 32-bit numbers; a larger one shows as the largest.
            const auto bytes = [](uint64 n) { return static_cast<int32>(std::min<uint64>(n, INT32_MAX)); };
            // For 3221225472 bytes this field shows 2147483647, while m_ulTotalFilesSize holds the
            // exact number.
            d.m_nFileSize = bytes(item.contentBytes);
            d.m_ulTotalFilesSize = item.contentBytes;
            d.m_nPreviewFileSize = bytes(item.previewBytes);
            // Left unset when the item carries none, which GetQueryUGCMetadata() tells from an
            // empty text.
            if (item.metadata) result.metadata = textFromWire(*item.metadata);
            results.push_back(std::move(result));
        }
        record.m_unNumResultsReturned = static_cast<uint32>(results.size());
        // Without a total the number of results in this answer stands in for it.
        record.m_unTotalMatchingResults = number<uint32>(event, "total", record.m_unNumResultsReturned);
        return results;
    }

    // Reads what the service sends until `done()`, `deadline` or the end of
    // the connection; events that come meanwhile are kept for
    // SteamAPI_RunCallbacks.
    template <class Done>
    void waitUntil(Done done, Clock::time_point deadline, Awaiting* awaited = nullptr) {
        while (fd_ >= 0) {
            pump(awaited);
            if (done() || fd_ < 0) return;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0) return;
            pollfd p{fd_, POLLIN, 0};
            ::poll(&p, 1, static_cast<int>(left.count()) + 1);
        }
    }

    // Starts a call: its request goes out (held back while the hello is
    // unanswered) and its answer is waited for at most kBlockBound; a call
    // not answered by then waits for its answer as for its completion, in
    // the caller's wait. Handle 0 when the service refused it at once.
    SteamAPICall_t startCall(json message, Record record, UGCUpdateHandle_t update = k_UGCUpdateHandleInvalid,
                             bool accountOfHello = false) {
        if (fd_ < 0) return k_uAPICallInvalid;
        if (greeting()) {
            const SteamAPICall_t call = callResults().newHandle();
            pending_[call] = PendingCall{std::move(record), Clock::now(), update};
            held_.push_back(Held{call, std::move(message), accountOfHello});
            return call;
        }
        if (accountOfHello) message["account"] = account_;
        SteamAPICall_t call = k_uAPICallInvalid;
        Awaiting awaited{nextRequest_++, std::nullopt, [&](const json& answer) {
                             const auto serviceCall = number<uint64>(answer, "call", 0);
                             if (serviceCall == 0) return;  // refused
                             // Handles stay unique across connections: a late completion from
                             // an earlier connection never meets a newer call.
                             call = callResults().newHandle();
                             serviceCalls_[serviceCall] = call;
                             pending_[call] = PendingCall{record, Clock::now(), update};
                         }};
        message["req"] = awaited.req;
        if (!send(message)) return k_uAPICallInvalid;
        waitUntil([&] { return awaited.answer.has_value(); }, Clock::now() + kBlockBound, &awaited);
        if (!awaited.answer && fd_ >= 0) {
            call = callResults().newHandle();
            pending_[call] = PendingCall{std::move(record), Clock::now(), update};
            lateAnswers_[awaited.req] = call;
        }
        return call;
    }

    // The answer to a call started without it: the call is the service's
    // from now on, or, refused, fails at once.
    void lateAnswer(SteamAPICall_t call, const json& answer) {
        const auto it = pending_.find(call);
        if (it == pending_.end()) return;
        // The answer counts as a sign of life, so the silence is measured from here.
        it->second.lastHeard = Clock::now();
        if (const auto serviceCall = number<uint64>(answer, "call", 0); serviceCall != 0)
            serviceCalls_[serviceCall] = call;
        else
            failCall(call);
    }

    const QueryResult* queryResult(UGCQueryHandle_t query, uint32 index) const {
        // The pointer holds until the query is released or its results are replaced, so callers
        // copy from it at once.
        const auto it = queries_.find(query);
        if (it == queries_.end() || index >= it->second.results.size()) return nullptr;
        return &it->second.results[index];
    }

    Update* findUpdate(UGCUpdateHandle_t update) {
        // Null for an unknown handle, including k_UGCUpdateHandleInvalid, so callers can pass a
        // pending call's handle without looking at its kind.
        const auto it = updates_.find(update);
        return it == updates_.end() ? nullptr : &it->second;
    }

    // Steam counts the UTF-8 it receives: the limit counts the text as given.
    bool setText(UGCUpdateHandle_t update, const char* key, const char* text, std::size_t limit) {
        Update* u = findUpdate(update);
        // Measures the UTF-8 bytes before conversion: an é counts as 2 although it is one byte in
        // Windows-1252. A refused text leaves the field as it was.
        if (!u || !text || std::strlen(text) > limit) return false;
        u->fields[key] = textToWire(text);
        return true;
    }

    bool setPath(UGCUpdateHandle_t update, const char* key, const char* path) {
        Update* u = findUpdate(update);
        if (!u || !path) return false;
        // Not converted to Windows-1252, since a file name's bytes have to arrive unchanged to
        // name the same file. Whether the path exists is not looked at here.
        u->fields[key] = wire::toWire(path);
        return true;
    }

    std::string socketPath_;
    int fd_ = -1;
    AccountID_t account_ = 0;
    wire::LineReader reader_{wire::kMaxAnswerLine};
    Clock::time_point lastHeard_{};
    long nextRequest_ = 1;
    uint64 nextLocalHandle_ = 1;
    std::map<uint64, SteamAPICall_t> serviceCalls_;            // the service's call numbers on this connection
    std::map<long, SteamAPICall_t> lateAnswers_;               // calls started before the service answered, by request
    std::optional<long> helloReq_;                             // the hello on its way, by request
    bool helloRefused_ = false;                                // the last hello answered was refused
    std::vector<Held> held_;                                   // what waits for the hello, in order
    std::map<long, InstallWait> installWaits_;                 // install infos asked for, by request
    std::map<PublishedFileId_t, InstallInfo> installAnswers_;  // answers not yet taken, by item
    // Keyed by this side's call numbers. An entry leaves when its completion is queued, so a call
    // is completed once.
    std::map<SteamAPICall_t, PendingCall> pending_;
    // The last download started for each item, and when it was last heard of.
    struct DownloadWatch {
        SteamAPICall_t call;
        Clock::time_point lastHeard;
    };
    // Entries stay after the download ends, so its silence can still be asked for.
    std::map<PublishedFileId_t, DownloadWatch> downloads_;
    // Entries stay until ReleaseQueryUGCRequest(), whether or not the query was sent.
    std::map<UGCQueryHandle_t, Query> queries_;
    std::map<UGCUpdateHandle_t, Update> updates_;
};

}  // namespace

namespace rookvale::steam {

std::unique_ptr<Backend> makeServiceClient(std::string socketPath) {
    return std::make_unique<Client>(std::move(socketPath));
}

}  // namespace rookvale::steam
