// "Export": a copy of the mod folder in a folder that the user chooses.
#include <system_error>

#include "app/use_cases.h"
#include "storage/export.h"

namespace rookvale::app {

namespace {
constexpr std::string_view kMissingFields = "Please fill out all the required fields";
constexpr std::string_view kCouldNotExport = "Could not export mod.";
}  // namespace

ExportOutcome exportMod(const std::filesystem::path& modFolder, const ModSettings& settings, FrontEnd& ui) {
    ExportOutcome outcome;
    outcome.checks = checkExport(textsToCheck(settings));
    ui.showChecks(outcome.checks);
    if (outcome.checks.hasErrors()) {
        outcome.result = ExportResult::MissingFields;
        ui.setStatus(kMissingFields);
        ui.report({"Missing required fields", std::string(kMissingFields)});
        return outcome;
    }
    const std::optional<std::filesystem::path> destination = ui.chooseExportFolder();
    if (!destination) return outcome;
    outcome.target = exportTarget(modFolder, *destination);
    std::error_code ec;
    if (!std::filesystem::is_directory(*destination, ec)) {
        outcome.result = ExportResult::NotAFolder;
        ui.setStatus(kCouldNotExport);
        ui.report({"Export Status", "Mod export failed"});
        return outcome;
    }

    // The copy holds what the editor shows: its values are written first.
    // A save that failed has told the user which file; nothing is copied.
    if (!ui.saveEditor()) {
        outcome.result = ExportResult::NotSaved;
        ui.setStatus(kCouldNotExport);
        return outcome;
    }

    ui.setStatus("Exporting mod... Please wait");
    ui.setEditorEnabled(false);
    const auto askReplace = [&ui](const std::filesystem::path& existing) {
        return ui.ask(Question::ReplaceExportedFiles, "The folder \"" + existing.string() +
                                                          "\" already exists. Replace the files in it that have "
                                                          "the same names?");
    };
    outcome.code = exportModFolder(modFolder, *destination, askReplace);
    if (outcome.code == 0) {
        outcome.result = ExportResult::Exported;
        ui.setStatus("Ready");
        ui.report({"Export Status", "Mod export was successful"});
    } else {
        outcome.result = outcome.code == kExportCancelled ? ExportResult::Declined : ExportResult::Failed;
        ui.setStatus(kCouldNotExport);
        ui.report({"Export Status", "Mod export failed"});
    }
    ui.setEditorEnabled(true);
    return outcome;
}

}  // namespace rookvale::app
