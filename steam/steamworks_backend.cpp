// Real Steam behind the run's Connection. The library is loaded at run time
// and every declaration is ours (steamworks_abi.h). The editor runs as the
// game: the game's app ID goes into the environment before init, no file is
// written and Steam is never asked to restart the program. Completions are
// taken by manual dispatch only (never SteamAPI_RunCallbacks), checked
// against the call they belong to, and handed to the shared registry.
#include "steam/steamworks_backend.h"

#include <dlfcn.h>
#include <stdlib.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <map>
#include <thread>
#include <vector>

#include "steam/call_results.h"
#include "steam/connection.h"
#include "steam/library_file.h"
#include "steam/output_capture.h"
#include "steam/steamworks_abi.h"

namespace rookvale::steam {

namespace {

using Clock = std::chrono::steady_clock;

// The flat functions, resolved once when the library is loaded.
struct Api {
    // At least one of the four init slots (initChecked, initFlat, initOld, initSafe) must be
    // filled before a Steamworks object is made. loadSteamworks refuses a library that exports
    // none of them, and initialise() relies on that when it falls through to initOld.
    abi::InitChecked initChecked = nullptr;  // SDK 1.58a on: checks the interface versions
    abi::InitFlat initFlat = nullptr;        // SDK 1.59 on
    abi::InitBool initOld = nullptr;         // up to SDK 1.57
    abi::InitBool initSafe = nullptr;
    abi::VoidFn shutdown = nullptr;
    abi::InitBool isSteamRunning = nullptr;  // optional
    // The pipe this returns goes into every manual dispatch call, so it is asked for again after
    // each successful init.
    abi::GetPipe getPipe = nullptr;
    abi::VoidFn manualDispatchInit = nullptr;
    abi::RunFrame runFrame = nullptr;
    abi::GetNextCallback getNextCallback = nullptr;
    abi::FreeLastCallback freeLastCallback = nullptr;
    abi::GetAPICallResult getAPICallResult = nullptr;
    // Each is filled by findAccessor with the newest version the library exports. They are called
    // only after Steam has started, and again after every restart, because shutdown() drops the
    // interface pointers they gave.
    abi::Accessor ugcAccessor = nullptr, userAccessor = nullptr, friendsAccessor = nullptr;
    abi::GetSteamID getSteamID = nullptr;
    abi::ActivateOverlay activateOverlay = nullptr;
    abi::CreateQuery createQuery = nullptr;
    abi::SetQueryFlag setReturnMetadata = nullptr;
    abi::SetQueryFlag setReturnLongDescription = nullptr;
    abi::SendQuery sendQuery = nullptr;
    abi::GetQueryResult getQueryResult = nullptr;
    abi::GetQueryMetadata getQueryMetadata = nullptr;
    abi::ReleaseQuery releaseQuery = nullptr;
    abi::CreateItem createItem = nullptr;
    abi::StartItemUpdate startItemUpdate = nullptr;
    abi::SetItemText setItemTitle = nullptr, setItemDescription = nullptr, setItemMetadata = nullptr,
                     setItemContent = nullptr, setItemPreview = nullptr;
    abi::SetItemVisibility setItemVisibility = nullptr;
    // Kept untyped because the argument count depends on the UGC version. SetItemTags casts it to
    // SetItemTags3 from version 18 on and to SetItemTags2 before; a call through the wrong type
    // would be undefined behaviour.
    void* setItemTags = nullptr;  // two or three arguments, by generation
    abi::SubmitItemUpdate submitItemUpdate = nullptr;
    abi::GetItemUpdateProgress getItemUpdateProgress = nullptr;
    abi::DeleteItem deleteItem = nullptr;
    // Null when the library does not export it, so DownloadItem and GetItemInstallInfo test their
    // slots before each use, unlike the methods built on the required functions.
    abi::DownloadItem downloadItem = nullptr;  // optional: without them no download starts
    abi::GetItemInstallInfo getItemInstallInfo = nullptr;
};

// Looks up one exported name and stores it with the slot's own function type, deduced from F. A
// name the library lacks leaves null in the slot, overwriting what was there, so callers test the
// slot afterwards.
template <class F>
void resolve(void* library, const char* name, F& slot) {
    slot = reinterpret_cast<F>(::dlsym(library, name));
}

// The accessor of the newest version the library exports.
template <std::size_t N>
int findAccessor(void* library, const char* interfaceName, const int (&versions)[N], abi::Accessor& accessor) {
    // The list runs from newest to oldest and the first hit wins. A library that exports only
    // SteamAPI_SteamUGC_v018 gives null for 21 and 20, then fills the accessor and returns 18.
    for (const int version : versions) {
        const std::string name = std::string("SteamAPI_Steam") + interfaceName + "_v" + threeDigits(version);
        resolve(library, name.c_str(), accessor);
        if (accessor) return version;
    }
    // No version can be 0, so 0 tells the caller that nothing was found; the accessor is then null
    // from the last failed lookup.
    return 0;
}

// Goes straight to standard error, for dropped messages that no caller gets as a result.
void diagnostic(const std::string& text) { std::cerr << "rookvale: " << text << '\n'; }

// Steam's invalid handles (all bits set) are the surface's 0, and back.
uint64 fromSteamHandle(uint64 handle) { return handle == abi::kInvalidQueryHandle ? 0 : handle; }
// Serves update handles as well as query handles, since both of Steam's invalid values have all
// bits set. A 0 from a caller thus reaches Steam as its own invalid handle rather than as a
// possibly valid number.
uint64 toSteamHandle(uint64 handle) { return handle == 0 ? abi::kInvalidQueryHandle : handle; }

// Steam takes and gives UTF-8, as the editor's texts are: they pass unchanged.
template <std::size_t N>
void copyFromSteam(char (&target)[N], const char* utf8, std::size_t capacity) {
    // The length is bounded by both arrays, so a source without a terminating zero is still
    // handled. A description filling all 8000 bytes fits the 8001-byte target whole; 129 title
    // bytes without a zero are cut to 128 to leave room for one.
    const std::size_t n = std::min(::strnlen(utf8, capacity), N - 1);
    std::memcpy(target, utf8, n);
    target[n] = '\0';
}

// Steam installed as a Flatpak or a Snap, and no native Steam beside it: a
// program outside the sandbox cannot reach it. The reason that says so and
// where its data is; empty otherwise.
std::string sandboxedSteamReason(const std::optional<std::filesystem::path>& home) {
    // Without a known home folder nothing can be looked up, and the caller falls back to the
    // general "not running" text.
    if (!home) return {};
    const std::filesystem::path& h = *home;
    // The error_code overloads keep exists() from throwing: a folder that cannot be examined
    // counts as absent, and the search goes on.
    std::error_code ec;
    // A native client takes precedence. When it is present beside a Flatpak or Snap, the sandbox
    // is not the reason that Steam cannot be reached.
    if (std::filesystem::exists(h / ".steam/sdk64/steamclient.so", ec)) return {};
    struct Sandbox {
        const char* kind;
        const char* data;
    };
    // Flatpak is tried first, so with both data folders present the message names Flatpak only.
    for (const Sandbox& s : {Sandbox{"Flatpak", ".var/app/com.valvesoftware.Steam"}, Sandbox{"Snap", "snap/steam"}})
        if (std::filesystem::exists(h / s.data, ec))
            return std::string("Steam is installed as a ") + s.kind + " (its data is in " + (h / s.data).string() +
                   "), whose sandbox a program outside it cannot reach. Install Steam from your distribution or "
                   "from Valve (steampowered.com) instead, start it and log in, then try again.";
    return {};
}

// Pairs an exported name with the address of the Api member that receives it. The slot points into
// the Api given to requiredOf and must not be used after that object is gone.
struct Required {
    const char* name;
    void** slot;
};

// The flat functions every generation exports and the editor calls, with
// where each goes in `api`.
std::vector<Required> requiredOf(Api& api) {
    // This table is the single source for both the loader's check and requiredSteamSymbols(). A
    // function added here becomes mandatory: a library without it is refused. Functions that only
    // some generations export are resolved separately in loadSteamworks.
    return {
        {"SteamAPI_Shutdown", reinterpret_cast<void**>(&api.shutdown)},
        {"SteamAPI_GetHSteamPipe", reinterpret_cast<void**>(&api.getPipe)},
        {"SteamAPI_ManualDispatch_Init", reinterpret_cast<void**>(&api.manualDispatchInit)},
        {"SteamAPI_ManualDispatch_RunFrame", reinterpret_cast<void**>(&api.runFrame)},
        {"SteamAPI_ManualDispatch_GetNextCallback", reinterpret_cast<void**>(&api.getNextCallback)},
        {"SteamAPI_ManualDispatch_FreeLastCallback", reinterpret_cast<void**>(&api.freeLastCallback)},
        {"SteamAPI_ManualDispatch_GetAPICallResult", reinterpret_cast<void**>(&api.getAPICallResult)},
        {"SteamAPI_ISteamUser_GetSteamID", reinterpret_cast<void**>(&api.getSteamID)},
        {"SteamAPI_ISteamFriends_ActivateGameOverlayToWebPage", reinterpret_cast<void**>(&api.activateOverlay)},
        {"SteamAPI_ISteamUGC_CreateQueryUserUGCRequest", reinterpret_cast<void**>(&api.createQuery)},
        {"SteamAPI_ISteamUGC_SetReturnMetadata", reinterpret_cast<void**>(&api.setReturnMetadata)},
        {"SteamAPI_ISteamUGC_SetReturnLongDescription", reinterpret_cast<void**>(&api.setReturnLongDescription)},
        {"SteamAPI_ISteamUGC_SendQueryUGCRequest", reinterpret_cast<void**>(&api.sendQuery)},
        {"SteamAPI_ISteamUGC_GetQueryUGCResult", reinterpret_cast<void**>(&api.getQueryResult)},
        {"SteamAPI_ISteamUGC_GetQueryUGCMetadata", reinterpret_cast<void**>(&api.getQueryMetadata)},
        {"SteamAPI_ISteamUGC_ReleaseQueryUGCRequest", reinterpret_cast<void**>(&api.releaseQuery)},
        {"SteamAPI_ISteamUGC_CreateItem", reinterpret_cast<void**>(&api.createItem)},
        {"SteamAPI_ISteamUGC_StartItemUpdate", reinterpret_cast<void**>(&api.startItemUpdate)},
        {"SteamAPI_ISteamUGC_SetItemTitle", reinterpret_cast<void**>(&api.setItemTitle)},
        {"SteamAPI_ISteamUGC_SetItemDescription", reinterpret_cast<void**>(&api.setItemDescription)},
        {"SteamAPI_ISteamUGC_SetItemMetadata", reinterpret_cast<void**>(&api.setItemMetadata)},
        {"SteamAPI_ISteamUGC_SetItemVisibility", reinterpret_cast<void**>(&api.setItemVisibility)},
        {"SteamAPI_ISteamUGC_SetItemTags", &api.setItemTags},
        {"SteamAPI_ISteamUGC_SetItemContent", reinterpret_cast<void**>(&api.setItemContent)},
        {"SteamAPI_ISteamUGC_SetItemPreview", reinterpret_cast<void**>(&api.setItemPreview)},
        {"SteamAPI_ISteamUGC_SubmitItemUpdate", reinterpret_cast<void**>(&api.submitItemUpdate)},
        {"SteamAPI_ISteamUGC_GetItemUpdateProgress", reinterpret_cast<void**>(&api.getItemUpdateProgress)},
        {"SteamAPI_ISteamUGC_DeleteItem", reinterpret_cast<void**>(&api.deleteItem)},
    };
}

// Translates the Backend calls into flat calls on one loaded library. A method that starts an
// asynchronous call records it in pending_ through started(); pump() later matches Steam's notices
// with those entries and hands the finished records to callResults(). Before a successful init()
// and after shutdown(), the methods that would need Steam return false, 0 or an empty value
// without calling the library.
class Steamworks final : public Backend {
public:
    // The Api is copied, so all of its slots must be filled before construction; filling the
    // loader's own Api later would not reach this object.
    Steamworks(std::string path, Api api, int ugc, int user, int friends, std::optional<std::filesystem::path> home)
        : path_(std::move(path)),
          api_(api),
          ugcVersion_(ugc),
          userVersion_(user),
          friendsVersion_(friends),
          home_(std::move(home)) {
        // Set here and not in init(), so the generation is known even when Steam was never started
        // or refused to start.
        facts_.ugcVersion = ugc;
    }

    const SteamworksFacts& facts() const { return facts_; }

    // --- process-wide ---------------------------------------------------------
    bool init() override {
        // Calling init() again is cheap while Steam still runs. A library that cannot tell whether
        // Steam runs is taken to be still connected.
        if (initialised_) {
            if (!api_.isSteamRunning || api_.isSteamRunning()) return true;
            // Ends the outstanding calls and downloads as failures before the new start, because
            // their handles belong to the session that is gone.
            shutdown();  // Steam went away: start again
        }
        // The facts describe the latest attempt only, so the outcome of an earlier one is cleared
        // before trying again.
        facts_.steamError.clear();
        facts_.failure.reset();
        facts_.steamNotRunning = false;
        char error[abi::kErrMsgSize] = {};
        abi::InitResult result = abi::kInitFailedGeneric;
        {
            // Steam's library writes its own lines ("[S_API] ...") to the
            // standard streams while it starts: they are kept for those who
            // ask (rookvale-mods steam, the tooltip's detail), not printed.
            OutputCapture capture;
            // The inner block limits the capture to the start itself. The streams are back before
            // anything below runs, including diagnostics.
            result = initialise(error);
            facts_.steamOutput = capture.finish();
        }
        // Guarantees an end to the text even if the library filled all 1024 bytes. The older inits
        // take no buffer, and for them the text stays empty.
        error[sizeof(error) - 1] = '\0';
        // Must be stored before initFailureText() is called, which reads it to choose the message.
        facts_.steamError = error;
        if (result != abi::kInitOK) {
            facts_.failure = Failure{0, initFailureText(result)};
            return false;
        }
        // Manual dispatch has to be switched on after the init has succeeded and before the first
        // frame is run in pump().
        api_.manualDispatchInit();
        pipe_ = api_.getPipe();
        ugc_ = api_.ugcAccessor();
        user_ = api_.userAccessor();
        friends_ = api_.friendsAccessor();
        // Names the first interface that came back null, in the order UGC, User, Friends; empty
        // when all three are there.
        const std::string missing = !ugc_       ? "STEAMUGC_INTERFACE_VERSION" + threeDigits(ugcVersion_)
                                    : !user_    ? "SteamUser" + threeDigits(userVersion_)
                                    : !friends_ ? "SteamFriends" + threeDigits(friendsVersion_)
                                                : std::string();
        if (!missing.empty()) {
            // The flat init does not check the interfaces: the running Steam
            // may lack the one this library's generation speaks.
            facts_.failure = Failure{0, lacksInterfaceText(missing)};
            // The library is called directly because initialised_ is still false and our own
            // shutdown() would return without doing anything. No call can be pending at this
            // point, so there is nothing else to end.
            api_.shutdown();
            ugc_ = user_ = friends_ = nullptr;
            return false;
        }
        // Set last, so the other methods start using the pipe and the interface pointers only once
        // all of them are in place.
        initialised_ = true;
        return true;
    }

    // Ends every outstanding call and download with k_EResultNoConnection and the I/O-failure flag
    // before stopping Steam, so no caller is left waiting. Does nothing when not initialised, and
    // can therefore be called repeatedly.
    void shutdown() override {
        if (!initialised_) return;
        for (auto& [call, pending] : pending_) {
            // The record's type differs by call, but each kind held here has an m_eResult, so one
            // generic lambda serves them all.
            std::visit([](auto& r) { r.m_eResult = k_EResultNoConnection; }, pending.record);
            callResults().complete(call, pending.record, true);
        }
        pending_.clear();
        for (auto& [item, download] : downloads_) {
            // A download whose result already came stays in the map for its time stamp; reporting
            // it again would give its handler a second, false ending.
            if (!download.pending) continue;
            DownloadItemResult_t record;
            record.m_nPublishedFileId = item;
            record.m_eResult = k_EResultNoConnection;
            // Downloads have no call handle, so the record goes out under handle 0, the same way
            // takeDownloadResult() delivers a real one.
            callResults().complete(k_uAPICallInvalid, record, true);
        }
        downloads_.clear();
        api_.shutdown();
        initialised_ = false;
        // The old interface pointers are not used after the library has stopped; init() fetches
        // new ones.
        ugc_ = user_ = friends_ = nullptr;
    }

    // Manual dispatch: each completion notice names its call, the record's
    // callback number and size; a notice that does not match the call's
    // record is dropped, and the call ends as an I/O failure.
    void pump() override {
        // Runs one frame, then empties Steam's message queue without waiting. Messages of other
        // kinds are taken and freed unread, since leaving one in place would hold up those behind
        // it.
        if (!initialised_) return;
        api_.runFrame(pipe_);
        abi::CallbackMsg_t message{};
        while (api_.getNextCallback(pipe_, &message)) {
            // Both handlers copy what they need out of m_pubParam, because that memory belongs to
            // the message and is given back just below. The message is freed even when a handler
            // drops it.
            if (message.m_iCallback == abi::kCallCompleted) takeCompletion(message);
            if (message.m_iCallback == abi::kDownloadItemResult) takeDownloadResult(message);
            api_.freeLastCallback(pipe_);
        }
        // Comes after the queue is drained, so submissions that have just completed are no longer
        // in pending_ and are not asked about.
        notePassingProgress();
    }

    bool waitForActivity(std::chrono::milliseconds bound) override {
        // Steam gives nothing to block on; a short sleep costs next to nothing.
        if (callResults().hasCompletions()) return true;
        // Sleeps the whole bound, so something Steam sends meanwhile is noticed only at the next
        // pump(). A negative bound counts as zero.
        std::this_thread::sleep_for(std::max(bound, std::chrono::milliseconds(0)));
        return true;
    }

    Clock::duration sinceLastHeard(SteamAPICall_t call) const override {
        const auto it = pending_.find(call);
        // A call that is unknown or already completed reads as just heard from, so it never looks
        // overdue.
        return it == pending_.end() ? Clock::duration::zero() : Clock::now() - it->second.lastHeard;
    }
    // There is no traffic to time for the connection as a whole, so it never counts as silent;
    // only single calls and downloads can.
    Clock::duration sinceLastHeard() const override { return Clock::duration::zero(); }
    // Steam says nothing of a download until it ends: it counts as heard
    // from when it started, and from when its result came.
    Clock::duration sinceDownloadLastHeard(PublishedFileId_t item) const override {
        const auto it = downloads_.find(item);
        return it == downloads_.end() ? Clock::duration::zero() : Clock::now() - it->second.lastHeard;
    }
    // There is no file descriptor to poll, which is why waitForActivity() sleeps instead.
    int descriptor() const override { return -1; }
    // A submission's silence is counted from its last progress. For other calls lastHeard is set
    // only when they start, so for them it is the whole time they have been running.
    std::chrono::milliseconds silenceBound() const override { return std::chrono::minutes(2); }

    // --- ISteamUser, ISteamFriends ----------------------------------------------
    CSteamID GetSteamID() override { return initialised_ ? CSteamID(api_.getSteamID(user_)) : CSteamID(); }

    void ActivateGameOverlayToWebPage(const char* url, EActivateGameOverlayToWebPageMode mode) override {
        if (initialised_ && url) api_.activateOverlay(friends_, url, mode);
    }

    // --- ISteamUGC: queries ---------------------------------------------------------
    UGCQueryHandle_t CreateQueryUserUGCRequest(AccountID_t account, EUserUGCList listType,
                                               EUGCMatchingUGCType matchingType, EUserUGCListSortOrder sortOrder,
                                               AppId_t creatorAppId, AppId_t consumerAppId, uint32 page) override {
        if (!initialised_) return k_UGCQueryHandleInvalid;
        // The creator's app goes before the consumer's. Both are plain 32-bit numbers, so the
        // compiler would not notice them swapped.
        return fromSteamHandle(
            api_.createQuery(ugc_, account, listType, matchingType, sortOrder, creatorAppId, consumerAppId, page));
    }
    bool SetReturnMetadata(UGCQueryHandle_t query, bool returnMetadata) override {
        return initialised_ && api_.setReturnMetadata(ugc_, toSteamHandle(query), returnMetadata);
    }
    bool SetReturnLongDescription(UGCQueryHandle_t query, bool returnLongDescription) override {
        return initialised_ && api_.setReturnLongDescription(ugc_, toSteamHandle(query), returnLongDescription);
    }
    SteamAPICall_t SendQueryUGCRequest(UGCQueryHandle_t query) override {
        if (!initialised_) return k_uAPICallInvalid;
        // The empty record passed along states which kind of completion is expected;
        // takeCompletion() checks the notice against it.
        return started(api_.sendQuery(ugc_, toSteamHandle(query)), SteamUGCQueryCompleted_t{});
    }

    bool GetQueryUGCResult(UGCQueryHandle_t query, uint32 index, SteamUGCDetails_t* details) override {
        if (!initialised_ || !details) return false;
        // Room for the record of any generation (and a later, larger one).
        union {
            // Both layouts start with the same fields, as the newer one only appends to the older.
            // The common part can be read through record whichever generation wrote it.
            abi::SteamUGCDetails_018 record;
            abi::SteamUGCDetails_020 record020;
            unsigned char bytes[16 * 1024];
        } buffer;
        // The first entry of kUgcVersions is the newest, so a larger layout added for a new
        // version is checked against this buffer at compile time.
        static_assert(sizeof(buffer) >= abi::detailsSize(abi::kUgcVersions[0]));
        // Fields that the library does not write read as 0 and texts as empty, instead of holding
        // stray stack bytes.
        std::memset(&buffer, 0, sizeof(buffer));
        // Returns before details is touched, which keeps the promise that a missing result leaves
        // it as it was.
        if (!api_.getQueryResult(ugc_, toSteamHandle(query), index, &buffer)) return false;
        const abi::SteamUGCDetails_018& r = buffer.record;
        SteamUGCDetails_t d;
        d.m_nPublishedFileId = r.m_nPublishedFileId;
        d.m_eResult = static_cast<EResult>(r.m_eResult);
        d.m_eFileType = static_cast<EWorkshopFileType>(r.m_eFileType);
        d.m_nCreatorAppID = r.m_nCreatorAppID;
        d.m_nConsumerAppID = r.m_nConsumerAppID;
        copyFromSteam(d.m_rgchTitle, r.m_rgchTitle, sizeof(r.m_rgchTitle));
        copyFromSteam(d.m_rgchDescription, r.m_rgchDescription, sizeof(r.m_rgchDescription));
        d.m_ulSteamIDOwner = r.m_ulSteamIDOwner;
        d.m_rtimeCreated = r.m_rtimeCreated;
        d.m_rtimeUpdated = r.m_rtimeUpdated;
        d.m_eVisibility = static_cast<ERemoteStoragePublishedFileVisibility>(r.m_eVisibility);
        copyFromSteam(d.m_rgchTags, r.m_rgchTags, sizeof(r.m_rgchTags));
        d.m_nFileSize = r.m_nFileSize;
        d.m_nPreviewFileSize = r.m_nPreviewFileSize;
        // From UGC 020 on the record has the whole size, beyond 32 bits.
        d.m_ulTotalFilesSize = ugcVersion_ >= 20 ? buffer.record020.m_ulTotalFilesSize
                                                 : static_cast<uint64>(std::max<int32>(r.m_nFileSize, 0));
        *details = d;
        return true;
    }

    // An item without metadata comes back as true and an empty text: both
    // that and false are "no metadata".
    bool GetQueryUGCMetadata(UGCQueryHandle_t query, uint32 index, char* metadata, uint32 size) override {
        // A size of 0 would leave no room for the terminating zero, and size - 1 below would wrap
        // to the largest uint32.
        if (!initialised_ || !metadata || size == 0) return false;
        std::vector<char> buffer(abi::kMetadataBuffer, '\0');
        if (!api_.getQueryMetadata(ugc_, toSteamHandle(query), index, buffer.data(), abi::kMetadataBuffer))
            return false;
        // Forces an end within the buffer, so that building the string_view cannot run past it.
        buffer.back() = '\0';
        const std::string_view text(buffer.data());
        if (text.empty()) return false;
        // For a 7-byte text and a size of 5, four bytes are copied and the fifth becomes the zero.
        // The caller gets true for a shortened text as well.
        const std::size_t n = std::min<std::size_t>(text.size(), size - 1);
        std::memcpy(metadata, text.data(), n);
        metadata[n] = '\0';
        return true;
    }

    bool ReleaseQueryUGCRequest(UGCQueryHandle_t query) override {
        // The results go with the query, so they must be read with GetQueryUGCResult and
        // GetQueryUGCMetadata before this call.
        return initialised_ && api_.releaseQuery(ugc_, toSteamHandle(query));
    }

    // --- ISteamUGC: items -------------------------------------------------------------
    SteamAPICall_t CreateItem(AppId_t consumerAppId, EWorkshopFileType fileType) override {
        if (!initialised_) return k_uAPICallInvalid;
        return started(api_.createItem(ugc_, consumerAppId, fileType), CreateItemResult_t{});
    }
    UGCUpdateHandle_t StartItemUpdate(AppId_t consumerAppId, PublishedFileId_t item) override {
        if (!initialised_) return k_UGCUpdateHandleInvalid;
        return fromSteamHandle(api_.startItemUpdate(ugc_, consumerAppId, item));
    }
    bool SetItemTitle(UGCUpdateHandle_t update, const char* title) override {
        return setText(api_.setItemTitle, update, title);
    }
    bool SetItemDescription(UGCUpdateHandle_t update, const char* description) override {
        return setText(api_.setItemDescription, update, description);
    }
    bool SetItemMetadata(UGCUpdateHandle_t update, const char* metadata) override {
        return setText(api_.setItemMetadata, update, metadata);
    }
    // Paths are bytes and go as they are.
    bool SetItemContent(UGCUpdateHandle_t update, const char* contentFolder) override {
        return setText(api_.setItemContent, update, contentFolder);
    }
    bool SetItemPreview(UGCUpdateHandle_t update, const char* previewFile) override {
        return setText(api_.setItemPreview, update, previewFile);
    }
    bool SetItemVisibility(UGCUpdateHandle_t update, ERemoteStoragePublishedFileVisibility visibility) override {
        return initialised_ && api_.setItemVisibility(ugc_, toSteamHandle(update), visibility);
    }
    bool SetItemTags(UGCUpdateHandle_t update, const SteamParamStringArray_t* tags) override {
        // An empty list is accepted even without an array. A negative count, or a count without an
        // array, is refused here and never reaches the library.
        if (!initialised_ || !tags || tags->m_nNumStrings < 0 || (tags->m_nNumStrings > 0 && !tags->m_ppStrings))
            return false;
        // One null entry refuses the whole list, before Steam has been given any of it.
        for (int32 i = 0; i < tags->m_nNumStrings; ++i)
            if (!tags->m_ppStrings[i]) return false;
        // Copied into the packed layout because the two differ in size: 12 bytes as Steam declares
        // it, 16 with the natural alignment of x86-64.
        const abi::SteamParamStringArray_t array{tags->m_ppStrings, tags->m_nNumStrings};
        if (abi::tagsTakeAdminFlag(ugcVersion_))
            return reinterpret_cast<abi::SetItemTags3>(api_.setItemTags)(ugc_, toSteamHandle(update), &array, false);
        return reinterpret_cast<abi::SetItemTags2>(api_.setItemTags)(ugc_, toSteamHandle(update), &array);
    }
    SteamAPICall_t SubmitItemUpdate(UGCUpdateHandle_t update, const char* changeNote) override {
        if (!initialised_) return k_uAPICallInvalid;
        // The update handle is kept with the pending call so that notePassingProgress() can ask
        // how far this submission is. A missing change note is sent as an empty text.
        return started(api_.submitItemUpdate(ugc_, toSteamHandle(update), changeNote ? changeNote : ""),
                       SubmitItemUpdateResult_t{}, update);
    }
    EItemUpdateStatus GetItemUpdateProgress(UGCUpdateHandle_t update, uint64* bytesProcessed,
                                            uint64* bytesTotal) override {
        // Read into locals first, since callers may pass null for either count. Before init both
        // counts are 0 and the stage is k_EItemUpdateStatusInvalid.
        uint64 processed = 0, total = 0;
        const int32 stage =
            initialised_ ? api_.getItemUpdateProgress(ugc_, toSteamHandle(update), &processed, &total) : 0;
        if (bytesProcessed) *bytesProcessed = processed;
        if (bytesTotal) *bytesTotal = total;
        return static_cast<EItemUpdateStatus>(stage);
    }
    SteamAPICall_t DeleteItem(PublishedFileId_t item) override {
        if (!initialised_) return k_uAPICallInvalid;
        return started(api_.deleteItem(ugc_, item), DeleteItemResult_t{});
    }
    bool DownloadItem(PublishedFileId_t item, bool highPriority) override {
        if (!initialised_ || !api_.downloadItem) return false;
        // Done before the new request, so that a result still queued from an earlier download of
        // this item is not taken for the answer to this one.
        callResults().dropQueuedDownloads(item);
        if (!api_.downloadItem(ugc_, item, highPriority)) return false;
        // Entered only when Steam has agreed, so a refused request never gets a failure record at
        // shutdown. Asking again for the same item replaces its entry and restarts its clock.
        downloads_[item] = Download{Clock::now(), true};
        return true;
    }
    bool GetItemInstallInfo(PublishedFileId_t item, uint64* sizeOnDisk, char* folder, uint32 folderSize,
                            uint32* timeStamp) override {
        if (!initialised_ || !api_.getItemInstallInfo || !folder || folderSize == 0) return false;
        // At least a path's worth, zero-terminated here whatever Steam does.
        std::vector<char> buffer(std::max<uint32>(folderSize, 4096), '\0');
        uint64 size = 0;
        uint32 time = 0;
        if (!api_.getItemInstallInfo(ugc_, item, &size, buffer.data(), static_cast<uint32>(buffer.size()), &time))
            return false;
        buffer.back() = '\0';
        // With a folderSize of 260 Steam still gets a 4096-byte buffer. A path of 300 bytes is
        // then cut to 259 here, plus the zero.
        const std::size_t n = std::min<std::size_t>(std::strlen(buffer.data()), folderSize - 1);
        std::memcpy(folder, buffer.data(), n);
        folder[n] = '\0';
        // The size and the time are optional. Nothing is written through any of the caller's
        // pointers unless Steam has answered with success.
        if (sizeOnDisk) *sizeOnDisk = size;
        if (timeStamp) *timeStamp = time;
        return true;
    }

private:
    // A call that Steam has accepted and not yet completed. The record starts out empty and its
    // type tells which completion is due. The update handle is set for submissions only; stage and
    // processed hold the progress last seen for it.
    struct Pending {
        Record record;
        Clock::time_point lastHeard;
        UGCUpdateHandle_t update = k_UGCUpdateHandleInvalid;
        int stage = 0;
        uint64 processed = 0;
    };

    // The first way to initialise that the library exports.
    abi::InitResult initialise(char* error) {
        // The flat init comes first because it reports both a result code and a text. With the
        // older inits below, any failure becomes kInitFailedGeneric without a text.
        if (api_.initFlat) return api_.initFlat(error);
        if (api_.initChecked) {
            // Each version followed by a zero, one more zero at the end.
            const std::string versions = "STEAMUGC_INTERFACE_VERSION" + threeDigits(ugcVersion_) + '\0' + "SteamUser" +
                                         threeDigits(userVersion_) + '\0' + "SteamFriends" +
                                         threeDigits(friendsVersion_) + '\0' + '\0';
            // data() passes the whole buffer with its inner zeros; the library finds the end of
            // the list by the empty entry after the last version.
            return api_.initChecked(versions.data(), error);
        }
        // Reached only when neither newer init is exported, so one of these two must exist:
        // loadSteamworks has made sure of it.
        const bool started = api_.initSafe ? api_.initSafe() : api_.initOld();
        return started ? abi::kInitOK : abi::kInitFailedGeneric;
    }

    // Used both when an accessor returns null after a successful init and when the init itself
    // reports a version mismatch.
    std::string lacksInterfaceText(const std::string& version) const {
        return "The running Steam lacks the interface " + version + " that this libsteam_api.so (" +
               generationText(ugcVersion_) + ") needs. Update Steam, then try again.";
    }

    // What the player must do, from the init's result, whether Steam runs and
    // Steam's own text.
    std::string initFailureText(abi::InitResult result) {
        // Tested first, because this result means that a client answered and was too old; the
        // checks for a missing client would mislead. It does not tell which interface was lacking,
        // so the UGC one is named.
        if (result == abi::kInitVersionMismatch)
            return lacksInterfaceText("STEAMUGC_INTERFACE_VERSION" + threeDigits(ugcVersion_));
        // A library without SteamAPI_IsSteamRunning is taken to have found Steam running, unless
        // the result itself says there is no client.
        const bool running = result != abi::kInitNoSteamClient && (!api_.isSteamRunning || api_.isSteamRunning());
        if (!running) {
            // Besides choosing the text, this marks the facts, so that those who read them can
            // tell this case without comparing messages.
            facts_.steamNotRunning = true;
            if (std::string sandboxed = sandboxedSteamReason(home_); !sandboxed.empty()) return sandboxed;
            return std::string(kSteamNotRunningText);
        }
        // The next two cases are recognised by words in Steam's own text. If that wording differs
        // or the text is empty, the general message at the end is used, quoting whatever Steam
        // said.
        const std::string& said = facts_.steamError;
        if (said.find("no appID") != std::string::npos)
            return "Steam did not learn which game the editor runs as (" + std::to_string(kConsumerAppId) +
                   "). Start Steam and log in, then try again.";
        if (said.find("global user") != std::string::npos)
            return "Steam runs, but did not connect the editor to your account: log in to Steam with the account "
                   "that owns the game, then try again.";
        return "Steam runs, but refused to start its API for the editor" +
               (said.empty() ? std::string(".") : " (\"" + said + "\").") +
               " Make sure you are logged in to Steam with the account that owns the game, then try again.";
    }

    // Files an accepted call under its handle and passes the handle on. A 0 means that Steam
    // refused: nothing is filed, and no completion will follow. Completions are looked up only in
    // pump(), so the entry is in place before its notice can be handled.
    SteamAPICall_t started(SteamAPICall_t call, Record record, UGCUpdateHandle_t update = k_UGCUpdateHandleInvalid) {
        if (call != k_uAPICallInvalid) pending_[call] = Pending{std::move(record), Clock::now(), update};
        return call;
    }

    // Shared by the text and path setters. A null text gives false without reaching the library,
    // whereas an empty one is passed on and sets an empty value.
    bool setText(abi::SetItemText function, UGCUpdateHandle_t update, const char* text) {
        return initialised_ && text && function(ugc_, toSteamHandle(update), text);
    }

    // Gives the size of Steam's packed record, not of our own struct of the same name. A new kind
    // of call needs a case here: with the default 0 its completions would fail the size check.
    static std::size_t recordSize(int kind) {
        switch (kind) {
            case abi::kQueryCompleted: return sizeof(abi::SteamUGCQueryCompleted_t);
            case abi::kCreateItemResult: return sizeof(abi::CreateItemResult_t);
            case abi::kSubmitItemUpdateResult: return sizeof(abi::SubmitItemUpdateResult_t);
            case abi::kDeleteItemResult: return sizeof(abi::DeleteItemResult_t);
            default: return 0;
        }
    }

    // DownloadItemResult_t comes as a callback of its own (3406), for every
    // download of every app; it is copied out before the message is freed.
    void takeDownloadResult(const abi::CallbackMsg_t& message) {
        // The expected 16 bytes are 4 for the app, 8 for the item and 4 for the result. Any other
        // size means a different layout, and reading it would give wrong values.
        if (message.m_cubParam != static_cast<int32>(sizeof(abi::DownloadItemResult_t)) || !message.m_pubParam) {
            diagnostic("dropped a Steam download result of " + std::to_string(message.m_cubParam) +
                       " bytes (expected " + std::to_string(sizeof(abi::DownloadItemResult_t)) + ")");
            return;
        }
        DownloadItemResult_t record;
        fill(record, message.m_pubParam);
        // Only downloads started here are marked as ended, which keeps shutdown() from reporting
        // them again. The record itself is delivered for any item, so handlers must compare it
        // with their own.
        if (const auto it = downloads_.find(record.m_nPublishedFileId); it != downloads_.end())
            it->second = Download{Clock::now(), false};
        callResults().complete(k_uAPICallInvalid, record, false);
    }

    void takeCompletion(const abi::CallbackMsg_t& message) {
        if (message.m_cubParam != static_cast<int32>(sizeof(abi::SteamAPICallCompleted_t)) || !message.m_pubParam) {
            diagnostic("dropped a Steam call-completed notice of " + std::to_string(message.m_cubParam) +
                       " bytes (expected " + std::to_string(sizeof(abi::SteamAPICallCompleted_t)) + ")");
            return;
        }
        // Copied bytewise, so the message memory needs neither a particular alignment nor to
        // outlive this call.
        abi::SteamAPICallCompleted_t notice;
        std::memcpy(&notice, message.m_pubParam, sizeof(notice));
        const auto it = pending_.find(notice.m_hAsyncCall);
        if (it == pending_.end()) return;  // not a call of ours
        // The handle is copied and the record moved out before the erase, which destroys the entry
        // both come from. From here on each path completes the call exactly once, so it cannot
        // stay pending.
        const SteamAPICall_t call = it->first;
        Record record = std::move(it->second.record);
        pending_.erase(it);

        const int kind = recordKind(record);
        const std::size_t size = recordSize(kind);
        // Both the number and the size must agree. A submission expects callback 3404 with 16
        // bytes; a notice for 3403 also has 16 bytes and is caught by its number alone.
        if (notice.m_iCallback != kind || notice.m_cubParam != size) {
            diagnostic("dropped the completion of Steam call " + std::to_string(call) + ": callback " +
                       std::to_string(notice.m_iCallback) + " of " + std::to_string(notice.m_cubParam) +
                       " bytes, expected callback " + std::to_string(kind) + " of " + std::to_string(size) + " bytes");
            // The record is still the empty one from the start, with k_EResultNone, so handlers
            // must look at the failure flag before they use the result.
            callResults().complete(call, record, true);
            return;
        }
        // Sized for the query record, at 280 bytes the largest of the four kinds of call. The
        // check above ties m_cubParam to one of those sizes, so the library cannot be told to
        // write more than this holds.
        alignas(8) unsigned char bytes[sizeof(abi::SteamUGCQueryCompleted_t)] = {};
        bool failed = false;
        if (!api_.getAPICallResult(pipe_, call, bytes, notice.m_cubParam, notice.m_iCallback, &failed)) {
            callResults().complete(call, record, true);
            return;
        }
        std::visit([&](auto& r) { fill(r, bytes); }, record);
        // The library's failure flag is passed on together with the filled record; a completion
        // can be fetched successfully and still report a failed call.
        callResults().complete(call, record, failed);
    }

    // The fill overloads copy field by field because Steam's records are packed to 4 bytes and
    // ours are not. In CreateItemResult_t, for example, the item ID is at offset 4 in Steam's and
    // at offset 8 in ours.
    static void fill(DownloadItemResult_t& r, const unsigned char* bytes) {
        abi::DownloadItemResult_t s;
        std::memcpy(&s, bytes, sizeof(s));
        r.m_unAppID = s.m_unAppID;
        r.m_nPublishedFileId = s.m_nPublishedFileId;
        r.m_eResult = static_cast<EResult>(s.m_eResult);
    }
    static void fill(SteamUGCQueryCompleted_t& r, const unsigned char* bytes) {
        abi::SteamUGCQueryCompleted_t s;
        std::memcpy(&s, bytes, sizeof(s));
        // The handle is translated like the one CreateQueryUserUGCRequest returned, so callers can
        // compare the two directly.
        r.m_handle = fromSteamHandle(s.m_handle);
        r.m_eResult = static_cast<EResult>(s.m_eResult);
        r.m_unNumResultsReturned = s.m_unNumResultsReturned;
        r.m_unTotalMatchingResults = s.m_unTotalMatchingResults;
        r.m_bCachedData = s.m_bCachedData;
    }
    static void fill(CreateItemResult_t& r, const unsigned char* bytes) {
        abi::CreateItemResult_t s;
        std::memcpy(&s, bytes, sizeof(s));
        r.m_eResult = static_cast<EResult>(s.m_eResult);
        r.m_nPublishedFileId = s.m_nPublishedFileId;
        r.m_bUserNeedsToAcceptWorkshopLegalAgreement = s.m_bUserNeedsToAcceptWorkshopLegalAgreement;
    }
    static void fill(SubmitItemUpdateResult_t& r, const unsigned char* bytes) {
        abi::SubmitItemUpdateResult_t s;
        std::memcpy(&s, bytes, sizeof(s));
        r.m_eResult = static_cast<EResult>(s.m_eResult);
        r.m_bUserNeedsToAcceptWorkshopLegalAgreement = s.m_bUserNeedsToAcceptWorkshopLegalAgreement;
        r.m_nPublishedFileId = s.m_nPublishedFileId;
    }
    static void fill(DeleteItemResult_t& r, const unsigned char* bytes) {
        abi::DeleteItemResult_t s;
        std::memcpy(&s, bytes, sizeof(s));
        r.m_eResult = static_cast<EResult>(s.m_eResult);
        r.m_nPublishedFileId = s.m_nPublishedFileId;
    }

    // Steam sends no keep-alives: a submission is alive while it progresses.
    void notePassingProgress() {
        for (auto& [call, pending] : pending_) {
            // Creations, deletions and queries have no update handle and no progress to ask for;
            // their clock stays at the moment they started.
            if (pending.update == k_UGCUpdateHandleInvalid) continue;
            uint64 processed = 0, total = 0;
            const int32 stage = api_.getItemUpdateProgress(ugc_, toSteamHandle(pending.update), &processed, &total);
            // Only a change counts as a sign of life. Going from 4096 to 8192 processed bytes
            // renews lastHeard; seeing 8192 again leaves it, and the silence grows. The stage is
            // compared too, since the byte count may stand still or start over between stages.
            if (stage != pending.stage || processed != pending.processed) {
                pending.stage = stage;
                pending.processed = processed;
                pending.lastHeard = Clock::now();
            }
        }
    }

    std::string path_;
    Api api_;
    int ugcVersion_, userVersion_, friendsVersion_;
    std::optional<std::filesystem::path> home_;
    SteamworksFacts facts_;
    // True from the end of a successful init() until shutdown(). While it is true the pipe and the
    // three interface pointers below are usable.
    bool initialised_ = false;
    abi::HSteamPipe pipe_ = 0;
    void* ugc_ = nullptr;
    void* user_ = nullptr;
    void* friends_ = nullptr;
    // Keyed by Steam's call handle. An entry stays from started() until its notice is taken or
    // shutdown() ends it.
    std::map<SteamAPICall_t, Pending> pending_;
    // pending is true from the accepted request until its result; after that the entry stays, so
    // that sinceDownloadLastHeard() can count from when the result came.
    struct Download {
        Clock::time_point lastHeard;
        bool pending;
    };
    std::map<PublishedFileId_t, Download> downloads_;  // downloads started, by item
};

}  // namespace

// Fills in nothing: the Api here only gives the table addresses to point at, and just the names
// are used. The init functions, the accessors and the optional download functions are not in the
// list.
std::vector<std::string> requiredSteamSymbols() {
    Api api;
    std::vector<std::string> names;
    for (const Required& r : requiredOf(api)) names.emplace_back(r.name);
    return names;
}

// Must be called before init(). Values already in the environment are overwritten, so an app ID
// inherited from whatever launched the editor does not win over the game's.
void runAsTheGame() {
    const std::string app = std::to_string(kConsumerAppId);
    ::setenv("SteamAppId", app.c_str(), 1);
    ::setenv("SteamGameId", app.c_str(), 1);
}

// Returns a ready but not yet initialised back end, or null with the reason in problem. The loaded
// flag separates the two kinds of failure: false when the file could not be opened, true when it
// was opened but turned out unusable. Messages name path even when the file opened is loadPath.
std::unique_ptr<Backend> loadSteamworks(const std::string& path, std::string& problem, bool& loaded,
                                        const std::string& loadPath, const std::optional<std::filesystem::path>& home) {
    // A library is never unloaded: Steam's may keep threads of its own. What
    // it prints while it loads is kept out of the program's output.
    void* library = nullptr;
    {
        OutputCapture capture;
        // RTLD_NOW makes a library with unresolvable functions fail here rather than at a later
        // call, and RTLD_LOCAL keeps its symbols from being used by libraries loaded afterwards.
        library = ::dlopen((loadPath.empty() ? path : loadPath).c_str(), RTLD_NOW | RTLD_LOCAL);
    }
    loaded = library != nullptr;
    if (!library) {
        const char* why = ::dlerror();
        problem = path + " cannot be loaded: " + (why ? why : "unknown error") + ".";
        return nullptr;
    }
    Api api;
    // Looked for first because it serves as the test of whether this is a Steam library at all;
    // the messages further down can then name the single part that is missing.
    const int ugc = findAccessor(library, "UGC", abi::kUgcVersions, api.ugcAccessor);
    if (!ugc) {
        problem = path + " is not a libsteam_api.so: it has no SteamAPI_SteamUGC_v0NN.";
        return nullptr;
    }
    const int user = findAccessor(library, "User", abi::kUserVersions, api.userAccessor);
    const int friends = findAccessor(library, "Friends", abi::kFriendsVersions, api.friendsAccessor);
    if (!user || !friends) {
        // When both are missing, User is the one named.
        problem = path + " lacks SteamAPI_Steam" + (user ? "Friends" : "User") + "_v0NN.";
        return nullptr;
    }
    // Any of these may be absent. Only the lack of all four init functions refuses the library;
    // the other three are tested where they are used.
    resolve(library, "SteamInternal_SteamAPI_Init", api.initChecked);
    resolve(library, "SteamAPI_InitFlat", api.initFlat);
    resolve(library, "SteamAPI_Init", api.initOld);
    resolve(library, "SteamAPI_InitSafe", api.initSafe);
    resolve(library, "SteamAPI_IsSteamRunning", api.isSteamRunning);
    resolve(library, "SteamAPI_ISteamUGC_DownloadItem", api.downloadItem);
    resolve(library, "SteamAPI_ISteamUGC_GetItemInstallInfo", api.getItemInstallInfo);
    if (!api.initChecked && !api.initFlat && !api.initOld && !api.initSafe) {
        problem = path + " lacks SteamAPI_InitFlat and SteamAPI_Init.";
        return nullptr;
    }
    // Stops at the first missing name, so the message gives one function even if several are
    // lacking. The library stays loaded after a refusal.
    for (const Required& r : requiredOf(api)) {
        *r.slot = ::dlsym(library, r.name);
        if (!*r.slot) {
            problem = path + " lacks " + r.name + ".";
            return nullptr;
        }
    }
    // The Api is copied into the object only now, with every required slot known to be filled, so
    // the methods can call those functions without testing them.
    return std::make_unique<Steamworks>(path, api, ugc, user, friends, home);
}

// Accepts either back end: one that is not real Steam gives default facts rather than an error.
// The facts are returned as a copy, which a later init() does not change.
SteamworksFacts steamworksFacts(const Backend& backend) {
    const auto* steamworks = dynamic_cast<const Steamworks*>(&backend);
    return steamworks ? steamworks->facts() : SteamworksFacts{};
}

}  // namespace rookvale::steam
