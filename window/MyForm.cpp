// Construction, the frame of the window, the status line, the launch check
// and the mod list.
#include "window/MyForm.h"

#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QHelpEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QStringDecoder>
#include <QStyle>
#include <QTabWidget>
#include <QToolTip>
#include <QTreeWidget>
#include <algorithm>
#include <cmath>

#include "app/modlist.h"
#include "app/workshop_listing.h"
#include "window/ErrorProvider.h"
#include "platform/appdata.h"
#include "platform/profile.h"
#include "platform/text.h"
#include "window/SteamWaitWindow.h"

namespace Project1 {
namespace {

// Client area and the places of the frame's controls, in pixels.
constexpr int kClientWidth = 764;
constexpr int kClientHeight = 437;
constexpr int kPanelHeight = 415;
constexpr int kStatusHeight = kClientHeight - kPanelHeight;  // 22
constexpr int kButtonWidth = 150;
constexpr int kButtonHeight = 45;
constexpr int kButtonTop = 366;
constexpr int kTopMargin = 5;

// The list's columns; the fifth holds the Workshop item ID and is never shown.
struct Column {
    const char* header;
    int width;
};
constexpr Column kColumns[] = {{"Mod Name", 171}, {"On Steam", 82}, {"Local copy", 66}, {"Error", 420}};
constexpr int kIdColumn = 4;

QPushButton* makeButton(QWidget* panel, const char* name, const char* text, int left) {
    auto* button = new QPushButton(QString::fromLatin1(text), panel);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(left, kButtonTop, kButtonWidth, kButtonHeight);
    return button;
}

QWidget* makePage(QTabWidget* tabs, const char* name) {
    auto* page = new QWidget;
    page->setObjectName(QString::fromLatin1(name));
    tabs->addTab(page, QString::fromLatin1(name));
    return page;
}

// One image of the application icon: a rook on a dark slate tile; from 48
// pixels up a golden quill leans against it. Shapes are laid out on a unit
// square and snapped to whole pixels so that the small sizes stay crisp.
QPixmap paintIconImage(int size) {
    QPixmap image(size, size);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const auto px = [size](double unit) { return std::round(unit * size); };
    const auto box = [&](double x0, double y0, double x1, double y1) {
        return QRectF(QPointF(px(x0), px(y0)), QPointF(px(x1), px(y1)));
    };

    // Tile.
    const double radius = size <= 16 ? 2.0 : size * 0.16;
    QLinearGradient tile(0, 0, 0, size);
    tile.setColorAt(0.0, QColor(0x35, 0x4a, 0x6e));
    tile.setColorAt(1.0, QColor(0x1a, 0x24, 0x3a));
    painter.setPen(Qt::NoPen);
    painter.setBrush(tile);
    painter.drawRoundedRect(QRectF(0, 0, size, size), radius, radius);

    // Rook: base, plinth, tapering body, collar, three merlons.
    const bool quill = size >= 48;
    const double shift = quill ? -0.07 : 0.0;
    QPainterPath rook;
    rook.setFillRule(Qt::WindingFill);
    rook.addRect(box(0.20 + shift, 0.78, 0.80 + shift, 0.88));
    rook.addRect(box(0.27 + shift, 0.70, 0.73 + shift, 0.78));
    QPolygonF body;
    body << QPointF(px(0.33 + shift), px(0.70)) << QPointF(px(0.67 + shift), px(0.70))
         << QPointF(px(0.62 + shift), px(0.40)) << QPointF(px(0.38 + shift), px(0.40));
    rook.addPolygon(body);
    rook.addRect(box(0.29 + shift, 0.31, 0.71 + shift, 0.40));
    rook.addRect(box(0.29 + shift, 0.13, 0.39 + shift, 0.31));
    rook.addRect(box(0.45 + shift, 0.13, 0.55 + shift, 0.31));
    rook.addRect(box(0.61 + shift, 0.13, 0.71 + shift, 0.31));
    painter.setBrush(QColor(0xf2, 0xe8, 0xcf));
    painter.drawPath(rook.simplified());

    if (quill) {
        // Vane: two curves from the tip down to the quill's shaft.
        QPainterPath vane;
        vane.moveTo(size * 0.91, size * 0.08);
        vane.cubicTo(size * 0.98, size * 0.30, size * 0.86, size * 0.52, size * 0.73, size * 0.66);
        vane.cubicTo(size * 0.72, size * 0.50, size * 0.78, size * 0.24, size * 0.91, size * 0.08);
        painter.setBrush(QColor(0xe6, 0xa8, 0x32));
        painter.drawPath(vane);
        QPen shaft(QColor(0x8a, 0x5a, 0x12), std::max(1.0, size / 40.0), Qt::SolidLine, Qt::RoundCap);
        painter.setPen(shaft);
        painter.setBrush(Qt::NoBrush);
        QPainterPath spine;
        spine.moveTo(size * 0.89, size * 0.13);
        spine.quadTo(size * 0.82, size * 0.50, size * 0.66, size * 0.90);
        painter.drawPath(spine);
    }
    return image;
}

// Opens the chosen row through "Edit Mod", only while that button is usable.
void openChosenRow(QPushButton* editMod) {
    if (editMod->isEnabled()) editMod->click();
}

QIcon applicationIcon() {
    QIcon icon;
    for (const int size : {16, 32, 48, 64, 96, 128, 256}) icon.addPixmap(paintIconImage(size));
    return icon;
}

}  // namespace

MyForm::MyForm(Dialogs* dialogs, QWidget* parent) : QWidget(parent) {
    if (!dialogs) {
        ownDialogs_ = std::make_unique<DesktopDialogs>();
        dialogs = ownDialogs_.get();
    }
    dialogs_ = dialogs;

    InitializeComponent();
    tempModName = QString();
    modName.clear();
    if (comboBox_descriptions) {
        // The switch of the description list runs for this selection even
        // when the list already stands on its first entry.
        if (comboBox_descriptions->currentIndex() == 0)
            comboBox_descriptions_SelectedIndexChanged();
        else
            comboBox_descriptions->setCurrentIndex(0);
    }
    if (button_remove_description) button_remove_description->setEnabled(false);
    if (const auto appData = rookvale::platform::localAppDataFolder(true)) Path = *appData;
    for (int slot = 0; slot < 5; ++slot) descriptionSlot(slot).clear();
    checkLaunchSuccess();
}

MyForm::~MyForm() = default;

// Without an application-data folder the mods folder sits at the root of the
// file system.
std::filesystem::path MyForm::modsFolder() const {
    return (Path.empty() ? std::filesystem::path("/") : Path) / rootFolder;
}
std::filesystem::path MyForm::modFolder() const { return modsFolder() / modName; }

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
    // A cell cut short by its column shows its whole text on hover.
    if (listView_mods && watched == listView_mods->viewport() && event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        const QModelIndex cell = listView_mods->indexAt(help->pos());
        const QString text = cell.data().toString();
        const int room = listView_mods->visualRect(cell).width() - 2 * listView_mods->style()->pixelMetric(
                                                                          QStyle::PM_FocusFrameHMargin) - 2;
        if (cell.isValid() && listView_mods->fontMetrics().horizontalAdvance(text) > room)
            QToolTip::showText(help->globalPos(), text, listView_mods->viewport());
        else
            QToolTip::hideText();
        return true;
    }
    if (listView_mods && watched == listView_mods && event->type() == QEvent::KeyPress) {
        const int key = static_cast<const QKeyEvent*>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && listView_mods->currentItem()) {
            openChosenRow(button_edit_mod1);
            return true;
        }
    }
    if (editorEventFilter(watched, event)) return true;
    if (namingEventFilter(watched, event)) return true;
    return QWidget::eventFilter(watched, event);
}

void MyForm::InitializeComponent() {
    setObjectName(QStringLiteral("MyForm"));
    setWindowTitle(QStringLiteral("Rookvale Character Editor v1.1"));
    setWindowIcon(applicationIcon());
    // Fixed single border: no resizing, no maximise box; minimise stays.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setFixedSize(kClientWidth, kClientHeight);

    // ---- Configuration panel: tab control with five empty pages. ----
    panel_configuration = new QWidget(this);
    panel_configuration->setObjectName(QStringLiteral("panel_configuration"));
    panel_configuration->setGeometry(0, 0, kClientWidth, kPanelHeight);
    tabControl1 = new QTabWidget(panel_configuration);
    tabControl1->setObjectName(QStringLiteral("tabControl1"));
    tabControl1->setGeometry(3, kTopMargin, 757, 356);
    Configuration = makePage(tabControl1, "Configuration");
    Sprites = makePage(tabControl1, "Sprites");
    Sounds = makePage(tabControl1, "Sounds");
    Steam = makePage(tabControl1, "Steam");
    Other = makePage(tabControl1, "Other");
    tabControl1->setCurrentIndex(0);

    // The pages' controls come before the panel's buttons, so that Tab
    // leads from the tab control through the page into the bottom row.
    buildEditorPages();

    button_back = makeButton(panel_configuration, "button_back", "Back", 5);
    button_save_changes = makeButton(panel_configuration, "button_save_changes", "Upload to Steam", 447);
    button_save_locally = makeButton(panel_configuration, "button_save_locally", "Export", 608);

    // ---- Launch window: the mod list and its commands. ----
    panel_launch_window = new QWidget(this);
    panel_launch_window->setObjectName(QStringLiteral("panel_launch_window"));
    panel_launch_window->setGeometry(0, 0, kClientWidth, kPanelHeight);
    button_quit = makeButton(panel_launch_window, "button_quit", "Quit", 608);
    button_delete_mod = makeButton(panel_launch_window, "button_delete_mod", "Delete Mod", 317);
    button_edit_mod1 = makeButton(panel_launch_window, "button_edit_mod1", "Edit Mod", 161);

    listView_mods = new QTreeWidget(panel_launch_window);
    listView_mods->setObjectName(QStringLiteral("listView_mods"));
    listView_mods->setGeometry(5, kTopMargin, 753, 356);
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
    // The widths are laid out for a 6-pixel font cell. With a wider default
    // font, "On Steam" and "Local copy" grow until "Loading failed" fits, and
    // "Error" gives up the same room, so the row still fits the list.
    const QFontMetrics metrics(listView_mods->font());
    const int cellPadding = 2 * listView_mods->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 10;
    int widths[kIdColumn];
    int grown = 0;
    for (int i = 0; i < kIdColumn; ++i) {
        widths[i] = kColumns[i].width;
        if (i == 1 || i == 2) {
            const int needed = std::max(metrics.horizontalAdvance(QString::fromLatin1(rookvale::kLoadingFailed.data(),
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

    button_create_new_mod = makeButton(panel_launch_window, "button_create_new_mod", "Create New Mod", 5);
    button_create_new_mod->hide();
    button_edit_mod1->setEnabled(false);
    button_delete_mod->setEnabled(false);
    button_quit->hide();

    // ---- Status strip. ----
    statusStrip1 = new QStatusBar(this);
    statusStrip1->setObjectName(QStringLiteral("statusStrip1"));
    statusStrip1->setSizeGripEnabled(false);
    statusStrip1->setGeometry(0, kPanelHeight, kClientWidth, kStatusHeight);
    toolStripStatusLabel1 = new QLabel(QStringLiteral("Please wait"), statusStrip1);
    toolStripStatusLabel1->setObjectName(QStringLiteral("toolStripStatusLabel1"));
    statusStrip1->addWidget(toolStripStatusLabel1, 1);
    progressBar_upload = new QProgressBar(statusStrip1);
    progressBar_upload->setObjectName(QStringLiteral("progressBar_upload"));
    progressBar_upload->setRange(0, 1000);
    progressBar_upload->setTextVisible(false);
    progressBar_upload->setFixedWidth(200);
    progressBar_upload->hide();
    statusStrip1->addPermanentWidget(progressBar_upload);

    // ---- Components. ----
    errorProvider = new ErrorProvider(this);
    errorProvider->setObjectName(QStringLiteral("errorProvider"));
    import_image = FileDialogSettings{QStringLiteral(".png File|*.png"), QStringLiteral("Please select .png image file")};
    import_sound = FileDialogSettings{QStringLiteral(".ogg File|*.ogg"), QStringLiteral("Please select .ogg sound file")};

    // ---- Keyboard order. ----
    setTabOrder(listView_mods, button_create_new_mod);
    setTabOrder(button_create_new_mod, button_edit_mod1);
    setTabOrder(button_edit_mod1, button_delete_mod);
    setTabOrder(button_delete_mod, button_quit);
    setTabOrder(button_back, button_save_changes);
    setTabOrder(button_save_changes, button_save_locally);

    // ---- Event wiring of the frame. ----
    connect(button_create_new_mod, &QPushButton::clicked, this, [this] { button_create_new_mod_Click(); });
    connect(button_edit_mod1, &QPushButton::clicked, this, [this] { button_edit_mod1_Click(); });
    connect(button_delete_mod, &QPushButton::clicked, this, [this] { button_delete_mod_Click(); });
    connect(button_quit, &QPushButton::clicked, this, [this] { button_quit_Click(); });
    connect(button_back, &QPushButton::clicked, this, [this] { button_back_Click(); });
    // "Upload to Steam" is wired by the Workshop's upload flow; "Export" by
    // the naming controls (wireNamingControls).
    connect(listView_mods, &QTreeWidget::itemSelectionChanged, this,
            [this] { listView_mods_SelectedIndexChanged(); });
    // Double-click or Enter on a row opens it as "Edit Mod" does, where that
    // button allows it (Enter: eventFilter).
    connect(listView_mods, &QTreeWidget::itemDoubleClicked, this, [this] { openChosenRow(button_edit_mod1); });

    connect(button_save_changes, &QPushButton::clicked, this, [this] { button_save_changes_Click(); });

    wireEditorPages();
    wireStorageControls();
    wireNamingControls();
}

void MyForm::SetStatus(const std::string& text) {
    SetStatus(QString::fromStdString(rookvale::platform::ansiToUtf8(text)));
}

void MyForm::SetStatus(const QString& text) { toolStripStatusLabel1->setText(text); }

void MyForm::checkLaunchSuccess() {
    SetStatus(std::string("Loading mods..."));
    modEdit = false;
    editId = 0;
    workshopOnlyItemId = 0;
    panel_configuration->hide();
    if (comboBox_abilities) comboBox_abilities->setCurrentIndex(0);
    if (comboBox_weapons) comboBox_weapons->setCurrentIndex(0);
    checkFolders();
    const int scannedRows = listView_mods->topLevelItemCount();
    panel_launch_window->show();
    button_create_new_mod->show();
    button_quit->show();
    listWorkshopItems(scannedRows);
    button_delete_mod->setEnabled(false);
    button_edit_mod1->setEnabled(false);
    // The launch window starts at its list, also after a command moved the
    // focus into a panel that is hidden now.
    listView_mods->setFocus(Qt::OtherFocusReason);
    SetStatus(std::string("Ready"));
}

namespace {

// A folder name is shown as the file system's UTF-8 when it is that, else
// as Windows-1252 text like every other cell.
QString nameCellText(const std::string& name) {
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString decoded = utf8(QByteArrayView(name.data(), static_cast<qsizetype>(name.size())));
    if (!utf8.hasError()) return decoded;
    return QString::fromStdString(rookvale::platform::ansiToUtf8(name));
}

QString cellText(const std::string& narrow) {
    return QString::fromStdString(rookvale::platform::ansiToUtf8(narrow));
}

}  // namespace

void MyForm::checkFolders() {
    const auto rows = rookvale::scanModsFolder(modsFolder());
    QList<QTreeWidgetItem*> items;
    items.reserve(static_cast<qsizetype>(rows.size()));
    for (const rookvale::ModRow& row : rows) {
        items.append(new QTreeWidgetItem(QStringList{nameCellText(row.name), cellText(row.onSteam),
                                                     cellText(row.localCopy), cellText(row.error),
                                                     cellText(row.id)}));
    }
    listView_mods->addTopLevelItems(items);
}

void MyForm::listWorkshopItems(int scannedRows) {
    SteamWaitWindow wait(*this);
    const rookvale::WorkshopListing listing = rookvale::listWorkshopItems(wait, wait.options());
    if (!listing.steamRunning) {
        // Nothing enables it again during this run.
        button_save_changes->setEnabled(false);
        return;
    }
    std::vector<rookvale::ModRow> rows;
    rows.reserve(static_cast<std::size_t>(scannedRows));
    for (int i = 0; i < scannedRows; ++i) {
        rookvale::ModRow row;
        row.id = rookvale::platform::utf8ToAnsi(listView_mods->topLevelItem(i)->text(kIdColumn).toStdString());
        rows.push_back(std::move(row));
    }
    rookvale::mergeWorkshopItems(rows, rows.size(), listing.items);
    for (int i = 0; i < scannedRows; ++i)
        if (rows[static_cast<std::size_t>(i)].onSteam == rookvale::kYes)
            listView_mods->topLevelItem(i)->setText(1, cellText(std::string(rookvale::kYes)));
    QList<QTreeWidgetItem*> items;
    for (std::size_t i = static_cast<std::size_t>(scannedRows); i < rows.size(); ++i) {
        const rookvale::ModRow& row = rows[i];
        items.append(new QTreeWidgetItem(QStringList{cellText(row.name), cellText(row.onSteam),
                                                     cellText(row.localCopy), cellText(row.error),
                                                     cellText(row.id)}));
    }
    listView_mods->addTopLevelItems(items);
}

std::string MyForm::returnIniValue(std::string text) {
    return rookvale::platform::returnIniValue(std::move(text));
}

void MyForm::listView_mods_SelectedIndexChanged() {
    // The first selected row is the selected row with the lowest index.
    int first = -1;
    for (const QModelIndex& index : listView_mods->selectionModel()->selectedIndexes()) {
        if (first < 0 || index.row() < first) first = index.row();
    }
    bool usable = false;
    if (first >= 0) {
        rookvale::ModRow row;
        row.localCopy = rookvale::platform::utf8ToAnsi(
            listView_mods->topLevelItem(first)->text(2).toStdString());
        usable = rookvale::rowCanBeOpened(row);
    }
    button_edit_mod1->setEnabled(usable);
    button_delete_mod->setEnabled(usable);
}

void MyForm::button_quit_Click() { close(); }

}  // namespace Project1
