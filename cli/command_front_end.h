#pragma once
// rookvale-mods as the mod commands' front end: it shows nothing, asks
// nothing (a command's options give the answers) and writes the storage's
// diagnostic lines to its error stream.
#include <filesystem>
#include <optional>

#include "app/front_end.h"
#include "cli/cli.h"

namespace rookvale::cli {

class CommandFrontEnd final : public app::FrontEnd {
public:
    explicit CommandFrontEnd(Context& context) : context_(context) {}

    // --replace: replace the files of an earlier export.
    bool replaceExportedFiles = false;
    // --local-only: with Steam away, delete the local copy and keep the item.
    bool deleteLocalOnly = false;
    // The DIR argument of export.
    std::optional<std::filesystem::path> exportFolder;
    // --as-new: publish a mod whose item is gone or another account's as a new item.
    bool publishAsNewItem = false;

    bool ask(app::Question question, std::string_view) override {
        switch (question) {
            case app::Question::DeleteMod: return true;  // the command itself is the answer
            case app::Question::DeleteLocalOnly: return deleteLocalOnly;
            case app::Question::ReplaceExportedFiles: return replaceExportedFiles;
            case app::Question::DownloadWorkshopItem: return true;  // the download command
            case app::Question::Upload: return true;                // the upload command
            case app::Question::PublishAsNewItem: return publishAsNewItem;
            case app::Question::SaveChanges:
            case app::Question::DownloadUnderFreeName: break;  // download --as names the folder
        }
        return false;
    }
    std::optional<std::filesystem::path> chooseExportFolder() override { return exportFolder; }
    std::ostream& diagnostics() override { return context_.err; }
    WaitOptions waitOptions() const override { return cli::waitOptions(context_); }
    // One line per stage and per tenth of the bytes of a submission.
    void showProgress(const SubmissionProgress& progress) override;

private:
    Context& context_;
    EItemUpdateStatus lastStage_ = k_EItemUpdateStatusInvalid;
    int lastTenth_ = -1;
};

}  // namespace rookvale::cli
