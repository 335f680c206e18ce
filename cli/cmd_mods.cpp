// new, rename, export, delete, check: the mod commands of the launch window and
// the configuration panel, over the same core as the editor.
#include <ostream>
#include <string_view>

#include "app/mod_commands.h"
#include "app/publishing.h"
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

// Takes no name argument: createMod settles the name, and printing it is how the caller learns it.
int runNew(Context& context, const std::vector<std::string>& args) {
    std::vector<std::string> values;
    if (!readArguments(context, "new", args, 0, values, {})) return kExitUsage;
    CommandFrontEnd ui(context);
    const app::CreateOutcome created = app::createMod(context.modsDir, ui);
    if (!created.ok()) {
        context.err << created.failure->reason << '\n';
        return kExitFailed;
    }
    // The mod exists by now, so its name goes out before reportModsTxt, whose result may still
    // make the exit code a failure.
    context.out << created.name << '\n';
    return reportModsTxt(context, created.registry);
}

int runRename(Context& context, const std::vector<std::string>& args) {
    std::vector<std::string> values;
    if (!readArguments(context, "rename NAME NEW", args, 2, values, {})) return kExitUsage;
    // Never the folder of another local mod that has taken a Workshop-only row's name.
    const auto row = findRowToWrite(context, values[0]);
    if (!row) return kExitFailed;
    app::EditedMod mod = editedModOfRow(context, *row);
    CommandFrontEnd ui(context);
    ModsTxtResult registry;
    const RenameResult result = app::renameMod(context.modsDir, mod.name, values[1], ui,
                                               mod.workshopOnly ? &*mod.workshopOnly : nullptr, &registry);
    if (result.refused()) {
        context.err << result.errorMark << '\n';
        // A mods.txt that could not be updated kept the folder's name too: say why.
        (void)reportModsTxt(context, registry);
        return kExitFailed;
    }
    return reportModsTxt(context, registry);
}

int runExport(Context& context, const std::vector<std::string>& args) {
    constexpr const char* usage = "export NAME DIR [--replace]";
    std::vector<std::string> values;
    CommandFrontEnd ui(context);
    if (!readArguments(context, usage, args, 2, values, {{"--replace", &ui.replaceExportedFiles}})) return kExitUsage;
    // Never the files of another local mod that has taken a Workshop-only row's name.
    const auto row = findRowToWrite(context, values[0]);
    if (!row) return kExitFailed;

    const app::EditedMod mod = editedModOfRow(context, *row);
    const auto loaded = loadMod(context, mod.folder());
    if (!loaded) return kExitFailed;
    ui.exportFolder = fs::path(values[1]);
    const app::ExportOutcome exported = app::exportMod(mod, loaded->settings, ui, /*settingsIntoCopy=*/false);
    switch (exported.result) {
        case app::ExportEnd::Exported:
            if (!exported.leftOut.empty()) context.err << exported.leftOutText << '\n';
            return kExitOk;
        case app::ExportEnd::MissingFields:
            printFailures(context.err, exported.checks);
            context.err << kFillRequiredFields << '\n';
            break;
        case app::ExportEnd::NotAFolder: context.err << "No such folder: " << values[1] << '\n'; break;
        case app::ExportEnd::Declined:
            context.err << exported.target.string() << " already exists (use --replace)\n";
            break;
        case app::ExportEnd::NotChosen:
        case app::ExportEnd::Failed:
            context.err << (exported.failure ? exported.failure->reason : exportFailureText(0)) << '\n';
            break;
    }
    return kExitFailed;
}

int runDelete(Context& context, const std::vector<std::string>& args) {
    std::vector<std::string> values;
    CommandFrontEnd ui(context);
    if (!readArguments(context, "delete NAME [--local-only]", args, 1, values, {{"--local-only", &ui.deleteLocalOnly}}))
        return kExitUsage;
    const auto row = findRow(context, values[0]);
    if (!row) return kExitFailed;
    if (!rowCanBeOpened(*row)) {
        context.err << (row->error.empty() ? std::string(kLoadingFailed) : row->error) << '\n';
        return kExitFailed;
    }

    const app::DeleteOutcome deleted = app::deleteMod(context.steam, context.modsDir, *row, ui);
    if (!deleted.confirmed) {
        // Steam is away: nothing was deleted.
        context.err << deleted.stopText << '\n';
        if (row->localCopy == kYes) context.err << "Use --local-only to delete only the local copy.\n";
        return kExitFailed;
    }
    // What happened to each half, in its own words.
    for (const std::string* half : {&deleted.folderText, &deleted.workshopText})
        if (!half->empty() && (!deleted.ok() || deleted.localOnly)) context.err << *half << '\n';
    // The local half may be done all the same: its mods.txt line too.
    const int registry = reportModsTxt(context, deleted.registry);
    return deleted.ok() ? registry : kExitFailed;
}

// Runs two separate checks and prints the findings of both before it decides, so a user sees the
// validation errors and the overlong texts in one run.
int runCheck(Context& context, const std::vector<std::string>& args) {
    std::vector<std::string> values;
    if (!readArguments(context, "check NAME", args, 1, values, {})) return kExitUsage;
    // The checks of the upload, on the mod that the upload would send.
    const auto row = findRowToWrite(context, values[0]);
    if (!row) return kExitFailed;

    const app::EditedMod mod = editedModOfRow(context, *row);
    const auto loaded = loadMod(context, mod);
    if (!loaded) return kExitFailed;
    const ValidationResult check = checkUpload(mod.folder(), textsToCheck(loaded->settings));
    // The findings are what this command is asked for, so they go to the output stream; runExport
    // sends the same kind of list to the error stream.
    printFailures(context.out, check);
    // Every check the upload runs: also what Steam would refuse.
    const std::vector<TooLongText> refused = textsTooLongForSteam(app::uploadRequest(mod, loaded->settings, {}));
    printTooLong(context.out, refused);
    // The condition groups as (errors or refused texts), then picks the code: no errors but one
    // overlong text gives kExitFailed. Findings that hasErrors() does not count are printed
    // without failing the command.
    return check.hasErrors() || !refused.empty() ? kExitFailed : kExitOk;
}

}  // namespace rookvale::cli
