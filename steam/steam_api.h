#pragma once
// The Steamworks calls the editor publishes through, declared by us under
// their Steam names. Nothing here comes from the Steamworks SDK. The run's
// Connection (connection.h) owns the choice of back end and makes the
// process-wide calls (SteamAPI_Init, SteamAPI_RunCallbacks, SteamUGC, ...);
// two back ends stand behind it:
// - real Steam, through a libsteam_api.so loaded at run time
//   (steamworks_backend.cpp), when such a library is found;
// - else a client of the local Workshop service `rookvale-workshop`
//   (service_client.cpp, see workshop_service/).
// Both complete their calls through the same call-result registry
// (call_results.h), so callers see no difference.
//
// Rules every caller may rely on:
// - Everything runs on one thread, the caller's; nothing here starts a thread.
// - A call Steam (or the service) refuses returns the call handle 0 (k_uAPICallInvalid)
//   and is never completed.
// - Results arrive only inside the connection's SteamAPI_RunCallbacks, which
//   never blocks: it reads what Steam has sent so far and runs the handlers
//   of the completed calls.
// - A CCallResult runs its handler once, for the call it holds, with the
//   result record and the I/O-failure flag. A withdrawn call
//   (SteamAPI_UnregisterCallResult, CCallResult::Cancel, or the CCallResult
//   destroyed) never runs a handler.
// - If the connection to the service drops, every pending call completes
//   with the I/O-failure flag at the next SteamAPI_RunCallbacks.
// - The connection's SteamAPI_Init reconnects when the service has restarted.
// - Texts are UTF-8, as Steam takes and gives them (the service's client
//   converts them to and from the service's Windows-1252); paths are bytes
//   and are never converted.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

using int32 = std::int32_t;
using uint32 = std::uint32_t;
using uint64 = std::uint64_t;

using AppId_t = uint32;
using AccountID_t = uint32;
using PublishedFileId_t = uint64;  // Workshop item ID; 0 is no item
using SteamAPICall_t = uint64;     // handle of an asynchronous call
using UGCQueryHandle_t = uint64;   // handle of an item query
using UGCUpdateHandle_t = uint64;  // handle of an item update

inline constexpr SteamAPICall_t k_uAPICallInvalid = 0;
inline constexpr UGCQueryHandle_t k_UGCQueryHandleInvalid = 0;
inline constexpr UGCUpdateHandle_t k_UGCUpdateHandleInvalid = 0;

// Limits of the Workshop's texts, in bytes (without a terminating zero).
inline constexpr uint32 k_cchPublishedDocumentTitleMax = 128;
inline constexpr uint32 k_cchPublishedDocumentDescriptionMax = 8000;
inline constexpr uint32 k_cchPublishedDocumentChangeDescriptionMax = 8000;
inline constexpr uint32 k_cchDeveloperMetadataMax = 5000;
inline constexpr uint32 k_cchTagListMax = 1024 + 1;
// A preview image must have at least 16 bytes and fewer than 1 MB.
inline constexpr uint64 k_cubPreviewFileMin = 16;
inline constexpr uint64 k_cubPreviewFileMax = 1024 * 1024;  // exclusive

// Result codes. The service may complete a call with any code (its --fail
// switch takes a number), so a value outside the names below can occur.
enum EResult : int {
    k_EResultNone = 0,
    k_EResultOK = 1,
    k_EResultFail = 2,
    k_EResultNoConnection = 3,
    k_EResultInvalidParam = 8,
    k_EResultFileNotFound = 9,
    k_EResultBusy = 10,
    k_EResultAccessDenied = 15,
    k_EResultTimeout = 16,
    k_EResultLimitExceeded = 25,
};

enum EUserUGCList : int {
    k_EUserUGCList_Published = 0,  // items the user has published
};

enum EUGCMatchingUGCType : int {
    k_EUGCMatchingUGCType_Items = 0,
    k_EUGCMatchingUGCType_Items_ReadyToUse = 2,  // items whose content was submitted
};

enum EUserUGCListSortOrder : int {
    k_EUserUGCListSortOrder_CreationOrderDesc = 0,  // newest first
};

enum EWorkshopFileType : int {
    k_EWorkshopFileTypeCommunity = 0,  // an ordinary community item
};

enum ERemoteStoragePublishedFileVisibility : int {
    k_ERemoteStoragePublishedFileVisibilityPublic = 0,
    k_ERemoteStoragePublishedFileVisibilityFriendsOnly = 1,
    k_ERemoteStoragePublishedFileVisibilityPrivate = 2,
};

// Stages of a submission, as GetItemUpdateProgress reports them.
enum EItemUpdateStatus : int {
    k_EItemUpdateStatusInvalid = 0,  // no submission running for the handle
    k_EItemUpdateStatusPreparingConfig = 1,
    k_EItemUpdateStatusPreparingContent = 2,
    k_EItemUpdateStatusUploadingContent = 3,
    k_EItemUpdateStatusUploadingPreview = 4,
    k_EItemUpdateStatusCommittingChanges = 5,
};

enum EActivateGameOverlayToWebPageMode : int {
    k_EActivateGameOverlayToWebPageMode_Default = 0,
    k_EActivateGameOverlayToWebPageMode_Modal = 1,
};

// ---------------------------------------------------------------------------
// Result records. Each names the kind of call it completes (k_iCallback), so
// that a CCallResult only ever receives the record it was declared for.
// ---------------------------------------------------------------------------

struct CreateItemResult_t {
    static constexpr int k_iCallback = 3403;
    EResult m_eResult = k_EResultNone;
    PublishedFileId_t m_nPublishedFileId = 0;
    bool m_bUserNeedsToAcceptWorkshopLegalAgreement = false;
};

struct SubmitItemUpdateResult_t {
    static constexpr int k_iCallback = 3404;
    EResult m_eResult = k_EResultNone;
    bool m_bUserNeedsToAcceptWorkshopLegalAgreement = false;
    PublishedFileId_t m_nPublishedFileId = 0;
};

struct SteamUGCQueryCompleted_t {
    static constexpr int k_iCallback = 3401;
    UGCQueryHandle_t m_handle = k_UGCQueryHandleInvalid;
    EResult m_eResult = k_EResultNone;
    uint32 m_unNumResultsReturned = 0;
    uint32 m_unTotalMatchingResults = 0;
    bool m_bCachedData = false;
};

struct DeleteItemResult_t {
    static constexpr int k_iCallback = 3417;
    EResult m_eResult = k_EResultNone;
    PublishedFileId_t m_nPublishedFileId = 0;
};

// The end of a download that DownloadItem started. Steam sends it to every
// CCallback of its kind (not as a call result), for any item and any app:
// a handler compares the item and the app with its own.
struct DownloadItemResult_t {
    static constexpr int k_iCallback = 3406;
    AppId_t m_unAppID = 0;
    PublishedFileId_t m_nPublishedFileId = 0;
    EResult m_eResult = k_EResultNone;
};

// One item of a query's results. Texts are zero-terminated UTF-8.
struct SteamUGCDetails_t {
    PublishedFileId_t m_nPublishedFileId = 0;
    EResult m_eResult = k_EResultNone;
    EWorkshopFileType m_eFileType = k_EWorkshopFileTypeCommunity;
    AppId_t m_nCreatorAppID = 0;
    AppId_t m_nConsumerAppID = 0;
    char m_rgchTitle[k_cchPublishedDocumentTitleMax + 1] = {};
    char m_rgchDescription[k_cchPublishedDocumentDescriptionMax + 1] = {};
    uint64 m_ulSteamIDOwner = 0;
    uint32 m_rtimeCreated = 0;  // seconds since 1970
    uint32 m_rtimeUpdated = 0;
    ERemoteStoragePublishedFileVisibility m_eVisibility = k_ERemoteStoragePublishedFileVisibilityPrivate;
    char m_rgchTags[k_cchTagListMax] = {};  // comma-separated
    int32 m_nFileSize = 0;                  // bytes of content, up to 2 GB
    uint64 m_ulTotalFilesSize = 0;          // bytes of content, whole
    int32 m_nPreviewFileSize = 0;           // bytes of the preview
};

// A list of texts, e.g. the tags of an item.
struct SteamParamStringArray_t {
    const char** m_ppStrings = nullptr;
    int32 m_nNumStrings = 0;
};

// ---------------------------------------------------------------------------
// Call results
// ---------------------------------------------------------------------------

// What SteamAPI_RegisterCallResult holds on to. Implemented by CCallResult.
class CCallbackBase {
public:
    virtual ~CCallbackBase() = default;
    // Runs for the completion of `call`; `param` points to a record of kind
    // callbackKind().
    virtual void Run(void* param, bool ioFailure, SteamAPICall_t call) = 0;
    virtual int callbackKind() const = 0;
};

// Asks for `callback` to be run when `call` completes. A handle of 0 is ignored.
void SteamAPI_RegisterCallResult(CCallbackBase* callback, SteamAPICall_t call);
// Withdraws the call: its completion, if it ever comes, runs nothing.
void SteamAPI_UnregisterCallResult(CCallbackBase* callback, SteamAPICall_t call);

// Holds one pending call of an object T whose completion delivers a record P
// to T's handler `void T::handler(P* result, bool ioFailure)`.
template <class T, class P>
class CCallResult final : private CCallbackBase {
public:
    using func_t = void (T::*)(P*, bool);

    CCallResult() = default;
    CCallResult(const CCallResult&) = delete;
    CCallResult& operator=(const CCallResult&) = delete;
    ~CCallResult() override { Cancel(); }

    // Binds a new call: withdraws a still pending one, stores the handle, the
    // object and the handler, and registers the call unless its handle is 0.
    void Set(SteamAPICall_t call, T* object, func_t handler) {
        if (m_hAPICall != k_uAPICallInvalid) SteamAPI_UnregisterCallResult(this, m_hAPICall);
        m_hAPICall = call;
        m_pObj = object;
        m_Func = handler;
        if (call != k_uAPICallInvalid) SteamAPI_RegisterCallResult(this, call);
    }

    // True while a call is held and has not completed.
    bool IsActive() const { return m_hAPICall != k_uAPICallInvalid; }

    // The held call's handle, 0 when none.
    SteamAPICall_t Handle() const { return m_hAPICall; }

    // Withdraws the held call; its handler will not run.
    void Cancel() {
        if (m_hAPICall != k_uAPICallInvalid) {
            SteamAPI_UnregisterCallResult(this, m_hAPICall);
            m_hAPICall = k_uAPICallInvalid;
        }
    }

private:
    void Run(void* param, bool ioFailure, SteamAPICall_t call) override {
        if (call != m_hAPICall) return;
        m_hAPICall = k_uAPICallInvalid;  // cleared before the handler runs
        (m_pObj->*m_Func)(static_cast<P*>(param), ioFailure);
    }
    int callbackKind() const override { return P::k_iCallback; }

    SteamAPICall_t m_hAPICall = k_uAPICallInvalid;
    T* m_pObj = nullptr;
    func_t m_Func = nullptr;
};

// Asks for `callback` to be run for every record of its kind that Steam
// sends on its own (not as the result of a call), e.g. DownloadItemResult_t.
void SteamAPI_RegisterCallback(CCallbackBase* callback);
void SteamAPI_UnregisterCallback(CCallbackBase* callback);

// Runs T's handler `void T::handler(P* record, bool ioFailure)` for every
// record P that Steam sends while it is registered. The I/O-failure flag is
// set when the connection dropped before a requested record came.
template <class T, class P>
class CCallback final : private CCallbackBase {
public:
    using func_t = void (T::*)(P*, bool);

    CCallback() = default;
    CCallback(const CCallback&) = delete;
    CCallback& operator=(const CCallback&) = delete;
    ~CCallback() override { Unregister(); }

    void Register(T* object, func_t handler) {
        m_pObj = object;
        m_Func = handler;
        if (!m_bRegistered) SteamAPI_RegisterCallback(this);
        m_bRegistered = true;
    }
    void Unregister() {
        if (m_bRegistered) SteamAPI_UnregisterCallback(this);
        m_bRegistered = false;
    }
    bool IsRegistered() const { return m_bRegistered; }

private:
    void Run(void* param, bool ioFailure, SteamAPICall_t) override {
        if (m_bRegistered) (m_pObj->*m_Func)(static_cast<P*>(param), ioFailure);
    }
    int callbackKind() const override { return P::k_iCallback; }

    T* m_pObj = nullptr;
    func_t m_Func = nullptr;
    bool m_bRegistered = false;
};

// ---------------------------------------------------------------------------
// Interfaces
// ---------------------------------------------------------------------------

class CSteamID {
public:
    CSteamID() = default;
    explicit CSteamID(uint64 steamId) : m_steamid(steamId) {}
    // The 32-bit account part.
    AccountID_t GetAccountID() const { return static_cast<AccountID_t>(m_steamid & 0xFFFFFFFFu); }
    uint64 ConvertToUint64() const { return m_steamid; }
    bool IsValid() const { return GetAccountID() != 0; }

private:
    uint64 m_steamid = 0;
};

class ISteamUser {
public:
    virtual ~ISteamUser() = default;
    // The logged-on user; account 0 before a successful SteamAPI_Init, and
    // while the local service's answer to its hello is still to come (a
    // query made for account 0 then is the user's the answer names).
    virtual CSteamID GetSteamID() = 0;
};

class ISteamFriends {
public:
    virtual ~ISteamFriends() = default;
    // Shows `url` in the Steam overlay (the service records the link).
    virtual void ActivateGameOverlayToWebPage(
        const char* url, EActivateGameOverlayToWebPageMode mode = k_EActivateGameOverlayToWebPageMode_Default) = 0;
};

class ISteamUGC {
public:
    virtual ~ISteamUGC() = default;

    // --- Queries --------------------------------------------------------
    // A query of the items of `account`; 0 when the arguments are unusable
    // (page 0). Nothing is sent before SendQueryUGCRequest.
    virtual UGCQueryHandle_t CreateQueryUserUGCRequest(AccountID_t account, EUserUGCList listType,
                                                       EUGCMatchingUGCType matchingType,
                                                       EUserUGCListSortOrder sortOrder, AppId_t creatorAppId,
                                                       AppId_t consumerAppId, uint32 page) = 0;
    // Asks for each item's metadata text with the results.
    virtual bool SetReturnMetadata(UGCQueryHandle_t query, bool returnMetadata) = 0;
    // Asks for each item's whole description; without it the results hold
    // its first 255 bytes.
    virtual bool SetReturnLongDescription(UGCQueryHandle_t query, bool returnLongDescription) = 0;
    // Starts the query; completes with SteamUGCQueryCompleted_t.
    virtual SteamAPICall_t SendQueryUGCRequest(UGCQueryHandle_t query) = 0;
    // Fills `details` with result `index` of a completed query; false when
    // there is no such result (then `details` is left as it was).
    virtual bool GetQueryUGCResult(UGCQueryHandle_t query, uint32 index, SteamUGCDetails_t* details) = 0;
    // Copies result `index`'s metadata, zero-terminated and cut to
    // `size` - 1 bytes, into `metadata`; false when the Workshop gave none.
    virtual bool GetQueryUGCMetadata(UGCQueryHandle_t query, uint32 index, char* metadata, uint32 size) = 0;
    // Frees the query and its results.
    virtual bool ReleaseQueryUGCRequest(UGCQueryHandle_t query) = 0;

    // --- Items ------------------------------------------------------------
    // Creates an item; completes with CreateItemResult_t.
    virtual SteamAPICall_t CreateItem(AppId_t consumerAppId, EWorkshopFileType fileType) = 0;
    // Begins collecting changes to `item`; nothing is sent before
    // SubmitItemUpdate. 0 for item 0.
    virtual UGCUpdateHandle_t StartItemUpdate(AppId_t consumerAppId, PublishedFileId_t item) = 0;
    // The setters return false and set nothing for an unknown handle or a
    // text over its limit (k_cch... above).
    virtual bool SetItemTitle(UGCUpdateHandle_t update, const char* title) = 0;
    virtual bool SetItemDescription(UGCUpdateHandle_t update, const char* description) = 0;
    virtual bool SetItemMetadata(UGCUpdateHandle_t update, const char* metadata) = 0;
    virtual bool SetItemVisibility(UGCUpdateHandle_t update, ERemoteStoragePublishedFileVisibility visibility) = 0;
    virtual bool SetItemTags(UGCUpdateHandle_t update, const SteamParamStringArray_t* tags) = 0;
    // The folder whose files become the item's content.
    virtual bool SetItemContent(UGCUpdateHandle_t update, const char* contentFolder) = 0;
    // The file that becomes the item's preview image.
    virtual bool SetItemPreview(UGCUpdateHandle_t update, const char* previewFile) = 0;
    // Sends the collected changes with a change note (over 8000 bytes: the
    // call is refused, handle 0); completes with SubmitItemUpdateResult_t.
    virtual SteamAPICall_t SubmitItemUpdate(UGCUpdateHandle_t update, const char* changeNote) = 0;
    // The stage of the running submission and its bytes processed of bytes
    // total, as last reported by the service (updated by RunCallbacks).
    virtual EItemUpdateStatus GetItemUpdateProgress(UGCUpdateHandle_t update, uint64* bytesProcessed,
                                                    uint64* bytesTotal) = 0;
    // Deletes an item; completes with DeleteItemResult_t.
    virtual SteamAPICall_t DeleteItem(PublishedFileId_t item) = 0;

    // --- Downloads --------------------------------------------------------
    // Asks for the item's files to be downloaded (first, with
    // `highPriority`); false when Steam will not (an unknown item, no user
    // logged on). When true, a DownloadItemResult_t for the item follows;
    // its files must not be read before it.
    virtual bool DownloadItem(PublishedFileId_t item, bool highPriority) = 0;
    // Where the downloaded item's files are: the folder (zero-terminated,
    // cut to `folderSize` - 1 bytes), their size and the time of the item's
    // last update. The folder is Steam's own: read it, never change it.
    // False when the item is not downloaded or `folderSize` is 0.
    virtual bool GetItemInstallInfo(PublishedFileId_t item, uint64* sizeOnDisk, char* folder, uint32 folderSize,
                                    uint32* timeStamp) = 0;
};

// ---------------------------------------------------------------------------
// The game
// ---------------------------------------------------------------------------
namespace rookvale::steam {

// The game's Steam app IDs, fixed when the build is configured
// (ROOKVALE_CONSUMER_APP_ID, ROOKVALE_CREATOR_APP_ID): the game that uses the
// items, which the editor runs as, and the app that creates them.
inline constexpr AppId_t kConsumerAppId = ROOKVALE_CONSUMER_APP_ID;
inline constexpr AppId_t kCreatorAppId = ROOKVALE_CREATOR_APP_ID;

// The reason given when Steam is not running.
inline constexpr const char* kSteamNotRunningText = "Steam is not running. Start Steam and log in, then try again.";

}  // namespace rookvale::steam
