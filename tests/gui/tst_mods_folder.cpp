// The mods folder in use on the status strip: shown with its full path on
// hover, opened in the file manager, switched to another candidate or a
// folder the user picks, and the choice kept across a restart.
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <fstream>
#include <iterator>

#include "support/Controls.h"
#include "support/ModsFixture.h"
#include "support/ScriptedDialogs.h"
#include "support/WindowHelpers.h"
#include "window/MyForm.h"

using Project1::MyForm;
namespace fs = std::filesystem;

namespace {

QString text(const fs::path& path) { return QString::fromStdString(path.string()); }

// A native Steam in the fixture's home with the game installed and its
// Proton prefix, whose mods folder holds the mod "InPrefix"; the editor's own
// folder holds "Own".
struct SteamHome {
    explicit SteamHome(const guitest::ModsFixture& fixture) {
        const fs::path steam = fixture.home() / ".local" / "share" / "Steam" / "steamapps";
        fs::create_directories(steam);
        std::ofstream(steam / "appmanifest_2450001.acf") << "\"AppState\"\n{\n\t\"StateFlags\"\t\t\"4\"\n}\n";
        prefixMods = steam / "compatdata" / "2450001" / "pfx" / "drive_c" / "users" / "steamuser" / "AppData" /
                     "Local" / "Rookvale" / "mods";
        fs::create_directories(prefixMods / "InPrefix");
        fixture.addMod("Own");
    }
    fs::path prefixMods;
};

// The action `name` of the mods folder button's menu (with `label` when
// given), as the menu shows it now; valid until the menu is built again.
QAction* menuAction(MyForm& form, const char* name, const QString& label = QString()) {
    QMenu* menu = guitest::control<QToolButton>(form, "toolStripDropDownButton_mods_folder")->menu();
    emit menu->aboutToShow();
    for (QAction* action : menu->actions())
        if (action->objectName() == QLatin1String(name) && (label.isEmpty() || action->text() == label)) return action;
    return nullptr;
}

std::string keptChoice(const guitest::ModsFixture& fixture) {
    std::ifstream in(fixture.configFolder() / "rookvale-editor" / "mods-folder");
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

class ModsFolderTest : public QObject {
    Q_OBJECT

private slots:
    void theGamesPrefixIsShownWithItsFullPathOnHover();
    void switchingKeepsTheChoiceAcrossARestart();
    void anotherFolderIsChosenThroughTheFolderDialog();
    void aKeptFolderThatHasGoneIsSaidAndTheNextIsUsed();
    void aCandidateNotThereYetIsCreatedAndNagsNoMore();
    void theFolderOpensInTheFileManager();
};

void ModsFolderTest::theGamesPrefixIsShownWithItsFullPathOnHover() {
    guitest::ModsFixture fixture;
    const SteamHome steam(fixture);
    guitest::ScriptedDialogs dialogs;
    MyForm form(&dialogs);

    QCOMPARE(form.modsFolder(), steam.prefixMods);
    QCOMPARE(guitest::rowNames(guitest::control<QTreeWidget>(form, "listView_mods")),
             QStringList{QStringLiteral("InPrefix")});
    const QToolButton* button = guitest::control<QToolButton>(form, "toolStripDropDownButton_mods_folder");
    QVERIFY(button->text().startsWith(QStringLiteral("&Mods: ~/.local/share/Steam/")));
    QVERIFY2(button->text().endsWith(QStringLiteral("Rookvale/mods")), qPrintable(button->text()));
    QVERIFY(button->toolTip().startsWith(text(steam.prefixMods) + QLatin1Char('\n')));
    QVERIFY(button->toolTip().contains(QStringLiteral("Proton prefix")));
    QCOMPARE(guitest::control<QLabel>(form, "toolStripStatusLabel1")->text(), QStringLiteral("Ready"));
    QVERIFY(dialogs.calls().isEmpty());

    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QVERIFY(button->isVisible());
    // Beside the status text, inside the strip, the text whole.
    QVERIFY(button->geometry().right() <= guitest::control<QStatusBar>(form, "statusStrip1")->width());
    QVERIFY(button->width() >= button->sizeHint().width());

    // Reached from the keyboard: Alt+M opens its menu.
    QVERIFY(guitest::showActive(form));
    QTimer::singleShot(0, [&] {
        QWidget* popup = QApplication::activePopupWidget();
        QCOMPARE(popup, static_cast<QWidget*>(button->menu()));
        if (popup) popup->close();
    });
    QTest::keyClick(&form, Qt::Key_M, Qt::AltModifier);
    QTRY_VERIFY(!QApplication::activePopupWidget());
}

void ModsFolderTest::switchingKeepsTheChoiceAcrossARestart() {
    guitest::ModsFixture fixture;
    const SteamHome steam(fixture);
    guitest::ScriptedDialogs dialogs;
    {
        MyForm form(&dialogs);
        QVERIFY(menuAction(form, "action_mods_folder_candidate", text(steam.prefixMods))->isChecked());
        QVERIFY(!menuAction(form, "action_automatic_mods_folder")->isEnabled());
        // Each look at the menu builds it anew.
        QAction* own = menuAction(form, "action_mods_folder_candidate", text(fixture.modsFolder()));
        QVERIFY(own);
        QVERIFY(!own->isChecked());
        own->trigger();
        QCOMPARE(form.modsFolder(), fixture.modsFolder());
        QCOMPARE(guitest::rowNames(guitest::control<QTreeWidget>(form, "listView_mods")),
                 QStringList{QStringLiteral("Own")});
        QCOMPARE(guitest::control<QLabel>(form, "toolStripStatusLabel1")->text(), QStringLiteral("Ready"));
        QCOMPARE(keptChoice(fixture), fixture.modsFolder().string() + "\n");

        // While a mod is open the folder stays; opening it is still offered.
        QVERIFY(guitest::openModFromList(form, QStringLiteral("Own")));
        QVERIFY(!menuAction(form, "action_mods_folder_candidate", text(steam.prefixMods))->isEnabled());
        QVERIFY(!menuAction(form, "action_choose_mods_folder")->isEnabled());
        QVERIFY(menuAction(form, "action_open_mods_folder")->isEnabled());
    }
    {
        MyForm form(&dialogs);  // a restart
        QCOMPARE(form.modsFolder(), fixture.modsFolder());
        QVERIFY(guitest::control<QToolButton>(form, "toolStripDropDownButton_mods_folder")
                    ->toolTip()
                    .contains(QStringLiteral("chosen in the editor")));
        QVERIFY(menuAction(form, "action_mods_folder_candidate", text(fixture.modsFolder()))->isChecked());
        // Back to the folder the game reads.
        QAction* automatic = menuAction(form, "action_automatic_mods_folder");
        QVERIFY(automatic->isEnabled());
        automatic->trigger();
        QCOMPARE(form.modsFolder(), steam.prefixMods);
        QCOMPARE(guitest::rowNames(guitest::control<QTreeWidget>(form, "listView_mods")),
                 QStringList{QStringLiteral("InPrefix")});
        QVERIFY(!fs::exists(fixture.configFolder() / "rookvale-editor" / "mods-folder"));
    }
    QVERIFY(dialogs.allAnswersUsed());
}

void ModsFolderTest::anotherFolderIsChosenThroughTheFolderDialog() {
    guitest::ModsFixture fixture;
    const fs::path elsewhere = fixture.appData() / "elsewhere";
    fs::create_directories(elsewhere / "Picked");
    fixture.addMod("Own");
    guitest::ScriptedDialogs dialogs;
    MyForm form(&dialogs);
    QCOMPARE(form.modsFolder(), fixture.modsFolder());

    dialogs.answerFolder(std::nullopt);  // cancelled: nothing changes
    menuAction(form, "action_choose_mods_folder")->trigger();
    QCOMPARE(form.modsFolder(), fixture.modsFolder());
    QCOMPARE(keptChoice(fixture), std::string());

    dialogs.answerFolder(text(elsewhere));
    menuAction(form, "action_choose_mods_folder")->trigger();
    // The picker's title says what it picks.
    QCOMPARE(dialogs.calls().last().settings.title, QStringLiteral("Choose the mods folder"));
    QCOMPARE(form.modsFolder(), elsewhere);
    QCOMPARE(guitest::rowNames(guitest::control<QTreeWidget>(form, "listView_mods")),
             QStringList{QStringLiteral("Picked")});
    QCOMPARE(keptChoice(fixture), elsewhere.string() + "\n");
    // The picked folder heads the menu, checked; the editor's own stays offered.
    QAction* picked = menuAction(form, "action_mods_folder_candidate");
    QCOMPARE(picked->text(), text(elsewhere));
    QVERIFY(picked->isChecked());
    QVERIFY(menuAction(form, "action_mods_folder_candidate", text(fixture.modsFolder())));
    QVERIFY(dialogs.allAnswersUsed());
}

void ModsFolderTest::aKeptFolderThatHasGoneIsSaidAndTheNextIsUsed() {
    guitest::ModsFixture fixture;
    const SteamHome steam(fixture);
    const fs::path gone = fixture.appData() / "unplugged" / "mods";
    fs::create_directories(fixture.configFolder() / "rookvale-editor");
    std::ofstream(fixture.configFolder() / "rookvale-editor" / "mods-folder") << gone.string() << "\n";
    const QString told = QStringLiteral("Mods Folder | The mods folder chosen before is gone:\n") + text(gone) +
                         QStringLiteral("\n\nThe editor uses this folder now:\n") + text(steam.prefixMods) +
                         QStringLiteral("\n\nGo back to the game's folder and forget the folder chosen before?");
    guitest::ScriptedDialogs dialogs;
    // No keeps the choice (a drive not plugged in yet): asked again next time.
    dialogs.answerMessage(Project1::Dialogs::Answer::No);
    {
        MyForm form(&dialogs);
        QCOMPARE(form.modsFolder(), steam.prefixMods);
        QCOMPARE(guitest::message(dialogs, 0), told);
        QCOMPARE(dialogs.messageBoxes()[0].buttons, Project1::Dialogs::Buttons::YesNo);
        QCOMPARE(keptChoice(fixture), gone.string() + "\n");
    }
    // Yes forgets it: the next start says nothing.
    dialogs.clearCalls();
    dialogs.answerMessage(Project1::Dialogs::Answer::Yes);
    {
        MyForm form(&dialogs);
        QCOMPARE(guitest::message(dialogs, 0), told);
        QVERIFY(!fs::exists(fixture.configFolder() / "rookvale-editor" / "mods-folder"));
    }
    dialogs.clearCalls();
    MyForm form(&dialogs);
    QCOMPARE(form.modsFolder(), steam.prefixMods);
    QVERIFY(dialogs.calls().isEmpty());
    QVERIFY(!fs::exists(gone.parent_path()));
    QVERIFY(dialogs.allAnswersUsed());
}

void ModsFolderTest::aCandidateNotThereYetIsCreatedAndNagsNoMore() {
    guitest::ModsFixture fixture;
    const SteamHome steam(fixture);
    fs::remove_all(fixture.modsFolder());  // the editor's own folder is not made yet
    guitest::ScriptedDialogs dialogs;
    {
        MyForm form(&dialogs);
        QAction* own = menuAction(form, "action_mods_folder_candidate", text(fixture.modsFolder()));
        QVERIFY(own);
        dialogs.answerMessage(Project1::Dialogs::Answer::No);  // not now: nothing changes
        own->trigger();
        QCOMPARE(guitest::message(dialogs, 0), QStringLiteral("Mods Folder | This mods folder does not exist yet:\n") +
                                                   text(fixture.modsFolder()) +
                                                   QStringLiteral("\n\nCreate it and use it?"));
        QCOMPARE(form.modsFolder(), steam.prefixMods);
        QVERIFY(!fs::exists(fixture.modsFolder()));

        dialogs.answerMessage(Project1::Dialogs::Answer::Yes);
        menuAction(form, "action_mods_folder_candidate", text(fixture.modsFolder()))->trigger();
        QVERIFY(fs::is_directory(fixture.modsFolder()));
        QCOMPARE(form.modsFolder(), fixture.modsFolder());
        QCOMPARE(keptChoice(fixture), fixture.modsFolder().string() + "\n");
        // The game's folder is there and not in use: offered.
        QVERIFY(menuAction(form, "action_automatic_mods_folder")->isEnabled());
    }
    dialogs.clearCalls();
    MyForm form(&dialogs);  // a restart: the kept folder is there, nothing to say
    QCOMPARE(form.modsFolder(), fixture.modsFolder());
    QVERIFY(dialogs.calls().isEmpty());
    QVERIFY(dialogs.allAnswersUsed());
}

void ModsFolderTest::theFolderOpensInTheFileManager() {
    guitest::ModsFixture fixture;
    fixture.makeModsFolder();
    guitest::ScriptedDialogs dialogs;
    MyForm form(&dialogs);
    menuAction(form, "action_open_mods_folder")->trigger();
    QCOMPARE(dialogs.calls().size(), 1);
    QCOMPARE(dialogs.calls()[0].kind, guitest::ScriptedDialogs::Kind::ShowFolder);
    QCOMPARE(dialogs.calls()[0].folder, text(fixture.modsFolder()));
    // Nothing opened it: the user is told where the folder is.
    dialogs.folderOpens = false;
    dialogs.answerMessage(Project1::Dialogs::Answer::Ok);
    menuAction(form, "action_open_mods_folder")->trigger();
    QCOMPARE(guitest::message(dialogs, 0),
             QStringLiteral("Mods Folder | No file manager opened the mods folder:\n") + text(fixture.modsFolder()));
    QVERIFY(dialogs.allAnswersUsed());
}

QTEST_MAIN(ModsFolderTest)
#include "tst_mods_folder.moc"
