// upload: "Upload to Steam" without its question, over the same use case as
// the editor's button; download: "Edit Mod" on a Workshop-only row answered
// Yes to the download, without opening the editor.
#include <algorithm>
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

namespace rookvale::cli {

namespace fs = std::filesystem;

namespace {

struct VisibilityName {
    std::string_view name;
    int entry;  // of the editor's visibility list
};
constexpr VisibilityName kVisibilities[] = {{"hidden", 0}, {"friends-only", 1}, {"public", 2}};

const char* stageName(EItemUpdateStatus stage) {
    switch (stage) {
        case k_EItemUpdateStatusPreparingConfig: return "preparing config";
        case k_EItemUpdateStatusPreparingContent: return "preparing content";
        case k_EItemUpdateStatusUploadingContent: return "uploading content";
        case k_EItemUpdateStatusUploadingPreview: return "uploading preview";
        case k_EItemUpdateStatusCommittingChanges: return "committing";
        default: return "";
    }
}

class UploadCommand final : public UploadFrontEnd {
public:
    UploadCommand(Context& context, fs::path modFolder, std::string modName, int visibility, bool asNew)
        : context_(context),
          modFolder_(std::move(modFolder)),
          modName_(std::move(modName)),
          visibility_(visibility),
          asNew_(asNew),
          settings_(loadModSettings(modFolder_).settings) {}

    bool confirmUpload() override { return true; }
    void setStatus(std::string_view) override {}
    void refuse(std::string_view text, std::string_view) override { context_.err << text << '\n'; }
    bool hasErrors() override {
        const ValidationResult check = checkUpload(modFolder_, textsToCheck(settings_));
        printFailures(context_.err, check);
        return check.hasErrors();
    }
    void markTooLong(const std::vector<TooLongText>& texts) override { printTooLong(context_.err, texts); }
    UploadRequest request() override {
        UploadRequest r;
        r.modName = modName_;
        r.modFolder = modFolder_;
        r.title = settings_.title;
        r.author = settings_.author;
        r.descriptionOptional = settings_.descriptionOptional;
        r.description = settings_.description;
        r.changeNotes = settings_.changeNotes;
        r.visibility = visibility_;
        r.modEdit = true;  // the mod is opened as "Edit Mod" opens it
        return r;
    }
    SaveOutcome saveIni() override {
        const SaveOutcome saved = saveModFiles(modFolder_, settings_);
        if (!saved.ok()) context_.err << saveFailureText(saved) << '\n';
        return saved;
    }
    void setEditingEnabled(bool) override {}
    bool publishAsNewItem(std::string_view explanation) override {
        context_.err << explanation << '\n';
        if (!asNew_)
            context_.err << "To publish it as a new item: rookvale-mods upload " << platform::displayName(modName_)
                         << " --as-new\n";
        return asNew_;
    }

    // One line per stage and per tenth of the bytes.
    void showProgress(const SubmissionProgress& progress) override {
        if (progress.stage == k_EItemUpdateStatusInvalid) return;
        const int tenth =
            progress.bytesTotal ? static_cast<int>(progress.bytesProcessed * 10 / progress.bytesTotal) : 0;
        if (progress.stage == lastStage_ && tenth == lastTenth_) return;
        lastStage_ = progress.stage;
        lastTenth_ = tenth;
        context_.err << "Upload: " << stageName(progress.stage) << ", " << progress.bytesProcessed << " of "
                     << progress.bytesTotal << " bytes\n";
    }

private:
    Context& context_;
    fs::path modFolder_;
    std::string modName_;
    int visibility_;
    bool asNew_;
    ModSettings settings_;
    EItemUpdateStatus lastStage_ = k_EItemUpdateStatusInvalid;
    int lastTenth_ = -1;
};

}  // namespace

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

    UploadCommand command(context, context.modsDir / row->name, row->name, visibility, asNew);
    const UploadOutcome outcome = uploadToSteam(command, waitOptions(context));
    if (outcome.end != UploadEnd::Finished) return kExitFailed;
    context.out << outcome.statusMessage << '\n';
    if (outcome.legalAgreementNeeded)
        context.err << kLegalAgreementText << " Accept it at " << kLegalAgreementPage << '\n';
    if (!outcome.succeeded) {
        context.err << outcome.statusMessage;
        if (!outcome.failureReason.empty()) context.err << ": " << outcome.failureReason;
        context.err << '\n';
        // The item exists, but the mod does not know it: say which, so that
        // it can be put into steam_metadata.ini ([steamID] id=) by hand
        // before the next upload, which would otherwise create another.
        if (outcome.unsavedItemId != 0) context.out << "Workshop item ID: " << outcome.unsavedItemId << '\n';
        return kExitFailed;
    }
    return kExitOk;
}

int runDownload(Context& context, const std::vector<std::string>& args) {
    std::vector<std::string> values;
    if (!readArguments(context, "download NAME", args, 1, values, {})) return kExitUsage;
    const auto row = findOpenableRow(context, values[0]);
    if (!row) return kExitFailed;
    if (!isWorkshopOnlyRow(*row)) {
        context.err << folderTakenText(context.modsDir / row->name) << '\n';
        return kExitFailed;
    }
    const WorkshopItem item = workshopItemOfRow(*row, context.listedItems);
    CommandFrontEnd ui(context);
    const app::DownloadOutcome outcome = app::downloadWorkshopRow(context.modsDir, item, ui);
    if (!outcome.leftOutText.empty()) context.err << outcome.leftOutText << '\n';
    if (!outcome.downloaded) {
        context.err << outcome.failureText << '\n';
        return kExitFailed;
    }
    context.out << outcome.folder.string() << '\n';
    return reportModsTxt(context, outcome.registry);
}

}  // namespace rookvale::cli
