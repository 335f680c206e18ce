// new, rename, export, delete, check: the mod commands of the launch window and
// the configuration panel, over the same core as the editor.
#include <ostream>
#include <string_view>

#include "app/mod_commands.h"
#include "app/modlist.h"
#include "app/publishing.h"
#include "app/workshop_listing.h"
#include "cli/cli.h"
#include "cli/rows.h"
#include "config/loader.h"
#include "editor/validation.h"
#include "storage/delete_directory.h"
#include "storage/export.h"
#include "storage/mod_folder.h"
#include "storage/mods_txt.h"
#include "storage/naming.h"
#include "platform/text.h"

namespace rookvale::cli {

namespace fs = std::filesystem;

namespace {

void printFailures(std::ostream& out, const ValidationResult& result) {
    for (const CheckResult& check : result.failures()) out << check.control << ": " << check.message << '\n';
}

}  // namespace

int runNew(Context& context, const std::vector<std::string>& args) {
    std::vector<std::string> values;
    if (!readArguments(context, "new", args, 0, values, {})) return kExitUsage;
    const std::string name = newTemporaryModName(context.modsDir);
    if (!createModFolder(context.modsDir / name)) {
        context.err << "Cannot create the mod folder " << (context.modsDir / name).string() << '\n';
        return kExitFailed;
    }
    createInModsTxt(context.modsDir, name, context.err);
    context.out << name << '\n';
    return kExitOk;
}

int runRename(Context& context, const std::vector<std::string>& args) {
    std::vector<std::string> values;
    if (!readArguments(context, "rename NAME NEW", args, 2, values, {})) return kExitUsage;
    const auto row = findOpenableRow(context, values[0]);
    if (!row) return kExitFailed;
    // Leaving the box with the text it had renames nothing.
    if (values[1] == row->name) return kExitOk;

    std::string modName = row->name;
    const RenameResult result =
        renameMod(context.modsDir, modName, values[1], [&](const std::string& from, const std::string& to) {
            renameInModsTxt(context.modsDir, from, to, context.err);
        });
    if (!result.renamed()) {
        context.err << result.errorMark << '\n';
        return kExitFailed;
    }
    return kExitOk;
}

int runExport(Context& context, const std::vector<std::string>& args) {
    constexpr const char* usage = "export NAME DIR [--replace]";
    std::vector<std::string> values;
    bool replace = false;
    if (!readArguments(context, usage, args, 2, values, {{"--replace", &replace}})) return kExitUsage;
    const auto row = findOpenableRow(context, values[0]);
    if (!row) return kExitFailed;

    const fs::path modFolder = context.modsDir / row->name;
    const ValidationResult check = checkExport(textsToCheck(loadModSettings(modFolder).settings));
    if (check.hasErrors()) {
        printFailures(context.err, check);
        context.err << "Please fill out all the required fields\n";
        return kExitFailed;
    }

    const fs::path destination = values[1];
    std::error_code ec;
    if (!fs::is_directory(destination, ec)) {
        context.err << "No such folder: " << destination.string() << '\n';
        return kExitFailed;
    }
    const std::int32_t code = exportModFolder(modFolder, destination, [&](const fs::path&) { return replace; });
    if (code == kExportCancelled) {
        context.err << exportTarget(modFolder, destination).string() << " already exists (use --replace)\n";
        return kExitFailed;
    }
    if (code != 0) {
        context.err << "Mod export failed (error " << code << ")\n";
        return kExitFailed;
    }
    return kExitOk;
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

    std::int32_t code = 0;
    if (row->localCopy == kYes) {
        code = deleteDirectory(context.modsDir / row->name);
        if (code == 0) deleteInModsTxt(context.modsDir, row->name, context.err);
    }
    const PublishedFileId_t id = workshopIdOfRow(*row);
    WaitFrontEnd quiet;
    WaitOptions options;
    options.silenceBound = context.timeout;
    const DeleteReport report = deleteReport(code, id, deleteFromWorkshop(id, quiet, options));
    if (report.failed) {
        context.err << platform::ansiToUtf8(report.text);
        if (!report.details.empty()) context.err << ": " << platform::ansiToUtf8(report.details);
        context.err << '\n';
        return kExitFailed;
    }
    return kExitOk;
}

int runCheck(Context& context, const std::vector<std::string>& args) {
    std::vector<std::string> values;
    if (!readArguments(context, "check NAME", args, 1, values, {})) return kExitUsage;
    const auto row = findOpenableRow(context, values[0]);
    if (!row) return kExitFailed;

    const fs::path modFolder = context.modsDir / row->name;
    const ValidationResult check = checkUpload(modFolder, textsToCheck(loadModSettings(modFolder).settings));
    printFailures(context.out, check);
    return check.hasErrors() ? kExitFailed : kExitOk;
}

}  // namespace rookvale::cli
