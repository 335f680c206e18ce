#pragma once
// What differs between the two front ends while a command runs. The use cases
// (use_cases.h) run each command's steps in their order and call these where
// the window shows or asks something; the command line shows nothing and
// answers the questions from its options.
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/publishing.h"
#include "base/assets.h"
#include "config/loader.h"
#include "editor/validation.h"
#include "storage/mod_folder.h"
#include "workshop/steam_wait.h"

namespace rookvale::app {

enum class Question {
    DeleteMod,              // before "Delete Mod" removes anything; No is the safe answer
    DeleteLocalOnly,        // Steam is away: delete only the local copy, keeping the item? No is the safe answer
    SaveChanges,            // "Back": save the editor's values? It must be answered.
    ReplaceExportedFiles,   // the export's destination holds the mod's folder already
    DownloadWorkshopItem,   // "Edit Mod" on a Workshop-only row: fetch the item's files first?
    DownloadUnderFreeName,  // its name is another local mod's: fetch the item's files under a free name?
    Upload,                 // "Upload to Steam": what the upload will do; No stops it
    PublishAsNewItem,       // the mod's item is gone or another account's: publish a new one?
};

// A command's outcome as the window shows it: a box with OK and the warning
// icon.
struct Report {
    std::string_view caption;  // "Export Status", "Delete Status", ...
    std::string text;          // UTF-8
    std::string details = {};  // UTF-8: why a command failed, shown on demand; may be empty
};

// Questions to the user.
class Questions {
public:
    virtual ~Questions() = default;
    // `text` is the question (UTF-8); true for Yes.
    virtual bool ask(Question question, std::string_view text) = 0;
    // The folder to export into; nothing when the user declines.
    virtual std::optional<std::filesystem::path> chooseExportFolder() = 0;
};

// What the user is told while and after a command runs.
class StatusLine {
public:
    virtual ~StatusLine() = default;
    virtual void setStatus(std::string_view text);  // UTF-8
    virtual void report(const Report& report);
    // Where the diagnostic lines of the storage go ("Error: coudn't open
    // file"); standard error unless a front end says otherwise.
    virtual std::ostream& diagnostics();
};

// The window's panels and controls, the editor's data model. The command
// line has none: every step does nothing there.
class Screen {
public:
    virtual ~Screen() = default;
    // Shows the configuration panel on its first page for `modName` (the name
    // in the mod name box, its mark cleared) and hides the launch window.
    virtual void openEditor(const std::string& modName, bool newMod);
    // The visibility box at `entry` ("Hidden", "Friends only", "Public").
    virtual void selectVisibility(int entry);
    virtual void showSettings(const LoadedMod& loaded);
    virtual void showAssets(AssetKind kind, const AssetPresence& present);
    virtual void showWorkshopId(std::uint64_t id);
    virtual void showChecks(const ValidationResult& checks);
    // Marks the fields Steam would refuse; empty: clears those marks only.
    virtual void showSteamLimits(const std::vector<TooLongText>& fields);
    virtual void showNameMark(std::string_view mark);
    // The change notes box emptied: its notes went with an upload.
    virtual void showChangeNotesEmptied();
    // Writes the editor's values into the open mod (telling the user when a
    // file could not be written); false then. The command line keeps its
    // values on disk, so there is nothing to write.
    virtual bool saveEditor();
    // Whether the editor holds values that were not saved since the mod was
    // opened or last saved; true when that is not known.
    virtual bool editorChanged();
    // The values the editor shows now are those of the opened mod: from here
    // on only a change makes editorChanged true.
    virtual void keepAsOpened();
    virtual void setEditorEnabled(bool enabled);
    // Hides the configuration panel and shows the launch window.
    virtual void closeEditor();
    // Keeps the mod list and the commands on it from changing while a
    // command runs; unlocking leaves "Edit Mod" and "Delete Mod" disabled
    // until a row is selected again.
    virtual void lockModList();
    virtual void unlockModList();
    // Empties the mod list and runs the launch check.
    virtual void reloadModList();
    // The window asks the system for its application-data folder once more
    // before it creates a mod folder in it.
    virtual bool modsFolderUsable();
};

// While a command waits for Steam (WaitFrontEnd: repainting, progress).
class SteamWait : public WaitFrontEnd {
public:
    // The bounds of the wait; a call silent for 30 s has failed.
    virtual WaitOptions waitOptions() const { return {}; }
};

class FrontEnd : public Questions, public StatusLine, public Screen, public SteamWait {};

}  // namespace rookvale::app
