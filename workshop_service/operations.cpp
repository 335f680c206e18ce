/*
 * Carries out the requests of connected clients against the store and answers them through the
 * server. handle picks the method for each operation. A method first reads and checks the
 * request's fields, then starts a call, and only then works on the store and completes that call;
 * hello, overlay and install-info get a direct reply instead. A submission takes longer: submit
 * hands it to submissions_, and progressed and ended later report on it under the same call
 * handle. Ownership and visibility are judged against the one account in the options.
 */
#include "workshop_service/operations.h"

#include <algorithm>
#include <iostream>
#include <utility>
#include <vector>

#include "platform/text.h"
#include "steam/wire.h"

namespace rookvale::workshop {

namespace {

using json = nlohmann::json;
namespace wire = rookvale::steam::wire;

constexpr std::string_view kStoppingText = "the service is stopping";

// Steam's numbered choices the requests carry (EUserUGCList,
// EUserUGCListSortOrder, EWorkshopFileType).
constexpr int kFirstList = 0, kLastList = 8;
constexpr int kFirstSort = 0, kLastSort = 6;
constexpr int kFirstFileType = 0, kLastFileType = 16;

// A text of the request as narrow bytes; like Steam's, texts and paths end
// at their first NUL, so one that holds a NUL is refused.
std::string withoutNul(std::string text, std::string_view key) {
    // The key is put into the message so that the client can tell which field was refused.
    if (text.find('\0') != std::string::npos) throw wire::BadField("\"" + std::string(key) + "\" is not narrow text");
    return text;
}

std::string narrow(const json& request, std::string_view key) { return withoutNul(wire::text(request, key), key); }

// A missing field stays nullopt and does not become an empty text, so submit can tell a text that
// was left out from one sent empty.
std::optional<std::string> optionalNarrow(const json& request, std::string_view key) {
    auto text = wire::optionalText(request, key);
    if (!text) return std::nullopt;
    return withoutNul(std::move(*text), key);
}

// One of Steam's numbered choices: a whole number from `first` to `last`.
int choice(const json& request, std::string_view key, int first, int last) {
    // Both bounds are included: with 0 to 8, 8 passes and 9 throws BadField.
    const int value = wire::number<int>(request, key);
    if (value < first || value > last) throw wire::BadField("\"" + std::string(key) + "\" is not a number in range");
    return value;
}

// The operations that are answered with a call handle first and a completion later. refuse depends
// on this list to choose the form of its answer, so an operation that uses startCall belongs here.
bool isCall(std::string_view op) {
    return op == wire::kOpQuery || op == wire::kOpCreate || op == wire::kOpSubmit || op == wire::kOpDelete ||
           op == wire::kOpDownload;
}

}  // namespace

// submissions_ is given this object, to which it reports through progressed and ended, and the
// pause that slows its copying.
Operations::Operations(const Options& options, Store& store, Server& server)
    : options_(options),
      store_(store),
      server_(server),
      submissions_(store, std::chrono::milliseconds(options.copyPauseMs), *this) {}

void Operations::handle(ConnectionId connection, long req, const std::string& op, const json& request) {
    // Tested before anything is dispatched, so even a hello is turned away once the service is
    // stopping and no new call begins.
    if (server_.stopping()) return refuse(connection, req, op, kStoppingText);
    if (op == wire::kOpHello) return hello(connection, req, request);
    if (op == wire::kOpOverlay) return overlay(connection, req, request);
    if (op == wire::kOpQuery) return query(connection, req, request);
    if (op == wire::kOpCreate) return create(connection, req, request);
    if (op == wire::kOpSubmit) return submit(connection, req, request);
    if (op == wire::kOpDelete) return remove(connection, req, request);
    if (op == wire::kOpDownload) return download(connection, req, request);
    if (op == wire::kOpInstallInfo) return installInfo(connection, req, request);
    server_.reply(connection, {{"re", "error"}, {"req", req}, {"error", "unknown op"}});
}

// A request refused at once, so that no client waits for its own bound:
// a call gets handle 0, anything else ok false. While the service stops,
// and on a connection without a successful hello.
void Operations::refuse(ConnectionId connection, long req, const std::string& op, std::string_view why) {
    // Handle 0 is Steam's invalid call handle, so the client sees a call that was refused and does
    // not wait for its completion.
    if (isCall(op)) return server_.reply(connection, {{"re", "call"}, {"req", req}, {"call", 0}, {"error", why}});
    const bool known = op == wire::kOpHello || op == wire::kOpOverlay || op == wire::kOpInstallInfo;
    // A known operation gets its own name back in "re", as in its normal reply; a name that is not
    // known is answered as "error".
    server_.reply(connection, {{"re", known ? op : std::string("error")}, {"req", req}, {"ok", false}, {"error", why}});
}

void Operations::hello(ConnectionId connection, long req, const json& request) {
    const auto version = request.find("version");
    // The missing field is tested first because the end iterator must not be read. The reply names
    // the version spoken here.
    if (version == request.end() || wire::integer<int>(*version) != wire::kVersion)
        return server_.reply(connection, {{"re", "hello"},
                                          {"req", req},
                                          {"ok", false},
                                          {"version", wire::kVersion},
                                          {"error", "unsupported version"}});
    const Fault* fault = options_.fault(wire::kOpInit);
    // No reply and no greeting: the client has to run into its own time limit, which is what the
    // silent switch is for.
    if (fault && fault->silent) return;
    // A hello has neither a call handle nor an I/O flag, so all three faults come out as a failed
    // hello. Only --fail brings a code: "--fail init=5" answers 5, while "--refuse init" answers
    // k_EResultFail.
    if (fault && (fault->refuse || fault->ioFailure || fault->failCode))
        return server_.reply(
            connection,
            {{"re", "hello"}, {"req", req}, {"ok", false}, {"result", fault->failCode.value_or(k_EResultFail)}});
    // Marked before the reply is sent, so that a client which has read ok true is already known as
    // greeted when its next request comes.
    server_.greet(connection);
    server_.reply(
        connection,
        {{"re", "hello"}, {"req", req}, {"ok", true}, {"version", wire::kVersion}, {"account", options_.account}});
}

void Operations::overlay(ConnectionId connection, long req, const json& request) {
    // Read before the greeting is checked, so a malformed field throws BadField even on a
    // connection without a hello.
    const std::string url = narrow(request, "url");
    if (!server_.greeted(connection)) return refuse(connection, req, std::string(wire::kOpOverlay), kNoHelloText);
    store_.addOverlayLink(url);
    server_.reply(connection, {{"re", wire::kOpOverlay}, {"req", req}, {"ok", true}});
}

// Whether this account may see `item`: its own, or another's public one.
// Private and friends-only items belong to their owner alone, as on Steam.
bool Operations::visible(const Item& item) const {
    // An item whose visibility was never set counts as private, so it stays hidden from others
    // until its owner publishes it.
    return item.owner == options_.account || item.visibility.value_or(k_ERemoteStoragePublishedFileVisibilityPrivate) ==
                                                 k_ERemoteStoragePublishedFileVisibilityPublic;
}

// Lists one page of an account's items for an app. The list and sort choices must be in range but
// do not affect the result, which depends on account, app, readiness and page.
void Operations::query(ConnectionId connection, long req, const json& request) {
    const auto account = wire::number<std::uint32_t>(request, "account");
    const auto app = wire::number<std::uint32_t>(request, "consumer");
    const auto creator = wire::number<std::uint32_t>(request, "creator");
    (void)choice(request, "list", kFirstList, kLastList);
    (void)choice(request, "sort", kFirstSort, kLastSort);
    const bool readyOnly = wire::number<int>(request, "matching") == k_EUGCMatchingUGCType_Items_ReadyToUse;
    // Pages count from 1; a request for page 0 gets the first page.
    const auto page = std::max<std::uint32_t>(1, wire::number<std::uint32_t>(request, "page"));
    const bool withMetadata = wire::flag(request, "metadata");
    const bool longDescription = wire::flag(request, "long_description");
    // The fields are all read by now. One that threw after the call had started would leave that
    // call without a completion.
    const auto call = server_.startCall(connection, req, wire::kOpQuery);
    if (!call) return;
    std::uint32_t total = 0;
    json items = json::array();
    // The rule of visible(), applied by the store while it selects: dropping hidden items
    // afterwards would leave pages short and not match the total.
    const bool publicOnly = account != options_.account;
    for (const Item& stored : store_.itemsOf(account, app, readyOnly, publicOnly, page, kItemsPerPage, total)) {
        wire::Item item;
        item.id = stored.id;
        item.owner = stored.owner;
        item.app = stored.app;
        item.creator = creator;
        item.title = stored.title;
        // A text shorter than the limit comes back whole. The cut counts bytes, and since the
        // stored texts have one byte per character it cannot split one.
        item.description = longDescription ? stored.description : stored.description.substr(0, kShortDescription);
        item.visibility = stored.visibility.value_or(k_ERemoteStoragePublishedFileVisibilityPrivate);
        // Joined by bare commas, without a space: Human and Male become "Human,Male". submit
        // measures its tag limit on this same form.
        for (const auto& tag : stored.tags) item.tags += (item.tags.empty() ? "" : ",") + tag;
        item.contentBytes = stored.contentBytes;
        item.previewBytes = stored.previewBytes;
        item.created = static_cast<std::uint32_t>(stored.created);
        item.updated = static_cast<std::uint32_t>(stored.updated);
        // Metadata withheld by --no-metadata is simply left out of the item; the query itself
        // still succeeds.
        if (withMetadata && !options_.noMetadata.count(stored.id)) item.metadata = stored.metadata;
        items.push_back(wire::itemToJson(item));
    }
    server_.complete(connection, *call, {{"result", k_EResultOK}, {"items", std::move(items)}, {"total", total}});
}

void Operations::create(ConnectionId connection, long req, const json& request) {
    const auto app = wire::number<std::uint32_t>(request, "app");
    (void)choice(request, "type", kFirstFileType, kLastFileType);
    const auto call = server_.startCall(connection, req, wire::kOpCreate);
    if (!call) return;
    // Made only after the call has started, so a call that was not started leaves no item behind.
    const std::uint64_t item = store_.createItem(options_.account, app);
    // An item whose client never hears of it is removed again.
    server_.complete(connection, *call, {{"result", k_EResultOK}, {"item", item}, {"legal", options_.legalAgreement}},
                     [this, item] { store_.deleteItem(item); });
}

// Deletes an item of this account. A missing item and one of another owner give different results,
// and the deletion is done before the completion is handed over, so a client that hears OK finds
// the item gone.
void Operations::remove(ConnectionId connection, long req, const json& request) {
    const auto id = wire::number<std::uint64_t>(request, "item");
    const auto call = server_.startCall(connection, req, wire::kOpDelete);
    if (!call) return;
    const auto item = store_.item(id);
    EResult result = k_EResultOK;
    if (!item)
        result = k_EResultFileNotFound;
    else if (item->owner != options_.account)
        result = k_EResultAccessDenied;
    else
        store_.deleteItem(id);
    server_.complete(connection, *call, {{"result", result}, {"item", id}});
}

// The folder of an item's files as last submitted, when this account may
// see the item and the folder is the store's own (a record altered to name
// another place, or a link put in, gives nothing).
std::optional<fs::path> Operations::downloadableContent(const std::optional<Item>& item) const {
    // The missing item is tested first, as the other two tests read it. An item that is not ready
    // has no submitted content to hand out.
    if (!item || !item->ready || !visible(*item)) return std::nullopt;
    return store_.contentFolder(*item);
}

// DownloadItem: the item's files are in the store already, so they are
// "downloaded" at once; from then on installInfo names their folder.
void Operations::download(ConnectionId connection, long req, const json& request) {
    const auto id = wire::number<std::uint64_t>(request, "item");
    const auto call = server_.startCall(connection, req, wire::kOpDownload);
    if (!call) return;
    const auto item = store_.item(id);
    // Missing, hidden and unready items get the same answer, with app 0, so another account's
    // private item looks like one that does not exist.
    if (!downloadableContent(item))
        return server_.complete(connection, *call, {{"result", k_EResultFileNotFound}, {"item", id}, {"app", 0}});
    // Kept for the service as a whole and not per connection, so a download on one connection also
    // counts for installInfo on another.
    downloaded_.insert(id);
    server_.complete(connection, *call, {{"result", k_EResultOK}, {"item", id}, {"app", item->app}});
}

// GetItemInstallInfo: the folder of the item's content as last
// submitted, for reading only.
void Operations::installInfo(ConnectionId connection, long req, const json& request) {
    const auto id = wire::number<std::uint64_t>(request, "item");
    if (!server_.greeted(connection)) return refuse(connection, req, std::string(wire::kOpInstallInfo), kNoHelloText);
    // Starts as a refusal; the fields below are added only when both conditions hold.
    json answer = {{"re", wire::kOpInstallInfo}, {"req", req}, {"ok", false}};
    const auto item = store_.item(id);
    // Judged anew and not taken from the download, because the item may have been deleted or made
    // private since then.
    const auto content = downloadableContent(item);
    if (content && downloaded_.count(id)) {
        answer["ok"] = true;
        // The store may have been given as a relative path, which would mean another place to a
        // client running in a different directory.
        answer["folder"] = wire::toWire(fs::absolute(*content).string());
        answer["bytes"] = item->contentBytes;
        answer["time"] = item->updated;
    }
    server_.reply(connection, answer);
}

// Checks a submission and queues it. A refused one completes here through finish; an accepted one
// stays open, and ended completes it once its files have been copied.
void Operations::submit(ConnectionId connection, long req, const json& request) {
    const auto id = wire::number<std::uint64_t>(request, "item");
    (void)wire::number<std::uint32_t>(request, "app");
    ItemChanges changes;
    changes.title = optionalNarrow(request, wire::kFieldTitle);
    changes.description = optionalNarrow(request, wire::kFieldDescription);
    changes.metadata = optionalNarrow(request, wire::kFieldMetadata);
    // Unlike the other texts, a missing change note becomes an empty one, so its length can be
    // checked below without a test for presence.
    changes.changeNote = optionalNarrow(request, wire::kFieldNote).value_or("");
    changes.visibility = wire::optionalNumber<int>(request, wire::kFieldVisibility);
    changes.tags = wire::optionalTexts(request, wire::kFieldTags);
    // A missing tag list is kept apart from an empty one, and only a list that was sent is
    // checked.
    if (changes.tags)
        for (std::string& tag : *changes.tags) tag = withoutNul(std::move(tag), "tags");
    const auto content = optionalNarrow(request, wire::kFieldContent);
    const auto preview = optionalNarrow(request, wire::kFieldPreview);
    const bool legal = options_.legalAgreement;

    const auto call = server_.startCall(connection, req, wire::kOpSubmit);
    if (!call) return;
    auto finish = [&](EResult result) {
        server_.complete(connection, *call, {{"result", result}, {"item", id}, {"legal", legal}});
    };
    const auto item = store_.item(id);
    if (!item) return finish(k_EResultFileNotFound);
    if (item->owner != options_.account) return finish(k_EResultAccessDenied);
    // As Steam counts: the bytes of the text in UTF-8.
    const auto over = [](const std::optional<std::string>& text, std::size_t limit) {
        // The stored bytes are too few to count by: the euro sign is one byte in Windows-1252 but
        // three in UTF-8, so 50 of them count as 150.
        return text && platform::utf8Size(platform::AnsiText(*text)) > limit;
    };
    std::size_t joinedTags = 0;  // as the query gives them: separated by commas
    // Each tag after the first adds one for its comma: Human, Male and Elf give 5 + 5 + 4 = 14,
    // the length of "Human,Male,Elf".
    if (changes.tags)
        for (std::size_t i = 0; i < changes.tags->size(); ++i) joinedTags += (*changes.tags)[i].size() + (i > 0);
    if (over(changes.title, k_cchPublishedDocumentTitleMax) ||
        over(changes.description, k_cchPublishedDocumentDescriptionMax) ||
        over(changes.metadata, k_cchDeveloperMetadataMax) ||
        platform::utf8Size(platform::AnsiText(changes.changeNote)) > k_cchPublishedDocumentChangeDescriptionMax ||
        joinedTags >= k_cchTagListMax)
        return finish(k_EResultLimitExceeded);
    // A visibility that was not sent passes. The test relies on public being the lowest and
    // private the highest number accepted.
    if (changes.visibility && (*changes.visibility < k_ERemoteStoragePublishedFileVisibilityPublic ||
                               *changes.visibility > k_ERemoteStoragePublishedFileVisibilityPrivate))
        return finish(k_EResultInvalidParam);
    // The changes are moved away here, so finish must not use them; it needs only the call, the ID
    // and the legal flag.
    if (!submissions_.add(*call, Submission{connection, id, content, preview, std::move(changes)}))
        return finish(k_EResultBusy);
}

// Sent to the connection that made the submission, with its call handle, so the client can match
// the progress to its call.
void Operations::progressed(SteamAPICall_t call, const Submission& submission, const StagingProgress& progress) {
    server_.report(submission.connection, call,
                   {{"stage", progress.stage}, {"done", progress.done}, {"total", progress.total}});
}

// A submission's copy has ended: its files are put in place with its
// changes, and the client is told.
void Operations::ended(SteamAPICall_t call, const Submission& submission, EResult result, const fs::path& staged) {
    // Filled by commit with what the new files replace. It is removed only at the very end, so
    // that the client does not wait for the deletion.
    std::string retired;
    if (result == k_EResultOK) {
        try {
            // The two flags tell commit which parts were submitted at all, so that a change of
            // texts alone is not taken for new files.
            if (!store_.commit(submission.item, staged, submission.content.has_value(), submission.preview.has_value(),
                               submission.changes, retired))
                result = k_EResultFileNotFound;  // deleted meanwhile
        } catch (const std::exception& e) {
            // The client gets only a plain failure, so the reason is written to stderr here.
            // Turning the exception into a result lets the call still be completed below.
            std::cerr << "rookvale-workshop: " << e.what() << '\n';
            result = k_EResultFail;
        }
    }
    if (!staged.empty()) store_.removeLater(staged);  // what was not put in place goes before the client hears
    try {
        server_.complete(submission.connection, call,
                         {{"result", result}, {"item", submission.item}, {"legal", options_.legalAgreement}});
        if (!staged.empty()) server_.sendDue();
    } catch (const std::bad_alloc&) {
        // Not even the answer fits in memory: its client is closed instead.
        server_.drop(submission.connection);
    }
    store_.removeFiles(retired);  // after the answer is on its way
}

}  // namespace rookvale::workshop
