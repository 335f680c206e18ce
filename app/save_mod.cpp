// Writing the settings files, and "Back", which offers to.
#include "app/use_cases.h"

namespace rookvale::app {

SaveOutcome saveMod(const std::filesystem::path& modFolder, const ModSettings& settings, StatusLine& ui) {
    const SaveOutcome outcome = saveModFiles(modFolder, settings);
    // Each file was replaced whole or not at all; say which one kept its old
    // content so that the user does not leave the editor believing it saved.
    if (!outcome.ok()) ui.report({"Save Status", saveFailureText(outcome) + " Your changes are still in the editor."});
    return outcome;
}

SaveOutcome saveWithoutLeaving(const std::filesystem::path& modFolder, const std::string& modName,
                               const ModSettings& settings, StatusLine& ui) {
    const SaveOutcome outcome = saveMod(modFolder, settings, ui);
    ui.setStatus(outcome.ok() ? "Saved " + modName : "Not saved: " + saveFailureText(outcome));
    return outcome;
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
