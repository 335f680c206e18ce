// What a user of a desktop editor expects of the window around the commands:
// where the keyboard focus lands after each switch of panels, opening a mod
// from its row, and the keyboard answers of message boxes and the memory of
// the file dialogs.
#include <QApplication>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include "support/Controls.h"
#include "support/ModsFixture.h"
#include "support/ScriptedDialogs.h"
#include "support/WindowHelpers.h"
#include "window/MyForm.h"

using Project1::MyForm;
using Answer = Project1::Dialogs::Answer;
using Buttons = Project1::Dialogs::Buttons;

namespace {

// A double-click as the desktop delivers it: a click, then the second press.
void doubleClick(QTreeWidget* list, const QPoint& at) {
    // The events go to the viewport, not to the tree widget, because `at` is in viewport
    // coordinates, the ones visualItemRect uses.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
}

// Matches the whole name with its letter case, among top-level rows. The list owns the item
// returned, so the pointer ends with the row: look a row up again by name after anything that may
// refill the list.
QTreeWidgetItem* row(const QTreeWidget* list, const QString& name) {
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (list->topLevelItem(i)->text(0) == name) return list->topLevelItem(i);
    return nullptr;
}

// The list must be shown and must hold the row. For an unknown name the result is a null point,
// which QTest's mouse functions take as the centre of the widget, so the click would still land
// somewhere.
QPoint rowCentre(const QTreeWidget* list, const QString& name) {
    QTreeWidgetItem* item = row(list, name);
    return item ? list->visualItemRect(item).center() : QPoint();
}

// Comparing names instead of pointers lets a failed QCOMPARE print where the focus really was.
// "(none)" means that no widget has the focus; a focused widget without an object name gives an
// empty string.
QString focusName() {
    const QWidget* focus = QApplication::focusWidget();
    return focus ? focus->objectName() : QStringLiteral("(none)");
}

}  // namespace

// Each slot builds its own window or dialogs, so the slots share no form or mod folder. What they
// do share is the QApplication, so a slot that changes application-wide state such as the palette
// has to put it back.
class WindowMannersTest : public QObject {
    Q_OBJECT

private slots:
    void focusFollowsThePanels();
    void doubleClickOrEnterOnAUsableRowOpensIt();
    void exportGivesTheFocusBack();
    // Qt Test pairs this with the slot of the same name without `_data` and runs that slot once
    // per row; renaming one means renaming both.
    void questionsTakeTheSafeKeyboardAnswer_data();
    void questionsTakeTheSafeKeyboardAnswer();
    void deleteAndBackAskTheirWay();
    void fileDialogsOpenWhereTheLastChoiceWas();
    void readOnlyPathBoxesLookReadOnly();
};

// Takes one form through create, back, edit, back and delete, and asks after each switch who has
// the focus. QApplication::focusWidget reports a widget of the active window, so the form has to
// be active before the first check.
void WindowMannersTest::focusFollowsThePanels() {
    guitest::ModsFixture fixture;
    fixture.writeFile("mods.txt", "Plume\r\n");
    fixture.addMod("Plume", "0");
    fixture.addMod("Wren", "0");
    guitest::ScriptedDialogs dialogs;
    MyForm form(&dialogs);
    QVERIFY(guitest::showActive(form));
    QCOMPARE(focusName(), QStringLiteral("listView_mods"));

    // The editor opens in the mod name box, its text selected: typing
    // replaces the temporary name.
    QTest::mouseClick(guitest::control<QPushButton>(form, "button_create_new_mod"), Qt::LeftButton);
    QCOMPARE(focusName(), QStringLiteral("textBox_mod_name"));
    QCOMPARE(guitest::control<QLineEdit>(form, "textBox_mod_name")->selectedText(),
             guitest::control<QLineEdit>(form, "textBox_mod_name")->text());
    // Nothing clears the box first: the keys replace the selected text. Without the selection the
    // temporary name would remain around "Lark" and the session check below would fail.
    QTest::keyClicks(guitest::control<QLineEdit>(form, "textBox_mod_name"), QStringLiteral("Lark"));
    // Moving the focus away ends the edit, which is when QLineEdit emits editingFinished; the
    // session's name is read after that.
    guitest::control<QLineEdit>(form, "textBox_character_name")->setFocus(Qt::TabFocusReason);
    QCOMPARE(form.session().modName(), std::string("Lark"));

    // The answer has to be queued before the click, because mouseClick returns only once the
    // button's handler, and any question it asks, has run.
    dialogs.answerMessage(Answer::No);
    QTest::mouseClick(guitest::control<QPushButton>(form, "button_back"), Qt::LeftButton);
    QCOMPARE(focusName(), QStringLiteral("listView_mods"));

    QTest::mouseClick(guitest::control<QTreeWidget>(form, "listView_mods")->viewport(), Qt::LeftButton, Qt::NoModifier,
                      rowCentre(guitest::control<QTreeWidget>(form, "listView_mods"), QStringLiteral("Plume")));
    QTest::mouseClick(guitest::control<QPushButton>(form, "button_edit_mod1"), Qt::LeftButton);
    QCOMPARE(focusName(), QStringLiteral("textBox_mod_name"));
    QCOMPARE(guitest::control<QLineEdit>(form, "textBox_mod_name")->text(), QStringLiteral("Plume"));
    QTest::mouseClick(guitest::control<QPushButton>(form, "button_back"),
                      Qt::LeftButton);  // nothing edited: nothing asked
    QCOMPARE(focusName(), QStringLiteral("listView_mods"));

    // Delete Mod disables the list while it runs; the focus comes back to it.
    QTest::mouseClick(guitest::control<QTreeWidget>(form, "listView_mods")->viewport(), Qt::LeftButton, Qt::NoModifier,
                      rowCentre(guitest::control<QTreeWidget>(form, "listView_mods"), QStringLiteral("Wren")));
    // A confirmed delete shows two boxes, the question and then a message to acknowledge, so two
    // answers are queued in that order.
    dialogs.answerMessage(Answer::Yes);
    dialogs.answerMessage(Answer::Ok);
    QTest::mouseClick(guitest::control<QPushButton>(form, "button_delete_mod"), Qt::LeftButton);
    QVERIFY(!row(guitest::control<QTreeWidget>(form, "listView_mods"), QStringLiteral("Wren")));
    QCOMPARE(focusName(), QStringLiteral("listView_mods"));
    // An answer left over would mean that an expected box never appeared. Here the three answers
    // are No for leaving the new mod, then Yes and Ok for the delete.
    QVERIFY(dialogs.allAnswersUsed());
}

void WindowMannersTest::doubleClickOrEnterOnAUsableRowOpensIt() {
    guitest::ModsFixture fixture;
    fixture.writeFile("mods.txt", "Plume\r\n");
    fixture.addMod("Plume", "0");
    fixture.addMod("bad name", "0");
    guitest::ScriptedDialogs dialogs;
    MyForm form(&dialogs);
    QVERIFY(guitest::showActive(form));
    QTreeWidget* list = guitest::control<QTreeWidget>(form, "listView_mods");

    // A row that "Edit Mod" refuses opens neither way.
    doubleClick(list, rowCentre(list, QStringLiteral("bad name")));
    QVERIFY(!guitest::control<QPushButton>(form, "button_edit_mod1")->isEnabled());
    QTest::keyClick(list, Qt::Key_Return);
    // One pair of checks covers both attempts above: had the double-click or Enter opened the row,
    // the panels would have changed places.
    QVERIFY(guitest::control<QWidget>(form, "panel_launch_window")->isVisible());
    QVERIFY(!guitest::control<QWidget>(form, "panel_configuration")->isVisible());

    doubleClick(list, rowCentre(list, QStringLiteral("Plume")));
    QVERIFY(guitest::control<QWidget>(form, "panel_configuration")->isVisible());
    QVERIFY(!guitest::control<QWidget>(form, "panel_launch_window")->isVisible());
    QCOMPARE(form.session().modName(), std::string("Plume"));
    QVERIFY(form.session().modEdit());

    QTest::mouseClick(guitest::control<QPushButton>(form, "button_back"),
                      Qt::LeftButton);  // nothing edited: nothing asked
    QVERIFY(guitest::control<QWidget>(form, "panel_launch_window")->isVisible());
    // The keyboard on a row that is not selected, as Tab into the list
    // leaves its first row: Enter opens that row.
    QCOMPARE(list->currentItem(), row(list, QStringLiteral("Plume")));
    // Clearing the selection leaves the current item alone, as Qt keeps the two apart: Plume is
    // still current but no row is selected. Enter therefore has to go by the current item; going
    // by the selection would find nothing to open.
    list->clearSelection();
    QTest::keyClick(list, Qt::Key_Return);
    QVERIFY(guitest::control<QWidget>(form, "panel_configuration")->isVisible());
    QCOMPARE(form.session().modName(), std::string("Plume"));

    QTest::mouseClick(guitest::control<QPushButton>(form, "button_back"), Qt::LeftButton);
    list->setCurrentItem(row(list, QStringLiteral("Plume")));
    QVERIFY(guitest::control<QPushButton>(form, "button_edit_mod1")->isEnabled());
    // The keypad's Enter is a different key code from Return and arrives with a modifier set. A
    // handler that knows only Key_Return, or that insists on no modifiers, would fail here.
    QTest::keyClick(list, Qt::Key_Enter, Qt::KeypadModifier);
    QVERIFY(guitest::control<QWidget>(form, "panel_configuration")->isVisible());
    QCOMPARE(form.session().modName(), std::string("Plume"));
    QVERIFY(dialogs.allAnswersUsed());
}

// Qt takes the focus from a widget when it or its parent is disabled and does not give it back on
// enabling, so the form has to restore it once the export is over.
void WindowMannersTest::exportGivesTheFocusBack() {
    guitest::ModsFixture fixture;
    fixture.writeFile("mods.txt", "Plume\r\n");
    fixture.addMod("Plume", "0");
    QTemporaryDir target;
    QVERIFY(target.isValid());
    guitest::ScriptedDialogs dialogs;
    MyForm form(&dialogs);
    QVERIFY(guitest::showActive(form));
    QTest::mouseClick(guitest::control<QTreeWidget>(form, "listView_mods")->viewport(), Qt::LeftButton, Qt::NoModifier,
                      rowCentre(guitest::control<QTreeWidget>(form, "listView_mods"), QStringLiteral("Plume")));
    QTest::mouseClick(guitest::control<QPushButton>(form, "button_edit_mod1"), Qt::LeftButton);
    guitest::control<QLineEdit>(form, "textBox_character_name")->setText(QStringLiteral("Plume"));
    guitest::retype(guitest::control<QPlainTextEdit>(form, "textBox_character_description"),
                    QStringLiteral("A brave bird."), guitest::control<QLineEdit>(form, "textBox_character_name"));

    // The panel is disabled while the copy runs; a user who pressed Export
    // finds the focus on it again, as before.
    dialogs.answerFolder(target.path());
    dialogs.answerMessage(Answer::Ok);
    QTest::mouseClick(guitest::control<QPushButton>(form, "button_save_locally"), Qt::LeftButton);
    // value(0) yields a default entry when no box was shown, so a missing message fails the
    // comparison instead of reading past the end of the list.
    QCOMPARE(dialogs.messageBoxes().value(0).text, QStringLiteral("Mod export was successful"));
    // A disabled widget cannot hold the focus, so the panel has to be enabled again before the
    // focus check can succeed.
    QVERIFY(guitest::control<QWidget>(form, "panel_configuration")->isEnabled());
    QCOMPARE(focusName(), QStringLiteral("button_save_locally"));
    QVERIFY(dialogs.allAnswersUsed());
}

// Each row gives a set of buttons, one key and the expected outcome. The types named here must
// match those in QFETCH exactly; the key travels as an int and is turned back into a Qt::Key when
// it is pressed.
void WindowMannersTest::questionsTakeTheSafeKeyboardAnswer_data() {
    QTest::addColumn<Buttons>("buttons");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("staysOpen");
    QTest::addColumn<Answer>("answer");  // when it stays open: after a click on No
    QTest::newRow("YesNo, Enter") << Buttons::YesNo << int(Qt::Key_Return) << false << Answer::Yes;
    QTest::newRow("YesNo, Escape") << Buttons::YesNo << int(Qt::Key_Escape) << false << Answer::No;
    QTest::newRow("DefaultNo, Enter") << Buttons::YesNoDefaultNo << int(Qt::Key_Return) << false << Answer::No;
    QTest::newRow("DefaultNo, Escape") << Buttons::YesNoDefaultNo << int(Qt::Key_Escape) << false << Answer::No;
    QTest::newRow("MustAnswer, Enter") << Buttons::YesNoMustAnswer << int(Qt::Key_Return) << false << Answer::Yes;
    // The one row where the box survives the key. Escape leaves it open, close() is refused too,
    // and the click on No then gives Answer::No. In "YesNo, Escape" the same answer comes from the
    // key itself.
    QTest::newRow("MustAnswer, Escape") << Buttons::YesNoMustAnswer << int(Qt::Key_Escape) << true << Answer::No;
    QTest::newRow("YesNoCancel, Enter") << Buttons::YesNoCancel << int(Qt::Key_Return) << false << Answer::Yes;
    // With a Cancel button present, Escape means Cancel and not No, so the caller can tell backing
    // out from declining.
    QTest::newRow("YesNoCancel, Escape") << Buttons::YesNoCancel << int(Qt::Key_Escape) << false << Answer::Cancel;
    QTest::newRow("Ok, Escape") << Buttons::Ok << int(Qt::Key_Escape) << false << Answer::Ok;
}

// The desktop's own message box, answered from the keyboard.
void WindowMannersTest::questionsTakeTheSafeKeyboardAnswer() {
    QFETCH(Buttons, buttons);
    QFETCH(int, key);
    QFETCH(bool, staysOpen);
    QFETCH(Answer, answer);
    QWidget owner;
    owner.show();
    QVERIFY(QTest::qWaitForWindowExposed(&owner));

    bool open = false;
    bool closeRefused = false;
    bool seen = false;
    QWidget* parent = nullptr;
    // messageBox blocks until the box is answered, so the keyboard work is queued beforehand and
    // runs inside the box's own event loop. The captured locals outlive it, since the call returns
    // only after the box is done.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        seen = true;
        // Noted while the box exists; after messageBox returns there may be no box left to ask.
        parent = box->parentWidget();
        QTest::keyClick(box, Qt::Key(key));
        open = box->isVisible();
        // The key has answered the box, so closeRefused stays false, which is what a row with
        // staysOpen false expects below.
        if (!open) return;
        // Closing the window, as its title bar button would, must be refused just like Escape when
        // an answer is required.
        box->close();
        closeRefused = box->isVisible();
        // Ends a box that refused both the key and the close; otherwise messageBox would keep
        // waiting and the test would hang.
        if (QAbstractButton* no = box->button(QMessageBox::No)) no->click();
    });
    Project1::DesktopDialogs desktop;
    const Answer got = desktop.messageBox(&owner, QStringLiteral("Sure?"), QStringLiteral("Warning"), buttons,
                                          Project1::Dialogs::Icon::Question);
    QVERIFY(seen);
    QCOMPARE(parent, &owner);
    QCOMPARE(open, staysOpen);
    QCOMPARE(closeRefused, staysOpen);
    QCOMPARE(got, answer);
}

void WindowMannersTest::deleteAndBackAskTheirWay() {
    guitest::ModsFixture fixture;
    fixture.writeFile("mods.txt", "Plume\r\n");
    fixture.addMod("Plume", "0");
    guitest::ScriptedDialogs dialogs;
    MyForm form(&dialogs);
    QVERIFY(guitest::showActive(form));
    QTest::mouseClick(guitest::control<QTreeWidget>(form, "listView_mods")->viewport(), Qt::LeftButton, Qt::NoModifier,
                      rowCentre(guitest::control<QTreeWidget>(form, "listView_mods"), QStringLiteral("Plume")));
    // No leaves Plume in place and still selected, so Edit Mod can be pressed next without another
    // click on the row.
    dialogs.answerMessage(Answer::No);
    QTest::mouseClick(guitest::control<QPushButton>(form, "button_delete_mod"), Qt::LeftButton);
    QTest::mouseClick(guitest::control<QPushButton>(form, "button_edit_mod1"), Qt::LeftButton);
    // Gives the mod an unsaved edit. Without one, Back would leave without asking and the second
    // box would be missing.
    guitest::retype(form.findChild<QLineEdit*>(QStringLiteral("textBox_character_name")), QStringLiteral("Nova"),
                    form.findChild<QLineEdit*>(QStringLiteral("textBox_author")));
    dialogs.answerMessage(Answer::No);
    QTest::mouseClick(guitest::control<QPushButton>(form, "button_back"), Qt::LeftButton);
    const auto boxes = dialogs.messageBoxes();
    // QCOMPARE leaves the test on failure, so the two indexed reads below happen only when both
    // boxes were recorded, in the order they were shown.
    QCOMPARE(boxes.size(), 2);
    QCOMPARE(boxes[0].buttons, Buttons::YesNoDefaultNo);   // removing a mod is the one step that cannot be undone
    QCOMPARE(boxes[1].buttons, Buttons::YesNoMustAnswer);  // Escape would drop the edits
}

namespace {

// Opens a desktop file or folder dialog through `open`, notes the folder it
// shows, and confirms `choice` in it (cancels when `choice` is empty). With
// `typedFrom`, the user goes to that folder and types `choice` relative to it
// into the name box, so the dialog never shows the chosen file's folder.
template <typename Open>
QString shownFolderThenChoose(Open open, const QString& choice, std::optional<QString>* result,
                              const QString& typedFrom = QString()) {
    // Stays in place when no file dialog comes up, so a comparison with a folder fails with a
    // readable text.
    QString shown = QStringLiteral("(no dialog)");
    // Queued before open() runs, because the dialog blocks its caller; the lambda runs within the
    // dialog's event loop.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        // Read before the directory is changed below, so this is the folder the dialog opened
        // with.
        shown = dialog->directory().absolutePath();
        if (choice.isEmpty()) {
            dialog->reject();
            return;
        }
        if (!typedFrom.isEmpty()) dialog->setDirectory(typedFrom);
        // With `typedFrom` as the root folder and root/sprites/idle.png as `choice`, the name box
        // receives "sprites/idle.png" while the dialog goes on showing the root. The remembered
        // folder must then come from the chosen file, not from the folder on display.
        dialog->selectFile(typedFrom.isEmpty() ? choice : QDir(typedFrom).relativeFilePath(choice));
        // QFileDialog makes accept() protected while QDialog has it public. The call is virtual,
        // so QFileDialog's own version still runs.
        static_cast<QDialog*>(dialog)->accept();  // as the Open button does
    });
    *result = open();
    return shown;
}

}  // namespace

void WindowMannersTest::fileDialogsOpenWhereTheLastChoiceWas() {
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QString sprites = root.filePath(QStringLiteral("sprites"));
    const QString exports = root.filePath(QStringLiteral("exports"));
    const QString sounds = root.filePath(QStringLiteral("sounds"));
    QVERIFY(QDir().mkpath(sprites) && QDir().mkpath(sounds) && QDir().mkpath(exports));
    QFile png(sprites + QStringLiteral("/idle.png"));
    QFile ogg(sounds + QStringLiteral("/hit.ogg"));
    // Opening for writing creates empty files, which is enough: the open dialog needs an existing
    // file to accept, and nothing here reads the contents.
    QVERIFY(png.open(QIODevice::WriteOnly) && ogg.open(QIODevice::WriteOnly));
    png.close();
    ogg.close();
    QWidget owner;
    owner.show();
    QVERIFY(QTest::qWaitForWindowExposed(&owner));
    Project1::DesktopDialogs desktop;
    const Project1::FileDialogSettings image{QStringLiteral(".png File|*.png"),
                                             QStringLiteral("Please select .png image file")};
    const Project1::FileDialogSettings sound{QStringLiteral(".ogg File|*.ogg"),
                                             QStringLiteral("Please select .ogg sound file")};
    std::optional<QString> result;

    const QString firstShown =
        shownFolderThenChoose([&] { return desktop.openFile(&owner, image); }, png.fileName(), &result, root.path());
    QCOMPARE(result, std::optional<QString>(png.fileName()));
    // If the dialog had started in the sprites folder anyway, the comparisons below would prove
    // nothing about its memory.
    QVERIFY(firstShown != sprites);
    // The next sprite is most likely beside the last one, however the user
    // got there; a cancelled dialog changes nothing.
    QCOMPARE(shownFolderThenChoose([&] { return desktop.openFile(&owner, image); }, QString(), &result), sprites);
    // Cancelling yields no value rather than an empty path. The dialog is then opened once more to
    // show that the cancel left the remembered folder as it was.
    QCOMPARE(result, std::nullopt);
    QCOMPARE(shownFolderThenChoose([&] { return desktop.openFile(&owner, image); }, QString(), &result), sprites);
    // The sound dialog keeps its own place.
    shownFolderThenChoose([&] { return desktop.openFile(&owner, sound); }, ogg.fileName(), &result, root.path());
    QCOMPARE(result, std::optional<QString>(ogg.fileName()));
    // Both kinds go through openFile and differ only in the settings passed, so the memory has to
    // tell them apart: after hit.ogg was chosen in sounds, the image dialog still opens in
    // sprites.
    QCOMPARE(shownFolderThenChoose([&] { return desktop.openFile(&owner, image); }, QString(), &result), sprites);
    QCOMPARE(shownFolderThenChoose([&] { return desktop.openFile(&owner, sound); }, QString(), &result), sounds);

    shownFolderThenChoose([&] { return desktop.chooseFolder(&owner, QStringLiteral("Choose a folder")); }, exports,
                          &result, root.path());
    QCOMPARE(result, std::optional<QString>(exports));
    // For a folder the next dialog shows the chosen folder itself, whereas for a file it shows the
    // folder the file is in.
    QCOMPARE(shownFolderThenChoose([&] { return desktop.chooseFolder(&owner, QStringLiteral("Choose a folder")); },
                                   QString(), &result),
             exports);
}

// The inside of an empty box as it is drawn.
QColor insideColour(QWidget* box) {
    // Takes the pixel in the middle of the rendered box, so a colour set by palette, style or
    // style sheet counts alike. The box must be empty, or the pixel could belong to a letter. The
    // size comes from the image, which keeps the point central on scaled displays.
    const QImage image = box->grab().toImage();
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

void WindowMannersTest::readOnlyPathBoxesLookReadOnly() {
    guitest::ModsFixture fixture;
    guitest::ScriptedDialogs dialogs;
    MyForm form(&dialogs);
    QVERIFY(guitest::showActive(form));
    QTest::mouseClick(guitest::control<QPushButton>(form, "button_create_new_mod"), Qt::LeftButton);
    // Makes sure that the sampled pixel shows background and not text.
    QVERIFY(guitest::control<QLineEdit>(form, "textBox_author")->text().isEmpty());
    const QColor editable = insideColour(guitest::control<QLineEdit>(form, "textBox_author"));
    for (QLineEdit* box : guitest::assetBoxes(form)) {
        QVERIFY(box->text().isEmpty());
        // Names the box at fault, since the loop would otherwise not tell which one failed.
        QVERIFY2(insideColour(box) != editable, qPrintable(box->objectName()));
    }

    // The desktop turns dark while the editor runs: the path boxes take the
    // dark window's colour, so their light text stays readable.
    const QPalette light = QApplication::palette();
    // Starts from the current palette, so the roles not set below keep their values.
    QPalette dark = light;
    dark.setColor(QPalette::Window, QColor(0x35, 0x35, 0x35));
    dark.setColor(QPalette::WindowText, Qt::white);
    dark.setColor(QPalette::Base, QColor(0x24, 0x24, 0x24));
    dark.setColor(QPalette::Text, Qt::white);
    QApplication::setPalette(dark);
    // Lets events still queued by the palette change reach the form before its boxes are checked.
    QApplication::processEvents();
    for (QLineEdit* box : guitest::assetBoxes(form)) {
        // Window and Base differ on purpose, 0x35 against 0x24 per channel. A box that merely
        // followed the new palette would have 0x24 as its base and fail; the path boxes have to
        // take the window's 0x35.
        QCOMPARE(box->palette().color(QPalette::Base), dark.color(QPalette::Window));
        QCOMPARE(box->palette().color(QPalette::Text), dark.color(QPalette::Text));
    }
    // The palette belongs to the whole application and outlives this form.
    QApplication::setPalette(light);
}

// Supplies main() with a QApplication, which widgets need. The moc include after it is required
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(WindowMannersTest)
#include "tst_window_manners.moc"
