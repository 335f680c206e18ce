// Writing the settings files and importing asset files into the open mod,
// and "Back", which offers to save.
#include "app/use_cases.h"
#include "platform/text.h"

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
    if (adopted.failure) result = {ImportOutcome::CopyFailed, adopted.failure->reason};
    ui.setStatus(importStatusText(asset, source, result));
    return result;
}

std::string importStatusText(std::size_t asset, const std::filesystem::path& source, const ImportResult& result) {
    const std::string fileName(kAssets.at(asset).fileName);
    if (result.imported()) return "Imported " + platform::displayName(source.filename().string()) + " as " + fileName;
    return fileName + " not imported: " + result.message;
}

std::string importedFilesText(int imported, const std::vector<std::string>& notImported,
                              const std::vector<std::string>& unnamed) {
    const auto joined = [](const std::vector<std::string>& names) {
        std::string text;
        for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
        return text;
    };
    std::string text = imported == 1 ? "Imported 1 file" : "Imported " + std::to_string(imported) + " files";
    if (!notImported.empty()) text += "; not imported: " + joined(notImported);
    if (!unnamed.empty()) text += "; no asset is named: " + joined(unnamed);
    return text;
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
