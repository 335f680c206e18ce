#pragma once
// The editor's one window. It owns the state of a run and every control; the
// controls are the editor's data model. Each handler and operation is a thin
// adapter between the controls and the core library, which holds the rules.
//
// The methods are defined in window/, one file per group of controls or
// commands (the README's map lists them):
//   MyForm.cpp                 construction, the frame, the configuration
//                              panel's pages filled on first use, the event filter
//   MyForm_launch_window.cpp   status line, launch check, mod list, Quit
//   MyForm_commands.cpp        Create New Mod, Edit Mod, Back, Delete Mod
//   MyForm_pages.cpp           the controls of the Configuration, Sprites and
//                              Sounds pages (ConfigurationPanel, SteamPage and
//                              OtherPage own the rest)
//   MyForm_descriptions.cpp    the description list
//   MyForm_hp.cpp              the HP coupling
//   MyForm_validation.cpp      hasErrors, hasErrorsExport and their marks
//   MyForm_mod_name.cpp        the mod name box and renaming
//   MyForm_assets.cpp          the import buttons and asset checks
//   MyForm_export.cpp          Export
//   MyForm_settings_files.cpp  saveIni, the controls' values as settings
//   MyForm_save_shortcut.cpp   Ctrl+S, saving without leaving the editor
//   MyForm_dragdrop.cpp        files dropped on asset rows and pages
//   MyForm_image_tooltips.cpp  the image in an image box's tooltip
//   MyForm_workshop.cpp        Upload to Steam, the Workshop listing and
//                              the Workshop step of Delete Mod
//   MyForm_mods_folder.cpp     the mods folder in use: shown, opened, switched
// The commands' steps themselves are the use cases of app/use_cases.h.
#include <QList>
#include <QWidget>
#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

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

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QStatusBar;
class QTabWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace Project1 {

class DecimalSpinBox;
class LaunchPanel;
class StatusStrip;
class ErrorProvider;

class MyForm : public QWidget {
    Q_OBJECT

public:
    // `dialogs` answers message boxes and file dialogs; the desktop's own
    // dialogs when none is given. The launch check runs before this returns.
    // Starts reading the mod list of the mods folder on a second thread, for
    // the first window made; called before the application object exists, it
    // overlaps the reading with the application's start.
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
    QString tempModName;  // mod name box text when it got the focus
    QString description1, description2, description3, description4, description5;
    std::int32_t previousDescriptionIndex = 0;
    std::filesystem::path modsFolder() const;  // the folder in use
    std::filesystem::path modFolder() const;   // the folder of the open mod
    QString& descriptionSlot(int position);    // 0 -> description1 ... 4 -> description5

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
    // Enables "+" below five description entries and "-" above one; the
    // loader calls it after rebuilding the list.
    void updateDescriptionButtons();

    // ---- Asset files (MyForm_assets.cpp) -----------------------------------
    // The 23 import buttons share this one operation; `asset` indexes kAssets
    // (whose rows also name each button's click handler).
    void importAsset(std::size_t asset);
    // The import's steps after the dialog, for the file `file`: shows it in
    // the asset's box, copies it, sets or clears the mark; true when copied.
    bool importAssetFrom(std::size_t asset, const QString& file);
    void checkImageFilesOfMod();
    // Empties the boxes of one kind of asset, then shows the files present
    // and clears the marks of the images found.
    void showAssetFiles(rookvale::AssetKind kind, const rookvale::AssetPresence& present);

    // ---- Naming and export (MyForm_mod_name.cpp, MyForm_export.cpp) -------
    bool textBox_mod_name_KeyPress(QChar typed);  // true when the key press is handled (dropped)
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

    // ---- Controls: frame (Part of the window layout) ----------------------
    ConfigurationPanel* panel_configuration = nullptr;  // the pages and Back / Upload / Export
    LaunchPanel* panel_launch_window = nullptr;         // the mod list and its commands
    StatusStrip* statusStrip1 = nullptr;                // the status line, the upload's progress, the mods folder
    ErrorProvider* errorProvider = nullptr;
    FileDialogSettings import_image;
    FileDialogSettings import_sound;

    // ---- Controls: Configuration page --------------------------------------
    QLineEdit* textBox_mod_name = nullptr;
    QLineEdit* textBox_character_name = nullptr;
    QComboBox* comboBox_descriptions = nullptr;
    QPushButton* button_add_description = nullptr;
    QPushButton* button_remove_description = nullptr;
    QPlainTextEdit* textBox_character_description = nullptr;
    QComboBox* comboBox_weapons = nullptr;
    QComboBox* comboBox_abilities = nullptr;
    QGroupBox* groupBox1 = nullptr;
    DecimalSpinBox* numeric_hp = nullptr;
    DecimalSpinBox* numeric_max_hp = nullptr;
    DecimalSpinBox* numeric_coins = nullptr;
    DecimalSpinBox* numeric_keys = nullptr;
    DecimalSpinBox* numeric_hearts = nullptr;
    DecimalSpinBox* numeric_items = nullptr;
    DecimalSpinBox* numeric_artefacts = nullptr;
    DecimalSpinBox* numeric_abilities = nullptr;
    DecimalSpinBox* numeric_cooldown = nullptr;
    DecimalSpinBox* numeric_shop_price = nullptr;
    DecimalSpinBox* numeric_reload = nullptr;
    DecimalSpinBox* numeric_range = nullptr;
    DecimalSpinBox* numeric_damage = nullptr;
    DecimalSpinBox* numeric_speed = nullptr;
    DecimalSpinBox* numeric_invincibility = nullptr;
    std::array<DecimalSpinBox*, rookvale::kNumericCount> numericFields{};  // indexed by rookvale::Numeric

    // ---- Controls: asset rows (Sprites, Sounds and the Steam page's preview)
    QLineEdit* textBox_image_preview = nullptr;
    QLineEdit* textBox_image_dead = nullptr;
    QLineEdit* textBox_image_frozen = nullptr;
    QLineEdit* textBox_image_hit = nullptr;
    QLineEdit* textBox_image_idle = nullptr;
    QLineEdit* textBox_image_idle_skull = nullptr;
    QLineEdit* textBox_image_jump = nullptr;
    QLineEdit* textBox_image_jump_ingame = nullptr;
    QLineEdit* textBox_image_menu = nullptr;
    QLineEdit* textBox_image_slide = nullptr;
    QLineEdit* textBox_image_slide_skull = nullptr;
    QLineEdit* textBox_image_tournament = nullptr;
    QLineEdit* textBox_image_walk = nullptr;
    QLineEdit* textBox_image_walk_skull = nullptr;
    QLineEdit* textBox_sound_die = nullptr;
    QLineEdit* textBox_enter_through = nullptr;
    QLineEdit* textBox_sound_hit1 = nullptr;
    QLineEdit* textBox_sound_hit2 = nullptr;
    QLineEdit* textBox_sound_hit3 = nullptr;
    QLineEdit* textBox_sound_jumps_out = nullptr;
    QLineEdit* textBox_sound_lands_to = nullptr;
    QLineEdit* textBox_sound_menu_ready = nullptr;
    QLineEdit* textBox_sound_menu_switch = nullptr;
    QPushButton* button_image_preview = nullptr;
    QPushButton* button_image_dead = nullptr;
    QPushButton* button_image_frozen = nullptr;
    QPushButton* button_image_hit = nullptr;
    QPushButton* button_image_idle = nullptr;
    QPushButton* button_image_idle_skull = nullptr;
    QPushButton* button_image_jump = nullptr;
    QPushButton* button_image_jump_ingame = nullptr;
    QPushButton* button_image_menu = nullptr;
    QPushButton* button_image_slide = nullptr;
    QPushButton* button_image_slide_skull = nullptr;
    QPushButton* button_image_tournament = nullptr;
    QPushButton* button_image_walk = nullptr;
    QPushButton* button_image_walk_skull = nullptr;
    QPushButton* button_import_die = nullptr;
    QPushButton* button_import_enter = nullptr;
    QPushButton* button_import_hit1 = nullptr;
    QPushButton* button_import_hit2 = nullptr;
    QPushButton* button_import_hit3 = nullptr;
    QPushButton* button_jump_out = nullptr;
    QPushButton* button_land_to = nullptr;
    QPushButton* button_menu_ready = nullptr;
    QPushButton* button_menu_switch = nullptr;
    std::array<QLineEdit*, 23> assetBoxes{};      // indexed like rookvale::kAssets
    std::array<QPushButton*, 23> assetButtons{};  // indexed like rookvale::kAssets

    // ---- Controls: Steam and Other pages -----------------------------------

    Dialogs& dialogs() { return *dialogs_; }
    // The cell of the window's font, which every fixed position and size
    // scales with; taken when the window is built.
    const FontCell& fontCell() const { return fontCell_; }
    // The window's fixed client size for the font cell `cell`.
    static QSize clientSize(const FontCell& cell);
    // Builds the configuration panel's controls when first needed (opening a
    // mod does); they keep their names, order and settings.
    void ensureConfigurationPanel();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Closing the window with a mod open asks "Save changes?" as "Back"
    // does, with Cancel to stay; the launch window closes at once.
    void closeEvent(QCloseEvent* event) override;

private:
    void InitializeComponent();  // frame: panels, tab control, bottom rows, status strip
    void openAtDesignedSize();   // the designed size for the font, within the screen
    void buildEditorPages();     // the controls of the five tab pages (MyForm_pages.cpp)
    // Event wiring, each in the file of its controls' handlers.
    void wireDescriptionControls();
    void wireHpFields();
    void wireFileTextBoxes();  // the marks of characters saved as "?" (MyForm_validation.cpp)
    void wireAssetButtons();
    void wireModNameBox();
    // The events of watched controls (eventFilter hands them on).
    void descriptionBoxEvent(QEvent* event);  // leaving the description box
    bool modNameBoxEvent(QEvent* event);      // typing filter, focus in and out
    void wireDropTargets();                   // files dropped on assets and pages (MyForm_dragdrop.cpp)
    void wireImageToolTips();                 // pictures in the image boxes' tooltips (MyForm_image_tooltips.cpp)
    void buildModsFolderButton();             // the status strip's mods folder button (MyForm_mods_folder.cpp)

    std::unique_ptr<Dialogs> ownDialogs_;
    FontCell fontCell_;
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
