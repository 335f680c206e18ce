#pragma once
// What one run of the editor knows, apart from the controls that show it: the
// environment read as the program started, the run's Steam connection, the
// mods folder in use, the open mod, its last saved values, the Workshop items
// listed, the item IDs kept while they could not be written, and how Steam
// answered. Each command's steps are the use cases of app/; the session runs
// them on its state and tells what changed through its signals, and the
// window shows it. It holds no widget.
#include <QObject>
#include <QString>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/mods_folder.h"
#include "app/use_cases.h"
#include "app/workshop_listing.h"
#include "base/mod_settings.h"
#include "steam/connection.h"

namespace Project1 {

// What the program sets up as it starts, before any thread (window/main.cpp):
// the environment the core reads, and the run's one Steam connection.
struct RunSetup {
    rookvale::locate::Environment environment;
    rookvale::steam::Connection& steam;
};

class EditorSession : public QObject {
    Q_OBJECT

public:
    // With `run`, the program's environment and connection; without (a
    // window made by a test), the environment read now and a connection of
    // the session's own.
    explicit EditorSession(const RunSetup* run = nullptr, QObject* parent = nullptr);
    ~EditorSession() override;

    // What the core reads of the environment, read once.
    const rookvale::locate::Environment& environment() const { return environment_; }
    // The run's one way to Steam, for every command that uses it.
    rookvale::steam::Connection& steam() { return *steam_; }

    // ---- The mods folder in use ---------------------------------------------
    // The game's folder (its Proton prefix when it runs through Steam's
    // Proton), ROOKVALE_MODS_DIR, or the one the user chose.
    const rookvale::locate::ModsFolderChoice& modsFolderChoice() const { return modsFolderChoice_; }
    rookvale::locate::ModsFolderChoice& modsFolderChoice() { return modsFolderChoice_; }
    void takeModsFolderChoice(rookvale::locate::ModsFolderChoice choice);
    std::filesystem::path modsFolder() const { return modsFolderChoice_.chosen.folder; }
    // The application-data folder holding the mods folder; empty when the
    // user named the mods folder itself.
    const std::filesystem::path& appDataFolder() const { return appData_; }
    bool modsFolderUsable() const;  // a folder that can be made below

    // ---- The open mod --------------------------------------------------------
    const std::string& modName() const { return modName_; }
    std::filesystem::path modFolder() const { return modsFolder() / modName_; }
    // The editor shows `name`; `edited`: an existing mod (an item it has is
    // updated by an upload), else a new one.
    void openMod(const std::string& name, bool edited);
    void closeMod();
    // Opened to be edited: an item the mod has is updated, else a new one made.
    bool modEdit() const { return modEdit_; }
    // The open mod's Workshop item ID (0: none).
    std::uint64_t editId() const { return editId_; }
    // The ID the files hold; a kept ID that did not reach them wins.
    void showWorkshopId(std::uint64_t id);
    // The Workshop item of an opened Workshop-only row: its first save or
    // import makes the mod's folder, keeping the item's ID and texts.
    const std::optional<rookvale::WorkshopItem>& workshopOnlyItem() const { return workshopOnlyItem_; }
    void setWorkshopOnlyItem(std::optional<rookvale::WorkshopItem> item) { workshopOnlyItem_ = std::move(item); }
    // Runs `write` (a use case that writes into the open mod) on the open mod;
    // an opened Workshop-only row that it made a local mod stays one.
    template <class Write>
    auto writeOpenMod(Write&& write) {
        rookvale::app::EditedMod mod = openedMod();
        auto result = write(mod);
        workshopOnlyItem_ = std::move(mod.workshopOnly);
        return result;
    }
    // The open mod as the use cases take it.
    rookvale::app::EditedMod openedMod() const { return {modsFolder(), modName_, workshopOnlyItem_}; }

    // ---- Saving ---------------------------------------------------------------
    enum class SaveKind {
        Leaving,  // "Back" or closing answered Yes, and after an upload
        InPlace,  // Ctrl+S: stays in the editor, the status line says the outcome
    };
    // The one save of the open mod: writes both settings files (a kept item
    // ID with them) and remembers `settings` as saved when both were written.
    bool save(const rookvale::ModSettings& settings, rookvale::app::StatusLine& ui, SaveKind kind);
    // The values of the open mod as opened, or as last saved in this editor
    // (an upload and Ctrl+S save too); nothing for a new mod before its first
    // save.
    const std::optional<rookvale::ModSettings>& savedSettings() const { return savedSettings_; }
    // The editor shows the opened mod's values: only a change counts from here on.
    void keepAsOpened(const rookvale::ModSettings& shown) { savedSettings_ = shown; }
    // Whether `now` holds values not saved yet; true for a new mod before its
    // first save and while a kept item ID is not on disk.
    bool changedSinceSave(const rookvale::ModSettings& now) const;

    // ---- Commands on the open mod ----------------------------------------------
    // "Upload to Steam" with `settings` and the visibility entry chosen.
    rookvale::app::UploadOutcome upload(const rookvale::ModSettings& settings, int visibility,
                                        rookvale::app::FrontEnd& ui);
    // Renames the open mod to `name`; a kept item ID goes with it.
    void rename(const std::string& name, rookvale::app::FrontEnd& ui);
    rookvale::ImportResult importAsset(std::size_t asset, const std::filesystem::path& source,
                                       rookvale::app::FrontEnd& ui);

    // Workshop items made by an upload whose ID could not be written into the
    // mod's steam_metadata.ini, by mod name: kept while the editor runs, so
    // that the next upload updates the item, and written at the next save.
    const std::map<std::string, std::uint64_t>& unsavedWorkshopIds() const { return unsavedWorkshopIds_; }
    std::uint64_t unsavedWorkshopId() const;  // of the open mod, 0: none

    // ---- The Workshop and Steam -----------------------------------------------
    // Runs the Workshop listing of the launch check and keeps what it found.
    rookvale::WorkshopListing listWorkshop(rookvale::WaitFrontEnd& wait);
    // The user's Workshop items as the last launch check listed them.
    const std::vector<rookvale::WorkshopItem>& workshopItems() const { return workshopItems_; }
    bool steamRunning() const { return steamRunning_; }
    const QString& steamUnavailableReason() const { return steamUnavailableReason_; }
    const rookvale::steam::SteamStatus& steamStatus() const { return steamStatus_; }
    // A Steam call that hears nothing for this long has failed.
    std::chrono::milliseconds steamSilenceBound{0};  // 0: the Steam back end's own bound
    rookvale::WaitOptions waitOptions() const;

    // A wait for Steam lets the window paint; a close asked for then ends the
    // wait and is carried out once the command returns.
    bool inSteamWait = false;
    bool closeDuringWait = false;

    // ---- The status line ---------------------------------------------------------
    void setStatus(const QString& text);
    const QString& status() const { return status_; }

signals:
    void statusChanged(const QString& text);
    // Steam's availability or the library in use changed (a launch check).
    void steamChanged();
    void modsFolderChanged();

private:
    void noteSaved(const rookvale::SaveOutcome& outcome, const rookvale::ModSettings& settings);

    rookvale::locate::Environment environment_;
    std::unique_ptr<rookvale::steam::Connection> ownSteam_;
    rookvale::steam::Connection* steam_ = nullptr;
    rookvale::locate::ModsFolderChoice modsFolderChoice_;
    std::filesystem::path appData_;
    std::string modName_;
    bool modEdit_ = false;
    std::uint64_t editId_ = 0;
    std::optional<rookvale::WorkshopItem> workshopOnlyItem_;
    std::optional<rookvale::ModSettings> savedSettings_;
    std::map<std::string, std::uint64_t> unsavedWorkshopIds_;
    std::vector<rookvale::WorkshopItem> workshopItems_;
    bool steamRunning_ = true;
    QString steamUnavailableReason_;
    rookvale::steam::SteamStatus steamStatus_;
    QString status_;
};

}  // namespace Project1
