/*
 * Turns upload requests, submission progress and deletion outcomes into the words shown to the
 * user, and runs the Workshop half of a deletion. The text functions keep no state between calls;
 * textsTooLongForSteam also looks up the preview's size on disk. The WorkshopDeletion that
 * deleteFromWorkshop fills is what deleteReport weighs against the folder's outcome, without
 * asking Steam itself.
 */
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

namespace {

// An unlisted stage gives an empty name; uploadProgressText sorts out k_EItemUpdateStatusInvalid
// before it calls this.
const char* stageName(EItemUpdateStatus stage) {
    switch (stage) {
        case k_EItemUpdateStatusPreparingConfig: return "preparing config";
        case k_EItemUpdateStatusPreparingContent: return "preparing content";
        case k_EItemUpdateStatusUploadingContent: return "uploading content";
        case k_EItemUpdateStatusUploadingPreview: return "uploading preview";
        case k_EItemUpdateStatusCommittingChanges: return "committing";
        default: return "";
    }
}

}  // namespace

std::string uploadProgressText(const SubmissionProgress& progress) {
    if (progress.stage == k_EItemUpdateStatusInvalid) return {};
    return std::string(stageName(progress.stage)) + ", " + std::to_string(progress.bytesProcessed) + " of " +
           std::to_string(progress.bytesTotal) + " bytes";
}

std::string uploadingStatusText(const SubmissionProgress& progress) {
    const std::string done = uploadProgressText(progress);
    return done.empty() ? std::string(kUploading) : std::string(kUploading) + " " + done;
}

std::vector<TooLongText> textsTooLongForSteam(const UploadRequest& request) {
    struct Limit {
        Field field;
        const std::string* text;
        std::size_t max;
    };
    // The order of the rows is the order of the marks returned. The rows point at the request's
    // own strings, so long texts are not copied.
    const Limit limits[] = {
        {Field::Title, &request.title, k_cchPublishedDocumentTitleMax},
        {Field::SteamDescription, &request.description, k_cchPublishedDocumentDescriptionMax},
        {Field::ChangeNotes, &request.changeNotes, k_cchPublishedDocumentChangeDescriptionMax},
    };
    std::vector<TooLongText> tooLong;
    // Steam counts the bytes it receives, in UTF-8: an accented letter is two.
    for (const Limit& limit : limits)
        if (limit.text->size() > limit.max)
            tooLong.push_back({limit.field, 0,
                               std::string(kTooLongMark) + "at most " + std::to_string(limit.max) +
                                   " bytes of UTF-8 (an accented letter takes 2)"});
    // A missing preview is the upload check's; one of a size Steam refuses is ours.
    std::error_code ec;
    // A file_size that fails, as for a missing file, sets ec instead of throwing, and no size is
    // judged then. kAssets[0] is the preview, hence asset index 0 in the mark. The lower bound
    // itself is accepted, the upper bound itself refused.
    const auto previewBytes = std::filesystem::file_size(request.modFolder / std::string(kAssets[0].fileName), ec);
    if (!ec && (previewBytes < k_cubPreviewFileMin || previewBytes >= k_cubPreviewFileMax))
        tooLong.push_back({Field::Asset, 0, std::string(kTooLongMark) + "a preview image of 16 bytes to under 1 MB"});
    return tooLong;
}

std::string uploadQuestionText(const UploadRequest& request, std::uint64_t editId) {
    // Both conditions are needed: an edit with ID 0 still reads as a new item.
    const bool update = request.modEdit && editId > 0;
    std::string text =
        std::string(kUploadQuestion) + "\n\n" + platform::displayName(request.modName) +
        (update ? " updates the Workshop item " + std::to_string(editId) : " becomes a new Workshop item");
    // The range test comes before the cast: -1, which keeps the visibility, fails it and adds no
    // parenthesis, while the cast alone would index far outside kVisibilities.
    if (request.visibility >= 0 && request.visibility < static_cast<int>(kVisibilities.size()))
        text += " (" + std::string(kVisibilities[static_cast<std::size_t>(request.visibility)]) + ")";
    return text + ".";
}

std::string uploadedItemText(std::uint64_t itemId) { return "Workshop item ID: " + std::to_string(itemId); }

std::string workshopItemPage(std::uint64_t itemId) {
    return "https://steamcommunity.com/sharedfiles/filedetails/?id=" + std::to_string(itemId);
}

std::string unsavedIdText(PublishedFileId_t itemId, const std::filesystem::path& file, const Failure& why) {
    return "The new Workshop item's ID " + std::to_string(itemId) + " could not be written into " +
           platform::displayName(file.string()) + " (" + why.reason + ").";
}

WorkshopDeletion deleteFromWorkshop(steam::Connection& steam, PublishedFileId_t itemId, WaitFrontEnd& frontEnd,
                                    const WaitOptions& options) {
    WorkshopDeletion deletion;
    // Returning here leaves steamRunning false and failure empty, which is how deleteReport tells
    // this case from a refusal by Steam.
    if (!steam.SteamAPI_Init()) return deletion;
    deletion.steamRunning = true;
    CGameManager manager(steam);
    manager.DeleteItem(itemId);
    // The status and failure below are read from the manager after this wait, so the manager has
    // to outlive it.
    waitForSteam(manager, frontEnd, options, /*showStatus=*/false);
    deletion.statusMessage = manager.statusMessage;
    deletion.failure = failureOf(manager);
    return deletion;
}

DeleteReport deleteReport(bool localCopy, const std::optional<Failure>& folderFailure, PublishedFileId_t itemId,
                          const WorkshopDeletion& workshop, bool localOnly) {
    DeleteReport report;
    if (localCopy)
        report.folder = folderFailure ? "The mod folder was not deleted: " + folderFailure->reason + "."
                                      : std::string("The mod folder was deleted.");
    bool workshopFailed = false;
    if (itemId > 0) {
        const std::string item = "The Workshop item " + std::to_string(itemId);
        // An item left on the Workshop is never reported as deleted.
        if (localOnly) {
            // Tested before steamRunning, because a kept item can come with steamRunning false,
            // which would otherwise count as a failure.
            report.workshop = item + " was kept, as chosen: Steam is not running.";
        } else if (!workshop.steamRunning) {
            report.workshop = item + " was not deleted: Steam is not running.";
            workshopFailed = true;
        } else if (workshop.failure) {
            report.workshop = item + " was not deleted: " + workshop.failure->reason;
            workshopFailed = true;
        } else {
            report.workshop = item + " was deleted: it is gone from the Workshop for every subscriber.";
        }
    }
    // A folder failure decides the first line before a Workshop failure does. With the folder
    // deleted, item 123 and Steam not running, failed is true and the text is
    // kStatusDeletionFailed, an empty line, then the folder's sentence and the item's.
    report.failed = folderFailure || workshopFailed;
    if (folderFailure)
        report.text = deleteStatusText(folderFailure);
    else if (workshopFailed)
        report.text = std::string(kStatusDeletionFailed);
    else
        report.text = deleteStatusText(std::nullopt);
    // Each half in its own words whenever one went otherwise than asked, or
    // the item was kept.
    if (report.failed || localOnly) {
        report.text += "\n";
        // A half is empty without a local copy or for ID 0, and then gets no line.
        for (const std::string* half : {&report.folder, &report.workshop})
            if (!half->empty()) report.text += "\n" + *half;
    }
    return report;
}

}  // namespace rookvale
