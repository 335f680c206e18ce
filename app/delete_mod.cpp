// "Delete Mod".
#include "app/mod_commands.h"
#include "app/publishing.h"
#include "app/use_cases.h"
#include "app/workshop_listing.h"
#include "storage/delete_directory.h"

namespace rookvale::app {

// The Workshop part is added only for an ID above 0: a row "old" with item 123 gives the mod "old"
// (Workshop item 123).
std::string deleteQuestion(const ModRow& row) {
    std::string mod = "the mod \"" + row.name + "\"";
    if (const PublishedFileId_t itemId = workshopIdOfRow(row); itemId > 0)
        mod += " (Workshop item " + std::to_string(itemId) + ")";
    return "This will remove " + mod + " completely from Steam and locally. Are you sure?";
}

std::string deleteLocalOnlyQuestion(std::uint64_t itemId) {
    return "Steam is not running: only the local copy will be deleted, and the Workshop item " +
           std::to_string(itemId) + " will stay.";
}

// Reported rather than asked: deleteMod uses it when the row has no local copy, so without Steam
// nothing is left to delete.
std::string cannotDeleteWorkshopItemText(std::uint64_t itemId) {
    return "Steam is not running: the Workshop item " + std::to_string(itemId) +
           " cannot be deleted now. Start Steam and try again.";
}

// Both questions and the Steam check come before the first deletion, so a return from them leaves
// folder, mods.txt and item untouched.
DeleteOutcome deleteMod(steam::Connection& steam, const std::filesystem::path& modsFolder, const ModRow& row,
                        FrontEnd& ui) {
    DeleteOutcome outcome;
    outcome.confirmed = ui.ask(Question::DeleteMod, deleteQuestion(row));
    if (!outcome.confirmed) return outcome;

    const PublishedFileId_t itemId = workshopIdOfRow(row);
    // Only a cell that is exactly "Yes" counts; "No" and "Loading failed" both leave the folder
    // alone.
    const bool localCopy = row.localCopy == kYes;
    // An item is never left on the Workshop behind the user's back: with
    // Steam away, nothing goes before the user agrees to keep the item.
    if (itemId > 0 && !steam.SteamAPI_Init()) {
        // The first Yes is withdrawn here, so both returns below report an unconfirmed deletion;
        // only a second Yes restores it.
        outcome.confirmed = false;
        if (!localCopy) {
            outcome.stopText = cannotDeleteWorkshopItemText(itemId);
            ui.report({"Delete Status", outcome.stopText});
            return outcome;
        }
        outcome.stopText = deleteLocalOnlyQuestion(itemId);
        if (!ui.ask(Question::DeleteLocalOnly, outcome.stopText)) return outcome;
        outcome.confirmed = true;
        outcome.localOnly = true;
        // It held the question just answered; the deletion goes on, so no stop text may remain.
        outcome.stopText.clear();
    }

    // Locked only after the last early return, so the unlock below is reached on each path from
    // here.
    ui.lockModList();
    if (localCopy) {
        // The mods.txt line goes only after its folder: a folder that could not be deleted stays
        // listed.
        outcome.folderFailure = systemFailure(static_cast<std::uint32_t>(deleteDirectory(modsFolder / row.name)));
        if (!outcome.folderFailure) outcome.registry = deleteInModsTxt(modsFolder, row.name, ui.diagnostics());
    }
    ui.setStatus("Deleting mod. Please wait.");
    // The Workshop half runs whatever became of the folder, as it always has.
    const WorkshopDeletion workshop =
        outcome.localOnly ? WorkshopDeletion{} : deleteFromWorkshop(steam, itemId, ui, ui.waitOptions());
    const DeleteReport report = deleteReport(localCopy, outcome.folderFailure, itemId, workshop, outcome.localOnly);
    ui.setStatus("");
    ui.unlockModList();
    ui.reloadModList();
    // Comes after the status is blanked and the list reloaded, so that neither replaces this
    // message.
    if (!outcome.registry.updated()) ui.setStatus(modsTxtFailureText(outcome.registry));
    // A local-only deletion never tried the Workshop, so it records no failure for it.
    if (itemId > 0 && !outcome.localOnly && !workshop.ok())
        outcome.workshopFailure = workshop.failure.value_or(Failure{0, "Steam is not running."});
    outcome.statusText = report.text;
    outcome.folderText = report.folder;
    outcome.workshopText = report.workshop;
    ui.report({"Delete Status", outcome.statusText});
    return outcome;
}

}  // namespace rookvale::app
