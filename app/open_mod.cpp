// "Edit Mod".
#include "app/use_cases.h"
#include "storage/mod_folder.h"

namespace rookvale::app {

OpenOutcome openMod(const std::filesystem::path& modsFolder, const std::string& name, FrontEnd& ui) {
    OpenOutcome outcome;
    const std::filesystem::path folder = modsFolder / name;
    ui.selectHiddenVisibility();
    ui.openEditor(name, /*newMod=*/false);
    const AssetPresence present = findAssetFiles(folder);
    ui.showAssets(AssetKind::Sound, present);
    ui.showAssets(AssetKind::Image, present);
    outcome.loaded = loadModSettings(folder);
    ui.showSettings(outcome.loaded);
    outcome.workshopId = readWorkshopId(folder);
    ui.showWorkshopId(outcome.workshopId.id);
    outcome.checks = checkUpload(folder, textsToCheck(outcome.loaded.settings));
    ui.showChecks(outcome.checks);
    // A settings file that is there but cannot be read shows the defaults in
    // its place, and no save replaces it: the user is told so.
    if (!outcome.loaded.unreadableFiles.empty()) ui.report({"Warning", unreadableFilesText(outcome.loaded)});
    outcome.registry = createInModsTxt(modsFolder, name, ui.diagnostics());
    if (!outcome.registry.updated()) ui.setStatus(modsTxtFailureText(outcome.registry));
    return outcome;
}

}  // namespace rookvale::app
