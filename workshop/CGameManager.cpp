/*
 * Carries out one Workshop operation per manager, as a chain of asynchronous Steam calls. An
 * operation records in waiting_ which call it expects, sends the request and returns; the matching
 * handler later either starts the next call (another query page, or the submission after a
 * creation) or sets queryFinished. waiting_ must be set before anything can fail, because
 * noteFailure, pendingCall, silence and abandon read it to tell which call is meant. The first
 * failure recorded is kept, and the free functions turn it into text for people only when asked.
 */
#include "workshop/CGameManager.h"

#include <filesystem>
#include <utility>

#include "config/ini_files.h"
#include "platform/files.h"

namespace rookvale {

namespace {

// An I/O failure outweighs the result code: the result struct then holds no answer from Steam.
bool completedOk(EResult result, bool ioFailure) { return result == k_EResultOK && !ioFailure; }

}  // namespace

// The entries run opposite to Steam's own enum, where Public is 0 and Private is 2, so a plain
// cast would publish a hidden item. For an entry outside 0 to 2, `passed` stays untouched; look at
// the return value first.
bool visibilityForEntry(int32 entry, ERemoteStoragePublishedFileVisibility& passed) {
    switch (entry) {
        case 0: passed = k_ERemoteStoragePublishedFileVisibilityPrivate; return true;
        case 1: passed = k_ERemoteStoragePublishedFileVisibilityFriendsOnly; return true;
        case 2: passed = k_ERemoteStoragePublishedFileVisibilityPublic; return true;
        default: return false;
    }
}

// Inverts visibilityForEntry by trying its entries in turn, so the mapping is written down once.
// Public fails to match entries 0 and 1 and gives 2. A new entry needs the loop's bound raised as
// well.
int32 entryForVisibility(ERemoteStoragePublishedFileVisibility visibility) {
    for (int32 entry = 0; entry < 3; ++entry) {
        ERemoteStoragePublishedFileVisibility passed{};
        if (visibilityForEntry(entry, passed) && passed == visibility) return entry;
    }
    return -1;
}

std::string resultInWords(EResult result) {
    // Steam's names of the results the Workshop calls give.
    static constexpr std::pair<EResult, const char*> kNames[] = {
        {k_EResultOK, "OK"},
        {k_EResultFail, "Failure"},
        {k_EResultNoConnection, "No connection"},
        {k_EResultInvalidParam, "Invalid parameter"},
        {k_EResultFileNotFound, "File not found"},
        {k_EResultBusy, "Busy"},
        {k_EResultAccessDenied, "Access denied"},
        {k_EResultTimeout, "Timeout"},
        {static_cast<EResult>(20), "Service unavailable"},
        {static_cast<EResult>(21), "Not logged on"},
        {k_EResultLimitExceeded, "Limit exceeded"},
        {static_cast<EResult>(84), "Rate limit exceeded"},
        {static_cast<EResult>(86), "Item deleted"},
    };
    // The number goes into both outcomes, so that a message can be looked up even when the name is
    // missing or unclear.
    const std::string number = std::to_string(static_cast<int>(result));
    for (const auto& [known, name] : kNames)
        if (known == result) return std::string(name) + " (" + number + ")";
    return "error " + number;
}

std::string silenceReasonText(std::chrono::milliseconds bound) {
    // Counted as a double, since whole seconds would turn a bound of 500 ms into 0.
    const auto seconds = std::chrono::duration_cast<std::chrono::duration<double>>(bound).count();
    std::string text = std::to_string(seconds);
    // "30", "0.5": no trailing zeros.
    text.erase(text.find_last_not_of('0') + 1);
    // std::to_string writes six decimals: 1500 ms is "1.500000" and is cut to "1.5", while 100 s
    // is "100.000000", cut to "100." and here to "100". The point stops the search for zeros, so
    // those of the whole part survive.
    if (!text.empty() && text.back() == '.') text.pop_back();
    return "Steam stopped answering (nothing heard for " + text + " s).";
}

namespace {

// The reason of a call that Steam completed with `result`, for people.
std::string resultReasonText(WorkshopCall call, EResult result) {
    using Waiting = WorkshopCall;
    // A new item's first submission and a later update both end in SubmitItemUpdate, so the same
    // result means the same thing for them.
    const bool submission = call == Waiting::Submission || call == Waiting::Update;
    switch (result) {
        case k_EResultFileNotFound:
            if (submission) return "The Workshop item no longer exists, or the mod folder was not found.";
            if (call == Waiting::Deletion || call == Waiting::Download) return "The Workshop item no longer exists.";
            // A result with no special meaning for this call leaves the switch and gets the
            // general sentence at the end: a query answered with k_EResultFileNotFound reads
            // "Steam answered: File not found (9).".
            break;
        case k_EResultAccessDenied:
            if (submission || call == Waiting::Deletion) return "The Workshop item belongs to another Steam account.";
            if (call == Waiting::Creation) return "Steam did not allow this account to create a Workshop item.";
            if (call == Waiting::Query) return "Steam did not allow the query of your Workshop items.";
            break;
        case k_EResultLimitExceeded:
            if (submission)
                return "The preview image (preview.png) must hold at least 16 bytes and be smaller than 1 MB.";
            if (call == Waiting::Creation) return "This Steam account has reached its limit of Workshop items.";
            break;
        case k_EResultTimeout: return "Steam did not answer in time.";
        case k_EResultBusy: return "Steam is busy; try again later.";
        case k_EResultNoConnection: return "Steam has no connection to the Workshop.";
        default: break;
    }
    return "Steam answered: " + resultInWords(result) + ".";
}

// The words are placed after "Steam refused the item's", so they must read on from there. The
// switch has no default, which lets a compiler warn when a new ItemSetter has no words.
const char* setterWords(ItemSetter setter) {
    switch (setter) {
        case ItemSetter::Title: return "title";
        case ItemSetter::Description: return "description";
        case ItemSetter::Metadata: return "metadata (the mod's folder name)";
        case ItemSetter::Visibility: return "visibility";
        case ItemSetter::Tags: return "tag \"Character\"";
        case ItemSetter::Content: return "content (the mod folder)";
        case ItemSetter::Preview: return "preview image (preview.png)";
    }
    return "value";
}

}  // namespace

// Reads just the fields that belong to the failure's kind; the others hold their defaults and say
// nothing.
std::string failureReasonText(const WorkshopFailure& failure) {
    using Kind = WorkshopFailure::Kind;
    switch (failure.kind) {
        case Kind::Result: return resultReasonText(failure.call, failure.result);
        case Kind::IoFailure: return "The connection to Steam was lost.";
        case Kind::Silence: return silenceReasonText(failure.silence);
        case Kind::Cancelled: return std::string(kReasonCancelled);
        case Kind::Refused: return std::string(kReasonRefused);
        case Kind::UpdateNotStarted:
            return "Steam did not start an update of the Workshop item " + std::to_string(failure.item) + ".";
        case Kind::SetterRefused:
            return std::string("Steam refused the item's ") + setterWords(failure.setter) + "; nothing was submitted.";
        case Kind::DownloadRefused: return "Steam refused to download the Workshop item.";
        case Kind::NoInstallFolder: return "Steam did not say where the Workshop item's files are.";
    }
    return std::string(kReasonRefused);
}

// Looks at `failure` alone, not at queryFinished: before the operation has ended, an empty answer
// means only that nothing has failed so far.
std::optional<Failure> failureOf(const CGameManager& manager) {
    if (!manager.failure) return std::nullopt;
    return Failure{0, failureReasonText(*manager.failure)};
}

CGameManager::~CGameManager() {
    // Withdraw every pending call so that no handler runs on a destroyed manager.
    deleteItemCallResult.Cancel();
    // A download is heard through a registered callback, not a call result, so it is unregistered
    // where the others are cancelled.
    downloadResultCallback.Unregister();
    queryCompletedCallResult.Cancel();
    submitItemUpdateCallResult.Cancel();
    createItemCallResult.Cancel();
}

void CGameManager::noteFailure(EResult result, bool ioFailure) {
    // The first failure is what happened; a handler run by abandon keeps its kind.
    if (failure) return;
    // The code is kept only when Steam really completed the call; after an I/O failure
    // k_EResultNone stands in its place. The call blamed is the one in waiting_ at this moment.
    failure = WorkshopFailure{waiting_, ioFailure ? WorkshopFailure::Kind::IoFailure : WorkshopFailure::Kind::Result,
                              ioFailure ? k_EResultNone : result};
}

// Fills in the call and the kind only. A kind that carries more, such as the silence bound, has it
// added by the caller.
void CGameManager::noteFailure(WorkshopFailure::Kind kind) {
    if (!failure) failure = WorkshopFailure{waiting_, kind};
}

// Sets the state once for the whole listing; further pages go straight to sendQuery and stay part
// of the same Query operation.
void CGameManager::CreateQueryUserUGCRequest() {
    statusMessage = kStatusLoadingMods;
    waiting_ = Waiting::Query;
    sendQuery(queryPage);
}

// Remembers the page for the handler, which decides from it whether another may follow. The query
// handle stays open after the request is sent, because the handler reads the items through it.
void CGameManager::sendQuery(uint32 page) {
    page_ = page;
    const AccountID_t account = steam_.SteamUser()->GetSteamID().GetAccountID();
    ISteamUGC* ugc = steam_.SteamUGC();
    const UGCQueryHandle_t query =
        ugc->CreateQueryUserUGCRequest(account, k_EUserUGCList_Published, k_EUGCMatchingUGCType_Items_ReadyToUse,
                                       k_EUserUGCListSortOrder_CreationOrderDesc, creatorAppId, consumerAppId, page);
    ugc->SetReturnMetadata(query, true);
    // The whole description, not its first 255 bytes: an adopted item keeps it.
    ugc->SetReturnLongDescription(query, true);
    // Each page reuses this one call result, so pendingCall moves on to the new page's handle. If
    // Steam gives handle 0, silence() has no value and the wait ends the listing as refused.
    queryCompletedCallResult.Set(ugc->SendQueryUGCRequest(query), this, &CGameManager::onUGCQueryCompleted);
}

// Adds one page to the lists. When a later page fails, the items of the earlier pages remain in
// itemDetails, so a caller must check `failure` before taking the list as complete. The status
// text is not changed here, whatever the outcome.
void CGameManager::onUGCQueryCompleted(SteamUGCQueryCompleted_t* result, bool ioFailure) {
    if (!completedOk(result->m_eResult, ioFailure)) {
        noteFailure(result->m_eResult, ioFailure);
        queryFinished = true;
        return;
    }
    ISteamUGC* ugc = steam_.SteamUGC();
    std::vector<char> buffer(k_cchDeveloperMetadataMax + 1);  // a value of the whole 5000 bytes, and its zero
    for (uint32 i = 0; i < result->m_unNumResultsReturned; ++i) {
        ugc->GetQueryUGCResult(result->m_handle, i, &currentDetails);
        // Emptied for each item, so that no text of the item before it can remain.
        buffer.assign(buffer.size(), '\0');
        // An entry is added even when Steam returns no metadata; without it, the later positions
        // in itemMetadata would no longer match those in itemDetails.
        if (ugc->GetQueryUGCMetadata(result->m_handle, i, buffer.data(), static_cast<uint32>(buffer.size())))
            itemMetadata.emplace_back(buffer.data());
        else
            itemMetadata.emplace_back(kUndefinedMetadata);
        itemDetails.push_back(currentDetails);
    }
    // Comes after the loop because the items and their metadata are read through this handle.
    ugc->ReleaseQueryUGCRequest(result->m_handle);
    // Steam gives 50 items a page: the next page while items are missing.
    if (result->m_unNumResultsReturned > 0 && itemDetails.size() < result->m_unTotalMatchingResults &&
        page_ < kMaxQueryPages) {
        // With 120 items, 50 and then 100 are fewer than 120, so pages 2 and 3 follow, and at 120
        // the listing ends. An empty page ends it too, or a total that is never reached would keep
        // it asking. queryFinished stays false between pages, so the wait goes on.
        sendQuery(page_ + 1);
        return;
    }
    queryFinished = true;
}

// Steam creates an empty item first; onItemCreated then fills it and submits it. The operation
// thus covers two Steam calls, and a failure names the one that was running.
void CGameManager::CreateItem() {
    statusMessage = kStatusCreating;
    waiting_ = Waiting::Creation;
    createItemCallResult.Set(steam_.SteamUGC()->CreateItem(consumerAppId, k_EWorkshopFileTypeCommunity), this,
                             &CGameManager::onItemCreated);
}

// Shared by creation and update. The caller sets waiting_ first, since a refusal is recorded
// against it, and submits only when this returns true; on false the operation has already ended.
bool CGameManager::applyItemSettings(PublishedFileId_t itemId) {
    ISteamUGC* ugc = steam_.SteamUGC();
    // Kept in a member because the submission and progress() both need the handle.
    updateHandle_ = ugc->StartItemUpdate(consumerAppId, itemId);
    if (updateHandle_ == k_UGCUpdateHandleInvalid) {
        WorkshopFailure refusal{waiting_, WorkshopFailure::Kind::UpdateNotStarted};
        refusal.item = itemId;
        endRefused(refusal);
        return false;
    }
    // Each setter says whether Steam took its value; one refused ends the
    // update before anything is submitted.
    const char* tags[] = {kCharacterTag};
    const SteamParamStringArray_t tagArray{tags, 1};
    ERemoteStoragePublishedFileVisibility passed{};
    // With visibility at -1, or any value that is no entry, this is false and SetItemVisibility is
    // skipped, so the item keeps the visibility it has.
    const bool setsVisibility = visibilityForEntry(visibility, passed);
    // Evaluated in this order, each only when the ones before were taken.
    const auto refused = [&]() -> std::optional<ItemSetter> {
        // A field that is not to be set is passed over without counting as a refusal.
        if (setsTitle && !ugc->SetItemTitle(updateHandle_, itemTitle.c_str())) return ItemSetter::Title;
        if (setsDescription && !ugc->SetItemDescription(updateHandle_, itemDescription.c_str()))
            return ItemSetter::Description;
        if (!ugc->SetItemMetadata(updateHandle_, metadata.c_str())) return ItemSetter::Metadata;
        if (setsVisibility && !ugc->SetItemVisibility(updateHandle_, passed)) return ItemSetter::Visibility;
        if (!ugc->SetItemTags(updateHandle_, &tagArray)) return ItemSetter::Tags;
        if (!ugc->SetItemContent(updateHandle_, contentFolder.c_str())) return ItemSetter::Content;
        if (!ugc->SetItemPreview(updateHandle_, previewFile.c_str())) return ItemSetter::Preview;
        return std::nullopt;
    }();
    if (!refused) return true;
    WorkshopFailure refusal{waiting_, WorkshopFailure::Kind::SetterRefused};
    refusal.setter = *refused;
    endRefused(refusal);
    return false;
}

// Ends the operation without a handler, as no call is pending. Setting queryFinished is what lets
// the wait stop.
void CGameManager::endRefused(WorkshopFailure refusal) {
    updateHandle_ = k_UGCUpdateHandleInvalid;
    if (!failure) failure = refusal;
    statusMessage = kStatusSubmissionFailed;
    queryFinished = true;
}

// Second half of CreateItem: notes the new ID, applies the settings, writes the ID to disk and
// submits, in that order. On a failed creation it returns before any of this, which abandon relies
// on when it runs this handler.
void CGameManager::onItemCreated(CreateItemResult_t* result, bool ioFailure) {
    if (!completedOk(result->m_eResult, ioFailure)) {
        noteFailure(result->m_eResult, ioFailure);
        statusMessage = kStatusCreationFailed;
        queryFinished = true;
        return;
    }
    // An agreement not yet accepted does not stop the upload: the item exists already, so the page
    // is opened and the work goes on.
    if (result->m_bUserNeedsToAcceptWorkshopLegalAgreement) {
        legalAgreementNeeded = true;
        steam_.SteamFriends()->ActivateGameOverlayToWebPage(kLegalAgreementLink);
    }
    const PublishedFileId_t itemId = result->m_nPublishedFileId;
    // Set before any later step can fail, so the caller learns the ID whatever comes after.
    createdItemId = itemId;
    // Must change before applyItemSettings, so that a refused setting is blamed on the submission.
    // From here on pendingCall and progress() also look at the submission.
    waiting_ = Waiting::Submission;
    const bool settingsTaken = applyItemSettings(itemId);
    // The new ID goes on disk before the submission (and also when Steam
    // refused a setting: the item exists), so that the next upload updates
    // this item even when the submission fails. A file that cannot be
    // written is noted: the caller keeps the ID.
    idWriteFailure = systemFailure(
        writeSteamMetadata(std::filesystem::path(contentFolder), itemId,
                           SteamMetadataTexts{itemTitle, itemDescription, changeNotes, author, descriptionOptional}));
    // endRefused has already recorded the failure and finished the operation; all that was left
    // was to write the ID.
    if (!settingsTaken) return;
    submitItemUpdateCallResult.Set(steam_.SteamUGC()->SubmitItemUpdate(updateHandle_, changeNotes.c_str()), this,
                                   &CGameManager::onItemSubmitted);
}

// The last step of both creation and update. The failure still tells them apart, because it takes
// the call from waiting_.
void CGameManager::onItemSubmitted(SubmitItemUpdateResult_t* result, bool ioFailure) {
    const bool ok = completedOk(result->m_eResult, ioFailure);
    // The flag is read only when Steam answered. It is noted even for a failed submission, and
    // never cleared, so one set at the creation stays.
    if (!ioFailure && result->m_bUserNeedsToAcceptWorkshopLegalAgreement) legalAgreementNeeded = true;
    if (!ok) noteFailure(result->m_eResult, ioFailure);
    statusMessage = ok ? kStatusUploaded : kStatusSubmissionFailed;
    queryFinished = true;
}

// Works on an item that already has an ID, so nothing is written to disk here. When a setting is
// refused, the operation is over on return and no call was made.
void CGameManager::UpdateItem(PublishedFileId_t itemId) {
    waiting_ = Waiting::Update;
    if (!applyItemSettings(itemId)) return;
    submitItemUpdateCallResult.Set(steam_.SteamUGC()->SubmitItemUpdate(updateHandle_, changeNotes.c_str()), this,
                                   &CGameManager::onItemUpdated);
}

void CGameManager::onItemUpdated(SubmitItemUpdateResult_t* result, bool ioFailure) {
    onItemSubmitted(result, ioFailure);
}

// The status text is left as it was until the handler puts the outcome there.
void CGameManager::DeleteItem(PublishedFileId_t itemId) {
    waiting_ = Waiting::Deletion;
    deleteItemCallResult.Set(steam_.SteamUGC()->DeleteItem(itemId), this, &CGameManager::onItemDeleted);
}

void CGameManager::onItemDeleted(DeleteItemResult_t* result, bool ioFailure) {
    const bool ok = completedOk(result->m_eResult, ioFailure);
    if (!ok) noteFailure(result->m_eResult, ioFailure);
    statusMessage = ok ? kStatusDeleted : kStatusDeletionFailed;
    queryFinished = true;
}

// Unlike the other operations, this has no call handle: Steam answers with a yes or no now and a
// broadcast later. The registered callback is therefore what silence() takes as the sign that a
// download is awaited.
void CGameManager::DownloadItem(PublishedFileId_t itemId) {
    waiting_ = Waiting::Download;
    downloadItem_ = itemId;
    statusMessage = kStatusDownloading;
    downloadResultCallback.Register(this, &CGameManager::onItemDownloaded);
    if (!steam_.SteamUGC()->DownloadItem(itemId, /*highPriority=*/true)) {
        // Nothing will come for it.
        downloadResultCallback.Unregister();
        noteFailure(WorkshopFailure::Kind::DownloadRefused);
        statusMessage = kStatusDownloadFailed;
        queryFinished = true;
    }
}

void CGameManager::onItemDownloaded(DownloadItemResult_t* result, bool ioFailure) {
    // Steam tells every program of every download: only ours counts. A
    // failure for our item ends the wait whatever app it names (Steam may
    // name none for an item it does not know).
    const bool ours = result->m_nPublishedFileId == downloadItem_ &&
                      (result->m_unAppID == consumerAppId || result->m_eResult != k_EResultOK);
    // Another item's download is ignored and the callback stays registered. An I/O failure passes
    // without naming our item, because abandon reports it with a result that names none.
    if (!ioFailure && !ours) return;
    // Every path from here ends the operation, so later broadcasts must not run this handler
    // again.
    downloadResultCallback.Unregister();
    queryFinished = true;
    if (!completedOk(result->m_eResult, ioFailure)) {
        noteFailure(result->m_eResult, ioFailure);
        statusMessage = kStatusDownloadFailed;
        return;
    }
    char folder[4096] = {};  // Linux's longest path
    uint32 updated = 0;
    // An empty path counts as a failure even when Steam reports success, so a successful download
    // always has an installFolder.
    if (!steam_.SteamUGC()->GetItemInstallInfo(downloadItem_, &installBytes, folder, sizeof folder, &updated) ||
        !*folder) {
        noteFailure(WorkshopFailure::Kind::NoInstallFolder);
        statusMessage = kStatusDownloadFailed;
        return;
    }
    installFolder = folder;
    statusMessage = kStatusDownloaded;
}

// A download is timed by its item, everything else by its call handle. No value means there is
// nothing to wait for, which waitForSteam treats as a refusal while the operation is unfinished.
std::optional<std::chrono::steady_clock::duration> CGameManager::silence() const {
    if (queryFinished) return std::nullopt;
    if (waiting_ == Waiting::Download)
        return downloadResultCallback.IsRegistered() ? std::optional(steam_.sinceDownloadLastHeard(downloadItem_))
                                                     : std::nullopt;
    const SteamAPICall_t call = pendingCall();
    if (call == k_uAPICallInvalid) return std::nullopt;
    return steam_.sinceLastHeard(call);
}

// Submission and Update share one call result. A download gives 0 even while it runs, so 0 alone
// does not show that Steam refused; silence() deals with downloads before it asks here.
SteamAPICall_t CGameManager::pendingCall() const {
    if (queryFinished) return k_uAPICallInvalid;
    switch (waiting_) {
        case Waiting::Query: return queryCompletedCallResult.Handle();
        case Waiting::Creation: return createItemCallResult.Handle();
        case Waiting::Submission:
        case Waiting::Update: return submitItemUpdateCallResult.Handle();
        case Waiting::Deletion: return deleteItemCallResult.Handle();
        case Waiting::Download:
        case Waiting::Nothing: break;
    }
    return k_uAPICallInvalid;
}

// Runs the usual handler so that the status text and queryFinished are set in one place. If a
// deletion is silent for 30 s, the failure is stored as Deletion, Silence, 30 s; the handler's own
// I/O failure is then ignored, and it sets kStatusDeletionFailed. Does nothing once the operation
// has finished.
void CGameManager::abandon(WorkshopFailure::Kind kind, std::chrono::milliseconds silence) {
    if (queryFinished) return;
    noteFailure(kind);
    // noteFailure guarantees that a failure is there. The bound is 0 for the kinds that have none.
    failure->silence = silence;
    switch (waiting_) {
        case Waiting::Query: {
            // Withdrawn before the handler is run by hand, here and in the cases below, so that a
            // late answer from Steam cannot run it a second time.
            queryCompletedCallResult.Cancel();
            SteamUGCQueryCompleted_t failed;
            onUGCQueryCompleted(&failed, true);
            break;
        }
        case Waiting::Creation: {
            createItemCallResult.Cancel();
            CreateItemResult_t failed;
            onItemCreated(&failed, true);
            break;
        }
        case Waiting::Submission:
        case Waiting::Update: {
            submitItemUpdateCallResult.Cancel();
            SubmitItemUpdateResult_t failed;
            if (waiting_ == Waiting::Submission)
                onItemSubmitted(&failed, true);
            else
                onItemUpdated(&failed, true);
            break;
        }
        case Waiting::Deletion: {
            deleteItemCallResult.Cancel();
            DeleteItemResult_t failed;
            onItemDeleted(&failed, true);
            break;
        }
        case Waiting::Download: {
            DownloadItemResult_t failed;
            // Needs no cancelling first: the handler unregisters the callback itself.
            onItemDownloaded(&failed, true);
            break;
        }
        // No operation was started, so there is no handler to run; the failure names the call
        // Nothing.
        case Waiting::Nothing: queryFinished = true; break;
    }
}

// Outside a submission the default comes back, whose stage Invalid tells the wait to show no
// progress. That covers the creation call too, when no update handle exists yet.
SubmissionProgress CGameManager::progress() const {
    SubmissionProgress p;
    if (queryFinished || (waiting_ != Waiting::Submission && waiting_ != Waiting::Update)) return p;
    p.stage = steam_.SteamUGC()->GetItemUpdateProgress(updateHandle_, &p.bytesProcessed, &p.bytesTotal);
    return p;
}

}  // namespace rookvale
