// new, rename, export, delete, check: the mod commands of the launch window and
// the configuration panel, over the same core as the editor.
#include <ostream>
#include <string_view>

#include "app/mod_commands.h"
#include "app/modlist.h"
#include "cli/cli.h"
#include "cli/rows.h"
#include "config/loader.h"
#include "editor/validation.h"
#include "storage/delete_directory.h"
#include "storage/export.h"
#include "storage/mod_folder.h"
#include "storage/mods_txt.h"
#include "storage/naming.h"
#include "platform/files.h"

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
    const NewModFolder claimed = claimNewModFolder(context.modsDir);
    if (claimed.code != 0) {
        context.err << "Cannot create the mod folder " << (context.modsDir / claimed.name).string() << ": "
                    << platform::errorText(claimed.code) << '\n';
        return kExitFailed;
    }
    const ModsTxtResult listed = createInModsTxt(context.modsDir, claimed.name, context.err);
    context.out << claimed.name << '\n';
    return reportModsTxt(context, listed);
}

int runRename(Context& context, const std::vector<std::string>& args) {
    std::vector<std::string> values;
    if (!readArguments(context, "rename NAME NEW", args, 2, values, {})) return kExitUsage;
    const auto row = findOpenableRow(context, values[0]);
    if (!row) return kExitFailed;
    // Leaving the box with the text it had renames nothing.
    if (values[1] == row->name) return kExitOk;

    std::string modName = row->name;
    ModsTxtResult registry;
    const RenameResult result =
        renameMod(context.modsDir, modName, values[1], [&](const std::string& from, const std::string& to) {
            const ModsTxtResult renamed = renameInModsTxt(context.modsDir, from, to, context.err);
            if (registry.updated()) registry = renamed;
        });
    if (!result.renamed()) {
        context.err << result.errorMark << '\n';
        return kExitFailed;
    }
    return reportModsTxt(context, registry);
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
    const ExportResult result =
        exportModFolder(modFolder, destination, [&](const fs::path&) { return replace; });
    if (result.code == kExportCancelled) {
        context.err << exportTarget(modFolder, destination).string() << " already exists (use --replace)\n";
        return kExitFailed;
    }
    if (!result.ok()) {
        context.err << exportFailureText(result.code) << '\n';
        return kExitFailed;
    }
    if (!result.leftOut.empty()) context.err << exportLeftOutText(result) << '\n';
    return kExitOk;
}

int runDelete(Context& context, const std::vector<std::string>& args) {
    std::vector<std::string> values;
    if (!readArguments(context, "delete NAME", args, 1, values, {})) return kExitUsage;
    const auto row = findOpenableRow(context, values[0]);
    if (!row) return kExitFailed;

    std::int32_t code = 0;
    if (row->localCopy == kYes) {
        code = deleteDirectory(context.modsDir / row->name);
        if (code == 0 && reportModsTxt(context, deleteInModsTxt(context.modsDir, row->name, context.err)) != kExitOk)
            return kExitFailed;
    }
    // The Workshop half of the deletion joins here once the project talks to
    // Steam.
    if (code != 0) {
        context.err << deleteFailureText(code) << '\n';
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
