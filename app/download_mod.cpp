// "Edit Mod" on a Workshop-only row, asked to download first, and
// rookvale-mods download: the item's files become a new local mod.
#include <algorithm>
#include <functional>
#include <system_error>

#include "app/use_cases.h"
#include "config/loader.h"
#include "platform/files.h"
#include "platform/text.h"
#include "storage/naming.h"
#include "workshop/CGameManager.h"

namespace rookvale::app {

namespace fs = std::filesystem;

namespace {

// The copy's steam_metadata.ini holds the item's ID, so that the next
// upload updates this item: written when the files lack it or hold another.
bool keepItemId(const fs::path& staged, const WorkshopItem& item) {
    // Files that already carry this item's ID are left as they are.
    if (readWorkshopId(staged).id == item.id) return true;
    const fs::path file = staged / std::string(kSteamMetadataName);
    std::error_code ec;
    // symlink_status does not follow links, so a dangling link counts as an existing file. Where
    // there is nothing, the item itself supplies the metadata.
    if (!fs::exists(fs::symlink_status(file, ec))) return adoptWorkshopItem(staged, item);
    // The file is there with another ID or none: its own texts are read back and written again, so
    // only the ID is meant to change.
    const ModSettings s = loadModSettings(staged).settings;
    return writeSteamMetadata(staged, item.id,
                              SteamMetadataTexts{s.title, s.description, s.changeNotes, s.author,
                                                 s.descriptionOptional}) == platform::error::kSuccess;
}

// "Copying mod files... 40%" at each tenth of the item's size.
class CopyProgress {
public:
    CopyProgress(FrontEnd& ui, std::uint64_t total) : ui_(ui), total_(total) {}
    void operator()(std::uint64_t copied) {
        // With a total of 2000, 900 copied bytes give 9000 / 2000 = 4, shown as 40%. A total of 0
        // stays at 0% instead of dividing by it, and more bytes than the total stop at 100%.
        const int tenth = total_ ? static_cast<int>(std::min<std::uint64_t>(copied * 10 / total_, 10)) : 0;
        if (tenth == shown_) return;
        shown_ = tenth;
        ui_.setStatus(std::string(kCopyingModFiles) + " " + std::to_string(tenth * 10) + "%");
        ui_.keepPainted();
    }

private:
    FrontEnd& ui_;
    std::uint64_t total_;
    // No tenth equals -1, so the first call shows its percentage even at 0%.
    int shown_ = -1;
};

}  // namespace

// Name, target folder and Steam are checked in that order before anything is fetched. Those three
// refusals only fill the failure; later ones also set the status line.
DownloadOutcome downloadWorkshopRow(steam::Connection& steam, const fs::path& modsFolder, const WorkshopItem& item,
                                    FrontEnd& ui, const IncomingLimits& limits) {
    DownloadOutcome outcome;
    // Tested before the item's metadata text becomes a path below the mods folder.
    if (!isUsableWorkshopName(item.metadata)) {
        outcome.failure = Failure{0, "Not a mod name: " + item.metadata};
        return outcome;
    }
    outcome.folder = modsFolder / item.metadata;
    std::error_code ec;
    // A dangling link of that name also counts as taken.
    if (fs::exists(fs::symlink_status(outcome.folder, ec))) {
        outcome.failure = Failure{0, folderTakenText(outcome.folder)};
        return outcome;
    }
    if (!steam.SteamAPI_Init()) {
        outcome.failure = Failure{0, std::string(kCannotDownload)};
        return outcome;
    }

    CGameManager manager(steam);
    manager.DownloadItem(item.id);
    waitForSteam(manager, ui, ui.waitOptions(), /*showStatus=*/true);
    if (const std::optional<Failure> failed = failureOf(manager)) {
        // The outcome carries status and reason together, while the status line gets the status
        // alone.
        outcome.failure = Failure{0, manager.statusMessage + ": " + failed->reason};
        ui.setStatus(manager.statusMessage);
        return outcome;
    }

    ui.setStatus(kCopyingModFiles);
    // Handed over by std::ref below, so the tenth last shown is kept in this one object however
    // the callable is passed on.
    CopyProgress progress(ui, manager.installBytes);
    // keepItemId receives the staged path, not the final folder, so the ID is corrected in the
    // staged files.
    const IncomingCopyResult copied = copyIncomingFolder(
        manager.installFolder, outcome.folder, limits, [&](const fs::path& staged) { return keepItemId(staged, item); },
        std::ref(progress));
    // Filled before the result is tested, so a failed copy also tells what was left out.
    outcome.leftOutText = incomingLeftOutText(copied);
    if (!copied.ok()) {
        outcome.failure = Failure{0, std::string(kStatusDownloadFailed) + ": " + copied.reason};
        ui.setStatus(kStatusDownloadFailed);
        return outcome;
    }
    // Reached only after a good copy, so a failed download adds no line to mods.txt. If the line
    // cannot be written, the status says so but the outcome's failure stays empty: the files are
    // there.
    outcome.registry = createInModsTxt(modsFolder, item.metadata, ui.diagnostics());
    ui.setStatus(outcome.registry.updated() ? std::string(kStatusDownloaded) : modsTxtFailureText(outcome.registry));
    return outcome;
}

// A No opens nothing when the name is taken, but opens the item's own name as Empty when it is
// free. A Yes downloads in both cases.
WorkshopRowOutcome openWorkshopRow(steam::Connection& steam, const fs::path& modsFolder, const WorkshopItem& item,
                                   FrontEnd& ui) {
    WorkshopRowOutcome outcome;
    // Only the name in this copy may change; the ID stays, so the same item is fetched into a
    // differently named folder.
    WorkshopItem home = item;
    outcome.taken = nameTakenByLocalMod(modsFolder, item);
    if (outcome.taken) {
        // The other mod is never opened for this item, nor written.
        home.metadata = freeModName(modsFolder, item.metadata);
        const std::string question = nameTakenText(*outcome.taken) +
                                     "\n\nYes: the item's files are downloaded into a new mod " +
                                     platform::displayName(home.metadata) + ".\nNo: nothing is opened.";
        if (!ui.ask(Question::DownloadUnderFreeName, question)) return outcome;
    } else if (!ui.ask(Question::DownloadWorkshopItem, kDownloadQuestion)) {
        outcome.opening = WorkshopRowOpening::Empty;
        outcome.name = item.metadata;
        return outcome;
    }
    outcome.download = downloadWorkshopRow(steam, modsFolder, home, ui);
    // The opening keeps its initial value here, so the caller gets no name to open.
    if (!outcome.download->ok()) {
        ui.report({"Download Status", outcome.download->failure->reason});
        return outcome;
    }
    // Entries left out do not stop the opening; the user is only told of them.
    if (!outcome.download->leftOutText.empty()) ui.report({"Download Status", outcome.download->leftOutText});
    outcome.opening = WorkshopRowOpening::Downloaded;
    // This is the free name when the item's own was taken, so the caller must open this one and
    // not the item's metadata.
    outcome.name = home.metadata;
    return outcome;
}

}  // namespace rookvale::app
