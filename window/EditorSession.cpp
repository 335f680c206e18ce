#include "window/EditorSession.h"

#include <iostream>
#include <utility>

#include "app/process_environment.h"

namespace Project1 {

using rookvale::locate::Source;

EditorSession::EditorSession(const RunSetup* run, QObject* parent) : QObject(parent) {
    if (run) {
        environment_ = run->environment;
        steam_ = &run->steam;
        return;
    }
    rookvale::app::ProcessEnvironment read = rookvale::app::ProcessEnvironment::read();
    environment_ = std::move(read.locate);
    ownSteam_ = std::make_unique<rookvale::steam::Connection>(std::move(read.steam));
    steam_ = ownSteam_.get();
}

EditorSession::~EditorSession() = default;

void EditorSession::takeModsFolderChoice(rookvale::locate::ModsFolderChoice choice) {
    modsFolderChoice_ = std::move(choice);
    for (const std::string& line : modsFolderChoice_.diagnostics) std::cerr << "rookvale-editor: " << line << '\n';
    const Source source = modsFolderChoice_.chosen.source;
    // Any other source clears the folder, so that none is left over from an earlier choice. Both
    // members are set before the signal, whose slots may read them.
    appData_ = source == Source::AppData || source == Source::ProtonPrefix ? modsFolderChoice_.chosen.appData
                                                                           : std::filesystem::path();
    emit modsFolderChanged();
}

bool EditorSession::modsFolderUsable() const {
    // The editor's own folder needs the application-data folder (as the
    // environment read at the start names it), made here when missing; the
    // others exist.
    if (modsFolderChoice_.chosen.source != Source::AppData) return true;
    const std::filesystem::path& appData = modsFolderChoice_.chosen.appData;
    std::error_code ec;
    if (!appData.empty()) std::filesystem::create_directories(appData, ec);
    return !appData.empty() && std::filesystem::is_directory(appData, ec);
}

void EditorSession::openMod(const std::string& name, bool edited) {
    modName_ = name;
    modEdit_ = edited;
    // With no saved values the mod counts as changed until keepAsOpened or a complete save
    // supplies them.
    savedSettings_.reset();
}

// The kept IDs stay in their map, so reopening the mod in the same run finds its item again.
void EditorSession::closeMod() {
    modEdit_ = false;
    editId_ = 0;
    workshopOnlyItem_.reset();
}

void EditorSession::showWorkshopId(std::uint64_t id) {
    // An item whose ID did not reach the file is the mod's all the same.
    const std::uint64_t unsaved = unsavedWorkshopId();
    editId_ = unsaved != 0 ? unsaved : id;
}

std::uint64_t EditorSession::unsavedWorkshopId() const {
    const auto kept = unsavedWorkshopIds_.find(modName_);
    return kept == unsavedWorkshopIds_.end() ? 0 : kept->second;
}

void EditorSession::noteSaved(const rookvale::SaveOutcome& outcome, const rookvale::ModSettings& settings) {
    editId_ = outcome.workshopId.id;
    // A written ID is no longer kept.
    if (outcome.steamMetadataWritten) unsavedWorkshopIds_.erase(modName_);
    // After a partial save the older saved values stay, so changedSinceSave goes on reporting the
    // edits that did not fully reach the disk.
    if (outcome.ok()) savedSettings_ = settings;
}

bool EditorSession::save(const rookvale::ModSettings& settings, rookvale::app::StatusLine& ui, SaveKind kind) {
    // The kept ID goes along with the settings because the mod's file may not hold it yet.
    const std::uint64_t kept = unsavedWorkshopId();
    const rookvale::SaveOutcome outcome = writeOpenMod([&](rookvale::app::EditedMod& mod) {
        return kind == SaveKind::InPlace ? rookvale::app::saveWithoutLeaving(mod, settings, ui, kept)
                                         : rookvale::app::saveMod(mod, settings, ui, kept);
    });
    noteSaved(outcome, settings);
    return outcome.ok();
}

bool EditorSession::changedSinceSave(const rookvale::ModSettings& now) const {
    // A kept ID alone is enough: with identical settings the mod still counts as changed, so that
    // a save gets the chance to write the ID.
    return unsavedWorkshopId() != 0 || !savedSettings_ || *savedSettings_ != now;
}

rookvale::app::UploadOutcome EditorSession::upload(const rookvale::ModSettings& settings, int visibility,
                                                   rookvale::app::FrontEnd& ui) {
    const rookvale::app::UploadChoices choices{visibility, modEdit_, unsavedWorkshopId()};
    rookvale::app::UploadOutcome outcome = writeOpenMod(
        [&](rookvale::app::EditedMod& mod) { return rookvale::app::uploadMod(steam(), mod, settings, choices, ui); });
    if (outcome.saved) noteSaved(*outcome.saved, settings);
    // The notes that went with the upload were emptied and saved so.
    if (outcome.notesSaved) {
        rookvale::ModSettings emptied = settings;
        emptied.changeNotes.clear();
        noteSaved(*outcome.notesSaved, emptied);
    }
    if (outcome.ok()) editId_ = outcome.itemId;
    if (outcome.end != rookvale::app::UploadEnd::Finished) return outcome;
    modEdit_ = true;
    // The new item's ID that did not reach the file: the next upload updates
    // that item, and the next save writes it.
    if (outcome.unsavedItemId != 0) {
        unsavedWorkshopIds_[modName_] = outcome.unsavedItemId;
        editId_ = outcome.unsavedItemId;
    }
    return outcome;
}

void EditorSession::rename(const std::string& name, rookvale::app::FrontEnd& ui) {
    const std::string before = modName_;
    (void)rookvale::app::renameMod(modsFolder(), modName_, name, ui, workshopOnlyItem_ ? &*workshopOnlyItem_ : nullptr);
    if (modName_ == before) return;
    // A Workshop-only row renamed had a folder of its own: a local mod now.
    workshopOnlyItem_.reset();
    // A kept Workshop item ID goes with the mod.
    if (const auto kept = unsavedWorkshopIds_.find(before); kept != unsavedWorkshopIds_.end()) {
        const std::uint64_t id = kept->second;
        unsavedWorkshopIds_.erase(kept);
        unsavedWorkshopIds_[modName_] = id;
    }
}

rookvale::ImportResult EditorSession::importAsset(std::size_t asset, const std::filesystem::path& source,
                                                  rookvale::app::FrontEnd& ui) {
    // An import leaves savedSettings_ alone, so edits in the form still count as unsaved
    // afterwards.
    return writeOpenMod(
        [&](rookvale::app::EditedMod& mod) { return rookvale::app::importAsset(mod, asset, source, ui); });
}

rookvale::WorkshopListing EditorSession::listWorkshop(rookvale::WaitFrontEnd& wait) {
    rookvale::WorkshopListing listing = rookvale::listWorkshopItems(steam(), wait, waitOptions());
    // "Upload to Steam" comes back when a later launch check finds Steam.
    steamRunning_ = listing.steamRunning;
    steamUnavailableReason_ = QString::fromStdString(listing.unavailableReason);
    steamStatus_ = listing.steam;
    workshopItems_ = listing.items;
    emit steamChanged();
    return listing;
}

rookvale::WaitOptions EditorSession::waitOptions() const {
    rookvale::WaitOptions options;
    options.silenceBound = steamSilenceBound;
    return options;
}

void EditorSession::setStatus(const QString& text) {
    status_ = text;
    emit statusChanged(text);
}

}  // namespace Project1
