#include "app/publishing.h"

#include "app/mod_commands.h"
#include "config/ini_files.h"
#include "workshop/CGameManager.h"

namespace rookvale {

std::vector<TooLongText> textsTooLongForSteam(const UploadRequest& request) {
    struct Limit {
        std::string_view control;
        const std::string* text;
        std::size_t max;
    };
    const Limit limits[] = {
        {"textBox_steam_name", &request.title, k_cchPublishedDocumentTitleMax},
        {"textBox_steam_description", &request.description, k_cchPublishedDocumentDescriptionMax},
        {"textBox_patch", &request.changeNotes, k_cchPublishedDocumentChangeDescriptionMax},
    };
    std::vector<TooLongText> tooLong;
    for (const Limit& limit : limits)
        if (limit.text->size() > limit.max)
            tooLong.push_back({limit.control, std::string(kTooLongMark) + std::to_string(limit.max) + " characters"});
    return tooLong;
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
    const std::uint64_t editId = frontEnd.saveIni();

    const UploadRequest request = frontEnd.request();
    CGameManager manager;
    manager.itemTitle = request.title;
    manager.author = request.author;
    manager.descriptionOptional = request.descriptionOptional;
    manager.itemDescription = request.description;
    manager.changeNotes = request.changeNotes;
    manager.contentFolder = request.modFolder.string();
    manager.previewFile = (request.modFolder / "preview.png").string();
    manager.metadata = request.modName;
    manager.visibility = request.visibility;

    outcome.created = !(request.modEdit && editId > 0);
    if (outcome.created)
        manager.CreateItem();
    else
        manager.UpdateItem(editId);
    waitForSteam(manager, frontEnd, options, /*showStatus=*/false);

    frontEnd.setStatus(kReady);
    frontEnd.setEditingEnabled(true);
    outcome.end = UploadEnd::Finished;
    outcome.succeeded = manager.statusMessage == kStatusUploaded;
    outcome.statusMessage = manager.statusMessage;
    outcome.failureReason = manager.failureReason;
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

DeleteReport deleteReport(std::int32_t localCode, PublishedFileId_t itemId, const WorkshopDeletion& workshop) {
    if (localCode != 0) return {deleteStatusText(localCode), {}, true};
    if (itemId > 0 && workshop.steamRunning && !workshop.succeeded)
        return {workshop.statusMessage, workshop.failureReason, true};
    return {deleteStatusText(0), {}, false};
}

}  // namespace rookvale
