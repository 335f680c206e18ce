// upload: "Upload to Steam" without its question, over the same use case as
// the editor's button; download: "Edit Mod" on a Workshop-only row answered
// Yes to the download, without opening the editor.
#include <algorithm>
#include <optional>
#include <ostream>
#include <string_view>

#include "app/publishing.h"
#include "app/use_cases.h"
#include "cli/checks.h"
#include "cli/cli.h"
#include "cli/command_front_end.h"
#include "cli/rows.h"
#include "config/ini_files.h"
#include "config/loader.h"
#include "editor/validation.h"
#include "platform/text.h"
#include "storage/naming.h"

namespace rookvale::cli {

namespace fs = std::filesystem;

namespace {

struct VisibilityName {
    std::string_view name;
    int entry;  // of the editor's visibility list
};
constexpr VisibilityName kVisibilities[] = {{"hidden", 0}, {"friends-only", 1}, {"public", 2}};

}  // namespace

void CommandFrontEnd::showProgress(const SubmissionProgress& progress) {
    if (progress.stage == k_EItemUpdateStatusInvalid) return;
    const int tenth = progress.bytesTotal ? static_cast<int>(progress.bytesProcessed * 10 / progress.bytesTotal) : 0;
    if (progress.stage == lastStage_ && tenth == lastTenth_) return;
    lastStage_ = progress.stage;
    lastTenth_ = tenth;
    context_.err << "Upload: " << uploadProgressText(progress) << '\n';
}

int runUpload(Context& context, const std::vector<std::string>& args) {
    constexpr const char* usage = "upload NAME [--visibility hidden|friends-only|public] [--as-new]";
    std::vector<std::string> rest;
    int visibility = -1;  // an existing item keeps its visibility; a new one is hidden
    bool asNew = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string value;
        if (args[i] == "--visibility") {
            if (i + 1 >= args.size()) {
                context.err << "rookvale-mods: --visibility needs a value\nUsage: " << usage << '\n';
                return kExitUsage;
            }
            value = args[++i];
        } else if (args[i].starts_with("--visibility=")) {
            value = args[i].substr(13);
        } else {
            rest.push_back(args[i]);
            continue;
        }
        const auto known = std::find_if(std::begin(kVisibilities), std::end(kVisibilities),
                                        [&](const VisibilityName& v) { return v.name == value; });
        if (known == std::end(kVisibilities)) {
            context.err << "rookvale-mods: unknown visibility '" << value << "'\nUsage: " << usage << '\n';
            return kExitUsage;
        }
        visibility = known->entry;
    }
    std::vector<std::string> values;
    if (!readArguments(context, usage, rest, 1, values, {{"--as-new", &asNew}})) return kExitUsage;
    const auto row = findRowToWrite(context, values[0]);
    if (!row) return kExitFailed;

    CommandFrontEnd ui(context);
    ui.publishAsNewItem = asNew;
    // The mod is uploaded as "Edit Mod" opens it, with the values of its files.
    app::EditedMod mod = editedModOfRow(context, *row);
    const ModSettings settings = app::loadEditedMod(mod).settings;
    const app::UploadOutcome outcome =
        app::uploadMod(context.steam, mod, settings, {visibility, /*modEdit=*/true, 0}, ui);
    switch (outcome.end) {
        case app::UploadEnd::NotConfirmed: return kExitFailed;
        case app::UploadEnd::NameTaken:
        case app::UploadEnd::MissingFields: printFailures(context.err, outcome.checks); break;
        case app::UploadEnd::TextsTooLong: printTooLong(context.err, outcome.tooLong); break;
        case app::UploadEnd::SteamNotRunning:
        case app::UploadEnd::SaveFailed:
        case app::UploadEnd::Finished: break;
    }
    if (outcome.end == app::UploadEnd::SaveFailed) {
        context.err << outcome.failure->reason << '\n';  // the save's own text
        return kExitFailed;
    }
    if (outcome.end != app::UploadEnd::Finished) {
        context.err << outcome.failure->reason << '\n';
        return kExitFailed;
    }
    if (outcome.itemLost) {
        context.err << outcome.lostItemText << '\n';
        if (outcome.newItemDeclined)
            context.err << "To publish it as a new item: rookvale-mods upload " << platform::displayName(row->name)
                        << " --as-new\n";
    }
    context.out << outcome.statusText << '\n';
    if (outcome.legalAgreementNeeded)
        context.err << kLegalAgreementText << " Accept it at " << kLegalAgreementPage << '\n';
    if (outcome.notesSaved) {
        if (!outcome.notesSaved->ok()) {
            // Sent, but still in the files: the next upload would send them again.
            context.err << "Change notes sent, but not emptied: " << saveFailureText(*outcome.notesSaved) << '\n';
            return kExitFailed;
        }
        context.err << app::kChangeNotesEmptied << '\n';
    }
    if (!outcome.ok()) {
        context.err << outcome.statusText << ": " << outcome.failure->reason << '\n';
        // The item exists, but the mod does not know it: say which, so that
        // it can be put into steam_metadata.ini ([steamID] id=) by hand
        // before the next upload, which would otherwise create another.
        if (outcome.unsavedItemId != 0) context.out << "Workshop item ID: " << outcome.unsavedItemId << '\n';
        return kExitFailed;
    }
    return kExitOk;
}

int runDownload(Context& context, const std::vector<std::string>& args) {
    constexpr const char* usage = "download NAME [--as NEW]";
    std::vector<std::string> rest;
    std::optional<std::string> as;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--as" && i + 1 < args.size()) {
            as = args[++i];
        } else if (args[i].starts_with("--as=")) {
            as = args[i].substr(5);
        } else if (args[i] == "--as") {
            context.err << "rookvale-mods: --as needs a value\nUsage: " << usage << '\n';
            return kExitUsage;
        } else {
            rest.push_back(args[i]);
        }
    }
    std::vector<std::string> values;
    if (!readArguments(context, usage, rest, 1, values, {})) return kExitUsage;
    // The name becomes a path: nothing but the naming characters may reach it.
    if (as && !isValidModName(*as)) {
        context.err << "rookvale-mods: download: '" << platform::displayName(*as) << "' is no mod name ("
                    << kMarkBadSymbols << ")\nUsage: " << usage << '\n';
        return kExitUsage;
    }
    const auto row = findOpenableRow(context, values[0]);
    if (!row) return kExitFailed;
    if (!isWorkshopOnlyRow(*row)) {
        context.err << folderTakenText(context.modsDir / row->name) << '\n';
        return kExitFailed;
    }
    WorkshopItem item = workshopItemOfRow(*row, context.listedItems);
    const WorkshopItem listed = item;
    if (as) item.metadata = *as;
    CommandFrontEnd ui(context);
    const app::DownloadOutcome outcome = app::downloadWorkshopRow(context.steam, context.modsDir, item, ui);
    if (!outcome.leftOutText.empty()) context.err << outcome.leftOutText << '\n';
    if (!outcome.ok()) {
        context.err << outcome.failure->reason << '\n';
        // The row's name is another local mod's: a free one is offered.
        if (!as && nameTakenByLocalMod(context.modsDir, listed)) context.err << downloadAsHint(context, listed) << '\n';
        return kExitFailed;
    }
    context.out << outcome.folder.string() << '\n';
    return reportModsTxt(context, outcome.registry);
}

}  // namespace rookvale::cli
