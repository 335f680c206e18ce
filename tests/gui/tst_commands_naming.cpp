// Renaming through the mod name box, and the export's checks and questions,
// through the real window.
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include "support/Controls.h"
#include "support/ModsFixture.h"
#include "support/ScriptedDialogs.h"
#include "support/WindowHelpers.h"
#include "window/ErrorProvider.h"
#include "window/MyForm.h"

using Project1::MyForm;
using Answer = Project1::Dialogs::Answer;
namespace fs = std::filesystem;

namespace {

// A window with the mod "Plume" open in the editor; the mods folder also
// holds the mod "Other" and the plain file "notes".
struct OpenMod {
    // Members are destroyed in reverse order, so the window goes first, while the dialogs it
    // points to and the fixture's folder and environment variables still exist. Keep `form` the
    // last member.
    guitest::ModsFixture fixture;
    guitest::ScriptedDialogs dialogs;
    std::unique_ptr<MyForm> form;

    OpenMod() {
        fixture.writeFile("mods.txt", "Other\r\nPlume\r\n");
        fixture.addMod("Other", "0");
        fixture.addMod("Plume", "0");
        fixture.writeFile("notes", "a file");
        // The window is built here and not in a member initializer because its constructor already
        // scans the mods folder: mods.txt, both mods and the plain file have to be on disk by
        // then.
        form = std::make_unique<MyForm>(&dialogs);
        if (!guitest::openModFromList(*form, QStringLiteral("Plume"))) qWarning("Plume not opened");
    }

    QLineEdit* box() const { return guitest::control<QLineEdit>(*form, "textBox_mod_name"); }
    // The text of the error mark on the name box, empty when the box carries no mark. It is read
    // from the window's error provider and not from the box, so it tells which refusal was shown.
    QString mark() const { return guitest::control<Project1::ErrorProvider>(*form, "errorProvider")->error(box()); }

    // A click into the box: the cursor goes behind the text, nothing stays
    // selected (the editor opens with the focus already there).
    void enterBox() {
        box()->setFocus(Qt::MouseFocusReason);
        // The click lands in the middle of the box, to the right of a short name, which puts the
        // cursor after the last character. unchangedTextRenamesAndRefreshesNothing counts on it:
        // its "X" must be added to "Plume" and not replace it.
        QTest::mouseClick(box(), Qt::LeftButton, Qt::NoModifier, box()->rect().center());
    }
    // Moving the focus to another field ends the edit, and this is what starts the rename. The
    // tests check the result straight after this call, so the rename has to be finished when
    // setFocus returns.
    void leaveBox() { guitest::control<QLineEdit>(*form, "textBox_character_name")->setFocus(Qt::MouseFocusReason); }
    // Types the name as a user would, so the box's filter sees each character. With an empty
    // `text` no key follows the Backspace and the box is left empty, which is the case behind the
    // "empty" row.
    void retype(const QString& text) {
        enterBox();
        QTest::keyClick(box(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(box(), Qt::Key_Backspace);
        QTest::keyClicks(box(), text);
        leaveBox();
    }
};

}  // namespace

// Each test builds its own OpenMod, so no folder, window or queued answer passes from one to the
// next and their order does not matter. Qt Test runs leavingTheBox once for each row that
// leavingTheBox_data adds.
class NamingTest : public QObject {
    Q_OBJECT

private slots:
    void leavingTheBox_data();
    void leavingTheBox();
    void typedPastedAndDroppedTextKeepsOnlyNameCharacters();
    void unchangedTextRenamesAndRefreshesNothing();
    void refusedFolderRenameStaysOnTheOldName();
    void currentNameAfterARefusalClearsTheMark();
    void exportChecksFirst();
    void exportAsksBeforeReplacing();
    void exportNamesTheLinksItLeftOut();
};

// `modName` and `modsTxt` are the state expected after the box was left. In the three refused rows
// both still say "Plume", and only the mark tells the reasons apart: no text, a name taken by a
// mod folder, and a name taken by a plain file.
void NamingTest::leavingTheBox_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("mark");
    QTest::addColumn<QString>("modName");
    QTest::addColumn<QByteArray>("modsTxt");
    // The new name takes over the old one's line in mods.txt: "Wren" stands second, where "Plume"
    // was, and "Other" stays first.
    QTest::newRow("new name") << "Wren"
                              << ""
                              << "Wren" << QByteArray("Other\r\nWren\r\n");
    QTest::newRow("empty") << ""
                           << "At least 1 symbol required"
                           << "Plume" << QByteArray("Other\r\nPlume\r\n");
    QTest::newRow("folder exists") << "Other"
                                   << "Such mod name already exists!"
                                   << "Plume" << QByteArray("Other\r\nPlume\r\n");
    QTest::newRow("file exists") << "notes"
                                 << "Cannot save, choose another name!"
                                 << "Plume" << QByteArray("Other\r\nPlume\r\n");
}

void NamingTest::leavingTheBox() {
    QFETCH(QString, typed);
    QFETCH(QString, mark);
    QFETCH(QString, modName);
    QFETCH(QByteArray, modsTxt);
    OpenMod open;
    // The image is written after the mod was opened, so its path can reach the box only through a
    // later refresh. The last check expects that path in the refused rows too, there still inside
    // the Plume folder.
    open.fixture.writeFile("Plume/idle.png", "png");
    open.retype(typed);
    // A refused name stays in the box for the user to correct. In the "folder exists" row the box
    // shows "Other" while the session's mod is still "Plume".
    QCOMPARE(open.box()->text(), typed);
    QCOMPARE(open.mark(), mark);
    QCOMPARE(QString::fromStdString(open.form->session().modName()), modName);
    QCOMPARE(open.fixture.readFile("mods.txt"), modsTxt);
    QVERIFY(fs::is_directory(open.fixture.modFolder(modName.toStdString())));
    // For the "file exists" row this proves that the refused rename did not overwrite the plain
    // file whose name was typed.
    QCOMPARE(open.fixture.readFile("notes"), QByteArray("a file"));
    // The asset boxes show the files of the folder the mod is in now.
    QCOMPARE(guitest::control<QLineEdit>(*open.form, "textBox_image_idle")->text(),
             QString::fromStdString((open.fixture.modFolder(modName.toStdString()) / "idle.png").string()));
}

void NamingTest::typedPastedAndDroppedTextKeepsOnlyNameCharacters() {
    OpenMod open;
    open.enterBox();
    QTest::keyClick(open.box(), Qt::Key_A, Qt::ControlModifier);
    // The blank and the hyphen are dropped as they are typed, so "my mod-2" becomes "mymod2". The
    // Backspace then takes the 2 away and leaves "mymod" for the paste to extend.
    QTest::keyClicks(open.box(), QStringLiteral("my mod-2"));
    QCOMPARE(open.box()->text(), QStringLiteral("mymod2"));
    QTest::keyClick(open.box(), Qt::Key_Backspace);
    QCOMPARE(open.box()->text(), QStringLiteral("mymod"));

    // Of the pasted characters only _, x, y and z may stay, which makes "mymod" into "mymod_xyz".
    // The slash and the dot occur twice in the text but are named once each in the message, in the
    // order they first appear.
    QApplication::clipboard()->setText(QStringLiteral("_x y/../\u00e9z"));
    QTest::keyClick(open.box(), Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(open.box()->text(), QStringLiteral("mymod_xyz"));
    // Every character the name lost is said, the blank among them.
    QCOMPARE(
        open.form->findChild<QLabel*>(QStringLiteral("toolStripStatusLabel1"))->text(),
        QStringLiteral("Mod name: a blank, \"/\", \".\" and \"\u00e9\" are not allowed (only a-z, A-Z, 0-9 and _)"));
    open.box()->insert(QStringLiteral(" 9!"));  // as a drop inserts text
    QCOMPARE(open.box()->text(), QStringLiteral("mymod_xyz9"));

    open.leaveBox();
    QCOMPARE(open.form->session().modName(), std::string("mymod_xyz9"));
    QVERIFY(fs::is_directory(open.fixture.modFolder("mymod_xyz9")));
}

// Typing "X" and deleting it again edits the box but ends at the same name. Leaving it must then
// count as no change, so the image written after opening stays unseen and its path box remains
// empty.
void NamingTest::unchangedTextRenamesAndRefreshesNothing() {
    OpenMod open;
    open.fixture.writeFile("Plume/idle.png", "png");  // appears only if the boxes were refreshed
    open.enterBox();
    QTest::keyClicks(open.box(), QStringLiteral("X"));
    QTest::keyClick(open.box(), Qt::Key_Backspace);
    open.leaveBox();
    QVERIFY(guitest::control<QLineEdit>(*open.form, "textBox_image_idle")->text().isEmpty());
    QCOMPARE(open.fixture.readFile("mods.txt"), QByteArray("Other\r\nPlume\r\n"));
    QVERIFY(open.mark().isEmpty());
}

void NamingTest::refusedFolderRenameStaysOnTheOldName() {
    OpenMod open;
    // The folder goes away behind the editor's back: the rename cannot be done.
    fs::remove_all(open.fixture.modFolder("Plume"));
    // A stale line of the new name was there before and stays.
    open.fixture.writeFile("mods.txt", "Other\r\nPlume\r\nWren\r\n");
    // mods.txt already lists "Wren", so a rename that fails must give back exactly the bytes it
    // found. Removing the "Wren" line while undoing its work would lose an entry that was there
    // before.
    open.retype(QStringLiteral("Wren"));
    QCOMPARE(open.mark(), QStringLiteral("Cannot save, choose another name!"));
    QCOMPARE(open.form->session().modName(), std::string("Plume"));
    QCOMPARE(open.fixture.readFile("mods.txt"), QByteArray("Other\r\nPlume\r\nWren\r\n"));
    QVERIFY(!fs::exists(open.fixture.modFolder("Wren")));
}

// After the refusal the box says "Other" while the mod is still "Plume". Typing "Plume" therefore
// changes the box but not the mod, and the mark has to go although there is nothing to rename.
void NamingTest::currentNameAfterARefusalClearsTheMark() {
    OpenMod open;
    open.retype(QStringLiteral("Other"));
    QCOMPARE(open.mark(), QStringLiteral("Such mod name already exists!"));
    // Its own name typed back: no mark, nothing renamed.
    open.retype(QStringLiteral("Plume"));
    QVERIFY(open.mark().isEmpty());
    QCOMPARE(open.form->session().modName(), std::string("Plume"));
    QCOMPARE(open.fixture.readFile("mods.txt"), QByteArray("Other\r\nPlume\r\n"));
    QVERIFY(fs::is_directory(open.fixture.modFolder("Plume")));
    // A good name clears the mark.
    open.retype(QStringLiteral("Wren"));
    QVERIFY(open.mark().isEmpty());
    QCOMPARE(open.form->session().modName(), std::string("Wren"));
}

void NamingTest::exportChecksFirst() {
    OpenMod open;
    // Three descriptions, the second one empty, and a name.
    guitest::control<QLineEdit>(*open.form, "textBox_character_name")->setText(QStringLiteral("Plume"));
    guitest::control<QPlainTextEdit>(*open.form, "textBox_character_description")->setFocus();
    QTest::keyClicks(guitest::control<QPlainTextEdit>(*open.form, "textBox_character_description"),
                     QStringLiteral("first"));
    // Each click adds an empty description and shows it. "first" is in slot 0, the two clicks add
    // slots 1 and 2, and "third" is typed into slot 2, so slot 1 is the empty one.
    QTest::mouseClick(guitest::control<QPushButton>(*open.form, "button_add_description"), Qt::LeftButton);
    QTest::mouseClick(guitest::control<QPushButton>(*open.form, "button_add_description"), Qt::LeftButton);
    guitest::control<QPlainTextEdit>(*open.form, "textBox_character_description")->setFocus();
    QTest::keyClicks(guitest::control<QPlainTextEdit>(*open.form, "textBox_character_description"),
                     QStringLiteral("third"));
    open.leaveBox();

    open.dialogs.answerMessage(Answer::Ok);
    QTest::mouseClick(guitest::control<QPushButton>(*open.form, "button_save_locally"), Qt::LeftButton);
    // One call in all means that the check ended the export before the folder picker was opened.
    QCOMPARE(open.dialogs.calls().size(), 1);
    QCOMPARE(open.dialogs.calls()[0].caption, QStringLiteral("Missing required fields"));
    QCOMPARE(open.dialogs.calls()[0].text, QStringLiteral("Please fill out all the required fields"));
    // Its details name each missing field and its page.
    QCOMPARE(open.dialogs.calls()[0].details, QStringLiteral("Configuration page: description 2 is empty"));
    QCOMPARE(guitest::control<QLabel>(*open.form, "toolStripStatusLabel1")->text(),
             QStringLiteral("Please fill out all the required fields"));
    // Each page holding a marked field shows it on its tab: the description
    // here, the images missing since the mod was opened.
    auto* tabs = open.form->findChild<QTabWidget*>(QStringLiteral("tabControl1"));
    QVERIFY(tabs);
    // Collects the titles of the tabs that have an icon, in tab order, so the lists compared below
    // depend on the order of the pages.
    const auto markedTabs = [tabs] {
        QStringList marked;
        for (int i = 0; i < tabs->count(); ++i)
            if (!tabs->tabIcon(i).isNull()) marked << tabs->tabText(i);
        return marked;
    };
    QCOMPARE(markedTabs(), (QStringList{"Configuration", "Sprites", "Steam"}));
    // The failed check moved the editor from the third description, shown until now, to the empty
    // one. The index counts from 0, so 1 here is the "description 2" of the details.
    QCOMPARE(guitest::control<QComboBox>(*open.form, "comboBox_descriptions")->currentIndex(), 1);
    QCOMPARE(guitest::control<Project1::ErrorProvider>(*open.form, "errorProvider")
                 ->error(guitest::control<QPlainTextEdit>(*open.form, "textBox_character_description")),
             QStringLiteral("At least 1 symbol required"));

    // Filled: the folder picker opens; cancelled, nothing happens.
    guitest::control<QPlainTextEdit>(*open.form, "textBox_character_description")->setFocus();
    // The text goes into the second description because the failed export left that one selected.
    QTest::keyClicks(guitest::control<QPlainTextEdit>(*open.form, "textBox_character_description"),
                     QStringLiteral("second"));
    open.leaveBox();
    // Sprites and Steam are still marked, yet the next export gets as far as the folder picker:
    // missing images are shown but do not hold an export back.
    QCOMPARE(markedTabs(), (QStringList{"Sprites", "Steam"}));  // the description's mark went
    open.dialogs.clearCalls();
    open.dialogs.answerFolder(std::nullopt);
    QTest::mouseClick(guitest::control<QPushButton>(*open.form, "button_save_locally"), Qt::LeftButton);
    QCOMPARE(open.dialogs.calls().size(), 1);
    QCOMPARE(open.dialogs.calls()[0].kind, guitest::ScriptedDialogs::Kind::ChooseFolder);
    QCOMPARE(open.dialogs.calls()[0].settings.title, QStringLiteral("Choose the folder to export the mod into"));
    QVERIFY(!fs::exists(open.fixture.modFolder("Plume") / "config.ini"));
    QVERIFY(open.dialogs.allAnswersUsed());
}

void NamingTest::exportAsksBeforeReplacing() {
    OpenMod open;
    guitest::control<QLineEdit>(*open.form, "textBox_character_name")->setText(QStringLiteral("Plume"));
    guitest::retype(guitest::control<QPlainTextEdit>(*open.form, "textBox_character_description"),
                    QStringLiteral("A bird"), guitest::control<QLineEdit>(*open.form, "textBox_character_name"));
    QTemporaryDir out;
    const fs::path target = fs::path(out.path().toStdString()) / "Plume";
    fs::create_directories(target);
    // `target` is an absolute path outside the mods folder. Joining paths with std::filesystem's
    // `/` drops the left side when the right side is absolute, so the old file lands in the export
    // folder.
    open.fixture.writeFile(target / "config.ini", "old");

    // No: the export ends as failed and the old file stays.
    open.dialogs.answerFolder(out.path());
    // Message answers are used in the order they were queued: No goes to the question about
    // replacing, Ok to the status box after it. The folder's answer waits in a queue of its own.
    open.dialogs.answerMessage(Answer::No);
    open.dialogs.answerMessage(Answer::Ok);
    QTest::mouseClick(guitest::control<QPushButton>(*open.form, "button_save_locally"), Qt::LeftButton);
    const auto boxes = open.dialogs.messageBoxes();
    QCOMPARE(boxes.size(), 2);
    QCOMPARE(boxes[0].caption, QStringLiteral("Warning"));
    QVERIFY(boxes[0].text.contains(QStringLiteral("already exists")));
    QCOMPARE(boxes[1].caption, QStringLiteral("Export Status"));
    QCOMPARE(boxes[1].text, QStringLiteral("Mod export failed"));
    QCOMPARE(guitest::control<QLabel>(*open.form, "toolStripStatusLabel1")->text(),
             QStringLiteral("Could not export mod."));
    QCOMPARE(open.fixture.readFile(target / "config.ini"), QByteArray("old"));
    // After a failed export the user must be able to go on editing, so the panel has to accept
    // input again.
    QVERIFY(guitest::control<QWidget>(*open.form, "panel_configuration")->isEnabled());

    // Yes: replaced.
    open.dialogs.clearCalls();
    open.dialogs.answerFolder(out.path());
    open.dialogs.answerMessage(Answer::Yes);
    open.dialogs.answerMessage(Answer::Ok);
    QTest::mouseClick(guitest::control<QPushButton>(*open.form, "button_save_locally"), Qt::LeftButton);
    QCOMPARE(open.dialogs.messageBoxes().last().text, QStringLiteral("Mod export was successful"));
    QVERIFY(open.fixture.readFile(target / "config.ini").contains("des_en_0=\"A bird\""));
    QVERIFY(!fs::exists(open.fixture.modFolder("Plume") / "config.ini"));  // exporting saves nothing
    QVERIFY(open.dialogs.allAnswersUsed());
}

void NamingTest::exportNamesTheLinksItLeftOut() {
    OpenMod open;
    guitest::control<QLineEdit>(*open.form, "textBox_character_name")->setText(QStringLiteral("Plume"));
    guitest::retype(guitest::control<QPlainTextEdit>(*open.form, "textBox_character_description"),
                    QStringLiteral("A bird"), guitest::control<QLineEdit>(*open.form, "textBox_character_name"));
    fs::create_symlink(open.fixture.modFolder("Other"), open.fixture.modFolder("Plume") / "elsewhere");
    // A name the file system writes in UTF-8 is shown as it is, never converted again.
    fs::create_symlink(open.fixture.modFolder("Other"), open.fixture.modFolder("Plume") / "\xC3\xA9t\xC3\xA9");
    QTemporaryDir out;
    open.dialogs.answerFolder(out.path());
    open.dialogs.answerMessage(Answer::Ok);
    QTest::mouseClick(guitest::control<QPushButton>(*open.form, "button_save_locally"), Qt::LeftButton);
    QCOMPARE(open.dialogs.messageBoxes().last().text, QStringLiteral("Mod export was successful"));
    const QString status = guitest::control<QLabel>(*open.form, "toolStripStatusLabel1")->text();
    // Both orders are accepted because the order in which a directory lists its entries is not
    // specified.
    QVERIFY2(status == QStringLiteral("Not exported (links are not copied): elsewhere, \u00E9t\u00E9") ||
                 status == QStringLiteral("Not exported (links are not copied): \u00E9t\u00E9, elsewhere"),
             qPrintable(status));
    // fs::exists on the path itself would follow a link and report one with a lost target as
    // absent. symlink_status looks at the link, so a copied link would be found in either case.
    QVERIFY(!fs::exists(fs::symlink_status(fs::path(out.path().toStdString()) / "Plume" / "elsewhere")));
}

// Creates the QApplication that the window needs and runs the private slots. The .moc file is
// included after it because a class with Q_OBJECT is defined in this source file and not in a
// header.
QTEST_MAIN(NamingTest)
#include "tst_commands_naming.moc"
