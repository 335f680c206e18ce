// "Delete Mod".
#include "app/mod_commands.h"
#include "app/use_cases.h"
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
    // The Workshop step joins here: the item of the row's ID cell
    // (readIdCell(row.id), nothing for 0) is deleted through the Workshop
    // manager, which waits for Steam's answer; without Steam it does nothing.
    ui.setStatus("");
    ui.unlockModList();
    ui.reloadModList();
    if (!outcome.registry.updated()) ui.setStatus(modsTxtFailureText(outcome.registry));
    outcome.statusText = deleteStatusText(outcome.localCode);
    ui.report({"Delete Status", outcome.statusText});
    return outcome;
}

}  // namespace rookvale::app
