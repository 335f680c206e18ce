// The window after start-up: frame, launch window state, the mod list filled
// by the scan, the selection rule, Quit, keyboard order and error marks.
#include <unistd.h>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolTip>
#include <QTreeWidget>

#include "app/process_environment.h"
#include "steam/connection.h"
#include "support/Controls.h"
#include "support/ModsFixture.h"
#include "support/ScriptedDialogs.h"
#include "support/WindowHelpers.h"
#include "window/AppIcon.h"
#include "window/ConfigurationPage.h"
#include "window/ErrorProvider.h"
#include "window/ModListRows.h"
#include "window/MyForm.h"
#include "workshop_service_process.h"

using Project1::MyForm;

namespace {

using guitest::rowCells;

// Searches column 0 for an exact, case-sensitive match and gives the first row found, or null when
// there is none. Finding rows by name keeps the checks free of the order in which the folders were
// listed.
QTreeWidgetItem* rowNamed(QTreeWidget* list, const QString& name) {
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (list->topLevelItem(i)->text(0) == name) return list->topLevelItem(i);
    return nullptr;
}

// Clicks the middle of a row. The event goes to the viewport because an item view takes its mouse
// input there and visualItemRect is in viewport coordinates. The row must exist and be laid out,
// so the tests show the window before they call this.
void clickRow(QTreeWidget* list, int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTreeWidgetItem* item = list->topLevelItem(row);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers, list->visualItemRect(item).center());
}

// Stands in both state columns of a row that failed to load; frameAfterStartup also measures it to
// check that those two columns are wide enough.
const QString kFailed = QStringLiteral("Loading failed");

}  // namespace

class StartupTest : public QObject {
    Q_OBJECT

private slots:
    void frameAfterStartup();
    void iconPaintedAheadIsTheIconPaintedWhenAsked();
    void launchWindowStateAfterStartup();
    void missingModsFolderGivesEmptyListAndReady();
    void scanFillsTheList();
    void listReadAheadIsShownForItsFolderOnly();
    void theEnvironmentReadAtTheStartIsTheRunsWhateverChangesItLater();
    void selectionRule_data();
    void selectionRule();
    void cutCellsShowTheirTextOnHover();
    void quitClosesTheWindow();
    void keyboardOrder();
    void errorMarks();
};

void StartupTest::frameAfterStartup() {
    guitest::ModsFixture fixture;
    guitest::ScriptedDialogs dialogs;
    MyForm form(&dialogs);

    QCOMPARE(form.windowTitle(), QStringLiteral("Rookvale Character Editor v1.1"));
    // Sizes are drawn for a 6 x 13 font cell and grow with the font's, within
    // the screen's free area.
    const Project1::FontCell& cell = form.fontCell();
    const QSize room = form.screen()->availableGeometry().size();
    QVERIFY(form.width() <= room.width() && form.height() <= room.height());
    if (cell.x(764) <= room.width() - 16) QCOMPARE(form.width(), cell.x(764));
    if (cell.y(437) <= room.height() - 48) QCOMPARE(form.height(), cell.y(437));
    QVERIFY(!(form.windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(form.windowFlags() & Qt::WindowMinimizeButtonHint);
    const QList<QSize> iconSizes = form.windowIcon().availableSizes();
    for (const int size : {16, 32, 48, 64, 96, 128, 256}) QVERIFY2(iconSizes.contains(QSize(size, size)), "icon size");

    // The launch window above the status strip, which reaches the window's foot.
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const QRect launch = guitest::control<QWidget>(form, "panel_launch_window")->geometry();
    const QRect strip = guitest::control<QStatusBar>(form, "statusStrip1")->geometry();
    QCOMPARE(launch.top(), 0);
    QCOMPARE(launch.width(), form.width());
    QCOMPARE(strip.top(), launch.bottom() + 1);
    QCOMPARE(strip.bottom(), form.height() - 1);
    QVERIFY(!guitest::control<QStatusBar>(form, "statusStrip1")->isSizeGripEnabled());

    // The configuration panel's controls are made when a mod is first
    // opened: the launch window needs none of them.
    QVERIFY(!guitest::find<QTabWidget>(form, "tabControl1"));
    QVERIFY(!guitest::find<QLineEdit>(form, "textBox_mod_name"));
    QVERIFY(guitest::control<QWidget>(form, "panel_configuration")->findChildren<QWidget*>().isEmpty());
    QVERIFY(!guitest::control<QWidget>(form, "panel_configuration")->isVisible());
    form.ensureConfigurationPanel();

    // The tab control and its five pages, the first selected.
    QCOMPARE(guitest::control<QTabWidget>(form, "tabControl1")->count(), 5);
    const QStringList pages{"Configuration", "Sprites", "Sounds", "Steam", "Other"};
    const QList<QWidget*> pageWidgets{
        guitest::control<QWidget>(form, "Configuration"), guitest::control<QWidget>(form, "Sprites"),
        guitest::control<QWidget>(form, "Sounds"), guitest::control<QWidget>(form, "Steam"),
        guitest::control<QWidget>(form, "Other")};
    for (int i = 0; i < 5; ++i) {
        QCOMPARE(guitest::control<QTabWidget>(form, "tabControl1")->tabText(i), pages[i]);
        // Each page scrolls where the window is too small for it.
        auto* scroll = qobject_cast<QScrollArea*>(guitest::control<QTabWidget>(form, "tabControl1")->widget(i));
        QVERIFY(scroll);
        QCOMPARE(scroll->widget(), pageWidgets[i]);
        QCOMPARE(pageWidgets[i]->objectName(), pages[i]);
    }
    QCOMPARE(guitest::control<QTabWidget>(form, "tabControl1")->currentIndex(), 0);

    // Bottom rows: name, text, place; the text fits the default font.
    struct Button {
        QPushButton* button;
        const char* name;
        const char* text;
        QWidget* panel;
        int left;
    };
    const Button buttons[] = {
        {guitest::control<QPushButton>(form, "button_create_new_mod"), "button_create_new_mod", "Create New Mod",
         guitest::control<QWidget>(form, "panel_launch_window"), 5},
        {guitest::control<QPushButton>(form, "button_edit_mod1"), "button_edit_mod1", "Edit Mod",
         guitest::control<QWidget>(form, "panel_launch_window"), 161},
        {guitest::control<QPushButton>(form, "button_delete_mod"), "button_delete_mod", "Delete Mod",
         guitest::control<QWidget>(form, "panel_launch_window"), 317},
        {guitest::control<QPushButton>(form, "button_quit"), "button_quit", "Quit",
         guitest::control<QWidget>(form, "panel_launch_window"), 608},
        {guitest::control<QPushButton>(form, "button_back"), "button_back", "Back",
         guitest::control<QWidget>(form, "panel_configuration"), 5},
        {guitest::control<QPushButton>(form, "button_save_changes"), "button_save_changes", "Upload to Steam",
         guitest::control<QWidget>(form, "panel_configuration"), 447},
        {guitest::control<QPushButton>(form, "button_save_locally"), "button_save_locally", "Export",
         guitest::control<QWidget>(form, "panel_configuration"), 608},
    };
    for (const Button& b : buttons) {
        QVERIFY2(b.button, b.name);
        QCOMPARE(b.button->objectName(), QString::fromLatin1(b.name));
        QCOMPARE(b.button->text(), QString::fromLatin1(b.text));
        QCOMPARE(b.button->parentWidget(), b.panel);
        // The designed size where the window has it, in the panel's row at its
        // foot, in the order designed.
        QCOMPARE(form.findChild<QPushButton*>(QString::fromLatin1(b.name)), b.button);
        if (!b.panel->isVisible()) continue;
        if (form.width() >= cell.x(764))
            QVERIFY2(b.button->width() >= cell.x(150) && b.button->height() >= cell.y(45), b.name);
        QVERIFY2(b.panel->rect().contains(b.button->geometry()), b.name);
        QVERIFY2(b.button->geometry().bottom() > b.panel->height() - cell.y(60), b.name);
        if (&b != buttons && b.panel == (&b - 1)->panel)
            QVERIFY2(b.button->x() > (&b - 1)->button->geometry().right(), b.name);
        QVERIFY2(b.button->sizeHint().width() <= cell.x(150) && b.button->sizeHint().height() <= cell.y(45), b.name);
    }
    QVERIFY(!guitest::control<QTabWidget>(form, "tabControl1")->tabBar()->sizeHint().isEmpty());
    QVERIFY(guitest::control<QTabWidget>(form, "tabControl1")->tabBar()->sizeHint().width() <= cell.x(757));

    // Names of the other frame controls.
    QCOMPARE(form.findChild<QTreeWidget*>("listView_mods"), guitest::control<QTreeWidget>(form, "listView_mods"));
    QCOMPARE(form.findChild<QTabWidget*>("tabControl1"), guitest::control<QTabWidget>(form, "tabControl1"));
    QCOMPARE(form.findChild<QLabel*>("toolStripStatusLabel1"), guitest::control<QLabel>(form, "toolStripStatusLabel1"));
    QCOMPARE(form.findChild<Project1::ErrorProvider*>("errorProvider"),
             guitest::control<Project1::ErrorProvider>(form, "errorProvider"));
    QCOMPARE(guitest::control<QStatusBar>(form, "statusStrip1")->objectName(), QStringLiteral("statusStrip1"));

    // The mod list: report look, columns, the undisplayed ID column.
    QTreeWidget* list = guitest::control<QTreeWidget>(form, "listView_mods");
    // The list takes the panel's width but for its margins, and its height above the buttons.
    QCOMPARE(list->geometry().left(), cell.x(5));
    QCOMPARE(list->geometry().right(), list->parentWidget()->width() - cell.x(5) - 1);
    QVERIFY(list->geometry().bottom() < guitest::control<QPushButton>(form, "button_edit_mod1")->y());
    QCOMPARE(list->columnCount(), 4);  // the item ID is the row's data, in no column
    const QStringList headers{"Mod Name", "On Steam", "Local copy", "Error"};
    // Laid out for a 6-pixel font cell: the state columns grow to fit
    // "Loading failed" in the font in use, "Error" gives up the same room.
    const int widths[] = {cell.x(171), cell.x(82), cell.x(66), cell.x(420)};
    const QFontMetrics metrics(list->font());
    int total = 0;
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(list->headerItem()->text(i), headers[i]);
        if (i == 0) QCOMPARE(list->columnWidth(i), widths[i]);
        if (i == 1 || i == 2) {
            QVERIFY(list->columnWidth(i) >= widths[i]);
            QVERIFY(list->columnWidth(i) > metrics.horizontalAdvance(kFailed));
        }
        total += list->columnWidth(i);
        QVERIFY(!list->isColumnHidden(i));
    }
    // "Error" takes the rest of the list's width, at the designed size at
    // least its designed share; the columns never need a scroll bar to
    // show empty room, in a window made as small as it goes either.
    QCOMPARE(total, list->viewport()->width());
    if (form.width() >= cell.x(764)) QVERIFY(total >= widths[0] + widths[1] + widths[2] + widths[3]);
    QVERIFY(!list->horizontalScrollBar()->isVisible());
    const QSize designed = form.size();
    form.resize(form.minimumSizeHint().width(), form.height());
    QTRY_VERIFY(form.width() < designed.width());
    QTRY_COMPARE(list->header()->length(), list->viewport()->width());
    QVERIFY(!list->horizontalScrollBar()->isVisible());
    form.resize(designed);
    QVERIFY(!list->header()->isHidden());
    QVERIFY(!list->header()->sectionsClickable());
    QVERIFY(!list->isSortingEnabled());
    QVERIFY(!list->rootIsDecorated());
    QCOMPARE(list->selectionBehavior(), QAbstractItemView::SelectRows);
    QCOMPARE(list->selectionMode(), QAbstractItemView::ExtendedSelection);

    // The two file dialogs keep their settings.
    QCOMPARE(form.import_image.filter, QStringLiteral(".png File|*.png"));
    QCOMPARE(form.import_image.title, QStringLiteral("Please select .png image file"));
    QCOMPARE(form.import_sound.filter, QStringLiteral(".ogg File|*.ogg"));
    QCOMPARE(form.import_sound.title, QStringLiteral("Please select .ogg sound file"));
    QVERIFY(dialogs.calls().isEmpty());
}

// Where the window system asks for every size as the window is made (X11),
// the icon's images are painted ahead, on a thread of their own: each size
// the same image as painted when asked for.
void StartupTest::iconPaintedAheadIsTheIconPaintedWhenAsked() {
    const QIcon ahead = Project1::applicationIcon(Project1::IconPainting::Ahead);
    for (const int size : Project1::kWindowIconSizes)
        QCOMPARE(ahead.pixmap(QSize(size, size)).toImage(), Project1::paintIconImage(size));
    // A size it holds none of is painted when asked for.
    QCOMPARE(ahead.pixmap(QSize(20, 20)).toImage(), Project1::paintIconImage(20));
}

void StartupTest::launchWindowStateAfterStartup() {
    guitest::ModsFixture fixture;
    fixture.addMod("Plume");
    guitest::ScriptedDialogs dialogs;
    MyForm form(&dialogs);

    // The launch check ran inside the constructor: not yet shown, already Ready.
    QVERIFY(!form.isVisible());
    QCOMPARE(guitest::control<QLabel>(form, "toolStripStatusLabel1")->text(), QStringLiteral("Ready"));
    QCOMPARE(form.session().appDataFolder(), fixture.appData());
    QCOMPARE(form.modsFolder(), fixture.modsFolder());
    QCOMPARE(form.session().modName(), std::string());
    QVERIFY(!form.session().modEdit());
    QCOMPARE(form.session().editId(), std::uint64_t{0});

    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QVERIFY(guitest::control<QWidget>(form, "panel_launch_window")->isVisible());
    QVERIFY(!guitest::control<QWidget>(form, "panel_configuration")->isVisible());
    QVERIFY(guitest::control<QPushButton>(form, "button_create_new_mod")->isVisible());
    QVERIFY(guitest::control<QPushButton>(form, "button_quit")->isVisible());
    QVERIFY(!guitest::control<QPushButton>(form, "button_edit_mod1")->isEnabled());
    QVERIFY(!guitest::control<QPushButton>(form, "button_delete_mod")->isEnabled());
    QCOMPARE(guitest::control<QTreeWidget>(form, "listView_mods")->topLevelItemCount(), 1);
    QVERIFY(guitest::control<QTreeWidget>(form, "listView_mods")->selectedItems().isEmpty());

    // The configuration panel waits for its first use; the description list
    // as it first shows it.
    QVERIFY(!guitest::find<QComboBox>(form, "comboBox_descriptions"));
    form.ensureConfigurationPanel();
    QCOMPARE(guitest::control<QComboBox>(form, "comboBox_descriptions")->count(), 1);
    QCOMPARE(guitest::control<QComboBox>(form, "comboBox_descriptions")->currentText(), QStringLiteral("Description1"));
    QVERIFY(guitest::control<QPushButton>(form, "button_add_description")->isEnabled());
    QVERIFY(!guitest::control<QPushButton>(form, "button_remove_description")->isEnabled());
    QCOMPARE(guitest::configurationPage(form)->descriptions().previous, 0);
    for (int slot = 0; slot < 5; ++slot) QVERIFY(guitest::descriptionSlot(form, slot).isEmpty());
    // No text of the mod name box is kept yet.
    QVERIFY(guitest::configurationPage(form)->modNameAsEntered().isEmpty());

    // Every launch check selects the first weapon and the first ability; the
    // visibility list has no selection until the editor opens.
    QCOMPARE(guitest::control<QComboBox>(form, "comboBox_weapons")->currentIndex(), 0);
    QCOMPARE(guitest::control<QComboBox>(form, "comboBox_abilities")->currentIndex(), 0);
    QCOMPARE(guitest::control<QComboBox>(form, "comboBox1")->currentIndex(), -1);
    guitest::control<QComboBox>(form, "comboBox_weapons")->setCurrentIndex(12);
    guitest::control<QComboBox>(form, "comboBox_abilities")->setCurrentIndex(4);
    form.session().openMod("Plume", true);
    form.session().showWorkshopId(42);
    guitest::control<QTreeWidget>(form, "listView_mods")->clear();
    form.checkLaunchSuccess();
    QCOMPARE(guitest::control<QComboBox>(form, "comboBox_weapons")->currentIndex(), 0);
    QCOMPARE(guitest::control<QComboBox>(form, "comboBox_abilities")->currentIndex(), 0);
    QVERIFY(!form.session().modEdit());
    QCOMPARE(form.session().editId(), std::uint64_t{0});
    QVERIFY(!guitest::control<QWidget>(form, "panel_configuration")->isVisible());
    QVERIFY(guitest::control<QWidget>(form, "panel_launch_window")->isVisible());
    QCOMPARE(guitest::control<QLabel>(form, "toolStripStatusLabel1")->text(), QStringLiteral("Ready"));
    QVERIFY(dialogs.calls().isEmpty());
}

// A missing folder counts as an empty list, not as a failure: the status still ends at "Ready" and
// no message box appears.
void StartupTest::missingModsFolderGivesEmptyListAndReady() {
    guitest::ModsFixture fixture;  // no Rookvale/mods below it
    guitest::ScriptedDialogs dialogs;
    MyForm form(&dialogs);
    QCOMPARE(guitest::control<QTreeWidget>(form, "listView_mods")->topLevelItemCount(), 0);
    QCOMPARE(guitest::control<QLabel>(form, "toolStripStatusLabel1")->text(), QStringLiteral("Ready"));
    QVERIFY(!guitest::control<QPushButton>(form, "button_edit_mod1")->isEnabled());
    QVERIFY(dialogs.calls().isEmpty());
}

// rookvale-editor starts reading the list before its application object
// exists; the window shows those rows, read by the same rule, but only for
// the mods folder it opens itself.
void StartupTest::listReadAheadIsShownForItsFolderOnly() {
    {
        guitest::ModsFixture fixture;
        fixture.addMod("Plume", "12");
        fixture.addMod("my mod", "7");
        MyForm::readModListEarly(rookvale::locate::Environment::fromProcess());
        guitest::ScriptedDialogs dialogs;
        MyForm form(&dialogs);
        QCOMPARE(guitest::control<QTreeWidget>(form, "listView_mods")->topLevelItemCount(), 2);
        QCOMPARE(rowCells(rowNamed(guitest::control<QTreeWidget>(form, "listView_mods"), "Plume")),
                 (QStringList{"Plume", "No", "Yes", "", "12"}));
        QCOMPARE(rowCells(rowNamed(guitest::control<QTreeWidget>(form, "listView_mods"), "my mod")),
                 (QStringList{"my mod", kFailed, kFailed, "Only a-z, A-Z, 0-9 and _ symbols allowed", "7"}));
        QCOMPARE(guitest::control<QLabel>(form, "toolStripStatusLabel1")->text(), QStringLiteral("Ready"));
        // Read once: the next launch check reads the folder again.
        fixture.addMod("Rook", "3");
        guitest::control<QTreeWidget>(form, "listView_mods")->clear();
        form.checkLaunchSuccess();
        QVERIFY(rowNamed(guitest::control<QTreeWidget>(form, "listView_mods"), "Rook"));
    }
    guitest::ModsFixture readAhead;
    readAhead.addMod("Stranger", "5");
    MyForm::readModListEarly(rookvale::locate::Environment::fromProcess());
    guitest::ModsFixture opened;  // another application-data folder
    opened.addMod("Plume", "12");
    guitest::ScriptedDialogs dialogs;
    MyForm form(&dialogs);
    QCOMPARE(guitest::control<QTreeWidget>(form, "listView_mods")->topLevelItemCount(), 1);
    QVERIFY(rowNamed(guitest::control<QTreeWidget>(form, "listView_mods"), "Plume"));
}

// rookvale-editor reads the environment once, before any thread starts and
// before the application object exists (which may change it): the list read
// ahead and the window work on the mods folder it named then.
void StartupTest::theEnvironmentReadAtTheStartIsTheRunsWhateverChangesItLater() {
    guitest::ModsFixture started;
    started.addMod("Plume", "12");
    const auto environment = rookvale::app::ProcessEnvironment::read();
    rookvale::steam::Connection steam(environment.steam);
    MyForm::readModListEarly(environment.locate);
    guitest::ModsFixture changed;  // the environment names another folder from here on
    changed.addMod("Stranger", "5");
    const Project1::RunSetup run{environment.locate, steam};
    guitest::ScriptedDialogs dialogs;
    MyForm form(&dialogs, nullptr, MyForm::FirstListing::Now, &run);
    QCOMPARE(form.modsFolder(), started.modsFolder());
    QTreeWidget* list = guitest::control<QTreeWidget>(form, "listView_mods");
    QCOMPARE(list->topLevelItemCount(), 1);
    QVERIFY(rowNamed(list, "Plume"));
    // The next launch check reads the same folder again.
    started.addMod("Rook", "3");
    list->clear();
    form.checkLaunchSuccess();
    QVERIFY(rowNamed(list, "Rook"));
    QVERIFY(!rowNamed(list, "Stranger"));
}

void StartupTest::scanFillsTheList() {
    guitest::ModsFixture fixture;
    fixture.addMod("Plume");  // no steam_metadata.ini: local row
    fixture.addMod("Old_Knight", "0");
    fixture.addMod("my mod", "7");  // bad name, keeps its ID text
    fixture.addMod("my.mod", "8");  // dotted: never listed
    fixture.addMod("Alpha", "42");
    fixture.addMod("Beta", "42");  // one of these two is the duplicate
    fixture.writeFile("mods.txt", "Plume\r\nAlpha\r\nBeta\r\n");
    guitest::ScriptedDialogs dialogs;
    MyForm form(&dialogs);
    QTreeWidget* list = guitest::control<QTreeWidget>(form, "listView_mods");

    // Six mod folders were added and "my.mod" is left out, which makes five.
    QCOMPARE(list->topLevelItemCount(), 5);
    QVERIFY(!rowNamed(list, "my.mod"));
    // mods.txt lies among the mod folders, but it is a file and must not become a row.
    QVERIFY(!rowNamed(list, "mods.txt"));
    QCOMPARE(rowCells(rowNamed(list, "Plume")), (QStringList{"Plume", "No", "Yes", "", "0"}));
    // "Plume" and "Old_Knight" both show the ID "0" and neither is marked as a duplicate: zero
    // does not count as a shared ID.
    QCOMPARE(rowCells(rowNamed(list, "Old_Knight")), (QStringList{"Old_Knight", "No", "Yes", "", "0"}));
    QCOMPARE(rowCells(rowNamed(list, "my mod")),
             (QStringList{"my mod", kFailed, kFailed, "Only a-z, A-Z, 0-9 and _ symbols allowed", "7"}));

    // Of the two sharing an ID, the one listed first keeps it.
    QTreeWidgetItem* alpha = rowNamed(list, "Alpha");
    QTreeWidgetItem* beta = rowNamed(list, "Beta");
    // Both rows must be there before their indexes are compared and their cells read.
    QVERIFY(alpha && beta);
    // The test takes the order from the list and does not assume that "Alpha" comes before "Beta".
    const bool alphaFirst = list->indexOfTopLevelItem(alpha) < list->indexOfTopLevelItem(beta);
    QTreeWidgetItem* keeper = alphaFirst ? alpha : beta;
    QTreeWidgetItem* duplicate = alphaFirst ? beta : alpha;
    QCOMPARE(rowCells(keeper), (QStringList{keeper->text(0), "No", "Yes", "", "42"}));
    // The duplicate's ID cell is empty, not "0", so the shared ID stays with one row only.
    QCOMPARE(rowCells(duplicate),
             (QStringList{duplicate->text(0), kFailed, kFailed, "Duplicate Steam Item ID detected in metadata", ""}));
    QCOMPARE(guitest::control<QLabel>(form, "toolStripStatusLabel1")->text(), QStringLiteral("Ready"));
}

// Rows of every kind, put straight into the list (the Workshop-only row is
// one the Workshop listing adds); clicks select rows in the given order, a
// Ctrl-click adding to the selection. The buttons follow the selected row
// with the lowest index.
void StartupTest::selectionRule_data() {
    // The column names and types must match the QFETCH lines in selectionRule, which look them up
    // by name at run time.
    QTest::addColumn<QList<int>>("clicks");
    QTest::addColumn<bool>("enabled");
    // Rows: 0 local, 1 bad name, 2 Workshop-only, 3 duplicate ID, 4 local with ID.
    QTest::newRow("local row") << QList<int>{0} << true;
    QTest::newRow("local row with ID") << QList<int>{4} << true;
    QTest::newRow("Workshop-only row") << QList<int>{2} << true;
    QTest::newRow("bad name row") << QList<int>{1} << false;
    QTest::newRow("duplicate ID row") << QList<int>{3} << false;
    // Rows 2 and 1 end up selected and the lowest index is 1, the bad name, so the buttons are off
    // although row 2 is usable. The four mixed cases try both click orders to show that only the
    // index counts.
    QTest::newRow("failed row above, clicked last") << QList<int>{2, 1} << false;
    QTest::newRow("failed row above, clicked first") << QList<int>{1, 4} << false;
    QTest::newRow("usable row above, clicked last") << QList<int>{3, 2} << true;
    QTest::newRow("usable row above, clicked first") << QList<int>{0, 3} << true;
    // The third click takes row 1 out again. Row 2 remains alone, and it is usable, so the buttons
    // come on.
    QTest::newRow("failed row deselected again") << QList<int>{1, 2, 1} << true;
    // The second click is a Ctrl-click on the selected row, which leaves nothing selected.
    QTest::newRow("usable row deselected again") << QList<int>{0, 0} << false;
}

void StartupTest::selectionRule() {
    QFETCH(QList<int>, clicks);
    QFETCH(bool, enabled);
    guitest::ModsFixture fixture;
    guitest::ScriptedDialogs dialogs;
    MyForm form(&dialogs);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QTreeWidget* list = guitest::control<QTreeWidget>(form, "listView_mods");
    const QList<QStringList> rows{
        {"Plume", "No", "Yes", "", "0"},
        {"my mod", kFailed, kFailed, "Only a-z, A-Z, 0-9 and _ symbols allowed", "0"},
        {"Undefined", "Yes", "No", "", "123456"},
        {"Beta", kFailed, kFailed, "Duplicate Steam Item ID detected in metadata", ""},
        {"Alpha", "Yes", "Yes", "", "42"},
    };
    for (const QStringList& cells : rows)
        list->addTopLevelItem(
            Project1::makeRowItem({cells[0].toStdString(), cells[1].toStdString(), cells[2].toStdString(),
                                   cells[3].toStdString(), cells[4].toStdString()}));
    // The cells show each row's data; what a row is never comes back from
    // the texts shown, so cells changed afterwards decide nothing.
    for (int r = 0; r < rows.size(); ++r) {
        QCOMPARE(rowCells(list->topLevelItem(r)), rows[r]);
        for (int c = 1; c < Project1::ColumnCount; ++c) list->topLevelItem(r)->setText(c, QStringLiteral("?"));
    }

    for (int i = 0; i < clicks.size(); ++i) clickRow(list, clicks[i], i == 0 ? Qt::NoModifier : Qt::ControlModifier);
    QCOMPARE(guitest::control<QPushButton>(form, "button_edit_mod1")->isEnabled(), enabled);
    QCOMPARE(guitest::control<QPushButton>(form, "button_delete_mod")->isEnabled(), enabled);

    // Clearing the selection disables both again.
    list->clearSelection();
    QVERIFY(!guitest::control<QPushButton>(form, "button_edit_mod1")->isEnabled());
    QVERIFY(!guitest::control<QPushButton>(form, "button_delete_mod")->isEnabled());
    QVERIFY(dialogs.calls().isEmpty());
}

void StartupTest::cutCellsShowTheirTextOnHover() {
    guitest::ModsFixture fixture;
    // The spaces also make this a bad name, so its row failed to load and column 2 holds the
    // "Loading failed" text that the second hover needs.
    fixture.addMod("a very long mod name that does not fit its column");
    guitest::ScriptedDialogs dialogs;
    MyForm form(&dialogs);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QTreeWidget* list = guitest::control<QTreeWidget>(form, "listView_mods");
    QTreeWidgetItem* row = list->topLevelItem(0);
    QVERIFY(row);
    // Sends the tooltip event straight to the viewport instead of resting the mouse and waiting
    // for Qt's delay. The event carries the position twice: in viewport coordinates to find the
    // cell and in global ones to place the tip.
    const auto hover = [&](int column) {
        const QPoint pos = list->visualRect(list->indexFromItem(row, column)).center();
        QHelpEvent help(QEvent::ToolTip, pos, list->viewport()->mapToGlobal(pos));
        QApplication::sendEvent(list->viewport(), &help);
    };
    hover(0);  // the name is cut by its 171-pixel column
    QTRY_COMPARE(QToolTip::text(), QStringLiteral("a very long mod name that does not fit its column"));
    QToolTip::hideText();
    hover(2);  // "Loading failed" fits
    // hideText takes effect after a short delay, so the check polls until the first tip is gone. A
    // tip shown for this cell would keep it visible.
    QTRY_VERIFY(!QToolTip::isVisible());
}

void StartupTest::quitClosesTheWindow() {
    guitest::ModsFixture fixture;
    guitest::ScriptedDialogs dialogs;
    MyForm form(&dialogs);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QTest::mouseClick(guitest::control<QPushButton>(form, "button_quit"), Qt::LeftButton);
    // The click is delivered before mouseClick returns and closing hides the window at once, so no
    // waiting is needed.
    QVERIFY(!form.isVisible());
    QVERIFY(dialogs.calls().isEmpty());  // no confirmation
}

void StartupTest::keyboardOrder() {
    guitest::ModsFixture fixture;
    fixture.addMod("Plume");
    // Steam answers, so "Upload to Steam" is enabled and takes its turn.
    rookvale::testing::WorkshopServiceProcess workshop(fixture.appData() / "workshop");
    // Points the process at the test service's folder before the service starts and before the
    // form is made.
    qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(workshop.runtimeFolder().string()));
    QVERIFY(workshop.start());
    guitest::ScriptedDialogs dialogs;
    MyForm form(&dialogs);
    form.show();
    // Waits for the window to be active, not just exposed, since keyboard focus works only in the
    // active window.
    QVERIFY(QTest::qWaitForWindowActive(&form));
    // Tab passes over disabled buttons, so without a selected row two of the expected stops would
    // be missing.
    clickRow(guitest::control<QTreeWidget>(form, "listView_mods"), 0);  // enables Edit Mod and Delete Mod
    guitest::control<QTreeWidget>(form, "listView_mods")->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), guitest::control<QTreeWidget>(form, "listView_mods"));
    // Starting from the list, five Tabs visit the four buttons and come back to the list, which
    // shows that the order is a closed ring.
    const QList<QWidget*> order{guitest::control<QPushButton>(form, "button_create_new_mod"),
                                guitest::control<QPushButton>(form, "button_edit_mod1"),
                                guitest::control<QPushButton>(form, "button_delete_mod"),
                                guitest::control<QPushButton>(form, "button_quit"),
                                guitest::control<QTreeWidget>(form, "listView_mods")};
    for (QWidget* next : order) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), next);
    }

    // Configuration panel, made after the launch window: the tab control,
    // its page, then the bottom row.
    form.ensureConfigurationPanel();
    // Hidden widgets take no part in the Tab order, so hiding the launch panel keeps its buttons
    // out of the walk below.
    guitest::control<QWidget>(form, "panel_launch_window")->hide();
    guitest::control<QWidget>(form, "panel_configuration")->show();
    guitest::control<QTabWidget>(form, "tabControl1")->setFocus();  // its tab bar takes the focus
    QTRY_VERIFY(guitest::control<QTabWidget>(form, "tabControl1")->isAncestorOf(QApplication::focusWidget()));
    QList<QWidget*> reached;
    // The number of stops inside the page is not fixed, so the walk runs until three widgets
    // outside the tab control are reached. The limit of 400 ends it if Tab gets stuck, and the
    // comparison below then fails on a short list.
    for (int i = 0; i < 400 && reached.size() < 3; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* focus = QApplication::focusWidget();
        if (focus == guitest::control<QTabWidget>(form, "tabControl1") ||
            guitest::control<QTabWidget>(form, "tabControl1")->isAncestorOf(focus)) {
            // Stops inside the tab control are fine only before the first bottom-row button; one
            // after that would mean that the page and the row are interleaved.
            QVERIFY2(reached.isEmpty(), "Tab went back into the tab control before the bottom row ended");
            continue;
        }
        reached << focus;
    }
    // Any widget outside the tab control lands in this list, so a wrong or extra stop fails the
    // comparison as well as a wrong order.
    QCOMPARE(reached, (QList<QWidget*>{guitest::control<QPushButton>(form, "button_back"),
                                       guitest::control<QPushButton>(form, "button_save_changes"),
                                       guitest::control<QPushButton>(form, "button_save_locally")}));
}

// Takes one control through the life of a mark: none, set, text changed, control moved and hidden,
// mark cleared.
void StartupTest::errorMarks() {
    guitest::ModsFixture fixture;
    guitest::ScriptedDialogs dialogs;
    MyForm form(&dialogs);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    Project1::ErrorProvider* marks = guitest::control<Project1::ErrorProvider>(form, "errorProvider");
    QWidget* control = guitest::control<QPushButton>(form, "button_edit_mod1");

    QCOMPARE(marks->error(control), QString());
    QVERIFY(!marks->iconFor(control));
    marks->SetError(control, QStringLiteral("Missing image"));
    QCOMPARE(marks->error(control), QStringLiteral("Missing image"));
    QLabel* icon = marks->iconFor(control);
    QVERIFY(icon);
    QVERIFY(icon->isVisible());
    QCOMPARE(icon->toolTip(), QStringLiteral("Missing image"));
    QVERIFY(!icon->pixmap().isNull());
    // Beside the control: right of it, vertically centred, in the same parent.
    QCOMPARE(icon->parentWidget(), control->parentWidget());
    // right() is the control's last column, so the icon starts on the first free one. A control at
    // x 161 and 150 wide ends at 310, and its icon stands at 311.
    QCOMPARE(icon->x(), control->geometry().right() + 1);
    // Centres are whole pixels, so an odd and an even height can differ by one through rounding.
    QVERIFY(qAbs(icon->geometry().center().y() - control->geometry().center().y()) <= 1);

    marks->SetError(control, QStringLiteral("Another text"));
    // A new text goes to the existing label; a second label would leave the old mark standing
    // beside it.
    QCOMPARE(marks->iconFor(control), icon);
    QCOMPARE(icon->toolTip(), QStringLiteral("Another text"));

    // It follows the control.
    control->move(control->x() - 100, control->y());
    QCOMPARE(icon->x(), control->geometry().right() + 1);
    // The icon is a sibling of the control, not its child, so Qt does not hide it along with the
    // control; the provider has to follow the change itself.
    control->hide();
    QVERIFY(!icon->isVisible());
    control->show();
    QVERIFY(icon->isVisible());

    // QPointer turns null when its object is destroyed. With no event loop run in between, the
    // check at the end shows that clearing the text deletes the label at once, so the plain icon
    // pointer must not be used after that call.
    QPointer<QLabel> gone(icon);
    marks->SetError(control, QString());
    QCOMPARE(marks->error(control), QString());
    QVERIFY(!marks->iconFor(control));
    QVERIFY(gone.isNull());
}

// Supplies main with a QApplication, which the widgets need. The moc output is included after it
// because the Q_OBJECT class is declared in a .cpp and not in a header.
QTEST_MAIN(StartupTest)
#include "tst_startup.moc"
