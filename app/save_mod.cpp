// Writing the settings files and importing asset files into the open mod,
// and "Back", which offers to save.
#include "app/use_cases.h"

namespace rookvale::app {

SaveOutcome saveMod(EditedMod& mod, const ModSettings& settings, StatusLine& ui) {
    // An opened Workshop-only row gets its folder now, keeping its item. A
    // folder that cannot be made fails the save below, which says why.
    (void)adoptWorkshopRow(mod, ui);
    const SaveOutcome outcome = saveModFiles(mod.folder(), settings);
    // Each file was replaced whole or not at all; say which one kept its old
    // content so that the user does not leave the editor believing it saved.
    if (!outcome.ok()) ui.report({"Save Status", saveFailureText(outcome) + " Your changes are still in the editor."});
    return outcome;
}

SaveOutcome saveWithoutLeaving(EditedMod& mod, const ModSettings& settings, StatusLine& ui) {
    const SaveOutcome outcome = saveMod(mod, settings, ui);
    ui.setStatus(outcome.ok() ? "Saved " + mod.name : "Not saved: " + saveFailureText(outcome));
    return outcome;
}

ImportResult importAsset(EditedMod& mod, std::size_t asset, const std::filesystem::path& source, StatusLine& ui) {
    // An opened Workshop-only row gets its folder before its first file.
    (void)adoptWorkshopRow(mod, ui);
    return importAssetFile(mod.folder(), asset, source);
}

bool leaveEditor(FrontEnd& ui) {
    // A save that could not write its files has told the user; staying in the
    // editor keeps every edit. Nothing to save since the last save (an
    // upload saves too): nothing to ask.
    if (ui.editorChanged() && ui.ask(Question::SaveChanges, "Save changes?") && !ui.saveEditor()) return false;
    ui.closeEditor();
    ui.reloadModList();
    return true;
}

}  // namespace rookvale::app
