// Construction and the frame of the window: its panels, the tab control, the
// rows of buttons, the mod list's columns, the status strip; the pages filled
// and wired on first use.
#include "window/MyForm.h"

#include <QBoxLayout>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QShortcut>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <future>
#include <string>
#include <thread>
#include <utility>

#include "app/modlist.h"
#include "window/AppIcon.h"
#include "window/ConfigurationPage.h"
#include "window/ConfigurationPanel.h"
#include "window/ErrorProvider.h"
#include "window/LaunchPanel.h"
#include "window/StatusStrip.h"

namespace Project1 {
namespace {

// Client area and the places of the frame's controls, in pixels of the
// 6 x 13 font cell they are drawn for (FontCell scales them).
constexpr int kClientWidth = 764;
constexpr int kClientHeight = 437;
constexpr int kPanelHeight = 415;

// The mod list read ahead by readModListEarly, for the mods folder it read.
struct EarlyModList {
    std::filesystem::path modsFolder;
    QList<QTreeWidgetItem*> rows;
};

// What readModListEarly started: the mods folder found for `environment`,
// then the rows read from it.
struct ReadAhead {
    rookvale::locate::Environment environment;
    std::future<rookvale::locate::ModsFolderChoice> choice;
    std::future<EarlyModList> list;
};

ReadAhead& readAhead() {
    static ReadAhead early;
    return early;
}

// The mods folder for `environment`: the one found ahead, when it was looked
// for in the same environment; else looked for now.
rookvale::locate::ModsFolderChoice firstModsFolderChoice(const rookvale::locate::Environment& environment) {
    ReadAhead& early = readAhead();
    if (early.choice.valid()) {
        rookvale::locate::ModsFolderChoice choice = early.choice.get();
        if (early.environment == environment) return choice;
    }
    return rookvale::app::findModsFolder(environment);
}

}  // namespace

QSize MyForm::clientSize(const FontCell& cell) { return cell.size(kClientWidth, kClientHeight); }

QSize MyForm::roomOnScreen() const {
    const QScreen* shown = screen();
    if (!shown) return QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    // Room left for the window's frame.
    return (shown->availableGeometry().size() - QSize(16, 48)).expandedTo(QSize(320, 240));
}

void MyForm::openAtDesignedSize() {
    const QSize size = clientSize(fontCell_).boundedTo(roomOnScreen());
    setMinimumSize(minimumSizeHint().boundedTo(size));
    resize(size);
}

void MyForm::fitEditorOnce() {
    if (std::exchange(editorFitted_, true)) return;
    // Once the mod is shown: its marks put icons on the tabs, which makes
    // the tab bar taller.
    QTimer::singleShot(0, this, [this] { fitToEditor(); });
}

void MyForm::fitToEditor() {
    // What the shown pages ask for (ConfigurationPanel: each page's whole
    // size), as the style draws them once polished.
    ensurePolished();
    layout()->invalidate();
    layout()->activate();
    const QSize fitted = size().expandedTo(sizeHint()).boundedTo(roomOnScreen().expandedTo(size()));
    if (fitted == size()) return;
    // Grown past the screen's edge, it is moved back onto the screen.
    const QRect frame(frameGeometry().topLeft(), fitted + frameGeometry().size() - size());
    resize(fitted);
    if (const QScreen* shown = screen(); shown && isVisible()) {
        const QRect free = shown->availableGeometry();
        const QPoint inside(std::max(free.left(), std::min(frame.left(), free.right() - frame.width() + 1)),
                            std::max(free.top(), std::min(frame.top(), free.bottom() - frame.height() + 1)));
        if (inside != frame.topLeft()) move(inside);
    }
}

void MyForm::readModListEarly(const rookvale::locate::Environment& environment) {
    ReadAhead& early = readAhead();
    std::promise<rookvale::locate::ModsFolderChoice> found;
    early.environment = environment;
    early.choice = found.get_future();
    // The window needs the folder as it is built, the rows only once it is.
    early.list = std::async(std::launch::async, [environment, found = std::move(found)]() mutable {
        rookvale::locate::ModsFolderChoice choice = rookvale::app::findModsFolder(environment);
        const std::filesystem::path folder = choice.chosen.folder;
        found.set_value(std::move(choice));
        return EarlyModList{folder, scannedRows(folder)};
    });
}

MyForm::MyForm(Dialogs* dialogs, QWidget* parent, FirstListing first, const RunSetup* run)
    : QWidget(parent), firstListing_(first) {
    if (!dialogs) {
        ownDialogs_ = std::make_unique<DesktopDialogs>();
        dialogs = ownDialogs_.get();
    }
    dialogs_ = dialogs;
    session_ = new EditorSession(run, this);

    takeModsFolderChoice(firstModsFolderChoice(session_->environment()));
    // Without a list read ahead (readModListEarly), the list is read here
    // while the font database, which the first text shown waits for, loads
    // on a second thread.
    if (!readAhead().list.valid()) {
        std::thread fontLoader([] { (void)QFontDatabase::families(); });
        firstScan_ = scannedRows(modsFolder());
        fontLoader.join();
    }

    InitializeComponent();
    checkLaunchSuccess();
    tellPassedOverChoices();
}

MyForm::~MyForm() { qDeleteAll(firstScan_); }

QList<QTreeWidgetItem*> MyForm::takeReadAheadRows() {
    if (readAhead().list.valid()) {
        // Read while the application started and the frame was built; for
        // the same folder only.
        EarlyModList early = readAhead().list.get();
        if (early.modsFolder == modsFolder()) return early.rows;
        qDeleteAll(early.rows);
    }
    return std::exchange(firstScan_, {});
}

// Without an application-data folder the mods folder sits at the root of the
// file system.
std::filesystem::path MyForm::modsFolder() const { return session_->modsFolder(); }
std::filesystem::path MyForm::modFolder() const { return session_->modFolder(); }

void MyForm::InitializeComponent() {
    setObjectName(QStringLiteral("MyForm"));
    setWindowTitle(QStringLiteral("Rookvale Character Editor v1.1"));
    setWindowIcon(applicationIcon());
    // No maximise box; minimise stays. The window opens at its designed size
    // for the font's cell, but never larger than the screen: the pages then
    // scroll, and the rows of buttons and the status strip stay in view.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    fontCell_ = FontCell(font());
    const FontCell& cell = fontCell_;
    auto* frame = new QVBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->setSpacing(0);

    // ---- Configuration panel: filled when a mod is first opened. ----
    panel_configuration = new ConfigurationPanel(cell, this);
    frame->addWidget(panel_configuration, 1);
    connect(panel_configuration, &ConfigurationPanel::backClicked, this, [this] { button_back_Click(); });
    connect(panel_configuration, &ConfigurationPanel::exportClicked, this, [this] { button_save_locally_Click(); });
    connect(panel_configuration, &ConfigurationPanel::uploadClicked, this, [this] { button_save_changes_Click(); });
    connect(panel_configuration, &ConfigurationPanel::saveRequested, this, [this] { saveInPlace(); });

    // ---- Launch window: the mod list and its commands. ----
    panel_launch_window = new LaunchPanel(cell, this);
    frame->addWidget(panel_launch_window, 1);
    connect(panel_launch_window, &LaunchPanel::createClicked, this, [this] { button_create_new_mod_Click(); });
    connect(panel_launch_window, &LaunchPanel::editClicked, this, [this] { button_edit_mod1_Click(); });
    connect(panel_launch_window, &LaunchPanel::deleteClicked, this, [this] { button_delete_mod_Click(); });
    connect(panel_launch_window, &LaunchPanel::quitClicked, this, [this] { button_quit_Click(); });
    connect(panel_launch_window, &LaunchPanel::selectionChanged, this,
            [this] { listView_mods_SelectedIndexChanged(); });
    connect(panel_launch_window, &LaunchPanel::rescanRequested, this, [this] { rescanModList(); });
    // ---- Status strip. ----
    statusStrip1 = new StatusStrip(cell, this);
    statusStrip1->setMinimumHeight(cell.y(kClientHeight - kPanelHeight));
    frame->addWidget(statusStrip1);
    connect(session_, &EditorSession::statusChanged, statusStrip1, &StatusStrip::setStatus);
    connect(session_, &EditorSession::steamChanged, this, [this] { showSteamAvailability(); });
    buildModsFolderButton();
    openAtDesignedSize();

    // ---- Components. ----
    errorProvider = new ErrorProvider(this);
    errorProvider->setObjectName(QStringLiteral("errorProvider"));
    // A keyboard user reaches a mark's reason by the marked control.
    connect(errorProvider, &ErrorProvider::markedControlFocused, this,
            [this](const QString& text) { SetStatus(text); });
    import_image =
        FileDialogSettings{QStringLiteral(".png File|*.png"), QStringLiteral("Please select .png image file")};
    import_sound =
        FileDialogSettings{QStringLiteral(".ogg File|*.ogg"), QStringLiteral("Please select .ogg sound file")};
}

void MyForm::ensureConfigurationPanel() {
    if (panel_configuration->built()) return;
    // Built on first use: a start with a long mod list shows the list
    // without waiting for the ~150 controls of the five pages.
    panel_configuration->build([this] { buildEditorPages(); });
    showSteamAvailability();

    wireDescriptionControls();
    wireHpFields();
    wireFileTextBoxes();
    wireAssetButtons();
    wireModNameBox();
    connect(panel_configuration->configurationPage(), &ConfigurationPage::statusNote, this,
            [this](const QString& note) { SetStatus(note); });

    // As every launch check leaves them.
    panel_configuration->configurationPage()->selectFirstWeaponAndAbility();
}

}  // namespace Project1
