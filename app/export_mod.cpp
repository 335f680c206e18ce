// "Export": a copy of the mod folder in a folder that the user chooses.
#include <system_error>

#include "app/use_cases.h"
#include "platform/files.h"
#include "storage/export.h"

#include <vector>

namespace rookvale::app {

namespace {
constexpr std::string_view kCouldNotExport = "Could not export mod.";
}  // namespace

ExportOutcome exportMod(const EditedMod& mod, const ModSettings& settings, FrontEnd& ui, bool settingsIntoCopy) {
    ExportOutcome outcome;
    const std::filesystem::path modFolder = mod.folder();
    // A Workshop-only row never exports the local mod that has taken its name.
    if (mod.workshopOnly)
        if (const auto taken = nameTakenByLocalMod(mod.modsFolder, *mod.workshopOnly)) {
            outcome.result = ExportEnd::Failed;
            outcome.failure = Failure{platform::error::kAlreadyExists, nameTakenText(*taken)};
            ui.setStatus(kCouldNotExport);
            ui.report({"Export Status", "Mod export failed", outcome.failure->reason});
            return outcome;
        }
    outcome.checks = checkExport(textsToCheck(settings));
    ui.showChecks(outcome.checks);
    if (outcome.checks.hasErrors()) {
        outcome.result = ExportEnd::MissingFields;
        ui.setStatus(kFillRequiredFields);
        ui.report({"Missing required fields", std::string(kFillRequiredFields), missingFieldsDetails(outcome.checks)});
        return outcome;
    }
    const std::optional<std::filesystem::path> destination = ui.chooseExportFolder();
    if (!destination) return outcome;
    outcome.target = exportTarget(modFolder, *destination);
    std::error_code ec;
    if (!std::filesystem::is_directory(*destination, ec)) {
        outcome.result = ExportEnd::NotAFolder;
        ui.setStatus(kCouldNotExport);
        ui.report({"Export Status", "Mod export failed"});
        return outcome;
    }

    ui.setStatus("Exporting mod... Please wait");
    ui.setEditorEnabled(false);
    const auto askReplace = [&ui](const std::filesystem::path& existing) {
        return ui.ask(Question::ReplaceExportedFiles, "The folder \"" + existing.string() +
                                                          "\" already exists. Replace the files in it that have "
                                                          "the same names?");
    };
    // The copy holds what the editor shows: the editor's values go into its
    // settings files, written as a save would write them. The mod folder
    // stays as the last save left it.
    WorkshopIdRead id;
    std::vector<ExportedFile> files;
    if (settingsIntoCopy)
        for (auto& file : settingsFiles(modFolder, settings, id))
            files.push_back({std::string(file.name), std::move(file.bytes)});
    const rookvale::ExportResult copied = exportModFolder(modFolder, *destination, askReplace, files);
    outcome.leftOut = copied.leftOut;
    outcome.leftOutText = exportLeftOutText(copied);
    if (copied.code == 0) {
        outcome.result = ExportEnd::Exported;
        // Entries left out of the copy are named instead of "Ready".
        ui.setStatus(outcome.leftOutText.empty() ? std::string("Ready") : outcome.leftOutText);
        ui.report({"Export Status", "Mod export was successful"});
    } else {
        outcome.result = copied.code == kExportCancelled ? ExportEnd::Declined : ExportEnd::Failed;
        outcome.failure = Failure{static_cast<std::uint32_t>(copied.code), exportFailureText(copied.code)};
        ui.setStatus(kCouldNotExport);
        ui.report({"Export Status", "Mod export failed"});
    }
    ui.setEditorEnabled(true);
    return outcome;
}

}  // namespace rookvale::app
