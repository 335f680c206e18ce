// The mod commands through the real window: Create New Mod, Edit Mod, Back,
// Delete Mod and Export, with scripted answers to every box and dialog.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <fstream>

#include "base/decimal.h"
#include "support/Controls.h"
#include "support/ModsFixture.h"
#include "support/ScriptedDialogs.h"
#include "support/WindowHelpers.h"
#include "window/DecimalSpinBox.h"
#include "window/ErrorProvider.h"
#include "window/MyForm.h"

using Project1::MyForm;
using Answer = Project1::Dialogs::Answer;
using Buttons = Project1::Dialogs::Buttons;
using Icon = Project1::Dialogs::Icon;
namespace fs = std::filesystem;

using guitest::message;
using guitest::retype;
using guitest::rowCells;
using guitest::rowNames;
using guitest::selectRow;

namespace {

// Dereferences the parse result without a check, so pass literals that are valid decimals.
rookvale::Decimal dec(const char* text) { return *rookvale::Decimal::parse(text); }

}  // namespace

// Each test sets up its own mods folder, scripted answers and window. An answer has to be queued
// before the click or close that opens its box, because the box is answered while that call is
// still running, and answers are given in the order queued.
class CommandsTest : public QObject {
    Q_OBJECT

private slots:
    void createNameFillBackEditExportDelete();
    void backNoKeepsNewMods();
    void createThatCannotMakeTheFolderStaysOnTheLaunchWindow();
    void backYesStaysWhenTheSaveFails();
    void deleteNoChangesNothing();
    void deleteFailureIsReported();
    void deleteWhileSteamIsAwayAsksBeforeKeepingTheItem();
    void editReadsTheWorkshopId();
    void staleRowIsReadAgainAndF5Rescans();
    void theLaunchWindowSaysWhenSteamIsAway();
    void closingWithAModOpenAsksToSave();
};

// Takes one mod through its whole life: created, renamed, filled, saved, reopened, exported and
// deleted. Each stage starts from what the one before left on disk and in the window, so the
// blocks cannot be reordered or run alone.
void CommandsTest::createNameFillBackEditExportDelete() {
    guitest::ModsFixture fixture;
    // A second mod that no command touches: its line in mods.txt and its row must still be there
    // at the end.
    fixture.writeFile("mods.txt", "Other\r\n");
    fixture.addMod("Other");
    guitest::ScriptedDialogs dialogs;
    MyForm form(&dialogs);
    QVERIFY(guitest::showActive(form));

    // Create New Mod, with another page chosen on an earlier visit.
    form.ensureConfigurationPanel();
    // Page 2 is chosen so that the check for page 0 after the click shows that Create New Mod goes
    // back to the first page.
    guitest::control<QTabWidget>(form, "tabControl1")->setCurrentIndex(2);
    QTest::mouseClick(guitest::control<QPushButton>(form, "button_create_new_mod"), Qt::LeftButton);
    QVERIFY(guitest::control<QWidget>(form, "panel_configuration")->isVisible());
    QVERIFY(!guitest::control<QWidget>(form, "panel_launch_window")->isVisible());
    QCOMPARE(guitest::control<QTabWidget>(form, "tabControl1")->currentIndex(), 0);
    QCOMPARE(guitest::control<QLabel>(form, "toolStripStatusLabel1")->text(), QStringLiteral("Ready"));
    QCOMPARE(guitest::control<QPushButton>(form, "button_save_changes")->text(), QStringLiteral("Upload to Steam"));
    QCOMPARE(guitest::control<QComboBox>(form, "comboBox1")->currentIndex(), 0);
    // A new mod has the edit flag off and the ID 0. When the same mod is opened with Edit Mod
    // further down, the flag is on.
    QVERIFY(!form.session().modEdit());
    QCOMPARE(form.session().editId(), 0u);
    const QString tempName = guitest::control<QLineEdit>(form, "textBox_mod_name")->text();
    // The name is "temp_" and exactly thirteen digits; the anchors refuse anything before or
    // after. On failure the name itself is printed.
    QVERIFY2(QRegularExpression(QStringLiteral("^temp_[0-9]{13}$")).match(tempName).hasMatch(), qPrintable(tempName));
    QCOMPARE(QString::fromStdString(form.session().modName()), tempName);
    QVERIFY(fs::is_directory(fixture.modFolder(tempName.toStdString())));
    // The folder and the line in mods.txt exist as soon as the mod is created, before any save.
    // The new line goes after the old one, with the same CRLF ending.
    QCOMPARE(fixture.readFile("mods.txt"), QByteArray("Other\r\n") + tempName.toLatin1() + "\r\n");
    for (QLineEdit* box : guitest::assetBoxes(form)) QVERIFY(box->text().isEmpty());

    // Name it: the typing filter drops the blank and the hyphen.
    retype(guitest::control<QLineEdit>(form, "textBox_mod_name"), QStringLiteral("Plume Kni-ght"),
           guitest::control<QLineEdit>(form, "textBox_character_name"));
    // Leaving the box renames the mod everywhere at once: the session, the folder and the line in
    // mods.txt. The checks below also make sure that the temporary folder is gone and not merely
    // copied.
    QCOMPARE(guitest::control<QLineEdit>(form, "textBox_mod_name")->text(), QStringLiteral("PlumeKnight"));
    QCOMPARE(form.session().modName(), std::string("PlumeKnight"));
    QVERIFY(fs::is_directory(fixture.modFolder("PlumeKnight")));
    QVERIFY(!fs::exists(fixture.modFolder(tempName.toStdString())));
    // The temporary name's line was replaced, not followed by a second one.
    QCOMPARE(fixture.readFile("mods.txt"), QByteArray("Other\r\nPlumeKnight\r\n"));
    QVERIFY(guitest::control<Project1::ErrorProvider>(form, "errorProvider")
                ->error(guitest::control<QLineEdit>(form, "textBox_mod_name"))
                .isEmpty());

    // Fill it.
    retype(guitest::control<QLineEdit>(form, "textBox_character_name"), QStringLiteral("Plume"),
           guitest::control<QPlainTextEdit>(form, "textBox_character_description"));
    QTest::keyClicks(guitest::control<QPlainTextEdit>(form, "textBox_character_description"),
                     QStringLiteral("A brave bird."));
    // The first text is added with the button; the second one is typed afterwards and stays in the
    // box on purpose.
    QTest::mouseClick(guitest::control<QPushButton>(form, "button_add_description"), Qt::LeftButton);
    guitest::control<QPlainTextEdit>(form, "textBox_character_description")->setFocus(Qt::MouseFocusReason);
    QTest::keyClicks(guitest::control<QPlainTextEdit>(form, "textBox_character_description"),
                     QStringLiteral("Second line."));
    guitest::control<QLineEdit>(form, "textBox_character_name")
        ->setFocus(Qt::MouseFocusReason);  // the description box keeps its text
    guitest::control<QLineEdit>(form, "textBox_steam_name")->setText(QStringLiteral("Plume on Steam"));
    guitest::control<QLineEdit>(form, "textBox_author")->setText(QStringLiteral("Wren"));
    guitest::control<Project1::DecimalSpinBox>(form, "numeric_max_hp")->setValue(dec("12"));
    guitest::control<Project1::DecimalSpinBox>(form, "numeric_hp")->setValue(dec("7"));
    guitest::control<Project1::DecimalSpinBox>(form, "numeric_coins")->setValue(dec("1.25"));
    guitest::control<Project1::DecimalSpinBox>(form, "numeric_invincibility")->setValue(dec("2"));
    guitest::control<QComboBox>(form, "comboBox_weapons")->setCurrentIndex(5);
    guitest::control<QComboBox>(form, "comboBox_abilities")->setCurrentIndex(3);
    const rookvale::ModSettings filled = form.collectSettings();
    // Two, although the button was clicked once: the text still waiting in the box counts as the
    // last description.
    QCOMPARE(filled.descriptionCount, 2);
    QCOMPARE(filled.descriptions[1], std::string("Second line."));

    // Back, Yes: saved, and the launch window lists it.
    dialogs.answerMessage(Answer::Yes);
    // The click returns after the question has been answered and the save is done, so the checks
    // can follow without waiting.
    QTest::mouseClick(guitest::control<QPushButton>(form, "button_back"), Qt::LeftButton);
    QCOMPARE(message(dialogs, 0), QStringLiteral("Warning | Save changes?"));
    // Back offers Yes and No alone. Closing the window asks the same question with Cancel added.
    QCOMPARE(dialogs.messageBoxes()[0].buttons, Buttons::YesNoMustAnswer);
    QCOMPARE(dialogs.messageBoxes()[0].icon, Icon::Question);
    QVERIFY(guitest::control<QWidget>(form, "panel_launch_window")->isVisible());
    QVERIFY(!guitest::control<QWidget>(form, "panel_configuration")->isVisible());
    // The last cell is the hidden ID column, still 0 because nothing was uploaded.
    QCOMPARE(rowCells(guitest::control<QTreeWidget>(form, "listView_mods"), "PlumeKnight"),
             (QStringList{"PlumeKnight", "No", "Yes", "", "0"}));
    QVERIFY(fs::exists(fixture.modFolder("PlumeKnight") / "config.ini"));

    // Edit Mod: every value comes back.
    guitest::control<QComboBox>(form, "comboBox_weapons")->setCurrentIndex(0);
    QVERIFY(selectRow(guitest::control<QTreeWidget>(form, "listView_mods"), "PlumeKnight"));
    QTest::mouseClick(guitest::control<QPushButton>(form, "button_edit_mod1"), Qt::LeftButton);
    QVERIFY(guitest::control<QWidget>(form, "panel_configuration")->isVisible());
    // The flag that was off after Create New Mod is on for a mod opened from the list.
    QVERIFY(form.session().modEdit());
    QCOMPARE(guitest::control<QLineEdit>(form, "textBox_mod_name")->text(), QStringLiteral("PlumeKnight"));
    const rookvale::ModSettings loaded = form.collectSettings();
    QCOMPARE(loaded.characterName, filled.characterName);
    QCOMPARE(loaded.descriptionCount, 2);
    QCOMPARE(loaded.descriptions, filled.descriptions);
    // Compared one by one, so that a failure names the field and prints both values.
    for (std::size_t i = 0; i < rookvale::kNumericCount; ++i)
        QVERIFY2(
            loaded.numbers[i] == filled.numbers[i],
            qPrintable(QString::fromStdString(std::string(rookvale::kNumericFields[i].name) + " " +
                                              loaded.numbers[i].toString() + " != " + filled.numbers[i].toString())));
    QCOMPARE(loaded.weapon, 5);
    QCOMPARE(loaded.ability, 3);
    QCOMPARE(loaded.title, std::string("Plume on Steam"));
    QCOMPARE(loaded.author, std::string("Wren"));
    // Opening a mod that mods.txt already lists adds no second line.
    QCOMPARE(fixture.readFile("mods.txt"), QByteArray("Other\r\nPlumeKnight\r\n"));

    // Export, with an edit made after the last save: the copy holds it, the
    // mod folder stays as the last save left it.
    const QByteArray savedConfig = fixture.readFile("PlumeKnight/config.ini");
    // The focus moves on to the author box, so the new name is a finished edit when the export
    // starts, though not a saved one.
    retype(guitest::control<QLineEdit>(form, "textBox_character_name"), QStringLiteral("Plume II"),
           guitest::control<QLineEdit>(form, "textBox_author"));
    QTemporaryDir out;
    // Forgets the boxes recorded so far, so index 0 below is the export's own box.
    dialogs.clearCalls();
    dialogs.answerFolder(out.path());
    dialogs.answerMessage(Answer::Ok);
    QTest::mouseClick(guitest::control<QPushButton>(form, "button_save_locally"), Qt::LeftButton);
    QCOMPARE(message(dialogs, 0), QStringLiteral("Export Status | Mod export was successful"));
    QCOMPARE(guitest::control<QLabel>(form, "toolStripStatusLabel1")->text(), QStringLiteral("Ready"));
    // The panel takes input again once the export is over.
    QVERIFY(guitest::control<QWidget>(form, "panel_configuration")->isEnabled());
    const fs::path exported = fs::path(out.path().toStdString()) / "PlumeKnight";
    QVERIFY(fixture.readFile(exported / "config.ini").contains("Plume II"));
    QCOMPARE(fixture.readFile("PlumeKnight/config.ini"), savedConfig);
    // The metadata was not edited since the save, so here the exported copy and the mod's own file
    // must be the same.
    QCOMPARE(fixture.readFile(exported / "steam_metadata.ini"), fixture.readFile("PlumeKnight/steam_metadata.ini"));

    // Back without saving, then delete it.
    dialogs.answerMessage(Answer::No);
    // Answering No leaves "Plume II" out of the mod folder and leads back to the list, where a row
    // has to be selected before Delete Mod can be used.
    QTest::mouseClick(guitest::control<QPushButton>(form, "button_back"), Qt::LeftButton);
    QVERIFY(selectRow(guitest::control<QTreeWidget>(form, "listView_mods"), "PlumeKnight"));
    QVERIFY(guitest::control<QPushButton>(form, "button_delete_mod")->isEnabled());
    dialogs.clearCalls();
    dialogs.answerMessage(Answer::Yes);
    // Two answers for two boxes: the confirmation and the report that follows it.
    dialogs.answerMessage(Answer::Ok);
    QTest::mouseClick(guitest::control<QPushButton>(form, "button_delete_mod"), Qt::LeftButton);
    QCOMPARE(
        message(dialogs, 0),
        QStringLiteral(
            "Warning | This will remove the mod \"PlumeKnight\" completely from Steam and locally. Are you sure?"));
    QCOMPARE(message(dialogs, 1), QStringLiteral("Delete Status | Deleted mod successfully"));
    // The report carries the warning icon even when the delete went well.
    QCOMPARE(dialogs.messageBoxes()[1].icon, Icon::Warning);
    QVERIFY(!fs::exists(fixture.modFolder("PlumeKnight")));
    // Just the deleted mod's line is gone; the line before it keeps its ending.
    QCOMPARE(fixture.readFile("mods.txt"), QByteArray("Other\r\n"));
    QCOMPARE(rowNames(guitest::control<QTreeWidget>(form, "listView_mods")), QStringList{"Other"});
    // With the deleted row gone, Edit and Delete are off, while the controls that need no selected
    // row work again.
    QVERIFY(!guitest::control<QPushButton>(form, "button_edit_mod1")->isEnabled());
    QVERIFY(!guitest::control<QPushButton>(form, "button_delete_mod")->isEnabled());
    QVERIFY(guitest::control<QPushButton>(form, "button_create_new_mod")->isEnabled());
    QVERIFY(guitest::control<QPushButton>(form, "button_quit")->isEnabled());
    QVERIFY(guitest::control<QTreeWidget>(form, "listView_mods")->isEnabled());
    QCOMPARE(guitest::control<QLabel>(form, "toolStripStatusLabel1")->text(), QStringLiteral("Ready"));
    // No queued answer is left over, so all the boxes expected above did open.
    QVERIFY(dialogs.allAnswersUsed());
}

void CommandsTest::backNoKeepsNewMods() {
    guitest::ModsFixture fixture;
    fixture.writeFile("mods.txt", "");
    guitest::ScriptedDialogs dialogs;
    MyForm form(&dialogs);
    QVERIFY(guitest::showActive(form));

    QStringList created;
    // Two rounds in quick succession: the first temporary folder still exists when the second is
    // made, so the names must differ.
    for (int i = 0; i < 2; ++i) {
        QTest::mouseClick(guitest::control<QPushButton>(form, "button_create_new_mod"), Qt::LeftButton);
        created << guitest::control<QLineEdit>(form, "textBox_mod_name")->text();
        dialogs.answerMessage(Answer::No);
        QTest::mouseClick(guitest::control<QPushButton>(form, "button_back"), Qt::LeftButton);
    }
    QVERIFY(created[0] != created[1]);
    for (const QString& name : created) {
        QCOMPARE(rowCells(guitest::control<QTreeWidget>(form, "listView_mods"), name),
                 (QStringList{name, "No", "Yes", "", "0"}));
        // Without config.ini on disk, no save took place.
        QVERIFY(!fs::exists(fixture.modFolder(name.toStdString()) / "config.ini"));
    }
    // The lines stand in the order of creation.
    QCOMPARE(fixture.readFile("mods.txt"), (created[0] + "\r\n" + created[1] + "\r\n").toLatin1());
    // Back also clears the session, so the next command does not take the last mod for the open
    // one.
    QVERIFY(!form.session().modEdit());
    QCOMPARE(form.session().editId(), 0u);
}

void CommandsTest::createThatCannotMakeTheFolderStaysOnTheLaunchWindow() {
    guitest::ModsFixture fixture;
    fixture.writeFile("mods.txt", "Plume\r\n");
    fixture.addMod("Plume", "0");
    guitest::ScriptedDialogs dialogs;
    MyForm form(&dialogs);
    QVERIFY(guitest::showActive(form));
    // The mods folder turns into a plain file after the launch check.
    fs::rename(fixture.modsFolder(), fixture.appData() / "kept");
    // The unnamed stream closes at the end of the statement, so the file is complete before the
    // click. A plain file in this place makes it impossible to create a folder below it, whatever
    // rights the user has.
    std::ofstream(fixture.modsFolder()) << "not a folder";

    dialogs.answerMessage(Answer::Ok);
    QTest::mouseClick(guitest::control<QPushButton>(form, "button_create_new_mod"), Qt::LeftButton);
    QCOMPARE(dialogs.messageBoxes().size(), 1);
    QCOMPARE(dialogs.messageBoxes()[0].caption, QStringLiteral("Create Status"));
    // Just the start is compared, as the rest of the text depends on the temporary name and the
    // place of the folder.
    QVERIFY(dialogs.messageBoxes()[0].text.startsWith(QStringLiteral("Cannot create the mod folder ")));
    QVERIFY(guitest::control<QWidget>(form, "panel_launch_window")->isVisible());
    QVERIFY(!guitest::control<QWidget>(form, "panel_configuration")->isVisible());
    QCOMPARE(guitest::control<QLabel>(form, "toolStripStatusLabel1")->text(), QStringLiteral("Ready"));
    // The row from the launch is still listed although its folder has moved, so the failed command
    // left the list as it was.
    QCOMPARE(rowNames(guitest::control<QTreeWidget>(form, "listView_mods")), QStringList{"Plume"});
}

void CommandsTest::backYesStaysWhenTheSaveFails() {
    guitest::ModsFixture fixture;
    fixture.addMod("Plume", "0");
    // A folder in this place makes both reading and writing fail, even for an administrator whom
    // file permissions would not stop. The opening therefore reports an error too and needs its
    // own answer.
    fs::create_directories(fixture.modFolder("Plume") / "config.ini");  // a folder where the file must go
    guitest::ScriptedDialogs dialogs;
    MyForm form(&dialogs);
    QVERIFY(guitest::showActive(form));
    QVERIFY(selectRow(guitest::control<QTreeWidget>(form, "listView_mods"), "Plume"));
    dialogs.answerMessage(Answer::Ok);  // opening: config.ini cannot be read
    QTest::mouseClick(guitest::control<QPushButton>(form, "button_edit_mod1"), Qt::LeftButton);
    retype(guitest::control<QLineEdit>(form, "textBox_character_name"), QStringLiteral("Unsaved"),
           guitest::control<QLineEdit>(form, "textBox_author"));

    dialogs.answerMessage(Answer::Yes);  // Save changes?
    dialogs.answerMessage(Answer::Ok);   // the save's own report
    QTest::mouseClick(guitest::control<QPushButton>(form, "button_back"), Qt::LeftButton);
    // One box from opening the mod and two from Back, the question and the save's report, make
    // three.
    QCOMPARE(dialogs.messageBoxes().size(), 3);
    QVERIFY(guitest::control<QWidget>(form, "panel_configuration")->isVisible());
    QVERIFY(!guitest::control<QWidget>(form, "panel_launch_window")->isVisible());
    // The typed name is still in the box, so the user can deal with the cause and try again
    // without losing the edit.
    QCOMPARE(guitest::control<QLineEdit>(form, "textBox_character_name")->text(), QStringLiteral("Unsaved"));
    QCOMPARE(form.session().modName(), std::string("Plume"));
}

void CommandsTest::deleteNoChangesNothing() {
    guitest::ModsFixture fixture;
    fixture.writeFile("mods.txt", "Plume\r\n");
    fixture.addMod("Plume", "0");
    guitest::ScriptedDialogs dialogs;
    MyForm form(&dialogs);
    QVERIFY(guitest::showActive(form));
    QVERIFY(selectRow(guitest::control<QTreeWidget>(form, "listView_mods"), "Plume"));
    // Kept from before the click, to compare with the label once the question has been declined.
    const QString status = guitest::control<QLabel>(form, "toolStripStatusLabel1")->text();

    dialogs.answerMessage(Answer::No);
    QTest::mouseClick(guitest::control<QPushButton>(form, "button_delete_mod"), Qt::LeftButton);
    // The question is the only box: declining brings no report.
    QCOMPARE(dialogs.messageBoxes().size(), 1);
    QVERIFY(fs::exists(fixture.modFolder("Plume") / "steam_metadata.ini"));
    QCOMPARE(fixture.readFile("mods.txt"), QByteArray("Plume\r\n"));
    QCOMPARE(rowNames(guitest::control<QTreeWidget>(form, "listView_mods")), QStringList{"Plume"});
    // The row stays selected, so the user can go on with the same mod at once.
    QVERIFY(guitest::control<QTreeWidget>(form, "listView_mods")->topLevelItem(0)->isSelected());
    // The casts give the five pointers one common type, which a braced list in a range-based for
    // needs.
    for (QWidget* control : {static_cast<QWidget*>(guitest::control<QPushButton>(form, "button_edit_mod1")),
                             static_cast<QWidget*>(guitest::control<QPushButton>(form, "button_delete_mod")),
                             static_cast<QWidget*>(guitest::control<QPushButton>(form, "button_create_new_mod")),
                             static_cast<QWidget*>(guitest::control<QPushButton>(form, "button_quit")),
                             static_cast<QWidget*>(guitest::control<QTreeWidget>(form, "listView_mods"))})
        QVERIFY2(control->isEnabled(), qPrintable(control->objectName()));
    QCOMPARE(guitest::control<QLabel>(form, "toolStripStatusLabel1")->text(), status);
}

void CommandsTest::deleteFailureIsReported() {
    guitest::ModsFixture fixture;
    fixture.writeFile("mods.txt", "Plume\r\n");
    fixture.addMod("Plume", "0");
    // Deleting removes steam_metadata.ini but not this file, so the folder is not empty and cannot
    // be removed.
    fixture.writeFile("Plume/.keep", "stays");
    guitest::ScriptedDialogs dialogs;
    MyForm form(&dialogs);
    QVERIFY(guitest::showActive(form));
    QVERIFY(selectRow(guitest::control<QTreeWidget>(form, "listView_mods"), "Plume"));

    dialogs.answerMessage(Answer::Yes);
    dialogs.answerMessage(Answer::Ok);
    QTest::mouseClick(guitest::control<QPushButton>(form, "button_delete_mod"), Qt::LeftButton);
    // Index 1 is the report; the confirmation came first, at index 0.
    QCOMPARE(message(dialogs, 1), QStringLiteral("Delete Status | Deleting mod failed (error 145)\n\nThe mod folder "
                                                 "was not deleted: Directory not empty."));
    QCOMPARE(fixture.readFile("Plume/.keep"), QByteArray("stays"));
    // The delete stops halfway and is not undone: the metadata is gone while the folder stays, and
    // so mods.txt keeps its line.
    QVERIFY(!fs::exists(fixture.modFolder("Plume") / "steam_metadata.ini"));
    QCOMPARE(fixture.readFile("mods.txt"), QByteArray("Plume\r\n"));
    QCOMPARE(rowNames(guitest::control<QTreeWidget>(form, "listView_mods")), QStringList{"Plume"});
    // The button ends up disabled here, unlike after a declined delete, which leaves it enabled.
    QVERIFY(!guitest::control<QPushButton>(form, "button_delete_mod")->isEnabled());
}

// No Workshop service answers in these tests: Steam is away.
void CommandsTest::deleteWhileSteamIsAwayAsksBeforeKeepingTheItem() {
    guitest::ModsFixture fixture;
    fixture.writeFile("mods.txt", "Plume\r\n");
    // The nonzero ID is what brings up the second question. With "0", as in the tests above, the
    // report follows the first answer directly.
    fixture.addMod("Plume", "1234567890");
    guitest::ScriptedDialogs dialogs;
    MyForm form(&dialogs);
    QVERIFY(guitest::showActive(form));
    const QString away = QStringLiteral(
        "Warning | Steam is not running: only the local copy will be deleted, and the Workshop item 1234567890 "
        "will stay.");

    // No (the default) deletes nothing.
    QVERIFY(selectRow(guitest::control<QTreeWidget>(form, "listView_mods"), "Plume"));
    // Yes to removing the mod, then No to deleting the local copy alone.
    dialogs.answerMessage(Answer::Yes);
    dialogs.answerMessage(Answer::No);
    QTest::mouseClick(guitest::control<QPushButton>(form, "button_delete_mod"), Qt::LeftButton);
    QCOMPARE(dialogs.messageBoxes().size(), 2);
    QCOMPARE(message(dialogs, 1), away);
    // With No as the default button, a hasty Enter keeps the mod.
    QCOMPARE(dialogs.messageBoxes()[1].buttons, Buttons::YesNoDefaultNo);
    QVERIFY(fs::exists(fixture.modFolder("Plume") / "steam_metadata.ini"));
    QCOMPARE(fixture.readFile("mods.txt"), QByteArray("Plume\r\n"));
    // The button has to stay enabled for the second half, which clicks it again without selecting
    // the row anew.
    QVERIFY(guitest::control<QPushButton>(form, "button_delete_mod")->isEnabled());

    // Yes deletes the local copy and says the item stays.
    dialogs.clearCalls();
    // Three answers this time: remove the mod, accept that the item stays, and close the report.
    dialogs.answerMessage(Answer::Yes);
    dialogs.answerMessage(Answer::Yes);
    dialogs.answerMessage(Answer::Ok);
    QTest::mouseClick(guitest::control<QPushButton>(form, "button_delete_mod"), Qt::LeftButton);
    QCOMPARE(message(dialogs, 1), away);
    QCOMPARE(message(dialogs, 2),
             QStringLiteral("Delete Status | Deleted mod successfully\n\nThe mod folder was deleted.\nThe Workshop "
                            "item 1234567890 was kept, as chosen: Steam is not running."));
    QVERIFY(!fs::exists(fixture.modFolder("Plume")));
    // Plume was the only line, so nothing remains in the list.
    QCOMPARE(fixture.readFile("mods.txt"), QByteArray());
    QVERIFY(dialogs.allAnswersUsed());
}

void CommandsTest::editReadsTheWorkshopId() {
    // The ID as text in the mod's metadata, and the number the session must hold after opening.
    struct Case {
        const char* id;
        std::uint64_t editId;
    };
    // The first ID does not fit into 32 bits, and the second is 2^64 - 1, the largest value of the
    // type. A leading plus sign is read as part of the number, so "+42" gives 42, and text that is
    // no number gives 0.
    const Case cases[] = {{"1700000000000", 1700000000000u},
                          {"18446744073709551615", 18446744073709551615u},
                          {"+42", 42u},
                          {"not a number", 0u}};
    // A new folder and window for each case, so mods.txt starts out empty and the line expected at
    // the end comes from this opening.
    for (const Case& c : cases) {
        guitest::ModsFixture fixture;
        fixture.writeFile("mods.txt", "");
        fixture.addMod("Plume", c.id);
        guitest::ScriptedDialogs dialogs;
        MyForm form(&dialogs);
        QVERIFY(guitest::showActive(form));
        QVERIFY(selectRow(guitest::control<QTreeWidget>(form, "listView_mods"), "Plume"));
        QTest::mouseClick(guitest::control<QPushButton>(form, "button_edit_mod1"), Qt::LeftButton);
        QCOMPARE(form.session().editId(), c.editId);
        // Opening a mod lists it in mods.txt.
        QCOMPARE(fixture.readFile("mods.txt"), QByteArray("Plume\r\n"));
    }
}

// A folder removed outside the editor is not opened as an empty mod; F5
// reads the list again.
void CommandsTest::staleRowIsReadAgainAndF5Rescans() {
    guitest::ModsFixture fixture;
    fixture.writeFile("mods.txt", "Plume\r\n");
    fixture.addMod("Plume", "0");
    guitest::ScriptedDialogs dialogs;
    MyForm form(&dialogs);
    QVERIFY(guitest::showActive(form));
    // Removed after the window has read the list, so the row is still there to be selected while
    // its folder is not.
    fs::remove_all(fixture.modFolder("Plume"));

    QVERIFY(selectRow(guitest::control<QTreeWidget>(form, "listView_mods"), "Plume"));
    dialogs.answerMessage(Answer::Ok);
    QTest::mouseClick(guitest::control<QPushButton>(form, "button_edit_mod1"), Qt::LeftButton);
    QCOMPARE(message(dialogs, 0), QStringLiteral("Edit Mod | The folder of Plume is no longer in the mods folder: it "
                                                 "was moved or deleted outside the editor. The mod list is read "
                                                 "again."));
    QVERIFY(guitest::control<QWidget>(form, "panel_configuration")->isHidden());
    // The refused Edit Mod has read the list again by itself; no key was pressed for it.
    QVERIFY(rowNames(guitest::control<QTreeWidget>(form, "listView_mods")).isEmpty());
    // The attempt to open the mod did not create its folder again.
    QVERIFY(!fs::exists(fixture.modFolder("Plume")));

    // Added on disk while the window is open, so the row can appear only through a new reading of
    // the folder.
    fixture.addMod("Wren");
    guitest::control<QTreeWidget>(form, "listView_mods")->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(guitest::control<QTreeWidget>(form, "listView_mods"), Qt::Key_F5);
    QCOMPARE(rowNames(guitest::control<QTreeWidget>(form, "listView_mods")), QStringList{"Wren"});
    QCOMPARE(guitest::control<QLabel>(form, "toolStripStatusLabel1")->text(), QStringLiteral("Ready"));
    QVERIFY(dialogs.allAnswersUsed());
}

// No Workshop service answers here: the status strip says so, why, and that
// "On Steam" is not known.
void CommandsTest::theLaunchWindowSaysWhenSteamIsAway() {
    guitest::ModsFixture fixture;
    fixture.addMod("Plume", "0");
    guitest::ScriptedDialogs dialogs;
    MyForm form(&dialogs);
    QVERIFY(guitest::showActive(form));
    // The usual label still says "Ready"; the trouble with Steam has a label of its own beside it.
    QCOMPARE(guitest::control<QLabel>(form, "toolStripStatusLabel1")->text(), QStringLiteral("Ready"));
    QVERIFY(guitest::control<QLabel>(form, "label_workshop_note")->isVisible());
    QCOMPARE(guitest::control<QLabel>(form, "label_workshop_note")->text(),
             QStringLiteral("\u26A0 Steam is not answering"));
    // Two parts of the tip are looked for, not its full text, and the whole tip is printed when
    // one is not found.
    const QString tip = guitest::control<QLabel>(form, "label_workshop_note")->toolTip();
    QVERIFY2(tip.contains(QStringLiteral("The local Workshop service does not answer")), qPrintable(tip));
    QVERIFY2(tip.contains(QStringLiteral("the \"On Steam\" cells say \"No\" only for want of an answer")),
             qPrintable(tip));
    // Whole, beside "Ready", inside the strip.
    QVERIFY(guitest::control<QLabel>(form, "label_workshop_note")->geometry().right() <=
            guitest::control<QStatusBar>(form, "statusStrip1")->width());
    // At least as wide as its size hint, so the text is not cut off.
    QVERIFY(guitest::control<QLabel>(form, "label_workshop_note")->width() >=
            guitest::control<QLabel>(form, "label_workshop_note")->sizeHint().width());
}

// Closing the window while a mod is open asks as "Back" does, with a way to
// stay; the launch window closes at once.
void CommandsTest::closingWithAModOpenAsksToSave() {
    guitest::ModsFixture fixture;
    fixture.addMod("Plume", "0");
    guitest::ScriptedDialogs dialogs;
    MyForm form(&dialogs);
    QVERIFY(guitest::showActive(form));
    // With no mod open, close() succeeds without a question. An unexpected box would show up in
    // the recorded calls checked next.
    QVERIFY(form.close());
    QVERIFY(dialogs.calls().isEmpty());

    // Closing has merely hidden the window, as the form lives on the stack, so the same one can be
    // shown again.
    QVERIFY(guitest::showActive(form));
    QVERIFY(selectRow(guitest::control<QTreeWidget>(form, "listView_mods"), "Plume"));
    QTest::mouseClick(guitest::control<QPushButton>(form, "button_edit_mod1"), Qt::LeftButton);
    const fs::path config = fixture.modFolder("Plume") / "config.ini";
    // Typed, and still in the box when the window is closed.
    guitest::control<QLineEdit>(form, "textBox_character_name")->setFocus(Qt::MouseFocusReason);
    QTest::keyClicks(guitest::control<QLineEdit>(form, "textBox_character_name"), QStringLiteral("Plume"));
    // The focus goes to the description and stays there, so one edit has been left by the focus
    // and the other is still in progress when the window is closed.
    guitest::control<QPlainTextEdit>(form, "textBox_character_description")->setFocus(Qt::MouseFocusReason);
    QTest::keyClicks(guitest::control<QPlainTextEdit>(form, "textBox_character_description"), QStringLiteral("A bird"));

    // Cancel (or Escape) stays, with every edit.
    dialogs.answerMessage(Answer::Cancel);
    // close() returns false when the window refuses the close event, and the window then stays on
    // screen.
    QVERIFY(!form.close());
    QVERIFY(form.isVisible());
    // The single call so far: the close from the launch window had asked nothing.
    QCOMPARE(dialogs.calls().size(), 1);
    QCOMPARE(dialogs.calls()[0].text, QStringLiteral("Save changes?"));
    QCOMPARE(dialogs.calls()[0].caption, QStringLiteral("Warning"));
    QCOMPARE(dialogs.calls()[0].buttons, Buttons::YesNoCancel);
    QCOMPARE(dialogs.calls()[0].icon, Icon::Question);
    // Cancelling saved nothing on the way.
    QVERIFY(!fs::exists(config));

    // Yes whose save fails stays too: the save tells why.
    fs::create_directory(config);
    // Yes to the question, then Ok for the report of the failed save.
    dialogs.answerMessage(Answer::Yes);
    dialogs.answerMessage(Answer::Ok);
    QVERIFY(!form.close());
    QVERIFY(form.isVisible());
    QCOMPARE(dialogs.messageBoxes().last().caption, QStringLiteral("Save Status"));
    // The folder has to go before the next attempt, or that save would fail in the same way. It is
    // empty, so a plain remove is enough.
    fs::remove(config);

    // Yes saves, then closes.
    dialogs.answerMessage(Answer::Yes);
    QVERIFY(form.close());
    QVERIFY(!form.isVisible());
    const QByteArray saved = fixture.readFile("Plume/config.ini");
    // Both texts were in their boxes when the window closed, and the description had not been
    // added with the button, so the save picks up pending edits. The CRLF at the front makes sure
    // that the first key starts its own line.
    QVERIFY(saved.contains("\r\ndes_name_en=\"Plume\"\r\ndes_en_0=\"A bird\"\r\n"));

    // No closes and writes nothing.
    form.show();
    // Makes the box differ from the file, so a save done by mistake would change config.ini and be
    // caught by the comparison with the bytes kept above.
    guitest::control<QLineEdit>(form, "textBox_character_name")->setText(QStringLiteral("Dropped"));
    dialogs.answerMessage(Answer::No);
    QVERIFY(form.close());
    QCOMPARE(fixture.readFile("Plume/config.ini"), saved);
    QVERIFY(dialogs.allAnswersUsed());
}

QTEST_MAIN(CommandsTest)
#include "tst_commands.moc"
