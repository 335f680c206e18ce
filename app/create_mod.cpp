// "Create New Mod".
#include "app/mod_commands.h"
#include "app/use_cases.h"
#include "platform/files.h"
#include "storage/mod_folder.h"

namespace rookvale::app {

CreateOutcome createMod(const std::filesystem::path& modsFolder, FrontEnd& ui) {
    CreateOutcome outcome;
    ui.setStatus("Creating new mod...");
    // The name is claimed with its folder: no other program gets it too.
    NewModFolder claimed;
    if (ui.modsFolderUsable())
        claimed = claimNewModFolder(modsFolder);
    else
        claimed = {newTemporaryModName(modsFolder), platform::error::kPathNotFound};
    outcome.name = claimed.name;
    ui.openEditor(outcome.name, /*newMod=*/true);
    const std::filesystem::path folder = modsFolder / outcome.name;
    // A mod without a folder could keep nothing the user gives it: the
    // editor does not stay open on it.
    if (claimed.code != 0) {
        outcome.failure = Failure{
            claimed.code, "Cannot create the mod folder " + folder.string() + ": " + platform::errorText(claimed.code)};
        ui.closeEditor();
        ui.setStatus("Ready");
        ui.report({"Create Status", outcome.failure->reason});
        return outcome;
    }
    outcome.registry = createInModsTxt(modsFolder, outcome.name, ui.diagnostics());
    ui.setStatus("Ready");
    ui.showSettings(loadModSettings(folder));
    const AssetPresence present = findAssetFiles(folder);
    ui.showAssets(AssetKind::Image, present);
    ui.showAssets(AssetKind::Sound, present);
    ui.selectVisibility(0);
    // A mods.txt that could not be updated is what the status line ends on.
    if (!outcome.registry.updated()) ui.setStatus(modsTxtFailureText(outcome.registry));
    return outcome;
}

}  // namespace rookvale::app
