#pragma once
// What the Workshop tests of the manager, the use cases and rookvale-mods
// share: a mod folder that passes the upload check, and a manager waited for.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/front_end.h"
#include "app/publishing.h"
#include "base/assets.h"
#include "config/ini_files.h"
#include "workshop/CGameManager.h"
#include "workshop/steam_wait.h"
#include "workshop_fixture.h"

namespace rookvale::testing {

// Answers Yes to every question, shows nothing and keeps the status texts it
// was shown.
class QuietFrontEnd final : public app::FrontEnd {
public:
    bool ask(app::Question, std::string_view) override { return true; }
    std::optional<fs::path> chooseExportFolder() override { return std::nullopt; }
    void setStatus(std::string_view text) override { statuses.emplace_back(text); }
    void showStatus(std::string_view text) override { statuses.emplace_back(text); }
    WaitOptions waitOptions() const override { return options; }
    std::vector<std::string> statuses;
    WaitOptions options;
};

// The manager's failure in words; empty while nothing failed.
inline std::string failureWords(const CGameManager& manager) { return failureOf(manager).value_or(Failure{}).reason; }

class PublishingTest : public WorkshopTest {
protected:
    // A mod folder that passes the upload check: name, one description, the
    // preview (`previewBytes`) and the thirteen sprite sheets.
    fs::path makeCompleteMod(const fs::path& modsFolder, const std::string& name, std::size_t previewBytes = 64) {
        const fs::path folder = modsFolder / name;
        ModSettings settings;
        settings.characterName = "Rook";
        settings.descriptions[0] = "A knight";
        settings.title = name + " title";
        settings.description = "Plays as a rook";
        settings.changeNotes = "first";
        settings.author = "Ana";
        write(folder / "config.ini", configIniBytes(settings));
        for (std::size_t i = 0; i < kImageAssetCount; ++i)
            write(folder / std::string(kAssets[i].fileName), std::string(i == 0 ? previewBytes : 32, 'p'));
        return folder;
    }

    // The inputs of an upload of `folder`, as the upload command sets them.
    void fillUpload(CGameManager& manager, const fs::path& folder, int visibility = 0) {
        manager.itemTitle = "Rook title";
        manager.author = "Ana";
        manager.descriptionOptional = "notes";
        manager.itemDescription = "Plays as a rook";
        manager.changeNotes = "first";
        manager.contentFolder = folder.string();
        manager.previewFile = (folder / "preview.png").string();
        manager.metadata = folder.filename().string();
        manager.visibility = visibility;
    }

    // An upload of `folder` as a new item, waited for.
    void uploadNew(CGameManager& manager, const fs::path& folder, int visibility = 0) {
        fillUpload(manager, folder, visibility);
        manager.CreateItem();
        waitFor(manager);
    }

    // Publishes `folder` as a new item; the item's ID, 0 unless it is the only one.
    PublishedFileId_t publishNew(const fs::path& folder) {
        CGameManager upload(steam());
        uploadNew(upload, folder);
        return onlyItemId();
    }

    void waitFor(CGameManager& manager, std::chrono::milliseconds silence = std::chrono::seconds(20)) {
        WaitFrontEnd quiet;
        WaitOptions options;
        options.silenceBound = silence;
        waitForSteam(manager, quiet, options, false);
    }

    // The ID of the only item in the store, 0 when there is not exactly one.
    PublishedFileId_t onlyItemId() {
        const auto items = store()["items"];
        return items.size() == 1 ? std::stoull(items[0]["id"].get<std::string>()) : 0;
    }
};

}  // namespace rookvale::testing
