// "Edit Mod".
#include <functional>
#include <system_error>

#include "app/use_cases.h"
#include "platform/files.h"
#include "platform/text.h"
#include "storage/delete_directory.h"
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
    // steam_metadata.ini keeps Windows-1252: a title or description that is
    // the Workshop's with "?" for what it lacks shows the Workshop's, so the
    // next upload does not put the "?"s on the item's page.
    if (listed && local)
        restoreWorkshopTexts(outcome.loaded.settings.title, outcome.loaded.settings.description, *listed);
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
    // A Workshop-only row without its folder gets its line with its first
    // write, so that the game is never pointed at a folder that is not there.
    if (local) {
        outcome.registry = createInModsTxt(modsFolder, name, ui.diagnostics());
        if (!outcome.registry.updated()) ui.setStatus(modsTxtFailureText(outcome.registry));
    } else {
        outcome.registry = {};  // nothing to list yet
    }
    return outcome;
}

bool hasOwnFolder(const EditedMod& mod) {
    std::error_code ec;
    if (!mod.workshopOnly) return true;
    return std::filesystem::exists(std::filesystem::symlink_status(mod.folder(), ec)) &&
           !nameTakenByLocalMod(mod.modsFolder, *mod.workshopOnly);
}

LoadedMod loadEditedMod(const EditedMod& mod) {
    if (hasOwnFolder(mod)) return loadModSettings(mod.folder());
    LoadedMod loaded{ModSettings{}, {descriptionEntryName(0)}, {}};
    takeWorkshopTexts(loaded, *mod.workshopOnly);
    return loaded;
}

AdoptOutcome adoptWorkshopRow(EditedMod& mod, StatusLine& ui, const std::function<bool()>& firstWrite) {
    AdoptOutcome outcome;
    if (!mod.workshopOnly) {
        outcome.written = firstWrite();
        return outcome;
    }
    const WorkshopItem& item = *mod.workshopOnly;
    if (!isUsableWorkshopName(item.metadata)) {
        outcome.failure = Failure{0, "Not a mod name: " + item.metadata};
        return outcome;
    }
    // Another local mod of that name is never written for this item.
    if (const auto taken = nameTakenByLocalMod(mod.modsFolder, item)) {
        outcome.failure = Failure{platform::error::kAlreadyExists, nameTakenText(*taken)};
        return outcome;
    }
    const std::filesystem::path folder = mod.modsFolder / item.metadata;
    const std::uint32_t claimed = claimModFolder(folder);
    const bool made = claimed == platform::error::kSuccess;
    // A folder that exists holds this very item (made since the list was read).
    if ((!made && claimed != platform::error::kFileExists) || !adoptWorkshopItem(folder, item)) {
        if (made) (void)deleteDirectory(folder);
        outcome.failure =
            Failure{made || claimed == platform::error::kFileExists ? platform::error::kAccessDenied : claimed,
                    "Could not create the mod folder " + platform::displayName(folder.string())};
        return outcome;
    }
    outcome.written = firstWrite();
    if (!outcome.written) {
        // A first write that failed leaves nothing of the adoption behind.
        if (made) (void)deleteDirectory(folder);
        return outcome;
    }
    outcome.registry = createInModsTxt(mod.modsFolder, item.metadata, ui.diagnostics());
    // Done once: from now on it is a local mod.
    mod.workshopOnly.reset();
    return outcome;
}

}  // namespace rookvale::app
