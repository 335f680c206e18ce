// new, rename, export, delete, check: the mod commands of the launch window and
// the configuration panel, over the same core as the editor.
#include <ostream>
#include <string_view>

#include "app/mod_commands.h"
#include "app/use_cases.h"
#include "app/workshop_listing.h"
#include "cli/checks.h"
#include "cli/cli.h"
#include "cli/command_front_end.h"
#include "cli/rows.h"
#include "config/loader.h"
#include "editor/validation.h"
#include "storage/export.h"

namespace rookvale::cli {

namespace fs = std::filesystem;

int runNew(Context& context, const std::vector<std::string>& args) {
    std::vector<std::string> values;
    if (!readArguments(context, "new", args, 0, values, {})) return kExitUsage;
    CommandFrontEnd ui(context);
    const app::CreateOutcome created = app::createMod(context.modsDir, ui);
    if (!created.created) {
        context.err << created.failureText << '\n';
        return kExitFailed;
    }
    context.out << created.name << '\n';
    return reportModsTxt(context, created.registry);
}

int runRename(Context& context, const std::vector<std::string>& args) {
    std::vector<std::string> values;
    if (!readArguments(context, "rename NAME NEW", args, 2, values, {})) return kExitUsage;
    const auto row = findOpenableRow(context, values[0]);
    if (!row) return kExitFailed;
    std::string modName = row->name;
    CommandFrontEnd ui(context);
    ModsTxtResult registry;
    const RenameResult result = app::renameMod(context.modsDir, modName, values[1], ui, &registry);
    if (result.refused()) {
        context.err << result.errorMark << '\n';
        return kExitFailed;
    }
    return reportModsTxt(context, registry);
}

int runExport(Context& context, const std::vector<std::string>& args) {
    constexpr const char* usage = "export NAME DIR [--replace]";
    std::vector<std::string> values;
    CommandFrontEnd ui(context);
    if (!readArguments(context, usage, args, 2, values, {{"--replace", &ui.replaceExportedFiles}})) return kExitUsage;
    const auto row = findOpenableRow(context, values[0]);
    if (!row) return kExitFailed;

    const fs::path modFolder = context.modsDir / row->name;
    const auto loaded = loadMod(context, modFolder);
    if (!loaded) return kExitFailed;
    ui.exportFolder = fs::path(values[1]);
    const app::ExportOutcome exported = app::exportMod(modFolder, loaded->settings, ui, /*settingsIntoCopy=*/false);
    switch (exported.result) {
        case app::ExportResult::Exported:
            if (!exported.leftOut.empty()) context.err << exported.leftOutText << '\n';
            return kExitOk;
        case app::ExportResult::MissingFields:
            printFailures(context.err, exported.checks);
            context.err << "Please fill out all the required fields\n";
            break;
        case app::ExportResult::NotAFolder: context.err << "No such folder: " << values[1] << '\n'; break;
        case app::ExportResult::Declined:
            context.err << exported.target.string() << " already exists (use --replace)\n";
            break;
        case app::ExportResult::NotChosen:
        case app::ExportResult::Failed: context.err << exportFailureText(exported.code) << '\n'; break;
    }
    return kExitFailed;
}

int runDelete(Context& context, const std::vector<std::string>& args) {
    std::vector<std::string> values;
    if (!readArguments(context, "delete NAME", args, 1, values, {})) return kExitUsage;
    const auto row = findRow(context, values[0]);
    if (!row) return kExitFailed;
    if (!rowCanBeOpened(*row)) {
        context.err << (row->error.empty() ? std::string(kLoadingFailed) : row->error) << '\n';
        return kExitFailed;
    }

    CommandFrontEnd ui(context);
    const app::DeleteOutcome deleted = app::deleteMod(context.modsDir, *row, ui);
    if (!deleted.ok()) {
        context.err << (deleted.localCode != 0 ? deleteFailureText(deleted.localCode) : deleted.statusText);
        if (!deleted.details.empty()) context.err << ": " << deleted.details;
        context.err << '\n';
        // The local half may be done all the same: its mods.txt line too.
        (void)reportModsTxt(context, deleted.registry);
        return kExitFailed;
    }
    return reportModsTxt(context, deleted.registry);
}

int runCheck(Context& context, const std::vector<std::string>& args) {
    std::vector<std::string> values;
    if (!readArguments(context, "check NAME", args, 1, values, {})) return kExitUsage;
    const auto row = findOpenableRow(context, values[0]);
    if (!row) return kExitFailed;

    const fs::path modFolder = context.modsDir / row->name;
    const auto loaded = loadMod(context, modFolder);
    if (!loaded) return kExitFailed;
    const ValidationResult check = checkUpload(modFolder, textsToCheck(loaded->settings));
    printFailures(context.out, check);
    return check.hasErrors() ? kExitFailed : kExitOk;
}

}  // namespace rookvale::cli
