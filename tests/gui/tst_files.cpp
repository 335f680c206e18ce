// The mod's files through the real window: imports, asset checks, loading a
// mod into the controls, and saves that cannot write.
#include <sys/resource.h>
#include <sys/stat.h>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <csignal>

#include "support/Controls.h"
#include "support/ModsFixture.h"
#include "support/ScriptedDialogs.h"
#include "support/WindowHelpers.h"
#include "window/ConfigurationPage.h"
#include "window/DecimalSpinBox.h"
#include "window/ErrorProvider.h"
#include "window/MyForm.h"
#include "window/QtText.h"

using Project1::MyForm;
using Answer = Project1::Dialogs::Answer;
namespace fs = std::filesystem;

namespace {

// Compared word for word with the mark the window sets, so the two texts have to change together.
const QString kMissingImage = QStringLiteral("Missing required image");

// Opens mod `name` with "Edit Mod", as the user does from the launch window.
bool openMod(MyForm& form, const QString& name) { return guitest::openModFromList(form, name); }

// Returns the texts in list order, so one comparison covers the number of entries, their wording
// and their order.
QStringList entries(const QComboBox* box) {
    QStringList texts;
    for (int i = 0; i < box->count(); ++i) texts << box->itemText(i);
    return texts;
}

QString pathText(const fs::path& path) { return QString::fromStdString(path.string()); }

// While alive, no file of this process may grow beyond a few bytes, as on a
// full disk. Works also for root, whom a read-only folder would not stop.
class FullDisk {
public:
    FullDisk() {
        // The old limits are read first because both the lowered copy below and the destructor
        // start from them.
        getrlimit(RLIMIT_FSIZE, &old_);
        // A write past the limit raises SIGXFSZ, whose default action ends the process. With the
        // signal ignored the write fails with EFBIG instead, which gives the "File too large" the
        // tests look for. This has to come before the limit is lowered.
        previous_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = old_;
        // Counted in bytes per file, so a file of up to 16 bytes can still be written: content
        // used with this class has to be longer. Only the soft limit changes. The hard one keeps
        // its value, which lets a process without privileges raise the soft one again.
        limited.rlim_cur = 16;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    // Undoes the constructor in reverse: the limit goes up before the signal handler returns, so
    // at no moment is the low limit paired with the default action that ends the process.
    ~FullDisk() {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, previous_);
    }

private:
    rlimit old_{};
    // The handler that was set before, as returned by std::signal, put back at the end.
    void (*previous_)(int) = nullptr;
};

}  // namespace

// Qt Test runs the private slots one by one in the order declared. Each builds its own fixture,
// dialogs and window, so no test depends on what another left behind. The form is declared last
// and so is destroyed first, while the dialogs it points to and the fixture still exist. A failing
// QVERIFY or QCOMPARE returns from the slot at once, and the destructors still run.
class FilesTest : public QObject {
    Q_OBJECT

private slots:
    void aListThatCannotBeUpdatedIsOnTheStatusLine();
    void importReplacesTheFileAndClearsTheMark();
    void failedImportsAndCancelledDialogs();
    void assetCheckMatchesNamesExactly();
    void loadingFillsTheControlsInRange();
    void saveWritesWhatTheControlsHold();
    void failedSaveTellsTheUserAndKeepsTheOldFiles();
    void aSettingsFileThatCannotBeReadIsNeverReplaced();
    void textsReachTheFilesUnchanged();
};

// Creates a mod from the launch window while its list file cannot be written. The failure may only
// be reported: the editor has to open all the same, and the old list has to survive whole.
void FilesTest::aListThatCannotBeUpdatedIsOnTheStatusLine() {
    guitest::ModsFixture fixture;
    fixture.addMod("Plume", "0");
    // At 21 bytes this list is already over the 16 that FullDisk allows, so it could not be
    // rewritten whole under the limit.
    fixture.writeFile("mods.txt", "Plume\r\nSomeOtherMod\r\n");
    guitest::ScriptedDialogs dialogs;
    MyForm form(&dialogs);
    form.show();
    {
        // The block ends right after the click because the limit holds for any regular file this
        // process writes, a test log included.
        const FullDisk full;  // the new list cannot be written
        QTest::mouseClick(guitest::control<QPushButton>(form, "button_create_new_mod"), Qt::LeftButton);
    }
    QVERIFY(guitest::control<QWidget>(form, "panel_configuration")->isVisible());
    QCOMPARE(guitest::control<QLabel>(form, "toolStripStatusLabel1")->text(),
             QStringLiteral("Could not update mods.txt: File too large"));
    // Both lines are still there, so the failed update did not cut the old file short.
    QCOMPARE(fixture.readFile("mods.txt"), QByteArray("Plume\r\nSomeOtherMod\r\n"));
}

// Imports over an existing image, then an image and a sound the mod lacks. Each copy has to get
// the asset's fixed name, whatever the source is called.
void FilesTest::importReplacesTheFileAndClearsTheMark() {
    guitest::ModsFixture fixture;
    fixture.addMod("Plume", "0");
    fixture.writeFile("Plume/walk.png", "old walk");
    // Only the eight signature bytes are those of a PNG, the rest is plain text. The import has to
    // accept that and copy every byte unchanged.
    const QByteArray sheet = QByteArray("\x89PNG\r\n\x1a\n", 8) + "new walk sheet";
    // The "../" puts the source outside the folder fixture files normally go to, so it is not yet
    // part of the mod. Its capitals and space show that the name is not carried over: "My
    // Walk.png" becomes "walk.png".
    const fs::path source = fixture.writeFile("../My Walk.png", sheet);
    guitest::ScriptedDialogs dialogs;
    MyForm form(&dialogs);
    QVERIFY(openMod(form, "Plume"));
    QCOMPARE(guitest::control<QLineEdit>(form, "textBox_image_walk")->text(),
             pathText(fixture.modFolder("Plume") / "walk.png"));
    QCOMPARE(guitest::control<Project1::ErrorProvider>(form, "errorProvider")
                 ->error(guitest::control<QLineEdit>(form, "textBox_image_preview")),
             kMissingImage);  // set by the load's check

    // The answer is queued before the click, because the file dialog is asked for while the click
    // is being handled.
    dialogs.answerFile(pathText(source));
    QTest::mouseClick(guitest::control<QPushButton>(form, "button_image_walk"), Qt::LeftButton);
    QCOMPARE(fixture.readFile("Plume/walk.png"), sheet);
    // After an import the box shows where the file came from, whereas after loading it showed the
    // path inside the mod.
    QCOMPARE(guitest::control<QLineEdit>(form, "textBox_image_walk")->text(), pathText(source));
    QCOMPARE(guitest::control<QLabel>(form, "toolStripStatusLabel1")->text(),
             QStringLiteral("Imported My Walk.png as walk.png"));
    QCOMPARE(dialogs.calls().last().settings.filter, QStringLiteral(".png File|*.png"));
    QCOMPARE(dialogs.calls().last().settings.title, QStringLiteral("Please select .png image file"));

    // The same source serves a second asset. There is no preview.png yet, so this import creates
    // the file, and it has to take away the mark seen above.
    dialogs.answerFile(pathText(source));
    QTest::mouseClick(guitest::control<QPushButton>(form, "button_image_preview"), Qt::LeftButton);
    QCOMPARE(fixture.readFile("Plume/preview.png"), sheet);
    QVERIFY(guitest::control<Project1::ErrorProvider>(form, "errorProvider")
                ->error(guitest::control<QLineEdit>(form, "textBox_image_preview"))
                .isEmpty());

    // The file name does not follow from the button's: "button_import_enter" writes
    // "enter_through_door.ogg". The leading "OggS" is what lets this text pass as a sound.
    const fs::path sound = fixture.writeFile("../door.ogg", "OggS door");
    dialogs.answerFile(pathText(sound));
    QTest::mouseClick(guitest::control<QPushButton>(form, "button_import_enter"), Qt::LeftButton);
    QCOMPARE(fixture.readFile("Plume/enter_through_door.ogg"), QByteArray("OggS door"));
    QCOMPARE(dialogs.calls().last().settings.title, QStringLiteral("Please select .ogg sound file"));
    // An unused answer would mean that one of the clicks never opened its dialog.
    QVERIFY(dialogs.allAnswersUsed());
}

// Runs imports that fail at the source or at the target, then a cancelled one, all in one window.
// State left by one step is therefore still there for the next, which the last part relies on.
void FilesTest::failedImportsAndCancelledDialogs() {
    guitest::ModsFixture fixture;
    fixture.addMod("Plume", "0");
    fixture.writeFile("Plume/dead.png", "dead");
    // A folder bearing the asset's name stops the copy with "Is a directory" even for root. These
    // two cases thus pass the checks on the source and fail only at the target.
    fs::create_directory(fixture.modFolder("Plume") / "frozen.png");  // folders in the copies' way
    fs::create_directory(fixture.modFolder("Plume") / "hit1.ogg");
    guitest::ScriptedDialogs dialogs;
    MyForm form(&dialogs);
    QVERIFY(openMod(form, "Plume"));
    const auto control = [&form](const char* name) { return form.findChild<QWidget*>(QLatin1String(name)); };
    const auto status = [&form] { return form.findChild<QLabel*>(QStringLiteral("toolStripStatusLabel1"))->text(); };
    // This path is only built, never written, so the source is missing when the import looks for
    // it.
    const QString gone = pathText(fixture.appData() / "gone.png");
    // The name ends in .png but the content is text, so a refusal must come from reading the file
    // and not from its extension. The same file serves as the wrong source for a sound.
    const QString text = pathText(fixture.writeFile("../notes.png", "just text"));
    const QString image = pathText(fixture.writeFile("../dead.png", QByteArray("\x89PNG\r\n\x1a\n", 8)));
    const QString sound = pathText(fixture.writeFile("../hit.ogg", "OggS hit"));

    // Each failure keeps what the box showed, marks it with the reason and
    // says it on the status line, for a sound as for an image.
    struct Case {
        const char* button;
        const char* box;
        const char* file;  // the asset's file in the mod
        // The path the scripted file dialog answers with.
        QString source;
        // The full text of the mark. The status line puts the asset in front of it, as in
        // "dead.png not imported: " followed by the reason.
        QString reason;
    } const cases[] = {
        {"button_image_dead", "textBox_image_dead", "dead.png", gone, gone + QStringLiteral(" does not exist")},
        {"button_image_dead", "textBox_image_dead", "dead.png", text, text + QStringLiteral(" is not a PNG image")},
        {"button_import_die", "textBox_sound_die", "die.ogg", text, text + QStringLiteral(" is not an Ogg sound")},
        {"button_image_frozen", "textBox_image_frozen", "frozen.png", image,
         QStringLiteral("Could not copy ") + image + QStringLiteral(" to frozen.png: Is a directory")},
        {"button_import_hit1", "textBox_sound_hit1", "hit1.ogg", sound,
         QStringLiteral("Could not copy ") + sound + QStringLiteral(" to hit1.ogg: Is a directory")},
    };
    for (const Case& c : cases) {
        auto* box = qobject_cast<QLineEdit*>(control(c.box));
        QVERIFY(box);
        // Read anew for each row, so the check works for a box that shows a path as well as for an
        // empty one.
        const QString before = box->text();
        dialogs.answerFile(c.source);
        QTest::mouseClick(control(c.button), Qt::LeftButton);
        QCOMPARE(box->text(), before);
        // Two rows use the dead.png box, so the second one also shows that a new reason replaces
        // the mark of the first.
        QCOMPARE(guitest::control<Project1::ErrorProvider>(form, "errorProvider")->error(box), c.reason);
        QCOMPARE(status(), QLatin1String(c.file) + QStringLiteral(" not imported: ") + c.reason);
    }
    QCOMPARE(guitest::control<QLineEdit>(form, "textBox_image_dead")->text(),
             pathText(fixture.modFolder("Plume") / "dead.png"));
    // Two refused imports later the mod's image still holds its four old bytes, and the refused
    // sound below left no file behind.
    QCOMPARE(fixture.readFile("Plume/dead.png"), QByteArray("dead"));
    QVERIFY(!fs::exists(fixture.modFolder("Plume") / "die.ogg"));

    // A cancelled dialog changes neither box, file, mark nor status.
    const QString mark = guitest::control<Project1::ErrorProvider>(form, "errorProvider")
                             ->error(guitest::control<QLineEdit>(form, "textBox_image_dead"));
    // By now the box carries the "is not a PNG image" mark and the status line tells of hit1.ogg,
    // from the last row. Both are non-empty, so a cancel that cleared either would be noticed.
    const QString said = status();
    // An empty optional stands for the user closing the dialog without choosing a file.
    dialogs.answerFile(std::nullopt);
    QTest::mouseClick(control("button_image_dead"), Qt::LeftButton);
    QCOMPARE(guitest::control<QLineEdit>(form, "textBox_image_dead")->text(),
             pathText(fixture.modFolder("Plume") / "dead.png"));
    QCOMPARE(guitest::control<Project1::ErrorProvider>(form, "errorProvider")
                 ->error(guitest::control<QLineEdit>(form, "textBox_image_dead")),
             mark);
    QCOMPARE(status(), said);
    QVERIFY(dialogs.allAnswersUsed());
}

// Checks that an asset counts as present only under its exact name, upper and lower case included.
void FilesTest::assetCheckMatchesNamesExactly() {
    guitest::ModsFixture fixture;
    fixture.addMod("Plume", "0");
    // "Dead.png" and "HIT2.ogg" differ from the wanted names only in case, "idle.png" and
    // "hit1.ogg" match, and "extra.png" belongs to no asset. The content "x" is no image or sound,
    // so the check has to go by name alone.
    for (const char* name : {"Dead.png", "idle.png", "hit1.ogg", "HIT2.ogg", "extra.png"})
        fixture.writeFile(fs::path("Plume") / name, "x");
    guitest::ScriptedDialogs dialogs;
    MyForm form(&dialogs);
    QVERIFY(openMod(form, "Plume"));
    QVERIFY(guitest::control<QLineEdit>(form, "textBox_image_dead")->text().isEmpty());
    QCOMPARE(guitest::control<Project1::ErrorProvider>(form, "errorProvider")
                 ->error(guitest::control<QLineEdit>(form, "textBox_image_dead")),
             kMissingImage);
    QCOMPARE(guitest::control<QLineEdit>(form, "textBox_image_idle")->text(),
             pathText(fixture.modFolder("Plume") / "idle.png"));
    QVERIFY(guitest::control<Project1::ErrorProvider>(form, "errorProvider")
                ->error(guitest::control<QLineEdit>(form, "textBox_image_idle"))
                .isEmpty());
    QCOMPARE(guitest::control<QLineEdit>(form, "textBox_sound_hit1")->text(),
             pathText(fixture.modFolder("Plume") / "hit1.ogg"));
    QVERIFY(guitest::control<QLineEdit>(form, "textBox_sound_hit2")->text().isEmpty());

    // The check empties boxes whose files went away.
    fs::remove(fixture.modFolder("Plume") / "idle.png");
    // Called directly to repeat the check without reopening the mod. The box was filled by the
    // load, so it must be emptied actively, not just left alone.
    form.checkImageFilesOfMod();
    QVERIFY(guitest::control<QLineEdit>(form, "textBox_image_idle")->text().isEmpty());
    // A file that belongs to no asset is left as it was.
    QCOMPARE(fixture.readFile("Plume/extra.png"), QByteArray("x"));
}

// Loads a settings file with values outside their ranges, a gap in the descriptions and a number
// that is none, then a mod without settings to see that nothing of the first remains.
void FilesTest::loadingFillsTheControlsInRange() {
    guitest::ModsFixture fixture;
    fixture.addMod("Plume", "77");
    fixture.addMod("Second", "0");
    // des_en_1 is left out to make the gap. hp lies above hp_max, weapon above and ability below
    // their lists, mp_speed above its range, and mp_reload is not a number.
    fixture.writeFile("Plume/config.ini",
                      "[info]\r\ndes_name_en=\"Plume\"\r\ndes_en_0=\"first\"\r\ndes_en_2=\"third\"\r\n"
                      "[stats]\r\nhp=\"8\"\r\nhp_max=\"5\"\r\nweapon=\"99\"\r\nability=\"-3\"\r\n"
                      "[modifiers]\r\nmp_coins=\"0.555\"\r\nmp_speed=\"2\"\r\nmp_reload=\"abc\"\r\n"
                      "add_inv_time=\"2\"\r\n");
    guitest::ScriptedDialogs dialogs;
    MyForm form(&dialogs);
    QVERIFY(openMod(form, "Plume"));

    // The list runs up to the last filled description: the empty second one
    // is an entry of its own, which the load's validation brings into view
    // with its mark, and the third stays reachable.
    QCOMPARE(entries(guitest::control<QComboBox>(form, "comboBox_descriptions")),
             (QStringList{"Description1", "Description2", "Description3"}));
    QCOMPARE(guitest::control<QComboBox>(form, "comboBox_descriptions")->currentIndex(), 1);
    QVERIFY(guitest::control<QPlainTextEdit>(form, "textBox_character_description")->toPlainText().isEmpty());
    QCOMPARE(guitest::control<Project1::ErrorProvider>(form, "errorProvider")
                 ->error(guitest::control<QPlainTextEdit>(form, "textBox_character_description")),
             QStringLiteral("At least 1 symbol required"));
    // Slots count from 0 like the keys, the entries from 1: des_en_2 is slot 2 and shows as
    // "Description3".
    QCOMPARE(guitest::descriptionSlot(form, 0), QStringLiteral("first"));
    QCOMPARE(guitest::descriptionSlot(form, 2), QStringLiteral("third"));
    QVERIFY(guitest::descriptionSlot(form, 1).isEmpty());
    guitest::control<QComboBox>(form, "comboBox_descriptions")->setFocus();
    // One step down from entry 1 reaches entry 2, and the text box has to follow the selection.
    QTest::keyClick(guitest::control<QComboBox>(form, "comboBox_descriptions"), Qt::Key_Down);
    QCOMPARE(guitest::control<QComboBox>(form, "comboBox_descriptions")->currentIndex(), 2);
    QCOMPARE(guitest::control<QPlainTextEdit>(form, "textBox_character_description")->toPlainText(),
             QStringLiteral("third"));
    QVERIFY(guitest::control<QPushButton>(form, "button_add_description")->isEnabled());
    QVERIFY(guitest::control<QPushButton>(form, "button_remove_description")->isEnabled());
    QCOMPARE(guitest::control<QLineEdit>(form, "textBox_character_name")->text(), QStringLiteral("Plume"));
    QVERIFY(guitest::control<Project1::ErrorProvider>(form, "errorProvider")
                ->error(guitest::control<QLineEdit>(form, "textBox_character_name"))
                .isEmpty());
    QCOMPARE(guitest::control<Project1::DecimalSpinBox>(form, "numeric_max_hp")->value().toString(), std::string("5"));
    // The file's 8 is held to the loaded maximum of 5. Held to the default maximum of 3, it would
    // show 3.
    QCOMPARE(guitest::control<Project1::DecimalSpinBox>(form, "numeric_hp")->value().toString(), std::string("5"));
    // 99 comes out as entry 46, and the -3 below as entry 0, instead of leaving the lists with no
    // selection.
    QCOMPARE(guitest::control<QComboBox>(form, "comboBox_weapons")->currentIndex(), 46);
    QCOMPARE(guitest::control<QComboBox>(form, "comboBox_abilities")->currentIndex(), 0);
    // All three decimals have to survive the load.
    QCOMPARE(guitest::control<Project1::DecimalSpinBox>(form, "numeric_coins")->value().toString(),
             std::string("0.555"));
    // 2 is brought down to 1.5 here, while the same 2 fits the invincibility box below. The
    // unreadable "abc" gives 0.3.
    QCOMPARE(guitest::control<Project1::DecimalSpinBox>(form, "numeric_speed")->value().toString(), std::string("1.5"));
    QCOMPARE(guitest::control<Project1::DecimalSpinBox>(form, "numeric_reload")->value().toString(),
             std::string("0.3"));
    QCOMPARE(guitest::control<Project1::DecimalSpinBox>(form, "numeric_invincibility")->value().toString(),
             std::string("2"));
    QCOMPARE(form.session().editId(), 77u);

    // Back without saving, then a mod without settings files: every field
    // returns to its default and the list to one entry.
    dialogs.answerMessage(Answer::No);
    QTest::mouseClick(guitest::control<QPushButton>(form, "button_back"), Qt::LeftButton);
    QVERIFY(openMod(form, "Second"));
    QCOMPARE(entries(guitest::control<QComboBox>(form, "comboBox_descriptions")), QStringList{"Description1"});
    QCOMPARE(guitest::control<QComboBox>(form, "comboBox_descriptions")->currentIndex(), 0);
    // This index has to go back together with the list: one kept from the three entries before
    // could point past the single entry there is now.
    QCOMPARE(guitest::configurationPage(form)->descriptions().previous, 0);
    QVERIFY(guitest::control<QPlainTextEdit>(form, "textBox_character_description")->toPlainText().isEmpty());
    QVERIFY(!guitest::control<QPushButton>(form, "button_remove_description")->isEnabled());
    // This slot held "third" from the first mod, and a leftover here would mix one mod's text into
    // another.
    QVERIFY(guitest::descriptionSlot(form, 2).isEmpty());
    QCOMPARE(guitest::control<Project1::ErrorProvider>(form, "errorProvider")
                 ->error(guitest::control<QLineEdit>(form, "textBox_character_name")),
             QStringLiteral("At least 1 symbol required"));
    QCOMPARE(guitest::control<Project1::ErrorProvider>(form, "errorProvider")
                 ->error(guitest::control<QPlainTextEdit>(form, "textBox_character_description")),
             QStringLiteral("At least 1 symbol required"));
    QCOMPARE(guitest::control<Project1::DecimalSpinBox>(form, "numeric_hp")->value().toString(), std::string("3"));
    QCOMPARE(guitest::control<Project1::DecimalSpinBox>(form, "numeric_max_hp")->value().toString(), std::string("3"));
    QCOMPARE(guitest::control<Project1::DecimalSpinBox>(form, "numeric_coins")->value().toString(), std::string("1"));
    QCOMPARE(guitest::control<QComboBox>(form, "comboBox_weapons")->currentIndex(), 0);
}

// Saves through saveIni() without a click and reads both files as raw bytes, so encoding, quoting
// and line ends are checked too.
void FilesTest::saveWritesWhatTheControlsHold() {
    guitest::ModsFixture fixture;
    // Thirteen digits do not fit in 32 bits, so a narrower type anywhere between load and save
    // would change the id.
    fixture.addMod("Plume", "1234567890123");
    fixture.writeFile("Plume/config.ini", "[modifiers]\r\nmp_coins=\"0.555\"\r\nmp_range=\"1.23456789\"\r\n");
    guitest::ScriptedDialogs dialogs;
    MyForm form(&dialogs);
    QVERIFY(openMod(form, "Plume"));
    // The two characters take different ways: Windows-1252 has é, written as the byte E9, but not
    // the Chinese one, which becomes "?".
    guitest::control<QLineEdit>(form, "textBox_character_name")->setText(QStringLiteral("Caf\u00E9 \u4E2D"));
    guitest::control<QPlainTextEdit>(form, "textBox_description_optional")->setPlainText(QStringLiteral("notes"));
    guitest::control<QPlainTextEdit>(form, "textBox_steam_description")->setPlainText(QStringLiteral("two\nlines"));
    // hp goes into the file as a whole number, so 2.5 is expected there as 2.
    guitest::control<Project1::DecimalSpinBox>(form, "numeric_hp")->setValue(*rookvale::Decimal::parse("2.5"));

    QVERIFY(form.saveIni());
    // A save that works shows no message box.
    QVERIFY(dialogs.messageBoxes().isEmpty());
    const QByteArray config = fixture.readFile("Plume/config.ini");
    // The optional description becomes a comment line ahead of the first section.
    QVERIFY(config.contains("\r\n; notes\r\n\r\n[info]\r\n"));
    QVERIFY(config.contains("\r\ndes_name_en=\"Caf\xE9 ?\"\r\n"));
    QVERIFY(config.contains("\r\nhp=\"2\" ; "));
    QVERIFY(config.contains("\r\nmp_coins=\"0.555\" ; "));
    // The factor is written with six significant digits, 1.23456789 as 1.23457, while the shorter
    // 0.555 keeps its digits.
    QVERIFY(config.contains("\r\nmp_range=\"1.23457\" ; "));
    const QByteArray metadata = fixture.readFile("Plume/steam_metadata.ini");
    QVERIFY(metadata.startsWith("[steamID]\r\nid=\"1234567890123\";\r\n"));
    // A Workshop description of several lines is kept on its one line,
    // escaped, and comes back whole when the mod is opened again.
    QVERIFY(metadata.contains("\r\ndescription=\\\"two\\nlines\";\r\n"));
    // "No" leaves the files as saveIni() wrote them, so the text read back below comes from that
    // save.
    dialogs.answerMessage(Answer::No);
    QTest::mouseClick(guitest::control<QPushButton>(form, "button_back"), Qt::LeftButton);
    QVERIFY(openMod(form, "Plume"));
    QCOMPARE(guitest::control<QPlainTextEdit>(form, "textBox_steam_description")->toPlainText(),
             QStringLiteral("two\nlines"));
}

// Lets both settings files fail in one save. The user gets a single message naming both, the files
// keep their old content, and the edit stays in the window for another try.
void FilesTest::failedSaveTellsTheUserAndKeepsTheOldFiles() {
    guitest::ModsFixture fixture;
    fixture.addMod("Plume", "55");
    fixture.writeFile("Plume/config.ini", "[info]\r\ndes_name_en=\"Old\"\r\n");
    const QByteArray oldMetadata = fixture.readFile("Plume/steam_metadata.ini");
    guitest::ScriptedDialogs dialogs;
    MyForm form(&dialogs);
    QVERIFY(openMod(form, "Plume"));
    guitest::control<QLineEdit>(form, "textBox_character_name")->setText(QStringLiteral("New name"));

    dialogs.answerMessage(Answer::Ok);
    // Starts as true, so only a false returned by saveIni() passes the check below.
    bool saved = true;
    {
        // Ends before the files are read and compared, which leaves the checks and the second save
        // without the limit.
        FullDisk full;
        saved = form.saveIni();
    }
    QVERIFY(!saved);
    // The old content is complete, so the new one was not written straight over it.
    QCOMPARE(fixture.readFile("Plume/config.ini"), QByteArray("[info]\r\ndes_name_en=\"Old\"\r\n"));
    QCOMPARE(fixture.readFile("Plume/steam_metadata.ini"), oldMetadata);
    const auto boxes = dialogs.messageBoxes();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].caption, QStringLiteral("Save Status"));
    QCOMPARE(boxes[0].text,
             QStringLiteral("Could not write steam_metadata.ini (File too large) and config.ini (File too "
                            "large). Your changes are still in the editor."));
    QCOMPARE(boxes[0].icon, Project1::Dialogs::Icon::Warning);
    QCOMPARE(boxes[0].buttons, Project1::Dialogs::Buttons::Ok);
    QCOMPARE(guitest::control<QLineEdit>(form, "textBox_character_name")->text(), QStringLiteral("New name"));

    // Once the disk takes the files again, the same edit saves.
    QVERIFY(form.saveIni());
    QVERIFY(fixture.readFile("Plume/config.ini").contains("des_name_en=\"New name\""));
    QVERIFY(fixture.readFile("Plume/steam_metadata.ini").contains("id=\"55\";"));
}

// Puts a pipe where config.ini should be. Loading has to warn and go on with defaults, and saving
// has to leave the pipe alone, since those defaults would otherwise take the place of unread
// settings.
void FilesTest::aSettingsFileThatCannotBeReadIsNeverReplaced() {
    guitest::ModsFixture fixture;
    fixture.addMod("Plume", "55");
    // Something that is there but cannot be read (for root too): a pipe.
    const fs::path config = fixture.modFolder("Plume") / "config.ini";
    // A plain blocking open of a pipe for reading waits until someone writes to it, so the test
    // ends only if loading does not wait like that.
    QCOMPARE(::mkfifo(config.c_str(), 0644), 0);
    guitest::ScriptedDialogs dialogs;
    MyForm form(&dialogs);

    // Opening says so.
    dialogs.answerMessage(Answer::Ok);
    // The mod still opens: the warning does not stop the load.
    QVERIFY(openMod(form, "Plume"));
    QCOMPARE(dialogs.messageBoxes().size(), 1);
    QCOMPARE(dialogs.messageBoxes()[0].caption, QStringLiteral("Warning"));
    QCOMPARE(dialogs.messageBoxes()[0].text,
             QStringLiteral("Cannot read config.ini. Default values are shown in its place, and saving will not "
                            "replace it."));

    // After an edit, "Back" with "Yes" does not replace it, says why and
    // stays in the editor.
    guitest::retype(form.findChild<QLineEdit*>(QStringLiteral("textBox_character_name")), QStringLiteral("Nova"),
                    form.findChild<QLineEdit*>(QStringLiteral("textBox_author")));
    // Drops the warning shown on opening, so the count and the positions below start with the
    // click on "Back".
    dialogs.clearCalls();
    // Answers are used in order: "Yes" to the question about saving, then "Ok" to the warning that
    // config.ini was not replaced.
    dialogs.answerMessage(Answer::Yes);
    dialogs.answerMessage(Answer::Ok);
    QTest::mouseClick(guitest::control<QPushButton>(form, "button_back"), Qt::LeftButton);
    QCOMPARE(dialogs.messageBoxes().size(), 2);
    QCOMPARE(dialogs.messageBoxes()[1].text, QStringLiteral("Cannot read config.ini, so it was not replaced. "
                                                            "Your changes are still in the editor."));
    QVERIFY(guitest::control<QWidget>(form, "panel_configuration")->isVisible());
    // Still a pipe, so no regular file was put in its place.
    QVERIFY(fs::is_fifo(config));
    QVERIFY(dialogs.allAnswersUsed());
}

// Between a box and its file no character changes (but those Windows-1252
// lacks): no-break spaces typed into the multi-line boxes stay, and no
// single-line box cuts a long text.
void FilesTest::textsReachTheFilesUnchanged() {
    guitest::ModsFixture fixture;
    fixture.addMod("Plume");
    guitest::ScriptedDialogs dialogs;
    MyForm form(&dialogs);
    QVERIFY(openMod(form, "Plume"));
    const QString typed = QStringLiteral("a\u00A0b");
    // These are filled by key events, as typing would, each with two lines joined by Return.
    for (QPlainTextEdit* box : {guitest::control<QPlainTextEdit>(form, "textBox_character_description"),
                                guitest::control<QPlainTextEdit>(form, "textBox_steam_description"),
                                guitest::control<QPlainTextEdit>(form, "textBox_patch"),
                                guitest::control<QPlainTextEdit>(form, "textBox_description_optional")}) {
        box->setFocus();
        QTest::keyClicks(box, typed);
        QTest::keyClick(box, Qt::Key_Return);
        QTest::keyClicks(box, typed);
    }
    // Longer than the 32767 characters a QLineEdit takes by default, so a box left at that limit
    // would cut the text and fail the comparisons below.
    const QString longText(40000, QLatin1Char('x'));
    for (QLineEdit* box :
         {guitest::control<QLineEdit>(form, "textBox_character_name"),
          guitest::control<QLineEdit>(form, "textBox_steam_name"), guitest::control<QLineEdit>(form, "textBox_author")})
        box->setText(longText);  // as a paste puts it in
    // Takes the focus out of the last box typed into, so that edit is over before the save.
    guitest::control<QLineEdit>(form, "textBox_mod_name")->setFocus();
    QVERIFY(form.saveIni());

    const QByteArray config = fixture.readFile("Plume/config.ini");
    const QByteArray metadata = fixture.readFile("Plume/steam_metadata.ini");
    // The literal is split after \xA0 because a hex escape takes in every hex digit that follows,
    // and "b" is one. In config.ini the line break of a description is written as "#".
    QVERIFY(
        config.contains("\r\ndes_en_0=\"a\xA0"
                        "b#a\xA0"
                        "b\"\r\n"));
    // Each line of the optional description gets a "; " of its own, as a second line without it
    // would no longer be a comment.
    QVERIFY(
        config.contains("\r\n; a\xA0"
                        "b\r\n; a\xA0"
                        "b\r\n"));
    // The metadata file writes the break as a backslash and an "n", unlike the "#" in config.ini.
    // The text of textBox_patch below follows the same form under changeNotes.
    QVERIFY(
        metadata.contains("\r\ndescription=\\\"a\xA0"
                          "b\\na\xA0"
                          "b\";\r\n"));
    QVERIFY(
        metadata.contains("\r\nchangeNotes=\\\"a\xA0"
                          "b\\na\xA0"
                          "b\";\r\n"));
    QVERIFY(config.contains("\r\ndes_name_en=\"" + longText.toLatin1() + "\"\r\n"));
    QVERIFY(metadata.contains("\r\ntitle=\"" + longText.toLatin1() + "\";\r\n"));
    QVERIFY(metadata.contains("\r\nauthor=\"" + longText.toLatin1() + "\";\r\n"));

    // Opened again, every box shows what was typed.
    dialogs.answerMessage(Answer::No);
    QTest::mouseClick(guitest::control<QPushButton>(form, "button_back"), Qt::LeftButton);
    QVERIFY(openMod(form, "Plume"));
    // Three characters, one line break and three characters make 7, so the escaped break came back
    // as a single character.
    QCOMPARE(guitest::control<QPlainTextEdit>(form, "textBox_steam_description")->toPlainText().size(), 7);
    // toPlainText() turns no-break spaces into ordinary ones, so it serves for the size above but
    // not for this comparison, which needs multiLineText().
    QCOMPARE(Project1::multiLineText(guitest::control<QPlainTextEdit>(form, "textBox_steam_description")),
             typed + u'\n' + typed);
    QCOMPARE(guitest::control<QLineEdit>(form, "textBox_author")->text(), longText);
    QCOMPARE(guitest::control<QLineEdit>(form, "textBox_character_name")->text(), longText);
}

// Supplies main() with the application object that widgets need. The moc file is included below
// because the Q_OBJECT class is declared in a .cpp file and not in a header.
QTEST_MAIN(FilesTest)
#include "tst_files.moc"
