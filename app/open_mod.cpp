// "Edit Mod".
#include <system_error>

#include "app/use_cases.h"
#include "platform/text.h"
#include "storage/mod_folder.h"

namespace rookvale::app {

void takeWorkshopTexts(LoadedMod& loaded, const WorkshopItem& item) {
    loaded.settings.title = item.title;
    loaded.settings.description = item.description;
}

OpenOutcome openMod(const std::filesystem::path& modsFolder, const std::string& name, FrontEnd& ui,
                    const WorkshopItem* listed) {
    OpenOutcome outcome;
    const std::filesystem::path folder = modsFolder / name;
    // A re-upload keeps the item's visibility unless the user changes it.
    ui.selectVisibility(listed && listed->visibility >= 0 ? listed->visibility : 0);
    ui.openEditor(name, /*newMod=*/false);
    const AssetPresence present = findAssetFiles(folder);
    ui.showAssets(AssetKind::Sound, present);
    ui.showAssets(AssetKind::Image, present);
    outcome.loaded = loadModSettings(folder);
    std::error_code ec;
    const bool local = std::filesystem::exists(folder, ec);
    // An item without a local copy starts with the Workshop's texts, so its
    // first upload does not blank them.
    if (listed && !local) takeWorkshopTexts(outcome.loaded, *listed);
    ui.showSettings(outcome.loaded);
    outcome.workshopId = readWorkshopId(folder);
    if (listed && !local) outcome.workshopId.id = listed->id;
    ui.showWorkshopId(outcome.workshopId.id);
    outcome.checks = checkUpload(folder, textsToCheck(outcome.loaded.settings));
    ui.showChecks(outcome.checks);
    // Opening changes nothing: "Back" asks to save only after an edit (an
    // opened Workshop-only row or a downloaded mod included).
    ui.keepAsOpened();
    // A settings file that is there but cannot be read shows the defaults in
    // its place, and no save replaces it: the user is told so.
    if (!outcome.loaded.unreadableFiles.empty()) ui.report({"Warning", unreadableFilesText(outcome.loaded)});
    outcome.registry = createInModsTxt(modsFolder, name, ui.diagnostics());
    if (!outcome.registry.updated()) ui.setStatus(modsTxtFailureText(outcome.registry));
    return outcome;
}

AdoptOutcome adoptWorkshopRow(EditedMod& mod, StatusLine& ui) {
    AdoptOutcome outcome;
    if (!mod.workshopOnly) return outcome;
    const WorkshopItem& item = *mod.workshopOnly;
    if (!isUsableWorkshopName(item.metadata)) {
        outcome.failure = Failure{0, "Not a mod name: " + item.metadata};
        return outcome;
    }
    const std::filesystem::path folder = mod.modsFolder / item.metadata;
    if (!adoptWorkshopItem(folder, item)) {
        outcome.failure = Failure{0, "Could not create the mod folder " + platform::displayName(folder.string())};
        return outcome;
    }
    outcome.registry = createInModsTxt(mod.modsFolder, item.metadata, ui.diagnostics());
    // Done once: from now on it is a local mod.
    mod.workshopOnly.reset();
    return outcome;
}

}  // namespace rookvale::app
