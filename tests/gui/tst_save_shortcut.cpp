// Ctrl+S on the configuration panel: saves as "Back" with "Yes" does, stays
// in the editor and tells the outcome on the status line.
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QTreeWidget>
#include <filesystem>

#include "support/Controls.h"
#include "support/ModsFixture.h"
#include "support/ScriptedDialogs.h"
#include "support/WindowHelpers.h"
#include "window/MyForm.h"

using Project1::MyForm;
namespace fs = std::filesystem;

namespace {

void pressCtrlS(QWidget* widget) { QTest::keyClick(widget, Qt::Key_S, Qt::ControlModifier); }

// Replaces the text of a box the way a user does: focus, select all, type.
template <typename Box>
void retype(Box* box, const QString& text) {
    box->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(box, text);
}

}  // namespace

class SaveShortcutTest : public QObject {
    Q_OBJECT

private slots:
    void savesTypedEditsAndStaysInTheEditor();
    void savesUnderTheNameJustTyped();
    void failedSaveSaysWhyAndStays();
};

void SaveShortcutTest::savesTypedEditsAndStaysInTheEditor() {
    guitest::ModsFixture fixture;
    fixture.addMod("Plume", "77");
    guitest::ScriptedDialogs dialogs;
    MyForm form(&dialogs);
    QVERIFY(guitest::showActive(form));

    // On the launch window Ctrl+S saves nothing.
    pressCtrlS(guitest::control<QTreeWidget>(form, "listView_mods"));
    QVERIFY(!fs::exists(fixture.modFolder("Plume") / "config.ini"));
    QCOMPARE(guitest::control<QLabel>(form, "toolStripStatusLabel1")->text(), QStringLiteral("Ready"));

    QVERIFY(guitest::openModFromList(form, "Plume"));
    retype(guitest::control<QLineEdit>(form, "textBox_character_name"), QStringLiteral("Nova"));
    // The description box still holds the focus, so its text has not yet
    // gone into its slot: the save must take it all the same.
    retype(guitest::control<QPlainTextEdit>(form, "textBox_character_description"), QStringLiteral("Flies at night"));
    pressCtrlS(guitest::control<QPlainTextEdit>(form, "textBox_character_description"));

    const QByteArray config = fixture.readFile("Plume/config.ini");
    QVERIFY2(config.contains("des_name_en=\"Nova\""), config.constData());
    QVERIFY2(config.contains("\"Flies at night\""), config.constData());
    QVERIFY(fixture.readFile("Plume/steam_metadata.ini").contains("id=\"77\";"));
    QVERIFY(dialogs.calls().isEmpty());
    QCOMPARE(guitest::control<QLabel>(form, "toolStripStatusLabel1")->text(), QStringLiteral("Saved Plume"));
    QVERIFY(guitest::control<QWidget>(form, "panel_configuration")->isVisible());
    QVERIFY(!guitest::control<QWidget>(form, "panel_launch_window")->isVisible());
    QCOMPARE(QApplication::focusWidget(), guitest::control<QPlainTextEdit>(form, "textBox_character_description"));
    QCOMPARE(guitest::control<QPlainTextEdit>(form, "textBox_character_description")->toPlainText(),
             QStringLiteral("Flies at night"));
}

void SaveShortcutTest::savesUnderTheNameJustTyped() {
    guitest::ModsFixture fixture;
    fixture.addMod("Plume", "0");
    fixture.writeFile("mods.txt", "Plume\r\n");
    guitest::ScriptedDialogs dialogs;
    MyForm form(&dialogs);
    QVERIFY(guitest::openModFromList(form, "Plume"));
    // The mod name box has the focus with its text selected; the new name
    // is typed but the box is never left.
    QTest::keyClicks(guitest::control<QLineEdit>(form, "textBox_mod_name"), QStringLiteral("Nova_mod"));
    pressCtrlS(guitest::control<QLineEdit>(form, "textBox_mod_name"));

    QVERIFY(!fs::exists(fixture.modFolder("Plume")));
    QVERIFY(fixture.readFile("Nova_mod/config.ini").contains("[info]"));
    QCOMPARE(fixture.readFile("mods.txt"), QByteArray("Nova_mod\r\n"));
    QCOMPARE(guitest::control<QLabel>(form, "toolStripStatusLabel1")->text(), QStringLiteral("Saved Nova_mod"));
    QCOMPARE(QApplication::focusWidget(), guitest::control<QLineEdit>(form, "textBox_mod_name"));
    QVERIFY(dialogs.calls().isEmpty());
}

void SaveShortcutTest::failedSaveSaysWhyAndStays() {
    guitest::ModsFixture fixture;
    fixture.addMod("Plume", "0");
    guitest::ScriptedDialogs dialogs;
    MyForm form(&dialogs);
    QVERIFY(guitest::openModFromList(form, "Plume"));
    retype(guitest::control<QLineEdit>(form, "textBox_character_name"), QStringLiteral("Nova"));
    fs::remove_all(fixture.modFolder("Plume"));  // gone behind the editor's back

    dialogs.answerMessage(Project1::Dialogs::Answer::Ok);
    pressCtrlS(guitest::control<QLineEdit>(form, "textBox_character_name"));
    const auto boxes = dialogs.messageBoxes();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].caption, QStringLiteral("Save Status"));
    const QString status = guitest::control<QLabel>(form, "toolStripStatusLabel1")->text();
    QVERIFY2(status.startsWith(QStringLiteral("Not saved: ")), qPrintable(status));
    const QString reason = status.mid(QStringLiteral("Not saved: ").size());
    QVERIFY(!reason.isEmpty());
    QVERIFY2(boxes[0].text.startsWith(reason), qPrintable(boxes[0].text));
    QVERIFY(guitest::control<QWidget>(form, "panel_configuration")->isVisible());
    QCOMPARE(guitest::control<QLineEdit>(form, "textBox_character_name")->text(), QStringLiteral("Nova"));
    QVERIFY(!fs::exists(fixture.modFolder("Plume")));
}

QTEST_MAIN(SaveShortcutTest)
#include "tst_save_shortcut.moc"
