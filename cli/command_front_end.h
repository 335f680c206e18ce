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

    bool ask(app::Question question, std::string_view) override {
        switch (question) {
            case app::Question::DeleteMod: return true;  // the command itself is the answer
            case app::Question::DeleteLocalOnly: return deleteLocalOnly;
            case app::Question::ReplaceExportedFiles: return replaceExportedFiles;
            case app::Question::DownloadWorkshopItem: return true;  // the download command
            case app::Question::SaveChanges: break;
        }
        return false;
    }
    std::optional<std::filesystem::path> chooseExportFolder() override { return exportFolder; }
    std::ostream& diagnostics() override { return context_.err; }
    WaitOptions waitOptions() const override { return cli::waitOptions(context_); }

private:
    Context& context_;
};

}  // namespace rookvale::cli
