#pragma once
// The mod commands, each with its steps in their order, once, for both front
// ends: the window's handlers and the commands of rookvale-mods call these.
// What the front ends do differently (asking, showing) goes through
// FrontEnd; each use case returns what happened with the texts for the user.
// A use case that needs Steam is given the run's connection (the front end
// made it as the program started) and asks it first whether Steam answers.
//
//   createMod    "Create New Mod"                 create_mod.cpp
//   openMod      "Edit Mod"                       open_mod.cpp
//   saveMod      writing the settings files       save_mod.cpp
//   saveWithoutLeaving  Ctrl+S                    save_mod.cpp
//   importAsset  an "Import..." button            save_mod.cpp
//   adoptWorkshopRow  a Workshop-only row's first write  open_mod.cpp
//   leaveEditor  "Back"                           save_mod.cpp
//   renameMod    leaving the mod name box         rename_mod.cpp
//   deleteMod    "Delete Mod"                     delete_mod.cpp
//   exportMod    "Export"                         export_mod.cpp
//   downloadWorkshopRow  "Edit Mod" asked to download  download_mod.cpp
//   uploadMod    "Upload to Steam"                upload_mod.cpp
// A step that failed is said by a Failure (platform/failure.h): an outcome
// holds one, or nothing when the step went as asked.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/front_end.h"
#include "app/modlist.h"
#include "app/publishing.h"
#include "app/workshop_listing.h"
#include "config/ini_files.h"
#include "config/loader.h"
#include "editor/validation.h"
#include "platform/failure.h"
#include "storage/incoming_copy.h"
#include "storage/mod_folder.h"
#include "storage/mods_txt.h"
#include "storage/naming.h"

namespace rookvale::app {

struct CreateOutcome {
    std::string name;                // the new mod's temporary name
    std::optional<Failure> failure;  // why no mod was created (the folder's code)
    ModsTxtResult registry{ModsTxtOutcome::NotRead, 0};
    // Its folder exists; the editor is open on it.
    bool ok() const { return !failure; }
};
// A new mod under a temporary name: its folder, its line in mods.txt, the
// editor on its defaults. A folder that cannot be created is reported and
// leaves the launch window as it was (nothing is listed in mods.txt).
[[nodiscard]] CreateOutcome createMod(const std::filesystem::path& modsFolder, FrontEnd& ui);

struct OpenOutcome {
    LoadedMod loaded;
    WorkshopIdRead workshopId;
    ValidationResult checks;  // the upload check, marked at once
    ModsTxtResult registry{ModsTxtOutcome::NotRead, 0};
};
// Opens the mod `name` of the mods folder in the editor and makes sure that
// mods.txt lists it. `listed` is the mod's item as the Workshop listed it:
// the visibility box starts at the item's visibility, and a mod without a
// local copy starts with the item's title and description.
OpenOutcome openMod(const std::filesystem::path& modsFolder, const std::string& name, FrontEnd& ui,
                    const WorkshopItem* listed = nullptr);

// The settings of a Workshop-only row's mod before its first save: the
// defaults, with the item's title and description.
void takeWorkshopTexts(LoadedMod& loaded, const WorkshopItem& item);

// The mod open in the editor (or named on the command line): its folder and,
// while it is a Workshop-only row opened without its files, its Workshop
// item. Every command that writes into the mod folder (a save, Ctrl+S, an
// import, an upload's save) first makes such an item a local mod.
struct EditedMod {
    std::filesystem::path modsFolder;
    std::string name;
    std::optional<WorkshopItem> workshopOnly;
    std::filesystem::path folder() const { return modsFolder / name; }
};

// Whether `mod`'s folder holds its own files: a local mod's does; a
// Workshop-only row's only when a folder holding its item has been made since
// the list was read (never another local mod's of the same name).
bool hasOwnFolder(const EditedMod& mod);
// The settings of `mod` as the editor opens it: its files', or, for a
// Workshop-only row without a folder of its own, the defaults with the
// item's title and description.
LoadedMod loadEditedMod(const EditedMod& mod);

struct AdoptOutcome {
    // Why the first write did not run: the folder could not be made, or the
    // name is another local mod's.
    std::optional<Failure> failure;
    bool written = false;    // the first write ran and succeeded
    ModsTxtResult registry;  // the mods.txt line of an adopted item
};
// Runs `firstWrite`, a write into `mod`'s folder that reports success. A
// Workshop-only row's item becomes a local mod with it, as the editor makes
// it: its folder and a steam_metadata.ini holding the item's ID, title and
// description are made for the write and kept, with the mods.txt line, only
// when the write succeeds; a failed write leaves nothing of them. A name
// that another local mod has taken is refused and nothing runs. Done once:
// `mod` is a local mod afterwards.
[[nodiscard]] AdoptOutcome adoptWorkshopRow(EditedMod& mod, StatusLine& ui, const std::function<bool()>& firstWrite);

// The question of "Edit Mod" on a Workshop-only row (UTF-8).
inline constexpr std::string_view kDownloadQuestion =
    "This mod is only on the Steam Workshop. Download its files from Steam first?\n\n"
    "Yes: the editor opens the mod with every file of the Workshop item.\n"
    "No: the editor opens the mod empty.";
inline constexpr std::string_view kCannotDownload = "Cannot download, make sure Steam client is running.";
inline constexpr std::string_view kCopyingModFiles = "Copying mod files...";

struct DownloadOutcome {
    std::filesystem::path folder;    // the new mod folder
    std::optional<Failure> failure;  // why nothing was made (UTF-8)
    std::string leftOutText;         // entries of the item not copied (UTF-8); empty when none
    ModsTxtResult registry{ModsTxtOutcome::NotRead, 0};
    bool ok() const { return !failure; }
};
// A Workshop-only row's item becomes a local mod with its files: Steam
// downloads the item, its files are copied (as outside input) into a new mod
// folder of the row's name (`item.metadata`: a copy of the item with
// another name downloads under that name), whose steam_metadata.ini holds the item's ID,
// and mods.txt lists it. The status line shows the progress. Nothing is made
// when the name is no mod name, its folder exists, Steam does not run, the
// download fails or the copy fails.
[[nodiscard]] DownloadOutcome downloadWorkshopRow(steam::Connection& steam, const std::filesystem::path& modsFolder,
                                                  const WorkshopItem& item, FrontEnd& ui,
                                                  const IncomingLimits& limits = {});

enum class WorkshopRowOpening {
    Nothing,     // the user declined, or the download failed (and was reported)
    Empty,       // opened without its files: its first write makes its folder
    Downloaded,  // its files came home into the mod folder `name`
};
struct WorkshopRowOutcome {
    WorkshopRowOpening opening = WorkshopRowOpening::Nothing;
    std::string name;                // the mod to open
    std::optional<TakenName> taken;  // another local mod has the row's name
    std::optional<DownloadOutcome> download;
};
// "Edit Mod" on a Workshop-only row, before the editor opens. When another
// local mod has taken its name, the user is told so and offered the item's
// files under a free name (NAME_2), or nothing; otherwise the files are
// offered first, or the mod opens empty. A failed download is reported.
[[nodiscard]] WorkshopRowOutcome openWorkshopRow(steam::Connection& steam, const std::filesystem::path& modsFolder,
                                                 const WorkshopItem& item, FrontEnd& ui);

// Writes both settings files of `mod` from `settings`, a Workshop-only row
// made a local mod first. A file that could not be written is reported (its
// old content stays).
// `keptItemId`: a Workshop item of the mod whose ID is not in its
// steam_metadata.ini yet (0: none), written now.
[[nodiscard]] SaveOutcome saveMod(EditedMod& mod, const ModSettings& settings, StatusLine& ui,
                                  std::uint64_t keptItemId = 0);

// Ctrl+S: writes the settings files of the open mod as saveMod does,
// without leaving the editor; the status line says "Saved NAME" or, when a
// file could not be written, "Not saved: " and why.
[[nodiscard]] SaveOutcome saveWithoutLeaving(EditedMod& mod, const ModSettings& settings, StatusLine& ui,
                                             std::uint64_t keptItemId = 0);

// An import button: copies `source` into `mod` as asset `asset` (an index of
// kAssets), a Workshop-only row made a local mod first. The status line says
// what became of it: importStatusText.
[[nodiscard]] ImportResult importAsset(EditedMod& mod, std::size_t asset, const std::filesystem::path& source,
                                       StatusLine& ui);
// "Imported My Walk.png as walk.png", or "walk.png not imported: " and why.
std::string importStatusText(std::size_t asset, const std::filesystem::path& source, const ImportResult& result);
// Files imported by their names (dropped on a page): "Imported 2 files; not
// imported: dead.png; no asset is named: readme.txt". Names as the user sees
// them (UTF-8).
std::string importedFilesText(int imported, const std::vector<std::string>& notImported,
                              const std::vector<std::string>& unnamed);

// "Back": offers to save, then returns to the launch window. False when the
// editor stays open because the save failed.
[[nodiscard]] bool leaveEditor(FrontEnd& ui);

// Gives the open mod `modName` the name `newName` (UTF-8): its folder
// and its mods.txt line; `modName` follows. The name's mark and the asset
// boxes are brought up to date. A mods.txt that could not be updated is said
// on the status line (and given in `registry`). `workshopOnly`: the item of
// an opened Workshop-only row; when another local mod has taken its name,
// nothing is renamed (the status line says why): that folder is the other
// mod's. Renamed, such a row is a local mod of its new name.
[[nodiscard]] RenameResult renameMod(const std::filesystem::path& modsFolder, std::string& modName,
                                     const std::string& newName, FrontEnd& ui,
                                     const WorkshopItem* workshopOnly = nullptr, ModsTxtResult* registry = nullptr);

struct DeleteOutcome {
    bool confirmed = false;  // false: the user kept the mod, nothing changed
    // Why the mod folder is still there (code 145: a file kept it); nothing
    // when it went, or for a row without local copy.
    std::optional<Failure> folderFailure;
    // Why the row's item (ID above 0) is still on the Workshop, though it was to go.
    std::optional<Failure> workshopFailure;
    bool localOnly = false;    // Steam was away and the user chose to delete only the local copy
    std::string stopText;      // why nothing was deleted, when Steam was away (UTF-8)
    std::string statusText;    // the text of the "Delete Status" box
    std::string folderText;    // what happened to the mod folder; empty for a row without local copy
    std::string workshopText;  // what happened to the Workshop item; empty for a mod never uploaded
    ModsTxtResult registry;    // the removal of the mods.txt line
    bool ok() const { return confirmed && !folderFailure && !workshopFailure; }
};
// Deletes the mod of `row`: its folder and mods.txt line when it has a
// local copy, then its Workshop item. When the row has an item and Steam
// does not answer, nothing is deleted before the user has agreed that only
// the local copy goes.
[[nodiscard]] DeleteOutcome deleteMod(steam::Connection& steam, const std::filesystem::path& modsFolder,
                                      const ModRow& row, FrontEnd& ui);

// The question before anything is deleted, naming the row's mod (and its
// item): "This will remove the mod \"Plume\" (Workshop item 42) completely
// from Steam and locally. Are you sure?" (UTF-8).
std::string deleteQuestion(const ModRow& row);
// The question asked then, and the refusal for a row that has nothing but
// its item (UTF-8).
std::string deleteLocalOnlyQuestion(std::uint64_t itemId);
std::string cannotDeleteWorkshopItemText(std::uint64_t itemId);

enum class ExportEnd {
    Exported,
    MissingFields,  // the export check failed; nothing copied
    NotChosen,      // no destination chosen
    NotAFolder,     // the destination is no folder
    Declined,       // the user declined to replace the files of an earlier export
    Failed,         // the copy failed
};
struct ExportOutcome {
    ExportEnd result = ExportEnd::NotChosen;
    ValidationResult checks;
    std::filesystem::path target;      // the folder that the export makes
    std::optional<Failure> failure;    // why the copy failed (its code; 1223: declined)
    std::vector<std::string> leftOut;  // entries not copied (links)
    std::string leftOutText;           // "Not exported (links are not copied): ..."; empty when none
    bool ok() const { return result == ExportEnd::Exported; }
};
// Export of the mod `mod`, holding `settings`, into a folder that the user
// chooses: the export check, then the copy. With `settingsIntoCopy` (the
// editor, whose values may be newer than the last save) the copy's settings
// files hold `settings`; the mod folder itself is never written. Without it
// (the command line, whose values are the files) the folder is copied as it
// is. A Workshop-only row whose name another local mod has taken copies
// nothing of that mod (Failed, the reason in `failure`).
[[nodiscard]] ExportOutcome exportMod(const EditedMod& mod, const ModSettings& settings, FrontEnd& ui,
                                      bool settingsIntoCopy = true);

enum class UploadEnd {
    NotConfirmed,
    NameTaken,  // a Workshop-only row whose name another local mod has taken
    SteamNotRunning,
    MissingFields,
    TextsTooLong,
    SaveFailed,
    Finished
};

// What the user chose for an upload besides the mod's values.
struct UploadChoices {
    // Entry of the visibility list; -1 keeps the visibility of an existing
    // item (a new item is then hidden).
    int visibility = 0;
    // The mod was opened to be edited: an item it has is updated (else a
    // new one is created).
    bool modEdit = false;
    // A Workshop item of the mod whose ID is not in its steam_metadata.ini
    // yet (0: none): its save writes it, and the upload updates that item.
    std::uint64_t keptItemId = 0;
};

struct UploadOutcome {
    UploadEnd end = UploadEnd::NotConfirmed;
    // Why the upload did not succeed: the refusal of an early end, the
    // save's failure, or Steam's (Finished). Nothing when it succeeded.
    std::optional<Failure> failure;
    ValidationResult checks;            // the upload check
    std::vector<TooLongText> tooLong;   // the fields Steam would refuse
    std::optional<SaveOutcome> saved;   // the save before the upload, once it ran
    std::string statusText;             // the final text of a Finished upload ("Successfully uploaded mod to Steam")
    PublishedFileId_t itemId = 0;       // the item created or updated (Finished)
    bool created = false;               // a new item was asked for
    bool itemLost = false;              // the update failed: the mod's item is gone or another account's
    std::string lostItemText;           // why, for people
    bool newItemDeclined = false;       // publishing as a new item was asked and answered No
    bool legalAgreementNeeded = false;  // Steam wants the Workshop legal agreement accepted
    // A new item whose ID could not be written into steam_metadata.ini: the
    // caller keeps it, and its next save writes it (0: none). The upload is
    // then no success, and the failure names the ID and the file.
    PublishedFileId_t unsavedItemId = 0;
    // The save that emptied the change notes after a successful upload that
    // sent some; nothing when there were none.
    std::optional<SaveOutcome> notesSaved;
    bool ok() const { return end == UploadEnd::Finished && !failure; }
};
// What the command line says when the notes were emptied.
inline constexpr std::string_view kChangeNotesEmptied = "Change notes sent; emptied for the next upload.";
// What an upload of `mod` holding `settings` sends (UTF-8, as Steam takes them).
UploadRequest uploadRequest(const EditedMod& mod, const ModSettings& settings, const UploadChoices& choices);
// "Upload to Steam" of `mod`, holding `settings`: the question, Steam, the
// upload check, the fields Steam would refuse, the save (a Workshop-only row
// made a local mod first), then the creation or update of its Workshop item;
// an update refused because the item is gone or another account's offers a
// new item. Every end before the save leaves the files as they were. After a
// successful upload the mod's change notes are emptied (and saved so), so
// that they are never sent twice.
[[nodiscard]] UploadOutcome uploadMod(steam::Connection& steam, EditedMod& mod, const ModSettings& settings,
                                      const UploadChoices& choices, FrontEnd& ui);

}  // namespace rookvale::app
