// Writing the settings files and importing asset files into the open mod,
// and "Back", which offers to save.
#include "app/use_cases.h"

namespace rookvale::app {

SaveOutcome saveMod(EditedMod& mod, const ModSettings& settings, StatusLine& ui, std::uint64_t keptItemId) {
    // An opened Workshop-only row gets its folder with this save, keeping its
    // item; a folder that cannot be made, or that another mod holds, fails it.
    SaveOutcome outcome;
    const AdoptOutcome adopted = adoptWorkshopRow(mod, ui, [&] {
        outcome = saveModFiles(mod.folder(), settings, keptItemId);
        return outcome.ok();
    });
    if (adopted.failure) outcome.refusal = adopted.failure;
    // Each file was replaced whole or not at all; say which one kept its old
    // content so that the user does not leave the editor believing it saved.
    if (!outcome.ok()) ui.report({"Save Status", saveFailureText(outcome) + " Your changes are still in the editor."});
    return outcome;
}

SaveOutcome saveWithoutLeaving(EditedMod& mod, const ModSettings& settings, StatusLine& ui, std::uint64_t keptItemId) {
    const SaveOutcome outcome = saveMod(mod, settings, ui, keptItemId);
    ui.setStatus(outcome.ok() ? "Saved " + mod.name : "Not saved: " + saveFailureText(outcome));
    return outcome;
}

ImportResult importAsset(EditedMod& mod, std::size_t asset, const std::filesystem::path& source, StatusLine& ui) {
    // An opened Workshop-only row gets its folder with its first file.
    ImportResult result;
    const AdoptOutcome adopted =
        adoptWorkshopRow(mod, ui, [&] { return (result = importAssetFile(mod.folder(), asset, source)).imported(); });
    if (adopted.failure) return {ImportOutcome::CopyFailed, adopted.failure->reason};
    return result;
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
