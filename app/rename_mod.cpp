// Giving the open mod another name through the mod name box.
#include "app/use_cases.h"
#include "storage/mod_folder.h"

namespace rookvale::app {

RenameResult renameMod(const std::filesystem::path& modsFolder, std::string& modName, const std::string& newName,
                       FrontEnd& ui, const WorkshopItem* workshopOnly, ModsTxtResult* registry) {
    // The folder of that name is another local mod's, never this row's.
    if (workshopOnly && newName != modName)
        if (const auto taken = nameTakenByLocalMod(modsFolder, *workshopOnly)) {
            ui.setStatus(nameTakenText(*taken));
            ui.showNameMark(kMarkCannotSave);
            return {RenameOutcome::Refused, kMarkCannotSave};
        }
    ModsTxtRegistry list(modsFolder, ui.diagnostics());
    const RenameResult result = rookvale::renameMod(modsFolder, modName, newName, list);
    if (registry) *registry = list.result();
    if (!list.result().updated()) ui.setStatus(modsTxtFailureText(list.result()));
    ui.showNameMark(result.errorMark);
    const AssetPresence present = findAssetFiles(modsFolder / modName);
    ui.showAssets(AssetKind::Sound, present);
    ui.showAssets(AssetKind::Image, present);
    return result;
}

}  // namespace rookvale::app
