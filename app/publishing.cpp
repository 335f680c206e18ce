#include "app/publishing.h"

#include <system_error>

#include "app/mod_commands.h"
#include "base/assets.h"
#include "base/tables.h"
#include "config/ini_files.h"
#include "platform/files.h"
#include "platform/text.h"
#include "workshop/CGameManager.h"

namespace rookvale {

std::vector<TooLongText> textsTooLongForSteam(const UploadRequest& request) {
    struct Limit {
        Field field;
        const std::string* text;
        std::size_t max;
    };
    const Limit limits[] = {
        {Field::Title, &request.title, k_cchPublishedDocumentTitleMax},
        {Field::SteamDescription, &request.description, k_cchPublishedDocumentDescriptionMax},
        {Field::ChangeNotes, &request.changeNotes, k_cchPublishedDocumentChangeDescriptionMax},
    };
    std::vector<TooLongText> tooLong;
    // Steam counts the bytes it receives, in UTF-8: an accented letter is two.
    for (const Limit& limit : limits)
        if (platform::utf8Size(*limit.text) > limit.max)
            tooLong.push_back({limit.field, 0,
                               std::string(kTooLongMark) + "at most " + std::to_string(limit.max) +
                                   " bytes of UTF-8 (an accented letter takes 2)"});
    // A missing preview is the upload check's; one of a size Steam refuses is ours.
    std::error_code ec;
    const auto previewBytes = std::filesystem::file_size(request.modFolder / std::string(kAssets[0].fileName), ec);
    if (!ec && (previewBytes < k_cubPreviewFileMin || previewBytes >= k_cubPreviewFileMax))
        tooLong.push_back({Field::Asset, 0, std::string(kTooLongMark) + "a preview image of 16 bytes to under 1 MB"});
    return tooLong;
}

std::string uploadQuestionText(const UploadRequest& request, std::uint64_t editId) {
    const bool update = request.modEdit && editId > 0;
    std::string text =
        std::string(kUploadQuestion) + "\n\n" + request.modName +
        (update ? " updates the Workshop item " + std::to_string(editId) : " becomes a new Workshop item");
    if (request.visibility >= 0 && request.visibility < static_cast<int>(kVisibilities.size()))
        text += " (" + std::string(kVisibilities[static_cast<std::size_t>(request.visibility)]) + ")";
    return text + ".";
}

std::string uploadedItemText(std::uint64_t itemId) { return "Workshop item ID: " + std::to_string(itemId); }

std::string workshopItemPage(std::uint64_t itemId) {
    return "https://steamcommunity.com/sharedfiles/filedetails/?id=" + std::to_string(itemId);
}

namespace {

// Fills a manager with what `request` sends.
void fillManager(CGameManager& manager, const UploadRequest& request) {
    manager.itemTitle = request.title;
    manager.author = request.author;
    manager.descriptionOptional = request.descriptionOptional;
    manager.itemDescription = request.description;
    manager.changeNotes = request.changeNotes;
    manager.contentFolder = request.modFolder.string();
    manager.previewFile = (request.modFolder / "preview.png").string();
    manager.metadata = request.modName;
    manager.visibility = request.visibility;
}

// Creates a new item (hidden unless a visibility is chosen) or updates
// `editId`, and waits for Steam.
void publish(UploadOutcome& outcome, UploadRequest request, std::uint64_t editId, bool create, UploadFrontEnd& frontEnd,
             const WaitOptions& options, CGameManager& manager) {
    if (create && request.visibility < 0) request.visibility = 0;
    fillManager(manager, request);
    outcome.created = create;
    if (create)
        manager.CreateItem();
    else
        manager.UpdateItem(editId);
    waitForSteam(manager, frontEnd, options, /*showStatus=*/false);
    outcome.succeeded = manager.statusMessage == kStatusUploaded;
    outcome.statusMessage = manager.statusMessage;
    outcome.failureReason = manager.failureReason;
    outcome.legalAgreementNeeded = outcome.legalAgreementNeeded || manager.legalAgreementNeeded;
    if (manager.createdItemId != 0 && manager.idWriteCode != platform::error::kSuccess) {
        // The item exists but the mod does not know it: never a success.
        outcome.unsavedItemId = manager.createdItemId;
        const std::string why = unsavedIdText(manager.createdItemId,
                                              request.modFolder / std::string(kSteamMetadataName), manager.idWriteCode);
        if (outcome.succeeded) outcome.statusMessage = kIdNotSaved;
        outcome.failureReason = outcome.failureReason.empty() ? why : outcome.failureReason + " " + why;
        outcome.succeeded = false;
    }
}

// Why an update failed for good: the item is gone or another account's.
std::string lostItemExplanation(const CGameManager& manager, std::uint64_t editId) {
    const std::string id = std::to_string(editId);
    if (manager.failedResult == k_EResultFileNotFound)
        return "The Workshop item of this mod (ID " + id + ") no longer exists on Steam.";
    if (manager.failedResult == k_EResultAccessDenied)
        return "The Workshop item of this mod (ID " + id +
               ") belongs to another Steam account: the mod may be a copy of someone else's.";
    return {};
}

}  // namespace

std::string unsavedIdText(PublishedFileId_t itemId, const std::filesystem::path& file, std::uint32_t code) {
    return "The new Workshop item's ID " + std::to_string(itemId) + " could not be written into " + file.string() +
           " (" + platform::errorText(code) + ").";
}

UploadOutcome uploadToSteam(UploadFrontEnd& frontEnd, const WaitOptions& options) {
    UploadOutcome outcome;
    if (!frontEnd.confirmUpload()) return outcome;

    if (!SteamAPI_Init()) {
        frontEnd.setStatus(kCannotUpload);
        frontEnd.refuse(kCannotUpload, "Upload Status");
        outcome.end = UploadEnd::SteamNotRunning;
        return outcome;
    }
    if (frontEnd.hasErrors()) {
        frontEnd.setStatus(kFillRequiredFields);
        frontEnd.refuse(kFillRequiredFields, "Missing required fields");
        outcome.end = UploadEnd::MissingFields;
        return outcome;
    }
    // Steam would drop a text over its limit and still report success.
    const std::vector<TooLongText> tooLong = textsTooLongForSteam(frontEnd.request());
    frontEnd.markTooLong(tooLong);
    if (!tooLong.empty()) {
        frontEnd.setStatus(kShortenFields);
        frontEnd.refuse(kShortenFields, "Upload Status");
        outcome.end = UploadEnd::TextsTooLong;
        return outcome;
    }

    frontEnd.setStatus(kUploading);
    frontEnd.setEditingEnabled(false);
    // An upload never follows a failed save: the ID of a file that could not
    // be read would be taken as 0 and create a second item.
    const SaveOutcome saved = frontEnd.saveIni();
    if (!saved.ok()) {
        frontEnd.setStatus(std::string(kNotUploaded) + saveFailureText(saved));
        frontEnd.setEditingEnabled(true);
        outcome.end = UploadEnd::SaveFailed;
        outcome.failureReason = saveFailureText(saved);
        return outcome;
    }
    const std::uint64_t editId = saved.workshopId.id;

    const UploadRequest request = frontEnd.request();
    {
        CGameManager manager;
        publish(outcome, request, editId, !(request.modEdit && editId > 0), frontEnd, options, manager);
        const std::string lost =
            outcome.succeeded || outcome.created ? std::string() : lostItemExplanation(manager, editId);
        if (!lost.empty()) {
            if (frontEnd.publishAsNewItem(lost)) {
                CGameManager again;
                publish(outcome, request, 0, /*create=*/true, frontEnd, options, again);
            } else {
                outcome.newItemDeclined = true;
            }
        }
    }

    frontEnd.setStatus(kReady);
    frontEnd.setEditingEnabled(true);
    outcome.end = UploadEnd::Finished;
    return outcome;
}

WorkshopDeletion deleteFromWorkshop(PublishedFileId_t itemId, WaitFrontEnd& frontEnd, const WaitOptions& options) {
    WorkshopDeletion deletion;
    if (!SteamAPI_Init()) return deletion;
    deletion.steamRunning = true;
    CGameManager manager;
    manager.DeleteItem(itemId);
    waitForSteam(manager, frontEnd, options, /*showStatus=*/false);
    deletion.succeeded = manager.statusMessage == kStatusDeleted;
    deletion.statusMessage = manager.statusMessage;
    deletion.failureReason = manager.failureReason;
    return deletion;
}

DeleteReport deleteReport(bool localCopy, std::int32_t localCode, PublishedFileId_t itemId,
                          const WorkshopDeletion& workshop, bool localOnly) {
    DeleteReport report;
    if (localCopy)
        report.folder =
            localCode == 0
                ? std::string("The mod folder was deleted.")
                : "The mod folder was not deleted: " + platform::errorText(static_cast<std::uint32_t>(localCode)) + ".";
    bool workshopFailed = false;
    if (itemId > 0) {
        const std::string item = "The Workshop item " + std::to_string(itemId);
        // An item left on the Workshop is never reported as deleted.
        if (localOnly) {
            report.workshop = item + " was kept, as chosen: Steam is not running.";
        } else if (!workshop.steamRunning) {
            report.workshop = item + " was not deleted: Steam is not running.";
            workshopFailed = true;
        } else if (!workshop.succeeded) {
            report.workshop = item + " was not deleted: " + workshop.failureReason;
            workshopFailed = true;
        } else {
            report.workshop = item + " was deleted: it is gone from the Workshop for every subscriber.";
        }
    }
    report.failed = localCode != 0 || workshopFailed;
    if (localCode != 0)
        report.text = deleteStatusText(localCode);
    else if (workshopFailed)
        report.text = std::string(kStatusDeletionFailed);
    else
        report.text = deleteStatusText(0);
    // Each half in its own words whenever one went otherwise than asked, or
    // the item was kept.
    if (report.failed || localOnly) {
        report.text += "\n";
        for (const std::string* half : {&report.folder, &report.workshop})
            if (!half->empty()) report.text += "\n" + *half;
    }
    return report;
}

}  // namespace rookvale
