#pragma once
// The editor's one window. What a run knows lives in its EditorSession; the
// panels and pages own their controls (LaunchPanel, StatusStrip,
// ConfigurationPanel with ConfigurationPage, AssetPage for the Sprites and
// Sounds pages, SteamPage and OtherPage; the Configuration page also the
// description slots and the mod name box's text when it got the focus). Each
// specified handler and operation is a thin call into a page, the session and
// the use cases of app/, which hold the rules.
//
// The methods are defined in window/, one file per group of controls or
// commands (the README's map lists them):
//   MyForm.cpp                 construction, the frame, the configuration
//                              panel's pages filled and wired on first use
//   MyForm_launch_window.cpp   status line, launch check, mod list, Quit
//   MyForm_commands.cpp        Create New Mod, Edit Mod, Back, Delete Mod
//   MyForm_pages.cpp           the pages filled in their order, the tooltips
//   MyForm_descriptions.cpp    the description list's handlers
//   MyForm_hp.cpp              the HP coupling's handlers
//   MyForm_validation.cpp      hasErrors, hasErrorsExport and their marks
//   MyForm_mod_name.cpp        the mod name box's handlers and renaming
//   MyForm_assets.cpp          the imports the asset rows ask for (their
//                              buttons, files dropped) and the asset checks
//   MyForm_export.cpp          Export
//   MyForm_settings_files.cpp  saveIni, the controls' values as settings
//   MyForm_save_shortcut.cpp   Ctrl+S, saving without leaving the editor
//   MyForm_workshop.cpp        Upload to Steam, the Workshop listing and
//                              the Workshop step of Delete Mod
//   MyForm_mods_folder.cpp     the mods folder in use: shown, opened, switched
// The commands' steps themselves are the use cases of app/use_cases.h.
#include <QList>
#include <QStringList>
#include <QWidget>
#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/mods_folder.h"
#include "app/publishing.h"
#include "app/use_cases.h"
#include "app/workshop_listing.h"
#include "base/mod_settings.h"
#include "config/loader.h"
#include "editor/validation.h"
#include "storage/mod_folder.h"
#include "window/ConfigurationPanel.h"
#include "window/Dialogs.h"
#include "window/EditorSession.h"
#include "window/FontCell.h"

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QStatusBar;
class QTabWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace Project1 {

class AssetRows;
class LaunchPanel;
class StatusStrip;
class ErrorProvider;

class MyForm : public QWidget {
    Q_OBJECT

public:
    // `dialogs` answers message boxes and file dialogs; the desktop's own
    // dialogs when none is given. The launch check runs before this returns.
    // Starts finding the mods folder for `environment` and reading its mod
    // list on a second thread, for the first window made; called before the
    // application object exists, it overlaps the search and the reading with
    // the application's start. A window working in that environment takes
    // the folder found and then the rows read; any other finds and reads its
    // own.
    static void readModListEarly(const rookvale::locate::Environment& environment);
    // When the first launch check asks Steam: at once, before the
    // constructor returns, or once the window can be shown (the program
    // shows it first, so that a slow Steam never leaves the user without a
    // window).
    enum class FirstListing { Now, AfterShow };
    // `run`: what the program set up as it started (the environment read, the
    // Steam connection); without it the window's session makes its own.
    explicit MyForm(Dialogs* dialogs = nullptr, QWidget* parent = nullptr, FirstListing first = FirstListing::Now,
                    const RunSetup* run = nullptr);
    ~MyForm() override;

    // What the run knows: the mods folder, the open mod, the Workshop, Steam.
    EditorSession& session() { return *session_; }
    const EditorSession& session() const { return *session_; }
    static constexpr const char* kRootFolder = "Rookvale/mods";
    std::filesystem::path modsFolder() const;  // the folder in use
    std::filesystem::path modFolder() const;   // the folder of the open mod

    // ---- Start-up, status, launch window (MyForm_launch_window.cpp) --------
    void SetStatus(const std::string& text);  // UTF-8
    void SetStatus(const QString& text);
    void checkLaunchSuccess();
    void checkFolders();
    // The rows of the mod list for the mods folder's scan.
    static QList<QTreeWidgetItem*> scannedRows(const std::filesystem::path& modsFolder);
    void listView_mods_SelectedIndexChanged();
    void button_quit_Click();
    // F5: empties the mod list and runs the launch check again.
    void rescanModList();

    // ---- Mod commands (MyForm_commands.cpp) -------------------------------
    void button_create_new_mod_Click();
    void button_edit_mod1_Click();
    void button_back_Click();
    void button_delete_mod_Click();

    // ---- Workshop (MyForm_workshop.cpp) ------------------------------
    void button_save_changes_Click();
    // The Workshop listing of the launch check: merges the user's items behind
    // the first `scannedRows` rows, or disables "Upload to Steam"; a listing
    // that failed is noted beside the status line.
    void listWorkshopItems(int scannedRows);
    // "Upload to Steam" usable while Steam answers; its tooltip says why not.
    void showSteamAvailability();

    // ---- Editor (MyForm_descriptions.cpp, MyForm_hp.cpp, MyForm_validation.cpp)
    // The Configuration page's events; the page runs the rules.
    void comboBox_descriptions_SelectedIndexChanged();
    void textBox_character_description_LostFocus();
    void button_add_description_Click();
    void button_remove_description_Click();
    void numeric_hp_ValueChanged();
    void numericUpDown2_ValueChanged();
    bool hasErrors();
    bool hasErrorsExport();
    // Sets or clears each check's error mark, then brings the first empty
    // listed description into view; true when a check failed.
    bool showCheckResults(const rookvale::ValidationResult& result);
    // The control that holds a checked field (`asset`: the asset of
    // Field::Asset).
    QWidget* fieldControl(rookvale::Field field, std::size_t asset = 0) const;

    // ---- Asset files (MyForm_assets.cpp) -----------------------------------
    // The 23 import buttons share this one operation; `asset` indexes kAssets
    // (whose rows also name each button's click handler). The pages' asset
    // rows (AssetPage, SteamPage's preview) own the boxes and buttons.
    void importAsset(std::size_t asset);
    // The import's steps after the dialog, for the file `file`: copies it,
    // then the asset's row shows it or marks the reason; true when copied.
    // One file dropped on an asset's row is imported so too.
    bool importAssetFrom(std::size_t asset, const QString& file);
    // Files dropped on the Sprites or Sounds page: each imported as the asset
    // whose file name it carries; the status line says how many were taken,
    // which failed and which names matched no asset (`remote`: links to
    // elsewhere).
    void importDroppedFiles(const QStringList& files, const QStringList& remote);
    void checkImageFilesOfMod();
    // Empties the boxes of one kind of asset, then shows the files present
    // and clears the marks of the images found.
    void showAssetFiles(rookvale::AssetKind kind, const rookvale::AssetPresence& present);

    // ---- Naming and export (MyForm_mod_name.cpp, MyForm_export.cpp) -------
    void textBox_mod_name_KeyPress(QChar dropped);  // a typed character the box dropped: said
    void textBox_mod_name_GotFocus();
    void textBox_mod_name_LostFocus();
    void button_save_locally_Click();

    // ---- Settings files (MyForm_settings_files.cpp) -----------------------
    // Writes both files; false (after telling the user) when one could not
    // be written.
    bool saveIni();
    void showLoadedMod(const rookvale::LoadedMod& loaded);  // the controls filled from loaded values
    rookvale::ModSettings collectSettings() const;          // the controls' values as plain values
    // Whether the editor holds values not saved yet; true for a new mod before its first save.
    bool editorChanged() const;

    // ---- The mods folder in use (MyForm_mods_folder.cpp) --------------------
    // The game's folder (its Proton prefix when it runs through Steam's
    // Proton), ROOKVALE_MODS_DIR, or the one chosen through the status
    // strip's button, which shows it and offers the others.
    void takeModsFolderChoice(rookvale::locate::ModsFolderChoice choice);
    void useModsFolder(const std::optional<rookvale::locate::Candidate>& candidate);  // nothing: the game's folder
    void tellPassedOverChoices();  // an explicit choice that names no folder
    void showModsFolder();         // the button's text and tooltip
    void modsFolderMenu_AboutToShow();

    // ---- Additions for modders, one file each ------------------------------
    // Ctrl+S (MyForm_save_shortcut.cpp): saves the open mod as "Back" with
    // "Yes" does, without leaving the editor, and says so on the status line.
    void saveInPlace();

    // ---- The frame: the two panels above the status strip ------------------
    // Each panel owns its controls and shows what it is told.
    ConfigurationPanel& configurationPanel() const { return *panel_configuration; }
    LaunchPanel& launchPanel() const { return *panel_launch_window; }
    StatusStrip& statusStrip() const { return *statusStrip1; }
    ErrorProvider& marks() const { return *errorProvider; }
    FileDialogSettings import_image;
    FileDialogSettings import_sound;

    Dialogs& dialogs() { return *dialogs_; }
    // The cell of the window's font, which every fixed position and size
    // scales with; taken when the window is built.
    const FontCell& fontCell() const { return fontCell_; }
    // The window's fixed client size for the font cell `cell`.
    static QSize clientSize(const FontCell& cell);
    // Builds the configuration panel's controls when first needed (opening a
    // mod does); they keep their names, order and settings.
    void ensureConfigurationPanel();
    // The first time the editor is shown: once the mod is shown, the window
    // grows to show its pages whole where the style draws them taller than
    // designed, within the screen's free area.
    void fitEditorOnce();

protected:
    // Closing the window with a mod open asks "Save changes?" as "Back"
    // does, with Cancel to stay; the launch window closes at once.
    void closeEvent(QCloseEvent* event) override;

private:
    void InitializeComponent();  // frame: panels, tab control, bottom rows, status strip
    void openAtDesignedSize();   // the designed size for the font, within the screen
    QSize roomOnScreen() const;  // the screen's free area less the window's frame
    void fitToEditor();          // grows to what the editor's pages need, within the room
    void buildEditorPages();     // the controls of the five tab pages (MyForm_pages.cpp)
    // Event wiring, each in the file of its controls' handlers.
    void wireDescriptionControls();
    void wireHpFields();
    void wireFileTextBoxes();  // the marks of characters saved as "?" (MyForm_validation.cpp)
    void wireAssetButtons();   // the asset rows' imports (MyForm_assets.cpp)
    // The pages' asset rows, once the pages are built; the box of `asset`.
    std::vector<AssetRows*> assetRows() const;
    QLineEdit* assetBox(std::size_t asset) const;
    void wireModNameBox();
    void buildModsFolderButton();  // the status strip's mods folder button (MyForm_mods_folder.cpp)

    ConfigurationPanel* panel_configuration = nullptr;  // the pages and Back / Upload / Export
    LaunchPanel* panel_launch_window = nullptr;         // the mod list and its commands
    StatusStrip* statusStrip1 = nullptr;                // the status line, the upload's progress, the mods folder
    ErrorProvider* errorProvider = nullptr;             // the marks beside the controls
    std::unique_ptr<Dialogs> ownDialogs_;
    FontCell fontCell_;
    bool editorFitted_ = false;  // fitEditorOnce has run
    EditorSession* session_ = nullptr;
    // The launch check's Workshop step and "Ready", after the scan.
    void finishLaunchCheck(int scannedRows);
    FirstListing firstListing_ = FirstListing::Now;

    // The list's rows, read while the window was built; the first launch
    // check shows them.
    QList<QTreeWidgetItem*> firstScan_;
    QList<QTreeWidgetItem*> takeReadAheadRows();  // the rows read ahead, once
    Dialogs* dialogs_ = nullptr;
};

}  // namespace Project1
