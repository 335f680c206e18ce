// "Delete Mod".
#include "app/mod_commands.h"
#include "app/publishing.h"
#include "app/use_cases.h"
#include "app/workshop_listing.h"
#include "storage/delete_directory.h"

namespace rookvale::app {

DeleteOutcome deleteMod(const std::filesystem::path& modsFolder, const ModRow& row, FrontEnd& ui) {
    DeleteOutcome outcome;
    outcome.confirmed =
        ui.ask(Question::DeleteMod, "This will remove the mod completely from Steam and locally. Are you sure?");
    if (!outcome.confirmed) return outcome;

    ui.lockModList();
    if (row.localCopy == kYes) {
        outcome.localCode = deleteDirectory(modsFolder / row.name);
        if (outcome.localCode == 0) outcome.registry = deleteInModsTxt(modsFolder, row.name, ui.diagnostics());
    }
    ui.setStatus("Deleting mod. Please wait.");
    const PublishedFileId_t itemId = workshopIdOfRow(row);
    const DeleteReport report =
        deleteReport(outcome.localCode, itemId, deleteFromWorkshop(itemId, ui, ui.waitOptions()));
    ui.setStatus("");
    ui.unlockModList();
    ui.reloadModList();
    if (!outcome.registry.updated()) ui.setStatus(modsTxtFailureText(outcome.registry));
    outcome.workshopFailed = report.failed && outcome.localCode == 0;
    outcome.statusText = report.text;
    outcome.details = report.details;
    ui.report({"Delete Status", outcome.statusText, outcome.details});
    return outcome;
}

}  // namespace rookvale::app
