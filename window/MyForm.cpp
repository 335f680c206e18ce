// Construction and the frame of the window: its panels, the tab control, the
// rows of buttons, the mod list's columns, the status strip; the event filter
// that hands each watched control's events on.
#include "window/MyForm.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QEvent>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QShortcut>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QTreeWidget>
#include <algorithm>
#include <future>
#include <thread>
#include <utility>

#include "app/modlist.h"
#include "window/AppIcon.h"
#include "window/ErrorProvider.h"

namespace Project1 {
namespace {

// Client area and the places of the frame's controls, in pixels of the
// 6 x 13 font cell they are drawn for (FontCell scales them).
constexpr int kClientWidth = 764;
constexpr int kClientHeight = 437;
constexpr int kPanelHeight = 415;
constexpr int kButtonWidth = 150;
constexpr int kButtonHeight = 45;
constexpr int kTopMargin = 5;

// The list's columns; the fifth holds the Workshop item ID and is never shown.
struct Column {
    const char* header;
    int width;
};
constexpr Column kColumns[] = {{"Mod Name", 171}, {"On Steam", 82}, {"Local copy", 66}, {"Error", 420}};
constexpr int kIdColumn = 4;

// A bottom-row button: the designed size where the window has room for it
// (larger where its text needs more), no smaller than its text where not.
class RowButton final : public QPushButton {
public:
    RowButton(const QString& text, QSize designed, QWidget* parent) : QPushButton(text, parent), designed_(designed) {
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override { return designed_.expandedTo(QPushButton::sizeHint()); }
    QSize minimumSizeHint() const override { return {QPushButton::sizeHint().width(), sizeHint().height()}; }

private:
    QSize designed_;
};

QPushButton* makeButton(QWidget* panel, const FontCell& cell, const char* name, const char* text) {
    auto* button = new RowButton(QString::fromLatin1(text), cell.size(kButtonWidth, kButtonHeight), panel);
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

// Alt+`key` clicks `button` while its panel is shown, leaving its text as it is.
void altShortcut(QPushButton* button, QWidget* panel, Qt::Key key) {
    auto* shortcut = new QShortcut(QKeySequence(Qt::ALT | key), panel);
    shortcut->setObjectName(button->objectName() + QStringLiteral("_shortcut"));
    shortcut->setContext(Qt::WindowShortcut);
    QObject::connect(shortcut, &QShortcut::activated, button, [button] {
        if (button->isVisible() && button->isEnabled()) button->animateClick();
    });
}

// A row of buttons at the foot of a panel; null entries are stretches.
QHBoxLayout* buttonRow(const FontCell& cell, std::initializer_list<QWidget*> buttons) {
    auto* row = new QHBoxLayout;
    row->setSpacing(cell.x(6));
    for (QWidget* button : buttons) {
        if (button)
            row->addWidget(button);
        else
            row->addStretch(1);
    }
    return row;
}

// A panel's column: its main control above its row of buttons.
QVBoxLayout* panelColumn(const FontCell& cell, QWidget* panel) {
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(cell.x(5), cell.y(kTopMargin), cell.x(5), cell.y(4));
    column->setSpacing(cell.y(5));
    return column;
}

// A tab page; where the window is too small for it, it scrolls.
QWidget* makePage(QTabWidget* tabs, const char* name) {
    auto* page = new QWidget;
    page->setObjectName(QString::fromLatin1(name));
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QString::fromLatin1(name) + QStringLiteral("_scroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFocusPolicy(Qt::NoFocus);  // Tab goes through the page, not to its scrolling
    scroll->setWidget(page);
    // The page's own background, not the scroll area's.
    scroll->viewport()->setAutoFillBackground(false);
    page->setAutoFillBackground(false);
    tabs->addTab(scroll, QString::fromLatin1(name));
    return page;
}

// The mod list read ahead by readModListEarly, for the mods folder it read.
struct EarlyModList {
    std::filesystem::path modsFolder;
    QList<QTreeWidgetItem*> rows;
};

std::future<EarlyModList>& earlyModList() {
    static std::future<EarlyModList> list;
    return list;
}

}  // namespace

QSize MyForm::clientSize(const FontCell& cell) { return cell.size(kClientWidth, kClientHeight); }

void MyForm::openAtDesignedSize() {
    QSize size = clientSize(fontCell_);
    // Within the screen's free area, room left for the window's frame.
    if (const QScreen* shown = screen()) {
        const QSize room = shown->availableGeometry().size() - QSize(16, 48);
        size = size.boundedTo(room.expandedTo(QSize(320, 240)));
    }
    setMinimumSize(minimumSizeHint().boundedTo(size));
    resize(size);
}

void MyForm::readModListEarly() {
    earlyModList() = std::async(std::launch::async, [] {
        const std::filesystem::path folder = rookvale::app::findModsFolder().chosen.folder;
        return EarlyModList{folder, scannedRows(folder)};
    });
}

MyForm::MyForm(Dialogs* dialogs, QWidget* parent, FirstListing first) : QWidget(parent), firstListing_(first) {
    if (!dialogs) {
        ownDialogs_ = std::make_unique<DesktopDialogs>();
        dialogs = ownDialogs_.get();
    }
    dialogs_ = dialogs;
    session_ = new EditorSession(this);

    takeModsFolderChoice(rookvale::app::findModsFolder());
    // Without a list read ahead (readModListEarly), the list is read here
    // while the font configuration, which the first text shown waits for,
    // loads on a second thread.
    if (!earlyModList().valid()) {
        std::thread fontLoader([] { (void)QFontDatabase::families(); });
        firstScan_ = scannedRows(modsFolder());
        fontLoader.join();
    }

    InitializeComponent();
    tempModName = QString();
    for (int slot = 0; slot < 5; ++slot) descriptionSlot(slot).clear();
    checkLaunchSuccess();
    tellPassedOverChoices();
}

MyForm::~MyForm() { qDeleteAll(firstScan_); }

QList<QTreeWidgetItem*> MyForm::takeReadAheadRows() {
    if (earlyModList().valid()) {
        // Read while the application started and the frame was built; for
        // the same folder only.
        EarlyModList early = earlyModList().get();
        if (early.modsFolder == modsFolder()) return early.rows;
        qDeleteAll(early.rows);
    }
    return std::exchange(firstScan_, {});
}

// Without an application-data folder the mods folder sits at the root of the
// file system.
std::filesystem::path MyForm::modsFolder() const { return session_->modsFolder(); }
std::filesystem::path MyForm::modFolder() const { return session_->modFolder(); }

QString& MyForm::descriptionSlot(int position) {
    switch (position) {
        case 0: return description1;
        case 1: return description2;
        case 2: return description3;
        case 3: return description4;
        default: return description5;
    }
}

bool MyForm::eventFilter(QObject* watched, QEvent* event) {
    // Each watched control hands its events to the file of its handlers.
    if (listView_mods && (watched == listView_mods || watched == listView_mods->viewport()) &&
        modListEvent(watched, event))
        return true;                                                           // MyForm_launch_window.cpp
    if (watched == textBox_character_description) descriptionBoxEvent(event);  // MyForm_descriptions.cpp
    if (watched == textBox_mod_name && modNameBoxEvent(event)) return true;    // MyForm_mod_name.cpp
    return QWidget::eventFilter(watched, event);
}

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
    panel_configuration = new QWidget(this);
    panel_configuration->setObjectName(QStringLiteral("panel_configuration"));
    panel_configuration->hide();
    frame->addWidget(panel_configuration, 1);

    // ---- Launch window: the mod list and its commands. ----
    panel_launch_window = new QWidget(this);
    panel_launch_window->setObjectName(QStringLiteral("panel_launch_window"));
    frame->addWidget(panel_launch_window, 1);
    button_quit = makeButton(panel_launch_window, cell, "button_quit", "Quit");
    button_delete_mod = makeButton(panel_launch_window, cell, "button_delete_mod", "Delete Mod");
    button_edit_mod1 = makeButton(panel_launch_window, cell, "button_edit_mod1", "Edit Mod");

    listView_mods = new QTreeWidget(panel_launch_window);
    listView_mods->setObjectName(QStringLiteral("listView_mods"));
    listView_mods->setMinimumSize(cell.size(300, 100));
    listView_mods->setAccessibleName(QStringLiteral("Mods"));
    listView_mods->setRootIsDecorated(false);
    listView_mods->setItemsExpandable(false);
    listView_mods->setUniformRowHeights(true);
    listView_mods->setSortingEnabled(false);
    listView_mods->setSelectionBehavior(QAbstractItemView::SelectRows);
    listView_mods->setSelectionMode(QAbstractItemView::ExtendedSelection);
    listView_mods->setBackgroundRole(QPalette::Base);
    listView_mods->setColumnCount(kIdColumn + 1);
    QStringList headers;
    for (const Column& column : kColumns) headers << QString::fromLatin1(column.header);
    headers << QString();
    listView_mods->setHeaderLabels(headers);
    QHeaderView* header = listView_mods->header();
    header->setSectionsClickable(false);
    header->setSortIndicatorShown(false);
    header->setStretchLastSection(false);
    // The widths are laid out for a 6-pixel font cell and scale with it. Where
    // the font's own letters run wider than its cell says, "On Steam" and
    // "Local copy" grow until "Loading failed" fits, and "Error" gives up the
    // same room, so the row still fits the list.
    const QFontMetrics metrics(listView_mods->font());
    const int cellPadding = 2 * listView_mods->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 10;
    int widths[kIdColumn];
    int grown = 0;
    for (int i = 0; i < kIdColumn; ++i) {
        widths[i] = cell.x(kColumns[i].width);
        if (i == 1 || i == 2) {
            const int needed =
                std::max(metrics.horizontalAdvance(QString::fromLatin1(rookvale::kLoadingFailed.data(),
                                                                       qsizetype(rookvale::kLoadingFailed.size()))),
                         metrics.horizontalAdvance(QString::fromLatin1(kColumns[i].header))) +
                cellPadding;
            if (needed > widths[i]) {
                grown += needed - widths[i];
                widths[i] = needed;
            }
        }
    }
    widths[3] -= grown;
    for (int i = 0; i < kIdColumn; ++i) {
        header->setSectionResizeMode(i, QHeaderView::Interactive);
        listView_mods->setColumnWidth(i, widths[i]);
    }
    listView_mods->setColumnHidden(kIdColumn, true);
    listView_mods->viewport()->installEventFilter(this);
    listView_mods->installEventFilter(this);

    button_create_new_mod = makeButton(panel_launch_window, cell, "button_create_new_mod", "Create New Mod");
    QVBoxLayout* launchColumn = panelColumn(cell, panel_launch_window);
    launchColumn->addWidget(listView_mods, 1);
    launchColumn->addLayout(
        buttonRow(cell, {button_create_new_mod, button_edit_mod1, button_delete_mod, nullptr, button_quit}));
    altShortcut(button_create_new_mod, panel_launch_window, Qt::Key_N);
    altShortcut(button_edit_mod1, panel_launch_window, Qt::Key_E);
    altShortcut(button_delete_mod, panel_launch_window, Qt::Key_D);
    altShortcut(button_quit, panel_launch_window, Qt::Key_Q);
    button_create_new_mod->hide();
    button_edit_mod1->setEnabled(false);
    button_delete_mod->setEnabled(false);
    button_quit->hide();

    // ---- Status strip. ----
    statusStrip1 = new QStatusBar(this);
    statusStrip1->setObjectName(QStringLiteral("statusStrip1"));
    statusStrip1->setSizeGripEnabled(false);
    statusStrip1->setMinimumHeight(cell.y(kClientHeight - kPanelHeight));
    frame->addWidget(statusStrip1);
    toolStripStatusLabel1 = new QLabel(QStringLiteral("Please wait"), statusStrip1);
    toolStripStatusLabel1->setObjectName(QStringLiteral("toolStripStatusLabel1"));
    statusStrip1->addWidget(toolStripStatusLabel1, 1);
    connect(session_, &EditorSession::statusChanged, toolStripStatusLabel1, &QLabel::setText);
    connect(session_, &EditorSession::steamChanged, this, [this] { showSteamAvailability(); });
    progressBar_upload = new QProgressBar(statusStrip1);
    progressBar_upload->setObjectName(QStringLiteral("progressBar_upload"));
    progressBar_upload->setRange(0, 1000);
    progressBar_upload->setTextVisible(false);
    progressBar_upload->setFixedWidth(cell.x(200));
    progressBar_upload->hide();
    statusStrip1->addPermanentWidget(progressBar_upload);
    label_workshop_note = new QLabel(statusStrip1);
    label_workshop_note->setObjectName(QStringLiteral("label_workshop_note"));
    label_workshop_note->setContentsMargins(0, 0, 6, 0);
    label_workshop_note->hide();
    statusStrip1->addPermanentWidget(label_workshop_note);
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

    // ---- Keyboard order. ----
    setTabOrder(listView_mods, button_create_new_mod);
    setTabOrder(button_create_new_mod, button_edit_mod1);
    setTabOrder(button_edit_mod1, button_delete_mod);
    setTabOrder(button_delete_mod, button_quit);

    // ---- Event wiring of the frame. ----
    connect(button_create_new_mod, &QPushButton::clicked, this, [this] { button_create_new_mod_Click(); });
    connect(button_edit_mod1, &QPushButton::clicked, this, [this] { button_edit_mod1_Click(); });
    connect(button_delete_mod, &QPushButton::clicked, this, [this] { button_delete_mod_Click(); });
    connect(button_quit, &QPushButton::clicked, this, [this] { button_quit_Click(); });
    connect(listView_mods, &QTreeWidget::itemSelectionChanged, this, [this] { listView_mods_SelectedIndexChanged(); });
    // Double-click or Enter on a row opens it as "Edit Mod" does, where that
    // button allows it (Enter: eventFilter).
    connect(listView_mods, &QTreeWidget::itemDoubleClicked, this, [this] { openChosenRow(); });

    wireTypeAhead();
    wireRescanKey();
}

void MyForm::ensureConfigurationPanel() {
    if (tabControl1) return;
    // Built on first use: a start with a long mod list shows the list
    // without waiting for the ~150 controls of the five pages.
    const bool panelWasHidden = panel_configuration->isHidden();
    tabControl1 = new QTabWidget(panel_configuration);
    tabControl1->setObjectName(QStringLiteral("tabControl1"));
    Configuration = makePage(tabControl1, "Configuration");
    Sprites = makePage(tabControl1, "Sprites");
    Sounds = makePage(tabControl1, "Sounds");
    Steam = makePage(tabControl1, "Steam");
    Other = makePage(tabControl1, "Other");
    tabControl1->setCurrentIndex(0);

    // The pages' controls come before the panel's buttons, so that Tab
    // leads from the tab control through the page into the bottom row.
    buildEditorPages();

    button_back = makeButton(panel_configuration, fontCell_, "button_back", "Back");
    button_save_changes = makeButton(panel_configuration, fontCell_, "button_save_changes", "Upload to Steam");
    button_save_locally = makeButton(panel_configuration, fontCell_, "button_save_locally", "Export");
    QVBoxLayout* column = panelColumn(fontCell_, panel_configuration);
    column->setContentsMargins(fontCell_.x(3), fontCell_.y(kTopMargin), fontCell_.x(5), fontCell_.y(4));
    column->addWidget(tabControl1, 1);
    column->addLayout(buttonRow(fontCell_, {button_back, nullptr, button_save_changes, button_save_locally}));
    altShortcut(button_back, panel_configuration, Qt::Key_B);
    altShortcut(button_save_changes, panel_configuration, Qt::Key_U);
    altShortcut(button_save_locally, panel_configuration, Qt::Key_X);
    setTabOrder(button_back, button_save_changes);
    setTabOrder(button_save_changes, button_save_locally);
    showSteamAvailability();

    connect(button_back, &QPushButton::clicked, this, [this] { button_back_Click(); });
    connect(button_save_locally, &QPushButton::clicked, this, [this] { button_save_locally_Click(); });
    connect(button_save_changes, &QPushButton::clicked, this, [this] { button_save_changes_Click(); });
    wireDescriptionControls();
    wireHpFields();
    wireFileTextBoxes();
    wireAssetButtons();
    wireModNameBox();
    wireSaveShortcut();
    wireDropTargets();
    wireImageToolTips();

    // The description box shows the first slot; nothing is taken from the
    // empty box into a slot.
    previousDescriptionIndex = -1;
    comboBox_descriptions_SelectedIndexChanged();
    button_remove_description->setEnabled(false);
    // As every launch check leaves them.
    comboBox_abilities->setCurrentIndex(0);
    comboBox_weapons->setCurrentIndex(0);
    // Children made while the panel is shown would stay hidden otherwise.
    if (!panelWasHidden)
        for (QWidget* child : panel_configuration->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) child->show();
}

}  // namespace Project1
