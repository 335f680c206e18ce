// The window as assistive technology and the keyboard reach it: every control
// has a name, the number fields report their values, a mark's reason is said
// when its control takes the focus, the buttons have Alt shortcuts, "Back"
// returns to the mod's row, and the read-only path boxes are no Tab stops.
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include "base/assets.h"
#include "support/Controls.h"
#include "support/ModsFixture.h"
#include "support/ScriptedDialogs.h"
#include "support/WindowHelpers.h"
#include "window/DecimalSpinBox.h"
#include "window/MyForm.h"

using Project1::MyForm;

namespace {

// Asks the accessibility interface, as a screen reader does, and not the widget's property: a name
// may also come from a button's text or a label's buddy. A widget without an interface gives an
// empty string and so counts as nameless.
QString accessibleName(QWidget* control) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(control);
    return face ? face->text(QAccessible::Name) : QString();
}

// The controls of `area` a user works with, shown now, that have no name.
QStringList namelessControls(QWidget* area) {
    QStringList nameless;
    // The search is recursive, so controls nested in panels and pages are found as well; those not
    // visible are skipped further down.
    for (QWidget* control : area->findChildren<QWidget*>()) {
        const bool works = qobject_cast<QAbstractButton*>(control) || qobject_cast<QLineEdit*>(control) ||
                           qobject_cast<QPlainTextEdit*>(control) || qobject_cast<QComboBox*>(control) ||
                           qobject_cast<QAbstractSpinBox*>(control) || qobject_cast<QTreeWidget*>(control) ||
                           qobject_cast<QTabBar*>(control);
        // The editors inside spin fields and combo boxes are theirs.
        if (!works || !control->isVisible() || qobject_cast<QAbstractSpinBox*>(control->parentWidget()) ||
            qobject_cast<QComboBox*>(control->parentWidget()))
            continue;
        // Trimmed, so that a name made of blanks counts as none. The class name in the report
        // still tells what the control is when its object name is empty.
        if (accessibleName(control).trimmed().isEmpty())
            nameless << control->objectName() + QLatin1Char(' ') + control->metaObject()->className();
    }
    return nameless;
}

// The combo boxes of `area` shown now that no label names: Qt on Linux names
// a combo box by the entry it shows, so a reader learns what it is only from
// its Label relation.
QStringList unlabelledComboBoxes(QWidget* area) {
    QStringList unlabelled;
    for (QComboBox* box : area->findChildren<QComboBox*>()) {
        if (!box->isVisible()) continue;
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(box);
        bool labelled = false;
        for (const auto& relation : face->relations(QAccessible::Label))
            labelled = labelled || (qobject_cast<QLabel*>(relation.first->object()) &&
                                    !relation.first->text(QAccessible::Name).isEmpty());
        if (!labelled) unlabelled << box->objectName() + QStringLiteral(" has no label");
    }
    return unlabelled;
}

}  // namespace

class AccessibilityTest : public QObject {
    Q_OBJECT

private slots:
    void everyControlHasAName();
    void modListCellsSayTheirColumn();
    void numberFieldsReportTheirValue();
    void markReasonIsSaidWhenItsControlTakesTheFocus();
    void altShortcutsAndBackReturnsToTheModsRow();
    void altXExportsFromAnyControl();
    void altShortcutsTakeTheEditOfTheFocusedField();
    void pathBoxesAreNoTabStops();
    void importButtonsReadTheirRowsMarkAndFile();
};

void AccessibilityTest::everyControlHasAName() {
    guitest::ModsFixture fixture;
    fixture.addMod("Plume", "0");
    guitest::ScriptedDialogs dialogs;
    MyForm form(&dialogs);
    QVERIFY(guitest::showActive(form));
    QStringList nameless = namelessControls(&form);
    QVERIFY2(nameless.isEmpty(), qPrintable(QStringLiteral("launch window: ") + nameless.join(", ")));
    // The row's item ID is in no column, so a reader announces no cell of it.
    auto* list = guitest::control<QTreeWidget>(form, "listView_mods");
    QCOMPARE(list->columnCount(), 4);
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(list);
    QVERIFY(table && table->tableInterface());
    QCOMPARE(table->tableInterface()->columnCount(), 4);
    for (int column = 0; column < 4; ++column) QVERIFY(!table->tableInterface()->columnDescription(column).isEmpty());

    QVERIFY(guitest::openModFromList(form, QStringLiteral("Plume")));
    auto* tabs = guitest::control<QTabWidget>(form, "tabControl1");
    QSet<QString> names;
    for (int page = 0; page < tabs->count(); ++page) {
        tabs->setCurrentIndex(page);
        nameless = namelessControls(&form) + unlabelledComboBoxes(&form);
        QVERIFY2(nameless.isEmpty(), qPrintable(tabs->tabText(page) + QStringLiteral(": ") + nameless.join(", ")));
    }
    // Each import button and each number field says which one it is.
    for (std::size_t i = 0; i < rookvale::kAssets.size(); ++i) names << accessibleName(guitest::assetButton(form, i));
    QCOMPARE(names.size(), qsizetype(rookvale::kAssets.size()));
    QCOMPARE(accessibleName(guitest::control<QPushButton>(form, "button_image_idle")),
             QStringLiteral("Import the Idle sprite"));
    QCOMPARE(guitest::control<QPushButton>(form, "button_image_idle")->text(), QStringLiteral("Import..."));
    names.clear();
    const auto fields = form.findChildren<Project1::DecimalSpinBox*>();
    for (Project1::DecimalSpinBox* field : fields) names << accessibleName(field);
    QCOMPARE(names.size(), fields.size());
}

// A reader that reads a row of the mod list cell by cell hears what each
// "Yes", "No" or error is: "Plume, On Steam: No, Local copy: Yes".
void AccessibilityTest::modListCellsSayTheirColumn() {
    guitest::ModsFixture fixture;
    fixture.addMod("Plume", "7");
    fixture.addMod("Wren", "7");  // the same item ID: one of them fails
    guitest::ScriptedDialogs dialogs;
    MyForm form(&dialogs);
    QVERIFY(guitest::showActive(form));
    auto* list = guitest::control<QTreeWidget>(form, "listView_mods");
    QAccessibleTableInterface* table = QAccessible::queryAccessibleInterface(list)->tableInterface();
    QVERIFY(table);
    QStringList rows;
    for (int row = 0; row < table->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < table->columnCount(); ++column) {
            const QString name = table->cellAt(row, column)->text(QAccessible::Name);
            if (!name.isEmpty()) cells << name;
        }
        rows << cells.join(QStringLiteral(", "));
    }
    rows.sort();
    QCOMPARE(rows.size(), 2);
    QVERIFY2(rows[0] == QStringLiteral("Plume, On Steam: No, Local copy: Yes") ||
                 rows[1] == QStringLiteral("Wren, On Steam: No, Local copy: Yes"),
             qPrintable(rows.join(QStringLiteral(" | "))));
    QVERIFY2(rows.filter(QStringLiteral(", On Steam: Loading failed, Local copy: Loading failed, Error: ")).size() == 1,
             qPrintable(rows.join(QStringLiteral(" | "))));
    // What the eye sees stays the cells' own text.
    QCOMPARE(list->topLevelItem(0)->text(2), QStringLiteral("Yes"));
}

// Covers both directions: a typed value is read through the accessibility interface, then a value
// set through the interface is read from the field.
void AccessibilityTest::numberFieldsReportTheirValue() {
    guitest::ModsFixture fixture;
    fixture.addMod("Plume", "0");
    guitest::ScriptedDialogs dialogs;
    MyForm form(&dialogs);
    QVERIFY(guitest::openModFromList(form, QStringLiteral("Plume")));
    auto* coins = guitest::control<Project1::DecimalSpinBox>(form, "numeric_coins");
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(coins);
    QVERIFY(face && face->valueInterface());
    QAccessibleValueInterface* value = face->valueInterface();
    // Ctrl+A selects the old text so that the typed digits replace it, and Return ends the edit
    // before the value is read.
    QTest::keyClick(coins, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(coins, QStringLiteral("1.25"));
    QTest::keyClick(coins, Qt::Key_Return);
    // 1.25 is 1 + 1/4, which a double holds exactly, so the comparison needs no tolerance.
    QCOMPARE(value->currentValue().toDouble(), 1.25);
    QVERIFY(value->maximumValue().toDouble() > value->minimumValue().toDouble());
    // A reader that sets the value sets the field's exact decimal.
    value->setCurrentValue(2.5);
    QCOMPARE(coins->valueText(), QStringLiteral("2.5"));
}

// The expected text is taken from the box's own accessible description, so the test demands that
// the status label repeats the reason without tying itself to the wording.
void AccessibilityTest::markReasonIsSaidWhenItsControlTakesTheFocus() {
    guitest::ModsFixture fixture;
    fixture.addMod("Plume", "0");  // no character name: its box is marked on opening
    guitest::ScriptedDialogs dialogs;
    MyForm form(&dialogs);
    QVERIFY(guitest::openModFromList(form, QStringLiteral("Plume")));
    auto* name = guitest::control<QLineEdit>(form, "textBox_character_name");
    const QString reason = name->accessibleDescription();
    QVERIFY(!reason.isEmpty());
    // The focus starts one box earlier and moves on with a Tab key, so the character name box
    // takes it as in real use. This also requires that the box comes right after the mod name in
    // the Tab order.
    guitest::control<QLineEdit>(form, "textBox_mod_name")->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), name);
    QCOMPARE(guitest::control<QLabel>(form, "toolStripStatusLabel1")->text(), reason);
}

void AccessibilityTest::altShortcutsAndBackReturnsToTheModsRow() {
    guitest::ModsFixture fixture;
    // Two mods are listed, so that the check of the current row at the end can tell the chosen one
    // from another.
    fixture.addMod("Alpha", "0");
    fixture.addMod("Plume", "0");
    guitest::ScriptedDialogs dialogs;
    MyForm form(&dialogs);
    QVERIFY(guitest::showActive(form));
    auto* list = guitest::control<QTreeWidget>(form, "listView_mods");
    QVERIFY(guitest::selectRow(list, QStringLiteral("Plume")));
    QTest::keyClick(list, Qt::Key_E, Qt::AltModifier);  // "Edit Mod"
    // Retried while the event loop runs: a button pressed by its shortcut may click a moment
    // later, not within the key event itself.
    QTRY_VERIFY(guitest::control<QWidget>(form, "panel_configuration")->isVisible());
    // The text holds no ampersand, so the shortcut used below does not come from a mnemonic in the
    // label.
    QCOMPARE(guitest::control<QPushButton>(form, "button_back")->text(), QStringLiteral("Back"));
    dialogs.answerMessage(Project1::Dialogs::Answer::No);  // "Save changes?"
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_B, Qt::AltModifier);
    QTRY_VERIFY(guitest::control<QWidget>(form, "panel_launch_window")->isVisible());
    QCOMPARE(QApplication::focusWidget(), list);
    // Checked before the next line dereferences it.
    QVERIFY(list->currentItem());
    QCOMPARE(list->currentItem()->text(0), QStringLiteral("Plume"));
}

// Alt+X runs Export from wherever the focus is on the configuration panel:
// an incomplete mod ends in its "Missing required fields" box.
void AccessibilityTest::altXExportsFromAnyControl() {
    guitest::ModsFixture fixture;
    fixture.addMod("Plume", "0");
    guitest::ScriptedDialogs dialogs;
    MyForm form(&dialogs);
    QVERIFY(guitest::showActive(form));
    QVERIFY(guitest::openModFromList(form, QStringLiteral("Plume")));
    auto* name = guitest::control<QLineEdit>(form, "textBox_character_name");
    name->setFocus(Qt::TabFocusReason);
    dialogs.answerMessage(Project1::Dialogs::Answer::Ok);
    QTest::keyClick(name, Qt::Key_X, Qt::AltModifier);
    // The queued answer is used up when the box has opened, so this waits for the command to get
    // there before the caption is read.
    QTRY_VERIFY(dialogs.allAnswersUsed());
    QCOMPARE(dialogs.messageBoxes().last().caption, QStringLiteral("Missing required fields"));
    QCOMPARE(guitest::control<QPushButton>(form, "button_save_locally")->text(), QStringLiteral("Export"));
}

// An Alt shortcut works as a click on its button does: the field being
// edited takes its edit first. A mod name still being typed is the name
// Alt+X exports under; a description still being typed is asked about by
// Alt+B, and saved.
void AccessibilityTest::altShortcutsTakeTheEditOfTheFocusedField() {
    guitest::ModsFixture fixture;
    fixture.addMod("Plume", "0");
    fixture.writeFile("Plume/config.ini", "[info]\r\ndes_name_en=\"Plume\"\r\ndes_en_0=\"A bird\"\r\n");
    QTemporaryDir out;
    guitest::ScriptedDialogs dialogs;
    MyForm form(&dialogs);
    QVERIFY(guitest::openModFromList(form, QStringLiteral("Plume")));

    auto* modName = guitest::control<QLineEdit>(form, "textBox_mod_name");
    modName->setFocus(Qt::TabFocusReason);
    modName->selectAll();
    QTest::keyClicks(modName, QStringLiteral("Heron"));
    dialogs.answerFolder(out.path());
    dialogs.answerMessage(Project1::Dialogs::Answer::Ok);
    QTest::keyClick(modName, Qt::Key_X, Qt::AltModifier);
    QTRY_VERIFY(dialogs.allAnswersUsed());
    QCOMPARE(dialogs.messageBoxes().last().text, QStringLiteral("Mod export was successful"));
    QVERIFY(QFile::exists(out.filePath(QStringLiteral("Heron/config.ini"))));
    QCOMPARE(form.session().modName(), std::string("Heron"));

    auto* description = guitest::control<QPlainTextEdit>(form, "textBox_character_description");
    description->setFocus(Qt::TabFocusReason);
    description->moveCursor(QTextCursor::End);
    QTest::keyClicks(description, QStringLiteral(" with a hat"));
    dialogs.clearCalls();
    dialogs.answerMessage(Project1::Dialogs::Answer::Yes);  // "Save changes?"
    QTest::keyClick(description, Qt::Key_B, Qt::AltModifier);
    QTRY_VERIFY(guitest::control<QWidget>(form, "panel_launch_window")->isVisible());
    QCOMPARE(dialogs.messageBoxes().value(0).text, QStringLiteral("Save changes?"));
    QVERIFY(fixture.readFile("Heron/config.ini").contains("des_en_0=\"A bird with a hat\""));
    QVERIFY(dialogs.allAnswersUsed());
}

void AccessibilityTest::pathBoxesAreNoTabStops() {
    guitest::ModsFixture fixture;
    fixture.addMod("Plume", "0");
    guitest::ScriptedDialogs dialogs;
    MyForm form(&dialogs);
    QVERIFY(guitest::openModFromList(form, QStringLiteral("Plume")));
    guitest::control<QTabWidget>(form, "tabControl1")->setCurrentIndex(1);  // Sprites
    // Starts at asset 1, as the final loop does, so the buttons looked for are 1 to
    // kImageAssetCount - 1.
    guitest::assetButton(form, 1)->setFocus(Qt::TabFocusReason);
    // Once round the keyboard order: every sprite's button, never a path box
    // nor the page's scrolling area.
    QSet<QString> visited;
    // Forty Tabs have to reach all the buttons looked for below. If the Tab order grows beyond
    // that, raise the number, or late buttons are reported as not visited.
    for (int step = 0; step < 40; ++step) {
        QWidget* focused = QApplication::focusWidget();
        const auto* box = qobject_cast<QLineEdit*>(focused);
        QVERIFY2(!box || !box->isReadOnly(), qPrintable(focused->objectName()));
        // The text box and the tree are scroll areas by inheritance and may take the focus, so
        // they are let through; a bare scrolling area fails here.
        QVERIFY2(!qobject_cast<QAbstractScrollArea*>(focused) || qobject_cast<QPlainTextEdit*>(focused) ||
                     qobject_cast<QTreeWidget*>(focused),
                 qPrintable(focused->objectName()));
        visited << focused->objectName();
        QTest::keyClick(focused, Qt::Key_Tab);
    }
    for (std::size_t i = 1; i < rookvale::kImageAssetCount; ++i)
        QVERIFY2(visited.contains(guitest::assetButton(form, i)->objectName()), qPrintable(QString::number(i)));
}

// The path boxes are no Tab stops, so their Import buttons read for them: a
// button's description says its box's mark and file, and Tab on a button
// whose box is marked says the mark's reason on the status line.
void AccessibilityTest::importButtonsReadTheirRowsMarkAndFile() {
    guitest::ModsFixture fixture;
    fixture.addMod("Plume", "0");
    fixture.writeFile("Plume/idle.png", "not checked here");
    guitest::ScriptedDialogs dialogs;
    MyForm form(&dialogs);
    QVERIFY(guitest::openModFromList(form, QStringLiteral("Plume")));
    guitest::control<QTabWidget>(form, "tabControl1")->setCurrentIndex(1);  // Sprites
    const auto description = [&form](const char* button) {
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(guitest::control<QPushButton>(form, button));
        return face ? face->text(QAccessible::Description) : QString();
    };
    const QString idle = guitest::control<QLineEdit>(form, "textBox_image_idle")->text();
    QVERIFY(idle.endsWith(QStringLiteral("/Plume/idle.png")));
    QCOMPARE(description("button_image_idle"), idle);
    const QString missing = guitest::control<QLineEdit>(form, "textBox_image_walk")->accessibleDescription();
    QVERIFY(!missing.isEmpty());  // marked on opening: no walk.png
    QCOMPARE(description("button_image_walk"), missing);

    guitest::control<QPushButton>(form, "button_image_idle")->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("button_image_walk"));
    QCOMPARE(guitest::control<QLabel>(form, "toolStripStatusLabel1")->text(), missing);

    // A sound whose import failed: the reason, then the file the box still shows.
    fixture.writeFile("Plume/hit1.ogg", "OggS");
    QTemporaryDir sources;
    QFile sound(sources.filePath(QStringLiteral("hit2.ogg")));
    QVERIFY(sound.open(QIODevice::WriteOnly) && sound.write("OggS") == 4);
    sound.close();
    dialogs.answerFile(sound.fileName());
    QTest::mouseClick(guitest::control<QPushButton>(form, "button_import_hit2"), Qt::LeftButton);
    const QString imported = guitest::control<QLineEdit>(form, "textBox_sound_hit2")->text();
    QCOMPARE(description("button_import_hit2"), imported);
    QVERIFY(QFile::remove(sound.fileName()));
    dialogs.answerFile(sound.fileName());
    QTest::mouseClick(guitest::control<QPushButton>(form, "button_import_hit2"), Qt::LeftButton);
    const QString reason = guitest::control<QLineEdit>(form, "textBox_sound_hit2")->accessibleDescription();
    QVERIFY(!reason.isEmpty());
    QCOMPARE(description("button_import_hit2"), reason + QLatin1Char('\n') + imported);
    QVERIFY(dialogs.allAnswersUsed());
}

QTEST_MAIN(AccessibilityTest)
#include "tst_accessibility.moc"
