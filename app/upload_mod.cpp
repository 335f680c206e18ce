// "Upload to Steam": the mod's Workshop item created or updated.
#include "app/publishing.h"
#include "app/use_cases.h"
#include "config/ini_files.h"
#include "workshop/CGameManager.h"

namespace rookvale::app {

namespace {

// The Workshop item the mod has before the upload, 0 when none: one kept
// whose ID the file lacks, the item of a Workshop-only row, or the ID in its
// steam_metadata.ini.
std::uint64_t itemOfMod(const EditedMod& mod, std::uint64_t keptItemId) {
    if (keptItemId != 0) return keptItemId;
    if (mod.workshopOnly) return mod.workshopOnly->id;
    return readWorkshopId(mod.folder()).id;
}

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
    manager.setsTitle = !request.keepsTitle;
    manager.setsDescription = !request.keepsDescription;
}

// What the diagnostics say of a Workshop text left as it is.
constexpr std::string_view kWorkshopTextKept =
    " may stand for the Workshop's, whose characters steam_metadata.ini cannot hold, and the Workshop's could not "
    "be read: the item's ";

// steam_metadata.ini keeps Windows-1252, real Steam UTF-8: a title or
// description of the files that holds "?" may be the Workshop's with "?" for
// the characters the file lacks. The item's texts, asked for now, stand for
// such a text; one that cannot be checked leaves the Workshop's as it is
// rather than put "?"s on the item's page. The local service keeps
// Windows-1252 itself, so nothing there was lost.
void keepWorkshopTexts(steam::Connection& steam, std::uint64_t itemId, UploadRequest& request, FrontEnd& ui) {
    const auto mayBeNarrowed = [](const std::string& text) { return text.find('?') != std::string::npos; };
    if (!steam.status().steamLibrary || (!mayBeNarrowed(request.title) && !mayBeNarrowed(request.description))) return;
    const WorkshopListing listing = listWorkshopItems(steam, ui, ui.waitOptions());
    if (const WorkshopItem* item = findWorkshopItem(listing.items, itemId)) {
        restoreWorkshopTexts(request.title, request.description, *item);
        return;
    }
    request.keepsTitle = mayBeNarrowed(request.title);
    request.keepsDescription = mayBeNarrowed(request.description);
    if (request.keepsTitle) ui.diagnostics() << "The title" << kWorkshopTextKept << "title is left as it is.\n";
    if (request.keepsDescription)
        ui.diagnostics() << "The description" << kWorkshopTextKept << "description is left as it is.\n";
}

// Creates a new item (hidden unless a visibility is chosen) or updates
// `editId`, and waits for Steam.
void publish(UploadOutcome& outcome, UploadRequest request, std::uint64_t editId, bool create, FrontEnd& ui,
             CGameManager& manager) {
    if (create && request.visibility < 0) request.visibility = 0;
    // A new item has no texts to keep.
    if (create) request.keepsTitle = request.keepsDescription = false;
    fillManager(manager, request);
    outcome.created = create;
    if (create)
        manager.CreateItem();
    else
        manager.UpdateItem(editId);
    waitForSteam(manager, ui, ui.waitOptions(), /*showStatus=*/false);
    outcome.statusText = manager.statusMessage;
    outcome.itemId = create ? manager.createdItemId : editId;
    outcome.failure = failureOf(manager);
    outcome.legalAgreementNeeded = outcome.legalAgreementNeeded || manager.legalAgreementNeeded;
    if (manager.createdItemId != 0 && manager.idWriteFailure) {
        // The item exists but the mod does not know it: never a success.
        outcome.unsavedItemId = manager.createdItemId;
        const std::string why = unsavedIdText(
            manager.createdItemId, request.modFolder / std::string(kSteamMetadataName), *manager.idWriteFailure);
        if (!outcome.failure) outcome.statusText = kIdNotSaved;
        outcome.failure =
            Failure{manager.idWriteFailure->code, outcome.failure ? outcome.failure->reason + " " + why : why};
    }
}

// An update that failed for good: Steam says the item is gone or another
// account's.
bool itemLost(const std::optional<WorkshopFailure>& failure) {
    return failure && failure->kind == WorkshopFailure::Kind::Result &&
           (failure->result == k_EResultFileNotFound || failure->result == k_EResultAccessDenied);
}

// Why, for people.
std::string lostItemExplanation(const WorkshopFailure& failure, std::uint64_t editId) {
    const std::string id = std::to_string(editId);
    if (failure.result == k_EResultFileNotFound)
        return "The Workshop item of this mod (ID " + id + ") no longer exists on Steam.";
    return "The Workshop item of this mod (ID " + id +
           ") belongs to another Steam account: the mod may be a copy of someone else's.";
}

// The question after such an update.
std::string publishAsNewQuestion(std::string_view explanation) {
    return std::string(kStatusSubmissionFailed) + "\n\n" + std::string(explanation) +
           "\n\nPublish this mod as a new Workshop item? Its new ID is kept in steam_metadata.ini.";
}

}  // namespace

UploadRequest uploadRequest(const EditedMod& mod, const ModSettings& settings, const UploadChoices& choices) {
    UploadRequest request;
    request.modName = mod.name;
    request.modFolder = mod.folder();
    request.title = settings.title;
    request.author = settings.author;
    request.descriptionOptional = settings.descriptionOptional;
    request.description = settings.description;
    request.changeNotes = settings.changeNotes;
    request.visibility = choices.visibility;
    request.modEdit = choices.modEdit;
    return request;
}

UploadOutcome uploadMod(steam::Connection& steam, EditedMod& mod, const ModSettings& settings,
                        const UploadChoices& choices, FrontEnd& ui) {
    UploadOutcome outcome;
    UploadRequest request = uploadRequest(mod, settings, choices);
    // A refusal before anything is written: the status line and a box say it.
    const auto refuse = [&](UploadEnd end, std::string_view text, std::string_view caption, std::string details = {}) {
        ui.setStatus(text);
        ui.report({caption, std::string(text), std::move(details)});
        outcome.end = end;
        outcome.failure = Failure{0, std::string(text)};
        return outcome;
    };
    // A Workshop-only row's item is never published from another mod that
    // has taken its name.
    if (mod.workshopOnly)
        if (const auto taken = nameTakenByLocalMod(mod.modsFolder, *mod.workshopOnly))
            return refuse(UploadEnd::NameTaken, nameTakenText(*taken), "Upload Status");
    // The item the question names is the item the upload changes.
    const std::uint64_t itemBefore = itemOfMod(mod, choices.keptItemId);
    // Names the mod, whether it creates or updates, and the visibility.
    if (!ui.ask(Question::Upload, uploadQuestionText(request, itemBefore))) return outcome;
    if (!steam.SteamAPI_Init()) return refuse(UploadEnd::SteamNotRunning, kCannotUpload, "Upload Status");
    // An update sends the Workshop's texts where the files hold them narrowed.
    if (request.modEdit && itemBefore > 0) keepWorkshopTexts(steam, itemBefore, request, ui);
    outcome.checks = checkUpload(mod.folder(), textsToCheck(settings));
    ui.showChecks(outcome.checks);
    if (outcome.checks.hasErrors())
        return refuse(UploadEnd::MissingFields, kFillRequiredFields, "Missing required fields",
                      missingFieldsDetails(outcome.checks));
    // Steam would drop a text over its limit and still report success.
    outcome.tooLong = textsTooLongForSteam(request);
    ui.showSteamLimits(outcome.tooLong);
    if (!outcome.tooLong.empty()) return refuse(UploadEnd::TextsTooLong, kShortenFields, "Upload Status");

    ui.setStatus(kUploading);
    ui.setEditorEnabled(false);
    // An upload never follows a failed save: the ID of a file that could not
    // be read would be taken as 0 and create a second item.
    outcome.saved = saveMod(mod, settings, ui, choices.keptItemId);
    if (!outcome.saved->ok()) {
        outcome.failure = saveFailure(*outcome.saved);
        ui.setStatus(std::string(kNotUploaded) + outcome.failure->reason);
        ui.setEditorEnabled(true);
        outcome.end = UploadEnd::SaveFailed;
        return outcome;
    }
    // The save kept the item the question named; a file changed meanwhile
    // outside the editor is not followed to another item.
    const std::uint64_t editId = itemBefore;

    {
        CGameManager manager(steam);
        publish(outcome, request, editId, !(request.modEdit && editId > 0), ui, manager);
        outcome.itemLost = !outcome.created && itemLost(manager.failure);
        if (outcome.itemLost) {
            outcome.lostItemText = lostItemExplanation(*manager.failure, editId);
            if (ui.ask(Question::PublishAsNewItem, publishAsNewQuestion(outcome.lostItemText))) {
                CGameManager again(steam);
                publish(outcome, request, 0, /*create=*/true, ui, again);
            } else {
                outcome.newItemDeclined = true;
            }
        }
    }

    // These notes went with this upload: the next one starts without them.
    if (!outcome.failure && !settings.changeNotes.empty()) {
        ModSettings sent = settings;
        sent.changeNotes.clear();
        outcome.notesSaved = saveMod(mod, sent, ui, outcome.itemId);
        if (outcome.notesSaved->ok()) ui.showChangeNotesEmptied();
    }

    ui.setStatus(kReady);
    ui.setEditorEnabled(true);
    outcome.end = UploadEnd::Finished;
    return outcome;
}

}  // namespace rookvale::app
