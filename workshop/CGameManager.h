#pragma once
// The one class that talks to the Steam Workshop. A command that needs the
// Workshop builds a fresh manager on the run's Steam connection, fills its
// inputs, starts exactly one operation and waits (workshop/steam_wait.h)
// until `queryFinished`; the completion handlers run inside the connection's
// SteamAPI_RunCallbacks on the same thread and leave the outcome in `failure`
// (nothing when the operation succeeded; after a query the items are in
// `itemDetails` and `itemMetadata`) and the text of the status line in
// `statusMessage`. The manager shows nothing itself.
//
// All texts are UTF-8 and go to Steam as they are; paths are never
// converted.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/failure.h"
#include "steam/connection.h"

namespace rookvale {

// Texts of `statusMessage`.
inline constexpr std::string_view kStatusLoadingMods = "Loading mods from Steam..";
inline constexpr std::string_view kStatusCreating = "Creating mod on Steam...";
inline constexpr std::string_view kStatusCreationFailed = "Uploading to Steam failed";
inline constexpr std::string_view kStatusUploaded = "Successfully uploaded mod to Steam";
inline constexpr std::string_view kStatusSubmissionFailed = "Uploading mod to Steam failed";
inline constexpr std::string_view kStatusDeleted = "Deleted mod successfully";
inline constexpr std::string_view kStatusDeletionFailed = "Deleting mod failed";
inline constexpr std::string_view kStatusDownloading = "Downloading mod from Steam...";
inline constexpr std::string_view kStatusDownloaded = "Downloaded mod from Steam";
inline constexpr std::string_view kStatusDownloadFailed = "Downloading mod from Steam failed";

// Metadata text of an item whose metadata Steam did not return.
inline constexpr std::string_view kUndefinedMetadata = "Undefined";

// The only tag the editor gives its items.
inline constexpr const char* kCharacterTag = "Character";

// The Workshop legal agreement, shown in the overlay when Steam asks for it.
inline constexpr const char* kLegalAgreementLink = "steam://url/CommunityHomepage/sharedfiles/workshoplegalagreement";

// The Workshop legal agreement as a web page, for the desktop's browser.
inline constexpr const char* kLegalAgreementPage = "https://steamcommunity.com/sharedfiles/workshoplegalagreement";

// The listing reads the user's items page by page (50 a page), at most this many pages.
inline constexpr uint32 kMaxQueryPages = 200;

// The game's Steam app IDs: the app that creates items and the game that uses
// them, set when the build is configured.
inline constexpr AppId_t kCreatorAppId = steam::kCreatorAppId;
inline constexpr AppId_t kConsumerAppId = steam::kConsumerAppId;

// The calls an operation waits for.
enum class WorkshopCall { Nothing, Query, Creation, Submission, Update, Deletion, Download };

// The values an update sets, in the order it sets them.
enum class ItemSetter { Title, Description, Metadata, Visibility, Tags, Content, Preview };

// What made a Workshop operation fail: which call, and how.
struct WorkshopFailure {
    enum class Kind {
        Result,            // Steam completed the call with `result`
        IoFailure,         // the connection to Steam was lost
        Silence,           // Steam said nothing about the call for `silence`
        Cancelled,         // the wait was ended: the window was closed
        Refused,           // Steam refused the call outright (handle 0)
        UpdateNotStarted,  // Steam gave no update handle for `item`
        SetterRefused,     // Steam refused the value of `setter`; nothing was submitted
        DownloadRefused,   // Steam refused to start the download
        NoInstallFolder,   // the download ended, but Steam did not say where its files are
    };
    WorkshopCall call = WorkshopCall::Nothing;
    Kind kind = Kind::Result;
    EResult result = k_EResultNone;         // Kind::Result
    std::chrono::milliseconds silence{0};   // Kind::Silence: the bound that passed
    PublishedFileId_t item = 0;             // Kind::UpdateNotStarted
    ItemSetter setter = ItemSetter::Title;  // Kind::SetterRefused
    bool operator==(const WorkshopFailure&) const = default;
};

// Progress of the running submission, as Steam reports it.
struct SubmissionProgress {
    EItemUpdateStatus stage = k_EItemUpdateStatusInvalid;
    std::uint64_t bytesProcessed = 0;
    std::uint64_t bytesTotal = 0;
};

class CGameManager {
public:
    bool queryFinished = false;
    SteamUGCDetails_t currentDetails;
    int32 visibility = -1;  // 0 "Hidden", 1 "Friends only", 2 "Public"; other: left unchanged
    std::string statusMessage;
    std::string itemTitle;
    std::string itemDescription;
    // False: an update leaves the item's title or description as it is.
    bool setsTitle = true;
    bool setsDescription = true;
    std::string author;
    std::string descriptionOptional;
    std::string changeNotes;
    std::string contentFolder;  // the mod folder, without a trailing separator
    std::string previewFile;
    std::string metadata;
    std::vector<SteamUGCDetails_t> itemDetails;
    std::vector<std::string> itemMetadata;  // at the positions of itemDetails
    const uint32 creatorAppId = kCreatorAppId;
    const uint32 consumerAppId = kConsumerAppId;
    const uint32 queryPage = 1;
    CCallResult<CGameManager, CreateItemResult_t> createItemCallResult;
    CCallResult<CGameManager, SubmitItemUpdateResult_t> submitItemUpdateCallResult;
    CCallResult<CGameManager, SteamUGCQueryCompleted_t> queryCompletedCallResult;
    CCallResult<CGameManager, DeleteItemResult_t> deleteItemCallResult;
    CCallback<CGameManager, DownloadItemResult_t> downloadResultCallback;  // registered while a download runs

    // After a download: the folder Steam keeps the item's files in (Steam's
    // own, for reading only) and their size; empty when it failed.
    std::string installFolder;
    uint64 installBytes = 0;

    // What made the operation fail; nothing while nothing failed. Its text
    // for people is failureReasonText(*failure).
    std::optional<WorkshopFailure> failure;
    // Steam said that the user must accept the Workshop legal agreement
    // before the item can be seen by others.
    bool legalAgreementNeeded = false;
    // The item CreateItem made, 0 while none; and why its ID could not be
    // written into steam_metadata.ini (nothing: written). An item whose ID
    // is not on disk must not be forgotten: the next upload would create a
    // second one.
    PublishedFileId_t createdItemId = 0;
    std::optional<Failure> idWriteFailure;

    // The operation has finished and nothing failed.
    bool succeeded() const { return queryFinished && !failure; }

    // Makes no Steam call: a manager can be built while Steam is not running.
    explicit CGameManager(steam::Connection& steam) : steam_(steam) {}
    CGameManager(const CGameManager&) = delete;
    CGameManager& operator=(const CGameManager&) = delete;
    ~CGameManager();

    // The operations; call exactly one on a manager.
    void CreateQueryUserUGCRequest();
    void CreateItem();
    void UpdateItem(PublishedFileId_t itemId);
    void DeleteItem(PublishedFileId_t itemId);
    // Asks Steam for the item's files; once they are there, installFolder
    // names their folder.
    void DownloadItem(PublishedFileId_t itemId);

    // The handlers, run by the call results.
    void onUGCQueryCompleted(SteamUGCQueryCompleted_t* result, bool ioFailure);
    void onItemCreated(CreateItemResult_t* result, bool ioFailure);
    void onItemSubmitted(SubmitItemUpdateResult_t* result, bool ioFailure);
    void onItemUpdated(SubmitItemUpdateResult_t* result, bool ioFailure);
    void onItemDeleted(DeleteItemResult_t* result, bool ioFailure);
    void onItemDownloaded(DownloadItemResult_t* result, bool ioFailure);

    // ---- For the wait -------------------------------------------------------
    // The connection the manager's calls go through.
    steam::Connection& steam() const { return steam_; }
    // The call the manager waits for, 0 when none is pending (before an
    // operation, after it finished, or when Steam refused it with handle 0).
    SteamAPICall_t pendingCall() const;
    // How long Steam has said nothing about what the manager waits for;
    // nothing when it waits for nothing Steam will complete (refused with
    // handle 0, or finished).
    std::optional<std::chrono::steady_clock::duration> silence() const;
    // Ends the operation as a failure of the call it waits for, as if that
    // call had completed with an I/O failure: the pending call is withdrawn
    // and its handler runs. `kind` (Silence, with the bound that passed;
    // Cancelled; Refused) becomes the failure.
    void abandon(WorkshopFailure::Kind kind, std::chrono::milliseconds silence = {});
    // The submission's progress; stage Invalid while no submission runs.
    SubmissionProgress progress() const;

    using Waiting = WorkshopCall;

private:
    // Starts the update of `itemId` and applies the item's settings; false,
    // with the operation ended as a failure naming the field, when Steam
    // refuses one of them.
    bool applyItemSettings(PublishedFileId_t itemId);
    void endRefused(WorkshopFailure failure);
    void noteFailure(EResult result, bool ioFailure);
    void noteFailure(WorkshopFailure::Kind kind);
    void sendQuery(uint32 page);

    steam::Connection& steam_;
    Waiting waiting_ = Waiting::Nothing;
    UGCUpdateHandle_t updateHandle_ = k_UGCUpdateHandleInvalid;
    uint32 page_ = 1;  // the page of the user's items being read
    PublishedFileId_t downloadItem_ = 0;
};

// The value passed to SetItemVisibility for the visibility entry `entry`;
// nothing for a position that is no entry.
bool visibilityForEntry(int32 entry, ERemoteStoragePublishedFileVisibility& passed);
// The visibility entry of an item's visibility; -1 for one the editor has no
// entry for (its visibility is then left as it is).
int32 entryForVisibility(ERemoteStoragePublishedFileVisibility visibility);

// Reasons of a wait that Steam did not end.
inline constexpr std::string_view kReasonRefused = "Steam refused the request.";
inline constexpr std::string_view kReasonCancelled = "The wait for Steam was ended: the window was closed.";
std::string silenceReasonText(std::chrono::milliseconds bound);

// A failure in words, for people ("The Workshop item belongs to another
// Steam account."): the one place where the Workshop's failures become text.
std::string failureReasonText(const WorkshopFailure& failure);
// The manager's failure as the use cases report it (its words, no system
// code); nothing when nothing failed.
std::optional<Failure> failureOf(const CGameManager& manager);
// Steam's result in words: "Access denied (15)"; "error 42" for one it has no name for here.
std::string resultInWords(EResult result);

}  // namespace rookvale
