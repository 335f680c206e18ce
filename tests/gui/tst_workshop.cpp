// Publishing through the real window against a real rookvale-workshop:
// Upload to Steam, the Workshop rows of the mod list, the Workshop step of
// Delete Mod, and the wait.
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <optional>

#include "app/process_environment.h"
#include "app/steam_api_search.h"
#include "base/assets.h"
#include "config/ini_files.h"
#include "steam/connection.h"
#include "support/Controls.h"
#include "support/ModsFixture.h"
#include "support/ScriptedDialogs.h"
#include "support/WindowHelpers.h"
#include "window/ErrorProvider.h"
#include "window/ModListRows.h"
#include "window/MyForm.h"
#include "workshop/CGameManager.h"
#include "workshop/steam_wait.h"
#include "workshop_service_process.h"

using Project1::MyForm;
using Answer = Project1::Dialogs::Answer;
using guitest::message;
using guitest::retype;
using guitest::rowCells;
using guitest::rowNames;
using guitest::selectRow;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// A Workshop service of the test's own, on the fixture's runtime folder,
// and the test's own connection to it (never through a Steam library).
class Workshop {
public:
    // The service gets a "workshop" folder under the fixture's app data. The environment variable
    // is process-wide, so a window built afterwards in this process is pointed at the same service
    // as the test's own connection. That is why the tests construct their Workshop before their
    // MyForm, even when the service is started later.
    explicit Workshop(const guitest::ModsFixture& fixture) : service_(fixture.appData() / "workshop") {
        qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(service_.runtimeFolder().string()));
        // Read after the qputenv above, since this takes a snapshot of the process environment.
        // Read earlier, the snapshot could hold another runtime folder than the one of this
        // service.
        rookvale::steam::SteamEnvironment environment = rookvale::steam::SteamEnvironment::fromProcess();
        // Some tests set ROOKVALE_STEAM_API_LIBRARY for the window under test. Clearing the named
        // library and the program folder keeps that setting from steering this connection, so
        // publish() talks to the service directly while the window may go through a library.
        environment.namedLibrary.clear();
        environment.programFolder.clear();
        // Held by pointer because the environment has to be adjusted before the connection is
        // built from it. As the later member it is also destroyed first, before the service it
        // talks to.
        steam_ = std::make_unique<rookvale::steam::Connection>(std::move(environment));
    }
    // True means two things: the service process runs and the test's own connection was
    // initialised. The second is tried only when the first holds. Callers wrap it in QVERIFY, so
    // the reason is printed as a warning before the plain false comes back.
    bool start(const std::vector<std::string>& switches = {}) {
        if (!service_.start(switches)) qWarning("%s", service_.error.c_str());
        return service_.running() && steam_->SteamAPI_Init();
    }
    // Publishes `folder` with `metadata` as its name, as an earlier run of
    // the editor would have; the new item's ID.
    std::uint64_t publish(const fs::path& folder, const std::string& metadata, std::string title = {},
                          std::string description = {}, int visibility = 0) {
        // Publishes without any window. The manager is filled, CreateItem() begins the work and
        // waitForSteam() runs it to its end. The ID returned is read back from the folder rather
        // than from the manager, so a published folder is also one that carries its item's ID on
        // disk.
        rookvale::CGameManager manager(*steam_);
        // Without a title the item is named after the metadata: publish(folder, "Plume") gives an
        // item titled "Plume", whatever title the folder's own settings hold.
        manager.itemTitle = title.empty() ? metadata : std::move(title);
        manager.itemDescription = std::move(description);
        manager.contentFolder = folder.string();
        manager.previewFile = (folder / "preview.png").string();
        manager.metadata = metadata;
        // Counted as the entries of the visibility box, not as the service stores it: 0 is Hidden,
        // 1 Friends only, 2 Public. Passing 2 here is what makes a later test read "Public" in
        // comboBox1, while the default of 0 publishes a hidden item.
        manager.visibility = visibility;
        manager.CreateItem();
        rookvale::WaitFrontEnd quiet;
        rookvale::waitForSteam(manager, quiet, rookvale::WaitOptions{}, false);
        return rookvale::readWorkshopId(folder).id;
    }
    int stop() { return service_.stop(); }
    // Used to change the service's switches in the middle of a test, mostly after publishing. The
    // items survive the restart. A stop() that does not return 0 ends the call at once with false,
    // so a service that exited badly fails the test instead of being silently replaced.
    bool restart(const std::vector<std::string>& switches = {}) { return stop() == 0 && start(switches); }
    // Asks the service anew on each call, so a value taken before an upload does not follow it.
    // The return by value matters: the "items" entry is part of a temporary JSON document that
    // ends with this statement, and a reference to it would dangle. Text that is not JSON makes
    // parse() throw.
    nlohmann::json items() const { return nlohmann::json::parse(service_.listJson())["items"]; }
    nlohmann::json overlay() const { return nlohmann::json::parse(service_.listJson())["overlay"]; }
    // The listing gives IDs as strings, so the number is turned into text for the comparison. An
    // ID that is not listed yields JSON null, which the deletion tests check with is_null(). Do
    // not index the result of such a lookup as if it were an object.
    nlohmann::json item(std::uint64_t id) const {
        for (const auto& item : items())
            if (item["id"] == std::to_string(id)) return item;
        return nullptr;
    }

private:
    rookvale::testing::WorkshopServiceProcess service_;
    std::unique_ptr<rookvale::steam::Connection> steam_;
};

// A mod folder that passes the upload check.
void writeCompleteMod(const fs::path& folder, std::optional<std::uint64_t> id = std::nullopt) {
    // An existing folder is fine, so this can also complete a mod that the editor saved without
    // its images. In that use config.ini and the images are overwritten, and other files in the
    // folder stay.
    fs::create_directories(folder);
    rookvale::ModSettings settings;
    settings.characterName = "Rook";
    settings.descriptions[0] = "A knight";
    settings.title = "Rook on Steam";
    settings.changeNotes = "first";
    const auto put = [&](const std::string& name, const std::string& bytes) {
        // The stream is a temporary: it is flushed and closed at the end of this statement, so the
        // file is complete before the next step reads or publishes it. Binary mode keeps the bytes
        // exactly as given, which the later byte comparisons depend on.
        std::ofstream(folder / name, std::ios::binary) << bytes;
    };
    put("config.ini", rookvale::configIniBytes(settings));
    // Without an ID no steam_metadata.ini is written, which is the state of a mod that was never
    // uploaded. An ID of 0 is different: the file exists and names no item.
    // steamStoppedAfterStartUpRewritesNothing passes 0 to have a file whose bytes it can compare.
    if (id) put("steam_metadata.ini", rookvale::steamMetadataBytes(*id, settings));
    // The images are 64 filler bytes each, not real pictures. Tests that need a file to be
    // accepted as a PNG through the import button write a proper signature themselves.
    for (std::size_t i = 0; i < rookvale::kImageAssetCount; ++i)
        put(std::string(rookvale::kAssets[i].fileName), std::string(64, 'p'));
}

QByteArray fileBytes(const fs::path& file) {
    // A file that cannot be opened reads as empty bytes, without an error. The comparisons
    // therefore take the expected bytes while the file is known to exist, before the action under
    // test.
    std::ifstream in(file, std::ios::binary);
    return QByteArray::fromStdString(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
}

// Opens the row `name` with "Edit Mod".
bool editRow(MyForm& form, const QString& name) {
    // The click runs the whole opening before it returns, including every box and any download.
    // Answers for those boxes must be queued with answerMessage() before this call. False means
    // that the row was not selected or that the configuration panel did not open;
    // failedDownloadStaysOnTheLaunchWindow expects the latter.
    if (!selectRow(guitest::control<QTreeWidget>(form, "listView_mods"), name)) return false;
    QTest::mouseClick(guitest::control<QPushButton>(form, "button_edit_mod1"), Qt::LeftButton);
    // isHidden() and not !isVisible(): many tests leave the window unshown, and in an unshown
    // window isVisible() is false for every child. isHidden() tells whether the panel itself was
    // hidden, which works either way.
    return !guitest::control<QWidget>(form, "panel_configuration")->isHidden();
}

// Clicks "Delete Mod" on the row `name`, answering its question Yes and its
// final box OK.
bool deleteRow(MyForm& form, guitest::ScriptedDialogs& dialogs, const QString& name) {
    // A missing row returns before any answer is queued, so nothing is left over for a later box.
    // True says only that the button was clicked; whether the deletion worked is for the caller to
    // read from message(dialogs, 1).
    if (!selectRow(guitest::control<QTreeWidget>(form, "listView_mods"), name)) return false;
    dialogs.answerMessage(Answer::Yes);
    dialogs.answerMessage(Answer::Ok);
    QTest::mouseClick(guitest::control<QPushButton>(form, "button_delete_mod"), Qt::LeftButton);
    return true;
}

// Clicks "Upload to Steam", answering its question Yes and its final box OK.
void upload(MyForm& form, guitest::ScriptedDialogs& dialogs) {
    // Fits uploads that show exactly two boxes. The tests where a box offers a link, asks about a
    // new item, or does not come at all queue their answers by hand and click the button
    // themselves.
    dialogs.answerMessage(Answer::Yes);
    dialogs.answerMessage(Answer::Ok);
    QTest::mouseClick(guitest::control<QPushButton>(form, "button_save_changes"), Qt::LeftButton);
}

// The complete mod "Rook" opened with "Edit Mod" in a window, while a
// service started with `switches` answers.
struct RookInEditor {
    // The order of the members is their order of construction: the service needs the fixture's
    // folder, and the window needs the service's environment and the dialogs. Destruction runs
    // backwards, so the window goes before the dialogs it points to and before the service.
    guitest::ModsFixture fixture;
    Workshop workshop{fixture};
    guitest::ScriptedDialogs dialogs;
    // Optional so that the window can be built in open(), after the mod is on disk and the service
    // answers. Built along with the struct, its first listing would find neither.
    std::optional<MyForm> form;

    // False when the service did not start or when the row "Rook" could not be opened, so each
    // caller checks it with QVERIFY. Dereferencing `form` is valid only after the window was
    // emplaced here.
    bool open(const std::vector<std::string>& switches = {}, std::optional<std::uint64_t> id = std::nullopt) {
        writeCompleteMod(folder(), id);
        if (!workshop.start(switches)) return false;
        form.emplace(&dialogs);
        return editRow(*form, "Rook");
    }
    fs::path folder() const { return fixture.modFolder("Rook"); }
};

// Mods that an earlier run published, while the test's own service answers.
// A published mod whose folder went since is listed by the Workshop but not
// held by the mods folder: the list shows it as a Workshop-only row. Its
// folder as it was published is kept outside the mods folder, to compare.
struct PublishedMods {
    // The tests unpack this struct with a structured binding, `auto& [fixture, workshop,
    // dialogs]`, which goes by position and count. A member added or moved here changes or breaks
    // each of those lines. The names bound are the struct's own members, not copies.
    guitest::ModsFixture fixture;
    Workshop workshop{fixture};
    guitest::ScriptedDialogs dialogs;

    // An empty mods.txt, and the service started with `switches`.
    bool start(const std::vector<std::string>& switches = {}) {
        // An empty file rather than none gives the tests a known start: they compare mods.txt with
        // an empty QByteArray to show that opening a row listed nothing, and with "Ghost\r\n" once
        // a write succeeded.
        fixture.writeFile("mods.txt", "");
        return workshop.start(switches);
    }
    // The complete mod `name`, with `files` (name and bytes) beside its own,
    // published as publish() does; its item ID.
    std::uint64_t publishMod(const std::string& name, std::string title = {}, std::string description = {},
                             int visibility = 0, const std::vector<std::pair<std::string, std::string>>& files = {}) {
        // publishMod() leaves mods.txt alone, so a published mod has a folder and an item but no
        // line of its own there. The title, description and visibility go to the item, not into
        // the folder's config.ini, which keeps the settings of writeCompleteMod().
        const fs::path folder = fixture.modFolder(name);
        writeCompleteMod(folder);
        // The extra files must be in the folder before publish(), as the item's content is taken
        // from it. With {"die.ogg", "ogg"} the item then carries a sound that a later download has
        // to bring back.
        for (const auto& [file, bytes] : files) std::ofstream(folder / file, std::ios::binary) << bytes;
        return workshop.publish(folder, name, std::move(title), std::move(description), visibility);
    }
    // The same, then its folder taken out of the mods folder.
    std::uint64_t publishThenRemove(const std::string& name, std::string title = {}, std::string description = {},
                                    int visibility = 0,
                                    const std::vector<std::pair<std::string, std::string>>& files = {}) {
        const std::uint64_t id = publishMod(name, std::move(title), std::move(description), visibility, files);
        // fs::rename() does not create missing parents, so the "published" folder is made first.
        // Moving instead of deleting keeps the exact bytes that were uploaded, and the
        // steam_metadata.ini with the ID leaves the mods folder along with the rest.
        fs::create_directories(published(name).parent_path());
        fs::rename(fixture.modFolder(name), published(name));
        return id;
    }
    // The folder of `name` as it was published.
    fs::path published(const std::string& name) const { return fixture.appData() / "published" / name; }
};

const guitest::ScriptedDialogs::Call& lastBox(const guitest::ScriptedDialogs& dialogs) {
    // Needs at least one recorded call, since last() on an empty list is not allowed. The tests
    // use it after an upload for what message() does not show: the icon, the details and the link
    // button of the final box.
    return dialogs.calls().last();
}

}  // namespace

// QTest runs the private slots in the order declared, and cleanup() after each of them and after
// each data row. A slot named like a test with _data at its end supplies that test's rows. Each
// test builds its own fixture, service and window, so what they share is the process environment.
class WorkshopWindowTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup();
    void newModUploadedTwiceCreatesThenUpdatesTheSameItem();
    void refusedCreationKeepsIdZeroAndStartsNoUpdate();
    void refusedSubmissionLeavesTheNewIdOnDisk();
    void visibilities_data();
    void visibilities();
    void legalAgreementLinkIsRecorded();
    void altUUploadsFromAnyControl();
    void uploadComesBackWithSteam();
    void unusableSteamLibraryIsTheDisabledUploadsTooltip();
    void workshopOnlyRowOpensWithTheWorkshopsTextsAndVisibility();
    void ctrlSOnAnOpenedWorkshopOnlyRowMakesItLocal();
    void failedListingIsNotedBesideReady();
    void lostItemIsOfferedANewItem();
    void closingDuringTheListingEndsItAndQuits();
    void closingDuringAnUploadEndsItThenCloses();
    void backAfterAnUploadAsksOnlyAboutNewEdits();
    void steamStoppedAfterStartUpRewritesNothing();
    void tooLongTitleIsMarkedAndNothingIsCreated();
    void listingMergesTheUsersItems();
    void deleteModRemovesTheItem();
    void refusedWorkshopDeletionIsReported();
    void deleteBlockedByADotFileSaysTheItemIsGone();
    void silentServiceEndsTheWaitWithinTheBound();
    void progressBarFollowsASlowUpload();
    void workshopOnlyNames_data();
    void workshopOnlyNames();
    void backYesOnAWorkshopOnlyRowKeepsItsItem();
    void editModDownloadsAWorkshopOnlyRowsFilesFirst();
    void failedDownloadStaysOnTheLaunchWindow();
    void staleRowOfAnItemIsOfferedAsTheWorkshops();
    void uploadKeepsTheNewItemsIdItCouldNotWrite();
    void refusedSetterIsNamedInTheUploadsBox();
    void steamLibraryOfAGameIsInTheTooltipAndTheMenu();
    void workshopOnlyRowWhoseNameIsTakenIsOfferedUnderAFreeName();
    void refusedImportOnAWorkshopOnlyRowLeavesNothing();
};

// Runs also when a QVERIFY left the test early, so a library or a refusal set for one test does
// not reach the window of the next. A test that sets a further variable of this kind should add it
// to the list here.
void WorkshopWindowTest::cleanup() {
    for (const char* name :
         {"ROOKVALE_STEAM_API_LIBRARY", "ROOKVALE_FAKE_STEAM_REFUSE", "ROOKVALE_FAKE_STEAM_BLOCK_AFTER_CREATE"})
        qunsetenv(name);
}

// Follows a mod from "Create new mod" through two uploads. The first has no ID on disk and must
// create an item; the second finds the ID that the first one saved and must update that item.
void WorkshopWindowTest::newModUploadedTwiceCreatesThenUpdatesTheSameItem() {
    guitest::ModsFixture fixture;
    fixture.makeModsFolder();
    Workshop workshop(fixture);
    QVERIFY(workshop.start());
    guitest::ScriptedDialogs dialogs;
    MyForm form(&dialogs);
    QVERIFY(guitest::showActive(form));

    QTest::mouseClick(guitest::control<QPushButton>(form, "button_create_new_mod"), Qt::LeftButton);
    QVERIFY(guitest::control<QPushButton>(form, "button_save_changes")->isEnabled());
    // The folder is asked from the form because the editor chose the new mod's name. This supplies
    // the images the upload check wants; the texts are then typed into the window, as the upload
    // saves and sends what the form holds.
    writeCompleteMod(form.modFolder());
    retype(guitest::control<QLineEdit>(form, "textBox_character_name"), QStringLiteral("Rook"),
           guitest::control<QPlainTextEdit>(form, "textBox_character_description"));
    QTest::keyClicks(guitest::control<QPlainTextEdit>(form, "textBox_character_description"),
                     QStringLiteral("A knight"));
    retype(guitest::control<QLineEdit>(form, "textBox_steam_name"), QStringLiteral("Rook on Steam"),
           guitest::control<QPlainTextEdit>(form, "textBox_patch"));
    QTest::keyClicks(guitest::control<QPlainTextEdit>(form, "textBox_patch"), QStringLiteral("first"));
    guitest::control<QLineEdit>(form, "textBox_character_name")->setFocus(Qt::MouseFocusReason);

    upload(form, dialogs);
    // The question says what the upload does: the mod, a new item, the visibility.
    QCOMPARE(message(dialogs, 0), QStringLiteral("Warning | Do you really want to upload to Steam?\n\n") +
                                      guitest::control<QLineEdit>(form, "textBox_mod_name")->text() +
                                      QStringLiteral(" becomes a new Workshop item (Hidden)."));
    QCOMPARE(message(dialogs, 1), QStringLiteral("Upload Status | Successfully uploaded mod to Steam"));
    QCOMPARE(lastBox(dialogs).icon, Project1::Dialogs::Icon::Warning);
    QCOMPARE(guitest::control<QLabel>(form, "toolStripStatusLabel1")->text(), QStringLiteral("Ready"));
    QVERIFY(guitest::control<QWidget>(form, "panel_configuration")->isEnabled());
    QVERIFY(form.session().modEdit());
    // Counts on the service's side. A second item here would mean that creation ran twice, which
    // the success box alone would not show.
    QCOMPARE(int(workshop.items().size()), 1);
    const std::uint64_t id = rookvale::readWorkshopId(form.modFolder()).id;
    QVERIFY(id > 0);
    // The box's details give the new item's ID.
    QCOMPARE(lastBox(dialogs).details, QStringLiteral("Workshop item ID: %1").arg(id));
    // The local service gives the item no web page to open.
    QCOMPARE(lastBox(dialogs).linkButton, QString());
    QCOMPARE(workshop.item(id)["title"].get<std::string>(), std::string("Rook on Steam"));
    // The item's metadata carries the mod's folder name. The listing later names a Workshop-only
    // row by it, so an upload that sent the title instead would give rows that cannot be matched
    // to a mod.
    QCOMPARE(workshop.item(id)["metadata"].get<std::string>(), form.session().modName());
    // Its notes went with it: the next upload never sends them again unnoticed.
    QCOMPARE(guitest::control<QPlainTextEdit>(form, "textBox_patch")->toPlainText(), QString());

    guitest::control<QPlainTextEdit>(form, "textBox_patch")->setFocus(Qt::MouseFocusReason);
    QTest::keyClicks(guitest::control<QPlainTextEdit>(form, "textBox_patch"), QStringLiteral("again"));
    upload(form, dialogs);
    QCOMPARE(message(dialogs, 2), QStringLiteral("Warning | Do you really want to upload to Steam?\n\n") +
                                      guitest::control<QLineEdit>(form, "textBox_mod_name")->text() +
                                      QStringLiteral(" updates the Workshop item %1 (Hidden).").arg(id));
    QCOMPARE(message(dialogs, 3), QStringLiteral("Upload Status | Successfully uploaded mod to Steam"));
    // Still one item after two uploads, with the same ID on disk. The notes confirm that both
    // uploads reached it: "first" and then "again". Had the notes box not been emptied after the
    // first upload, the second note would not be "again" alone.
    QCOMPARE(int(workshop.items().size()), 1);
    QCOMPARE(rookvale::readWorkshopId(form.modFolder()).id, id);
    QVERIFY(workshop.item(id)["change_notes"] == nlohmann::json::array({"first", "again"}));
    // Every scripted answer was asked for. An unused one means that an expected box did not
    // appear, which the message checks would miss if the box came last.
    QVERIFY(dialogs.allAnswersUsed());
}

void WorkshopWindowTest::refusedCreationKeepsIdZeroAndStartsNoUpdate() {
    RookInEditor rook;
    QVERIFY(rook.open({"--fail", "create"}));
    MyForm& form = *rook.form;
    auto& dialogs = rook.dialogs;
    auto& workshop = rook.workshop;
    auto& fixture = rook.fixture;
    upload(form, dialogs);
    // The wording tells the stages apart: a refused creation says "Uploading to Steam failed",
    // while a refused submission, after the item exists, says "Uploading mod to Steam failed".
    QCOMPARE(message(dialogs, 1), QStringLiteral("Upload Status | Uploading to Steam failed"));
    QCOMPARE(lastBox(dialogs).details, QStringLiteral("Steam answered: Failure (2)."));
    QVERIFY(fs::exists(fixture.modFolder("Rook") / "steam_metadata.ini"));  // saved before the creation
    // 0 stands for "no item", so the next upload of this mod would again create one. The empty
    // list below confirms that no submission was started for an item that does not exist.
    QCOMPARE(rookvale::readWorkshopId(fixture.modFolder("Rook")).id, 0u);
    QVERIFY(workshop.items().empty());
}

// Creating the item and submitting its content are two steps, and here only the second is refused.
// The item then exists without content, and its ID must already be on disk, or a retry would
// create a second item.
void WorkshopWindowTest::refusedSubmissionLeavesTheNewIdOnDisk() {
    RookInEditor rook;
    QVERIFY(rook.open({"--fail", "submit=25"}));
    MyForm& form = *rook.form;
    auto& dialogs = rook.dialogs;
    auto& workshop = rook.workshop;
    auto& fixture = rook.fixture;
    upload(form, dialogs);
    QCOMPARE(message(dialogs, 1), QStringLiteral("Upload Status | Uploading mod to Steam failed"));
    QVERIFY2(lastBox(dialogs).details.contains(QStringLiteral("preview")), qPrintable(lastBox(dialogs).details));
    QCOMPARE(int(workshop.items().size()), 1);
    // The service gives the ID as text, hence stoull(). Comparing with the service's own list
    // shows that the folder names this very item, not just some nonzero number.
    QCOMPARE(rookvale::readWorkshopId(fixture.modFolder("Rook")).id,
             std::stoull(workshop.items()[0]["id"].get<std::string>()));
}

void WorkshopWindowTest::visibilities_data() {
    // "entry" is the position in the visibility box and "stored" the value the item ends up with.
    // They run in opposite directions: entry 0 is stored as 2, entry 1 as 1 and entry 2 as 0.
    // Sending the entry unconverted would turn a hidden mod into a public one, and only the middle
    // row would not notice.
    QTest::addColumn<int>("entry");
    QTest::addColumn<int>("stored");
    QTest::newRow("Hidden") << 0 << 2;
    QTest::newRow("Friends only") << 1 << 1;
    QTest::newRow("Public") << 2 << 0;
}

void WorkshopWindowTest::visibilities() {
    QFETCH(int, entry);
    QFETCH(int, stored);
    RookInEditor rook;
    QVERIFY(rook.open());
    MyForm& form = *rook.form;
    auto& dialogs = rook.dialogs;
    auto& workshop = rook.workshop;
    QVERIFY(guitest::showActive(form));
    // The box is on the "Steam" tab, and a control on a page that is not shown cannot hold the
    // keyboard focus. The window is shown and active for the same reason.
    guitest::control<QTabWidget>(form, "tabControl1")->setCurrentWidget(guitest::control<QWidget>(form, "Steam"));
    guitest::control<QComboBox>(form, "comboBox1")->setFocus(Qt::MouseFocusReason);
    // Starts from entry 0 and presses Down `entry` times. The "Hidden" row presses nothing, so it
    // also checks that a new item is hidden unless the user chooses otherwise.
    for (int i = 0; i < entry; ++i) QTest::keyClick(guitest::control<QComboBox>(form, "comboBox1"), Qt::Key_Down);
    QCOMPARE(guitest::control<QComboBox>(form, "comboBox1")->currentIndex(), entry);
    upload(form, dialogs);
    QCOMPARE(message(dialogs, 1), QStringLiteral("Upload Status | Successfully uploaded mod to Steam"));
    QCOMPARE(workshop.items()[0]["visibility"].get<int>(), stored);
}

// Alt+U runs "Upload to Steam" from wherever the focus is on the
// configuration panel; the button's text stays as it is.
void WorkshopWindowTest::altUUploadsFromAnyControl() {
    RookInEditor rook;
    QVERIFY(rook.open());
    MyForm& form = *rook.form;
    QVERIFY(guitest::showActive(form));
    auto* name = guitest::control<QLineEdit>(form, "textBox_character_name");
    // The focus is put in a text field on purpose: the key is sent there, so the test fails if the
    // shortcut works only from the button or if the field swallows it.
    name->setFocus(Qt::TabFocusReason);
    rook.dialogs.answerMessage(Answer::Yes);
    rook.dialogs.answerMessage(Answer::Ok);
    QTest::keyClick(name, Qt::Key_U, Qt::AltModifier);
    QTRY_VERIFY(rook.dialogs.allAnswersUsed());
    QCOMPARE(message(rook.dialogs, 1), QStringLiteral("Upload Status | Successfully uploaded mod to Steam"));
    QCOMPARE(int(rook.workshop.items().size()), 1);
    // text() would include an ampersand if the shortcut came from a mnemonic in the label. The
    // plain text shows that Alt+U is bound some other way.
    QCOMPARE(guitest::control<QPushButton>(form, "button_save_changes")->text(), QStringLiteral("Upload to Steam"));
}

void WorkshopWindowTest::legalAgreementLinkIsRecorded() {
    RookInEditor rook;
    QVERIFY(rook.open({"--legal-agreement"}));
    MyForm& form = *rook.form;
    auto& dialogs = rook.dialogs;
    auto& workshop = rook.workshop;
    // The final box says so and offers the page in the desktop's browser.
    dialogs.answerMessage(Answer::Yes);
    // The final box is a question this time, so its answer is Yes and not Ok. That is why upload()
    // is not used here. Yes is also what makes the dialogs record an opened page.
    dialogs.answerMessage(Answer::Yes);
    QTest::mouseClick(guitest::control<QPushButton>(form, "button_save_changes"), Qt::LeftButton);
    QCOMPARE(message(dialogs, 1),
             QStringLiteral("Upload Status | Successfully uploaded mod to Steam\n\nSteam says that you must accept the "
                            "Workshop legal agreement before others can see your mod.\n\nOpen the agreement page in "
                            "your browser?"));
    QCOMPARE(dialogs.openedUrls,
             QList<QUrl>{QUrl(QStringLiteral("https://steamcommunity.com/sharedfiles/workshoplegalagreement"))});
    // The overlay is asked too, as on any desktop with Steam.
    const auto overlay = workshop.overlay();
    QCOMPARE(int(overlay.size()), 1);
    QVERIFY(overlay[0].get<std::string>().ends_with("/sharedfiles/workshoplegalagreement"));
    QVERIFY(overlay[0].get<std::string>().starts_with("steam://"));
}

void WorkshopWindowTest::uploadComesBackWithSteam() {
    guitest::ModsFixture fixture;
    writeCompleteMod(fixture.modFolder("Rook"));
    // Constructed here only to set the runtime folder for the window. With the service not
    // started, the window's first listing finds nobody to ask and shows the local mod alone, with
    // the status line still "Ready".
    Workshop workshop(fixture);  // not started yet
    guitest::ScriptedDialogs dialogs;
    MyForm form(&dialogs);
    QCOMPARE(rowNames(guitest::control<QTreeWidget>(form, "listView_mods")), QStringList{"Rook"});
    QVERIFY(!guitest::find<QPushButton>(form, "button_save_changes"));  // made when a mod is first opened
    QCOMPARE(guitest::control<QLabel>(form, "toolStripStatusLabel1")->text(), QStringLiteral("Ready"));

    // Without Steam the button says why it is off, where a library was looked
    // for, and how to name one.
    QVERIFY(editRow(form, "Rook"));
    QVERIFY(!guitest::control<QPushButton>(form, "button_save_changes")->isEnabled());
    const QString tip = guitest::control<QPushButton>(form, "button_save_changes")->toolTip();
    // Only the start and the end of the tip are compared. Between them stand the folders that were
    // searched, which depend on the machine the test runs on.
    QVERIFY2(tip.startsWith(QStringLiteral("Cannot upload, make sure Steam client is running.\nNo libsteam_api.so was "
                                           "found beside the program (")),
             qPrintable(tip));
    QVERIFY2(tip.endsWith(QStringLiteral(". Install a native Linux game that uses Steam, or name a libsteam_api.so by "
                                         "its full path in ROOKVALE_STEAM_API_LIBRARY. The local Workshop service "
                                         "does not answer either.")),
             qPrintable(tip));

    // Steam starts meanwhile: the next launch check reaches it and the button comes back.
    QVERIFY(workshop.start());
    // Publishes behind the window's back, through the test's own connection. This also writes the
    // ID into the mod's folder, which the row below is expected to show.
    const std::uint64_t id = workshop.publish(fixture.modFolder("Rook"), "Rook");
    // No keeps the steam_metadata.ini that publish() just wrote. A save at this point would write
    // the form's values over it.
    dialogs.answerMessage(Answer::No);
    QTest::mouseClick(guitest::control<QPushButton>(form, "button_back"), Qt::LeftButton);
    // The cells are the name, whether the item is on Steam, whether the mod is local, the error
    // text and the item ID. The expected row is therefore a local mod that is also listed on the
    // Workshop.
    QCOMPARE(rowCells(guitest::control<QTreeWidget>(form, "listView_mods"), "Rook"),
             (QStringList{"Rook", "Yes", "Yes", "", QString::number(id)}));
    QVERIFY(guitest::control<QPushButton>(form, "button_save_changes")->isEnabled());
    QCOMPARE(guitest::control<QPushButton>(form, "button_save_changes")->toolTip(), QString());
}

void WorkshopWindowTest::unusableSteamLibraryIsTheDisabledUploadsTooltip() {
    guitest::ModsFixture fixture;
    writeCompleteMod(fixture.modFolder("Rook"));
    Workshop workshop(fixture);
    QVERIFY(workshop.start());  // the local service answers, but a library was asked for
    const QByteArray missing = QByteArray::fromStdString((fixture.appData() / "nowhere" / "libsteam_api.so").string());
    qputenv("ROOKVALE_STEAM_API_LIBRARY", missing);
    guitest::ScriptedDialogs dialogs;
    MyForm form(&dialogs);
    // Already unset when the row is opened, and the tooltip still names the library: the window
    // reads the variable when it is constructed, not when the panel is built.
    qunsetenv("ROOKVALE_STEAM_API_LIBRARY");
    QVERIFY(editRow(form, "Rook"));
    QVERIFY(!guitest::control<QPushButton>(form, "button_save_changes")->isEnabled());
    // A library that was asked for by name is not replaced by another way to reach Steam. The
    // local service runs and answers, yet the upload stays off and the tip gives the path that is
    // missing.
    QCOMPARE(guitest::control<QPushButton>(form, "button_save_changes")->toolTip(),
             QStringLiteral("Cannot upload, make sure Steam client is running.\nROOKVALE_STEAM_API_LIBRARY names ") +
                 missing + QStringLiteral(", which is not there."));
}

void WorkshopWindowTest::steamStoppedAfterStartUpRewritesNothing() {
    RookInEditor rook;
    // ID 0 gives the folder a steam_metadata.ini from the start. The comparison at the end can
    // then show that the file was left as it was, and not merely that it is absent.
    QVERIFY(rook.open({}, 0));
    MyForm& form = *rook.form;
    auto& dialogs = rook.dialogs;
    auto& workshop = rook.workshop;
    auto& fixture = rook.fixture;
    retype(guitest::control<QLineEdit>(form, "textBox_character_name"), QStringLiteral("Changed"),
           guitest::control<QLineEdit>(form, "textBox_author"));
    // Taken after the name was changed in the form and before the upload, so any save made by the
    // upload would show as a difference: config.ini would then hold "Changed".
    const QByteArray config = fileBytes(fixture.modFolder("Rook") / "config.ini");
    const QByteArray metadata = fileBytes(fixture.modFolder("Rook") / "steam_metadata.ini");
    QCOMPARE(workshop.stop(), 0);

    // The button does not notice that the service stopped. The upload itself has to find out, and
    // it must do so before it saves, since the files below are expected unchanged. Compare the
    // refused creation, where Steam answers and the save comes first.
    QVERIFY(guitest::control<QPushButton>(form, "button_save_changes")->isEnabled());
    dialogs.answerMessage(Answer::Yes);
    dialogs.answerMessage(Answer::Ok);
    QTest::mouseClick(guitest::control<QPushButton>(form, "button_save_changes"), Qt::LeftButton);
    QCOMPARE(message(dialogs, 1), QStringLiteral("Upload Status | Cannot upload, make sure Steam client is running."));
    QCOMPARE(guitest::control<QLabel>(form, "toolStripStatusLabel1")->text(),
             QStringLiteral("Cannot upload, make sure Steam client is running."));
    QCOMPARE(fileBytes(fixture.modFolder("Rook") / "config.ini"), config);
    QCOMPARE(fileBytes(fixture.modFolder("Rook") / "steam_metadata.ini"), metadata);
}

void WorkshopWindowTest::tooLongTitleIsMarkedAndNothingIsCreated() {
    RookInEditor rook;
    QVERIFY(rook.open());
    MyForm& form = *rook.form;
    auto& dialogs = rook.dialogs;
    auto& workshop = rook.workshop;
    auto& fixture = rook.fixture;
    QVERIFY(guitest::showActive(form));
    const QByteArray config = fileBytes(fixture.modFolder("Rook") / "config.ini");
    guitest::control<QTabWidget>(form, "tabControl1")->setCurrentWidget(guitest::control<QWidget>(form, "Steam"));
    // 129 letters of one byte each, one more than the 128 bytes accepted. The accepted case
    // further down uses exactly 128, so the two together pin the bound.
    retype(guitest::control<QLineEdit>(form, "textBox_steam_name"), QString(129, QLatin1Char('t')),
           guitest::control<QLineEdit>(form, "textBox_author"));
    dialogs.answerMessage(Answer::Yes);
    dialogs.answerMessage(Answer::Ok);
    QTest::mouseClick(guitest::control<QPushButton>(form, "button_save_changes"), Qt::LeftButton);
    QCOMPARE(message(dialogs, 1),
             QStringLiteral("Upload Status | Please correct the marked fields: Steam does not accept them"));
    QCOMPARE(guitest::control<Project1::ErrorProvider>(form, "errorProvider")
                 ->error(guitest::control<QLineEdit>(form, "textBox_steam_name")),
             QStringLiteral("Steam accepts at most 128 bytes of UTF-8 (an accented letter takes 2)"));
    QVERIFY(workshop.items().empty());
    // Steam counts the UTF-8 it receives: 100 accented letters are 200 bytes.
    guitest::control<QLineEdit>(form, "textBox_steam_name")
        ->setText(QString(100, QChar(0xE9)));  // typed keys are ASCII only
    // 100 characters would pass a limit counted in characters. As each of them takes 2 bytes, the
    // title has 200 bytes and must be refused again.
    dialogs.answerMessage(Answer::Yes);
    dialogs.answerMessage(Answer::Ok);
    QTest::mouseClick(guitest::control<QPushButton>(form, "button_save_changes"), Qt::LeftButton);
    QVERIFY(!guitest::control<Project1::ErrorProvider>(form, "errorProvider")
                 ->error(guitest::control<QLineEdit>(form, "textBox_steam_name"))
                 .isEmpty());
    QVERIFY(workshop.items().empty());
    // The recorded boxes are dropped so that the indexes start over: message(dialogs, 1) below is
    // the final box of the third upload, not that of the first.
    dialogs.clearCalls();
    // Neither refused upload saved anything: the limits are checked before config.ini is written,
    // so a title that Steam would refuse does not end up on disk either.
    QCOMPARE(fileBytes(fixture.modFolder("Rook") / "config.ini"), config);

    // Shortened, it goes through and the mark is gone.
    retype(guitest::control<QLineEdit>(form, "textBox_steam_name"), QString(128, QLatin1Char('t')),
           guitest::control<QLineEdit>(form, "textBox_author"));
    upload(form, dialogs);
    QCOMPARE(message(dialogs, 1), QStringLiteral("Upload Status | Successfully uploaded mod to Steam"));
    QVERIFY(guitest::control<Project1::ErrorProvider>(form, "errorProvider")
                ->error(guitest::control<QLineEdit>(form, "textBox_steam_name"))
                .isEmpty());
}

void WorkshopWindowTest::listingMergesTheUsersItems() {
    PublishedMods published;
    QVERIFY(published.start());
    auto& [fixture, workshop, dialogs] = published;
    // On the Workshop: a local mod, a mod whose folder name fails the name
    // rule, one whose folder is gone, and one whose metadata Steam withholds.
    const std::uint64_t plume = published.publishMod("Plume");
    const std::uint64_t bad = published.publishMod("bad-name");
    const std::uint64_t ghost = published.publishThenRemove("Ghost");
    const std::uint64_t secret = published.publishThenRemove("Secret");
    fixture.addMod("Bare");
    // The switch needs the ID of "Secret", which exists only after publishing, hence the restart
    // with the items already in place. The window is built afterwards and sees the item without
    // its metadata.
    QVERIFY(workshop.restart({"--no-metadata", std::to_string(secret)}));

    MyForm form(&dialogs);
    QCOMPARE(rowCells(guitest::control<QTreeWidget>(form, "listView_mods"), "Plume"),
             (QStringList{"Plume", "Yes", "Yes", "", QString::number(plume)}));
    QCOMPARE(rowCells(guitest::control<QTreeWidget>(form, "listView_mods"), "bad-name"),
             (QStringList{"bad-name", "Yes", "Loading failed", "Only a-z, A-Z, 0-9 and _ symbols allowed",
                          QString::number(bad)}));
    QCOMPARE(rowCells(guitest::control<QTreeWidget>(form, "listView_mods"), "Bare"),
             (QStringList{"Bare", "No", "Yes", "", "0"}));
    // Workshop-only rows come last, newest first.
    const QStringList names = rowNames(guitest::control<QTreeWidget>(form, "listView_mods"));
    // mid(3) skips the three local rows, Plume, bad-name and Bare, whose order is not what is
    // tested here. "Secret" was published after "Ghost", so its row comes first. Its name is shown
    // as "Undefined" because the name is known only from the metadata.
    QCOMPARE(names.mid(3), (QStringList{"Undefined", "Ghost"}));
    QCOMPARE(rowCells(guitest::control<QTreeWidget>(form, "listView_mods"), "Ghost"),
             (QStringList{"Ghost", "Yes", "No", "", QString::number(ghost)}));
    QCOMPARE(rowCells(guitest::control<QTreeWidget>(form, "listView_mods"), "Undefined"),
             (QStringList{"Undefined", "Yes", "No", "", QString::number(secret)}));
    QCOMPARE(guitest::control<QLabel>(form, "toolStripStatusLabel1")->text(), QStringLiteral("Ready"));
    // No mod is opened in this test, and the upload button does not exist until the panel is
    // built. This builds it without opening a row.
    form.ensureConfigurationPanel();
    QVERIFY(guitest::control<QPushButton>(form, "button_save_changes")->isEnabled());
}

void WorkshopWindowTest::deleteModRemovesTheItem() {
    PublishedMods published;
    QVERIFY(published.start());
    const std::uint64_t plume = published.publishMod("Plume");
    const std::uint64_t ghost = published.publishThenRemove("Ghost");
    auto& [fixture, workshop, dialogs] = published;
    MyForm form(&dialogs);

    for (const char* name : {"Plume", "Ghost"}) {
        // Both rounds read message(dialogs, 1), so the boxes of the first deletion must be gone
        // before the second. Plume has a folder and an item, Ghost an item alone, and both must
        // end with the same message.
        dialogs.clearCalls();
        QVERIFY(deleteRow(form, dialogs, name));
        QCOMPARE(message(dialogs, 1), QStringLiteral("Delete Status | Deleted mod successfully"));
        QVERIFY(!rowNames(guitest::control<QTreeWidget>(form, "listView_mods")).contains(name));
    }
    QVERIFY(workshop.item(plume).is_null());
    QVERIFY(workshop.item(ghost).is_null());
    QVERIFY(!fs::exists(fixture.modFolder("Plume")));
    QCOMPARE(guitest::control<QLabel>(form, "toolStripStatusLabel1")->text(), QStringLiteral("Ready"));
}

void WorkshopWindowTest::refusedWorkshopDeletionIsReported() {
    guitest::ModsFixture fixture;
    Workshop workshop(fixture);
    QVERIFY(workshop.start());
    writeCompleteMod(fixture.modFolder("Plume"));
    const std::uint64_t plume = workshop.publish(fixture.modFolder("Plume"), "Plume");
    fixture.addMod("Local");  // never uploaded: its Workshop step asks for ID 0
    // Restarted after publishing so that the refusal applies to the deletion alone. The folder and
    // the item are deleted in separate steps, and here only the first succeeds, so the box has to
    // report each of them.
    QVERIFY(workshop.restart({"--fail", "delete=15"}));
    guitest::ScriptedDialogs dialogs;
    MyForm form(&dialogs);

    QVERIFY(deleteRow(form, dialogs, "Plume"));
    QCOMPARE(message(dialogs, 1), QStringLiteral("Delete Status | Deleting mod failed\n\nThe mod folder was "
                                                 "deleted.\nThe Workshop item %1 was not deleted: The Workshop item "
                                                 "belongs to another Steam account.")
                                      .arg(plume));
    // The item must still be listed, as the message says. The mod folder is gone by now, so the ID
    // in the box is what tells the user which item remains.
    QVERIFY(!workshop.item(plume).is_null());

    dialogs.clearCalls();
    // The service still refuses every deletion, yet this one is reported as a success. With no
    // item behind the mod, the refusal of its Workshop step must not be passed on as a failure.
    QVERIFY(deleteRow(form, dialogs, "Local"));
    QCOMPARE(message(dialogs, 1), QStringLiteral("Delete Status | Deleted mod successfully"));
}

// The folder stays (a dot-file in it) while the item goes: the box says both.
void WorkshopWindowTest::deleteBlockedByADotFileSaysTheItemIsGone() {
    guitest::ModsFixture fixture;
    Workshop workshop(fixture);
    QVERIFY(workshop.start());
    writeCompleteMod(fixture.modFolder("Plume"));
    const std::uint64_t plume = workshop.publish(fixture.modFolder("Plume"), "Plume");
    // A dot-file is left in place by the deletion, so the folder is not empty and cannot be
    // removed. It stands for anything of the user's own that should outlast the mod's files.
    fixture.writeFile("Plume/.keep", "stays");
    fixture.writeFile("mods.txt", "Plume\r\n");
    guitest::ScriptedDialogs dialogs;
    MyForm form(&dialogs);

    QVERIFY(deleteRow(form, dialogs, "Plume"));
    QCOMPARE(message(dialogs, 1),
             QStringLiteral("Delete Status | Deleting mod failed (error 145)\n\nThe mod folder was not deleted: "
                            "Directory not empty.\nThe Workshop item %1 was deleted: it is gone from the Workshop "
                            "for every subscriber.")
                 .arg(plume));
    QVERIFY(workshop.item(plume).is_null());
    QCOMPARE(fixture.readFile("Plume/.keep"), QByteArray("stays"));
    // The line in mods.txt stays because the folder does: a mod is taken off the list only once
    // its folder is really gone. The item is deleted all the same, which cannot be undone, so the
    // box has to say so.
    QCOMPARE(fixture.readFile("mods.txt"), QByteArray("Plume\r\n"));
    QVERIFY(dialogs.allAnswersUsed());
}

void WorkshopWindowTest::silentServiceEndsTheWaitWithinTheBound() {
    RookInEditor rook;
    QVERIFY(rook.open({"--silent", "submit"}));
    MyForm& form = *rook.form;
    auto& dialogs = rook.dialogs;
    // Shortens the time the session waits for a silent Steam, so the test ends quickly. The
    // creation is still answered; only the submission stays silent. The details are built from
    // this bound: 500 ms appears as "0.5 s".
    form.session().steamSilenceBound = 500ms;
    upload(form, dialogs);
    QCOMPARE(message(dialogs, 1), QStringLiteral("Upload Status | Uploading mod to Steam failed"));
    QCOMPARE(lastBox(dialogs).details, QStringLiteral("Steam stopped answering (nothing heard for 0.5 s)."));
    // Ending the wait has to undo what starting it did: the panel is disabled during an upload.
    // Left disabled, the user could neither retry nor save.
    QVERIFY(guitest::control<QWidget>(form, "panel_configuration")->isEnabled());
    QCOMPARE(guitest::control<QLabel>(form, "toolStripStatusLabel1")->text(), QStringLiteral("Ready"));
}

void WorkshopWindowTest::progressBarFollowsASlowUpload() {
    RookInEditor rook;
    // Each answer takes a second, long enough for the progress bar to appear and be observed.
    // Without the delay the upload could finish before a check ever ran.
    QVERIFY(rook.open({"--latency-ms", "1000"}));
    MyForm& form = *rook.form;
    auto& dialogs = rook.dialogs;
    QVERIFY(guitest::showActive(form));
    // Looked at as the bar appears, while the window waits: it keeps
    // running its timers and painting meanwhile.
    bool barShown = false, panelDisabled = false;
    QString status;
    // Registered before the upload, because upload() returns only when everything is over. The two
    // functions run from the window's own event handling during the wait, so they must not block.
    // They store what they see in local variables, which are checked once the upload has returned.
    guitest::whenTrue(
        form, [&] { return guitest::control<QProgressBar>(form, "progressBar_upload")->isVisible(); },
        [&] {
            barShown = true;
            panelDisabled = !guitest::control<QWidget>(form, "panel_configuration")->isEnabled();
            status = guitest::control<QLabel>(form, "toolStripStatusLabel1")->text();
        });
    upload(form, dialogs);
    QCOMPARE(message(dialogs, 1), QStringLiteral("Upload Status | Successfully uploaded mod to Steam"));
    QVERIFY(barShown);
    QVERIFY(panelDisabled);
    // The status line names the stage and the bytes, as rookvale-mods upload does.
    QVERIFY2(QRegularExpression(QStringLiteral("^Uploading to Steam\\.\\.\\.Please wait\\.\\.\\. "
                                               "(preparing config|preparing content|uploading content|"
                                               "uploading preview|committing), \\d+ of \\d+ bytes$"))
                 .match(status)
                 .hasMatch(),
             qPrintable(status));
    // The bar belongs to the wait and goes with it. One left visible would look like an upload
    // still running.
    QVERIFY(!guitest::control<QProgressBar>(form, "progressBar_upload")->isVisible());
}

void WorkshopWindowTest::workshopOnlyNames_data() {
    QTest::addColumn<QString>("metadata");
    QTest::addColumn<bool>("opens");
    // The metadata comes from the Workshop and would become a folder name. "../x" would lead out
    // of the mods folder, "a/b" into a folder below it, and a line break would make two lines of
    // one entry in mods.txt. "Undefined" is also the name shown for an item without metadata, so
    // it names no particular mod.
    QTest::newRow("parent path") << QStringLiteral("../x") << false;
    QTest::newRow("sub folder") << QStringLiteral("a/b") << false;
    QTest::newRow("line break") << QStringLiteral("two\nlines") << false;
    QTest::newRow("no metadata") << QStringLiteral("Undefined") << false;
    QTest::newRow("mod name") << QStringLiteral("Good_Name1") << true;
}

void WorkshopWindowTest::workshopOnlyNames() {
    QFETCH(QString, metadata);
    QFETCH(bool, opens);
    guitest::ModsFixture fixture;
    fixture.writeFile("mods.txt", "");
    Workshop workshop(fixture);
    QVERIFY(workshop.start());
    // Published from a folder outside the mods folder, so that the item has no local mod whatever
    // its metadata says. The row then comes from the Workshop alone and shows the metadata as its
    // name.
    const fs::path elsewhere = fixture.appData() / "elsewhere" / "item";
    writeCompleteMod(elsewhere);
    const std::uint64_t id = workshop.publish(elsewhere, metadata.toStdString());
    guitest::ScriptedDialogs dialogs;
    MyForm form(&dialogs);
    QCOMPARE(rowCells(guitest::control<QTreeWidget>(form, "listView_mods"), metadata),
             (QStringList{metadata, "Yes", "No", "", QString::number(id)}));

    QVERIFY(selectRow(guitest::control<QTreeWidget>(form, "listView_mods"), metadata));
    // A usable name is asked about the download first (No); another is refused.
    dialogs.answerMessage(opens ? Answer::No : Answer::Ok);
    QTest::mouseClick(guitest::control<QPushButton>(form, "button_edit_mod1"), Qt::LeftButton);
    QCOMPARE(!guitest::control<QWidget>(form, "panel_configuration")->isHidden(), opens);
    // Opened or not, nothing is listed before a first write makes its folder.
    QCOMPARE(fixture.readFile("mods.txt"), QByteArray());
    if (!opens) {
        QCOMPARE(dialogs.messageBoxes().size(), 1);
        QCOMPARE(dialogs.messageBoxes()[0].caption, QStringLiteral("Edit Mod"));
        QVERIFY(dialogs.messageBoxes()[0].text.contains(QStringLiteral("cannot be opened")));
        // The places the refused names would have led to: "../x" next to the mods folder and the
        // "a" of "a/b" inside it. The two lines below also make sure that mods.txt is the one
        // entry there, so nothing was created under another name either.
        QVERIFY(!fs::exists(fixture.appData() / "Rookvale" / "x"));
        QVERIFY(!fs::exists(fixture.modsFolder() / "a"));
        QCOMPARE(fs::directory_iterator(fixture.modsFolder())->path().filename(), fs::path("mods.txt"));
        QVERIFY(std::next(fs::directory_iterator(fixture.modsFolder())) == fs::directory_iterator());
        // "Delete Mod" still removes the item.
        dialogs.answerMessage(Answer::Yes);
        dialogs.answerMessage(Answer::Ok);
        QTest::mouseClick(guitest::control<QPushButton>(form, "button_delete_mod"), Qt::LeftButton);
        // Index 2, counting the refusal as 0 and the deletion's question as 1. The deletion goes
        // by the item's ID, so a name that cannot be a folder does not keep the item on Steam.
        QCOMPARE(message(dialogs, 2), QStringLiteral("Delete Status | Deleted mod successfully"));
        QVERIFY(workshop.item(id).is_null());
    }
}

void WorkshopWindowTest::backYesOnAWorkshopOnlyRowKeepsItsItem() {
    PublishedMods ghost;
    QVERIFY(ghost.start());
    const std::uint64_t id = ghost.publishThenRemove("Ghost");
    auto& [fixture, workshop, dialogs] = ghost;
    MyForm form(&dialogs);
    dialogs.answerMessage(Answer::No);  // download its files first?
    QVERIFY(editRow(form, "Ghost"));
    // With the files declined there is no folder and no steam_metadata.ini, so the session is the
    // one place that holds the link to the item. Losing it here would make the first save a mod
    // without an item.
    QCOMPARE(form.session().editId(), id);
    retype(guitest::control<QLineEdit>(form, "textBox_character_name"), QStringLiteral("Ghost knight"),
           guitest::control<QLineEdit>(form, "textBox_author"));

    // Yes saves, and this first save creates the folder. The checks below look for the typed name
    // in config.ini and for the item's ID beside it.
    dialogs.answerMessage(Answer::Yes);
    QTest::mouseClick(guitest::control<QPushButton>(form, "button_back"), Qt::LeftButton);
    QVERIFY(!guitest::control<QWidget>(form, "panel_launch_window")->isHidden());
    QCOMPARE(rookvale::readWorkshopId(fixture.modFolder("Ghost")).id, id);
    QVERIFY(fileBytes(fixture.modFolder("Ghost") / "config.ini").contains("Ghost knight"));
    QCOMPARE(rowCells(guitest::control<QTreeWidget>(form, "listView_mods"), "Ghost"),
             (QStringList{"Ghost", "Yes", "Yes", "", QString::number(id)}));

    // The next upload updates that item instead of creating a second one.
    writeCompleteMod(fixture.modFolder("Ghost"), id);
    QVERIFY(editRow(form, "Ghost"));
    upload(form, dialogs);
    // Index 3: the download question, the save question and the upload question come before it.
    // One item in the list afterwards means that the kept ID was used.
    QCOMPARE(message(dialogs, 3), QStringLiteral("Upload Status | Successfully uploaded mod to Steam"));
    QCOMPARE(int(workshop.items().size()), 1);
}

void WorkshopWindowTest::editModDownloadsAWorkshopOnlyRowsFilesFirst() {
    PublishedMods ghost;
    QVERIFY(ghost.start());
    // Title, visibility and an extra sound differ from what writeCompleteMod() writes, so the
    // checks below can tell the item's values from the folder's. The visibility 1 is expected as
    // "Friends only".
    const std::uint64_t id = ghost.publishThenRemove("Ghost", "Ghost on Steam", {}, 1, {{"die.ogg", "ogg"}});
    auto& [fixture, workshop, dialogs] = ghost;
    const QByteArray config = fileBytes(ghost.published("Ghost") / "config.ini");
    const QByteArray metadata = fileBytes(ghost.published("Ghost") / "steam_metadata.ini");
    MyForm form(&dialogs);

    dialogs.answerMessage(Answer::Yes);
    QVERIFY(editRow(form, "Ghost"));
    QVERIFY(message(dialogs, 0).startsWith(QStringLiteral("Warning | This mod is only on the Steam Workshop.")));
    // The download question is the only box. Success is told in the status line instead, so no
    // second answer was queued.
    QCOMPARE(dialogs.messageBoxes().size(), 1);
    // Every file in place, the editor on them, the item kept.
    QCOMPARE(fileBytes(fixture.modFolder("Ghost") / "config.ini"), config);
    QCOMPARE(fileBytes(fixture.modFolder("Ghost") / "steam_metadata.ini"), metadata);
    QCOMPARE(form.session().editId(), id);
    QCOMPARE(guitest::control<QLineEdit>(form, "textBox_character_name")->text(), QStringLiteral("Rook"));
    QCOMPARE(guitest::control<QLineEdit>(form, "textBox_steam_name")->text(), QStringLiteral("Ghost on Steam"));
    QVERIFY(!guitest::control<QLineEdit>(form, "textBox_image_preview")->text().isEmpty());
    QVERIFY(!guitest::control<QLineEdit>(form, "textBox_sound_die")->text().isEmpty());
    QCOMPARE(guitest::control<QComboBox>(form, "comboBox1")->currentText(), QStringLiteral("Friends only"));
    // Here the line in mods.txt comes with the download. When the download is declined, the row
    // stays unlisted until the first save or import succeeds.
    QCOMPARE(fixture.readFile("mods.txt"), QByteArray("Ghost\r\n"));
    QCOMPARE(guitest::control<QLabel>(form, "toolStripStatusLabel1")->text(),
             QStringLiteral("Downloaded mod from Steam"));

    // Back: nothing was edited, so nothing is asked; a local row of the same item now.
    QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("button_back")), Qt::LeftButton);
    QCOMPARE(dialogs.messageBoxes().size(), 1);
    QCOMPARE(rowCells(guitest::control<QTreeWidget>(form, "listView_mods"), "Ghost"),
             (QStringList{"Ghost", "Yes", "Yes", "", QString::number(id)}));
    QVERIFY(dialogs.allAnswersUsed());
}

// The folder of a published mod went after the list was made: "Edit Mod"
// says so and offers the item's files, never an empty mod over the item.
void WorkshopWindowTest::staleRowOfAnItemIsOfferedAsTheWorkshops() {
    guitest::ModsFixture fixture;
    fixture.writeFile("mods.txt", "Ghost\r\n");
    Workshop workshop(fixture);
    QVERIFY(workshop.start());
    writeCompleteMod(fixture.modFolder("Ghost"));
    const std::uint64_t id = workshop.publish(fixture.modFolder("Ghost"), "Ghost");
    const QByteArray config = fileBytes(fixture.modFolder("Ghost") / "config.ini");
    guitest::ScriptedDialogs dialogs;
    MyForm form(&dialogs);
    QCOMPARE(rowCells(guitest::control<QTreeWidget>(form, "listView_mods"), "Ghost"),
             (QStringList{"Ghost", "Yes", "Yes", "", QString::number(id)}));
    // Removed after the window made its list, so the row still claims a local mod. Opening it must
    // look at the disk again instead of relying on the row.
    fs::remove_all(fixture.modFolder("Ghost"));

    dialogs.answerMessage(Answer::Ok);   // the folder is gone
    dialogs.answerMessage(Answer::Yes);  // download its files
    QVERIFY(editRow(form, "Ghost"));
    QCOMPARE(message(dialogs, 0), QStringLiteral("Edit Mod | The folder of Ghost is no longer in the mods folder: it "
                                                 "was moved or deleted outside the editor. Its Workshop item stays on "
                                                 "Steam; its files can be downloaded again."));
    QVERIFY(message(dialogs, 1).startsWith(QStringLiteral("Warning | This mod is only on the Steam Workshop.")));
    // The downloaded config.ini equals the one that was published. An empty mod opened over the
    // item would have lost these values at the next upload.
    QCOMPARE(fileBytes(fixture.modFolder("Ghost") / "config.ini"), config);
    QCOMPARE(guitest::control<QLineEdit>(form, "textBox_character_name")->text(), QStringLiteral("Rook"));
    QCOMPARE(form.session().editId(), id);
    QVERIFY(dialogs.allAnswersUsed());
}

void WorkshopWindowTest::failedDownloadStaysOnTheLaunchWindow() {
    PublishedMods ghost;
    // Only downloads stay silent, so publishing below works with the same service and no restart
    // is needed.
    QVERIFY(ghost.start({"--silent", "download"}));
    ghost.publishThenRemove("Ghost");
    auto& [fixture, workshop, dialogs] = ghost;
    MyForm form(&dialogs);
    form.session().steamSilenceBound = 500ms;

    dialogs.answerMessage(Answer::Yes);
    dialogs.answerMessage(Answer::Ok);
    // The false is the expected result: the row exists, but the configuration panel stays hidden.
    // Neither a folder nor a line in mods.txt may be left from the attempt, or the next listing
    // would show an incomplete local mod.
    QVERIFY(!editRow(form, "Ghost"));
    QCOMPARE(message(dialogs, 1), QStringLiteral("Download Status | Downloading mod from Steam failed: Steam stopped "
                                                 "answering (nothing heard for 0.5 s)."));
    QVERIFY(!guitest::control<QWidget>(form, "panel_launch_window")->isHidden());
    QVERIFY(!fs::exists(fixture.modFolder("Ghost")));
    QCOMPARE(fixture.readFile("mods.txt"), QByteArray());
    QCOMPARE(guitest::control<QLabel>(form, "toolStripStatusLabel1")->text(),
             QStringLiteral("Downloading mod from Steam failed"));
}

void WorkshopWindowTest::workshopOnlyRowOpensWithTheWorkshopsTextsAndVisibility() {
    // Ghost: public, with a long description and a quoted title; its folder is gone.
    PublishedMods ghost;
    QVERIFY(ghost.start());
    const std::uint64_t id =
        ghost.publishThenRemove("Ghost", "The \"Great\" Ghost", std::string(300, 'd') + "\r\nend", 2);
    auto& [fixture, workshop, dialogs] = ghost;
    ghost.publishMod("Rook", {}, {}, 1);  // local, friends only

    MyForm form(&dialogs);
    dialogs.answerMessage(Answer::No);  // download its files first? No: opened empty
    QVERIFY(editRow(form, "Ghost"));
    QCOMPARE(guitest::control<QLineEdit>(form, "textBox_steam_name")->text(), QStringLiteral("The \"Great\" Ghost"));
    // The item holds "\r\n" and the text box gives "\n", its own form of a line end. All 300
    // letters are expected, so a description cut short on its way from the Workshop would fail
    // here.
    QCOMPARE(guitest::control<QPlainTextEdit>(form, "textBox_steam_description")->toPlainText(),
             QString::fromStdString(std::string(300, 'd') + "\nend"));
    QCOMPARE(guitest::control<QComboBox>(form, "comboBox1")->currentText(), QStringLiteral("Public"));

    // Back before any edit asks nothing and makes no folder.
    auto* back = form.findChild<QPushButton*>(QStringLiteral("button_back"));
    QTest::mouseClick(back, Qt::LeftButton);
    // The count is still 1, the question from opening the row. Leaving an untouched Workshop-only
    // mod must not look like unsaved work, though the form shows texts that are not on any local
    // disk.
    QCOMPARE(dialogs.messageBoxes().size(), 1);  // the download question only
    QVERIFY(!fs::exists(fixture.modFolder("Ghost")));

    // Its first save keeps the item and its texts.
    dialogs.answerMessage(Answer::No);  // download its files first? No: opened empty
    QVERIFY(editRow(form, "Ghost"));
    retype(form.findChild<QLineEdit*>(QStringLiteral("textBox_author")), QStringLiteral("Wren"),
           form.findChild<QLineEdit*>(QStringLiteral("textBox_character_name")));
    dialogs.answerMessage(Answer::Yes);
    QTest::mouseClick(back, Qt::LeftButton);
    QCOMPARE(message(dialogs, 2), QStringLiteral("Warning | Save changes?"));
    QCOMPARE(rookvale::readWorkshopId(fixture.modFolder("Ghost")).id, id);
    // Read back from the file and not from the form: the quotes inside the title must survive
    // being written into an ini value and parsed again.
    QCOMPARE(rookvale::readSteamMetadataText(fixture.modFolder("Ghost") / "steam_metadata.ini", "steamData", "title"),
             std::string("The \"Great\" Ghost"));

    // A local mod's box starts at its item's visibility too.
    QVERIFY(editRow(form, "Rook"));
    QCOMPARE(guitest::control<QComboBox>(form, "comboBox1")->currentText(), QStringLiteral("Friends only"));
}

void WorkshopWindowTest::ctrlSOnAnOpenedWorkshopOnlyRowMakesItLocal() {
    PublishedMods ghost;
    QVERIFY(ghost.start());
    const std::uint64_t id = ghost.publishThenRemove("Ghost", "Ghost on Steam");
    auto& [fixture, workshop, dialogs] = ghost;
    MyForm form(&dialogs);
    QVERIFY(guitest::showActive(form));
    dialogs.answerMessage(Answer::No);  // download its files first? No: opened empty
    QVERIFY(editRow(form, "Ghost"));
    retype(guitest::control<QLineEdit>(form, "textBox_character_name"), QStringLiteral("Nova"),
           guitest::control<QPlainTextEdit>(form, "textBox_character_description"));
    // The shortcut is sent to a field other than the edited one. Saving must take the new name
    // from the form and, as the panel is still visible at the end, must not go back to the launch
    // window.
    QTest::keyClick(guitest::control<QPlainTextEdit>(form, "textBox_character_description"), Qt::Key_S,
                    Qt::ControlModifier);

    QCOMPARE(guitest::control<QLabel>(form, "toolStripStatusLabel1")->text(), QStringLiteral("Saved Ghost"));
    QVERIFY(dialogs.allAnswersUsed());
    QCOMPARE(int(dialogs.messageBoxes().size()), 1);  // the download question only
    QCOMPARE(rookvale::readWorkshopId(fixture.modFolder("Ghost")).id, id);
    QCOMPARE(rookvale::readSteamMetadataText(fixture.modFolder("Ghost") / "steam_metadata.ini", "steamData", "title"),
             std::string("Ghost on Steam"));
    QVERIFY(fileBytes(fixture.modFolder("Ghost") / "config.ini").contains("des_name_en=\"Nova\""));
    QCOMPARE(fixture.readFile("mods.txt"), QByteArray("Ghost\r\n"));
    QVERIFY(guitest::control<QWidget>(form, "panel_configuration")->isVisible());
}

void WorkshopWindowTest::failedListingIsNotedBesideReady() {
    guitest::ModsFixture fixture;
    writeCompleteMod(fixture.modFolder("Rook"));
    Workshop workshop(fixture);
    QVERIFY(workshop.start({"--fail", "query=15"}));
    guitest::ScriptedDialogs dialogs;
    MyForm form(&dialogs);
    // A failed query is not a failed start: the status line stays "Ready" and a label of its own
    // carries the note. The local row is usable, but its "No" under "On Steam" means unknown,
    // which the tooltip explains.
    QCOMPARE(guitest::control<QLabel>(form, "toolStripStatusLabel1")->text(), QStringLiteral("Ready"));
    QVERIFY(!guitest::control<QLabel>(form, "label_workshop_note")->isHidden());
    QCOMPARE(guitest::control<QLabel>(form, "label_workshop_note")->text(),
             QStringLiteral("\u26A0 Workshop items could not be loaded"));
    QCOMPARE(guitest::control<QLabel>(form, "label_workshop_note")->toolTip(),
             QStringLiteral("Steam did not allow the query of your Workshop items.\nWhether your mods are on the Steam "
                            "Workshop is not known: the \"On Steam\" cells say \"No\" only for want of an answer. "
                            "F5 reads the list again."));

    // The next launch check that lists them takes the note away.
    QVERIFY(workshop.restart());
    QVERIFY(editRow(form, "Rook"));
    dialogs.answerMessage(Answer::No);
    QTest::mouseClick(guitest::control<QPushButton>(form, "button_back"), Qt::LeftButton);
    QVERIFY(guitest::control<QLabel>(form, "label_workshop_note")->isHidden());
}

void WorkshopWindowTest::lostItemIsOfferedANewItem() {
    RookInEditor rook;
    // The mod carries the ID of an item that is not (or no longer) on the Workshop.
    QVERIFY(rook.open({}, 9999999999));
    MyForm& form = *rook.form;
    auto& dialogs = rook.dialogs;
    // Three boxes instead of two: the failure is itself a question, and Yes runs the upload again
    // with a new item. The final box then belongs to that second run.
    dialogs.answerMessage(Answer::Yes);  // upload?
    dialogs.answerMessage(Answer::Yes);  // publish as a new item?
    dialogs.answerMessage(Answer::Ok);
    QTest::mouseClick(guitest::control<QPushButton>(form, "button_save_changes"), Qt::LeftButton);
    QVERIFY(message(dialogs, 1)
                .startsWith(QStringLiteral(
                    "Upload Status | Uploading mod to Steam failed\n\nThe Workshop item of this mod (ID 9999999999) "
                    "no longer exists on Steam.")));
    QVERIFY(message(dialogs, 1).contains(QStringLiteral("Publish this mod as a new Workshop item?")));
    QCOMPARE(message(dialogs, 2), QStringLiteral("Upload Status | Successfully uploaded mod to Steam"));
    const std::uint64_t id = rookvale::readWorkshopId(rook.folder()).id;
    // The new ID must have replaced the old one on disk. If 9999999999 stayed, the next upload
    // would fail in the same way and offer yet another item.
    QVERIFY(id != 9999999999u && id > 0);
    QCOMPARE(int(rook.workshop.items().size()), 1);
    QVERIFY(dialogs.allAnswersUsed());
}

void WorkshopWindowTest::closingDuringTheListingEndsItAndQuits() {
    guitest::ModsFixture fixture;
    writeCompleteMod(fixture.modFolder("Rook"));
    Workshop workshop(fixture);
    QVERIFY(workshop.start({"--silent", "query"}));
    guitest::ScriptedDialogs dialogs;
    // As the program starts it: the window is shown before Steam is asked.
    MyForm form(&dialogs, nullptr, MyForm::FirstListing::AfterShow);
    // The local rows are there before Steam is asked at all, so a Steam that does not answer does
    // not keep the user from the mods on disk.
    QCOMPARE(rowNames(guitest::control<QTreeWidget>(form, "listView_mods")), QStringList{"Rook"});
    form.show();
    QElapsedTimer clock;
    clock.start();
    // Closed once the listing waits for Steam.
    guitest::whenTrue(
        form,
        [&] {
            return guitest::control<QLabel>(form, "toolStripStatusLabel1")->text() ==
                   QStringLiteral("Loading mods from Steam..");
        },
        [&] {
            QVERIFY(form.isVisible());
            form.close();
        });
    QTRY_VERIFY_WITH_TIMEOUT(!form.isVisible(), 10000);
    QVERIFY(clock.elapsed() < 5000);  // long before the 30 s bound of a silent Steam
    QVERIFY(dialogs.calls().isEmpty());
}

void WorkshopWindowTest::closingDuringAnUploadEndsItThenCloses() {
    RookInEditor rook;
    QVERIFY(rook.open({"--silent", "submit"}));
    MyForm& form = *rook.form;
    auto& dialogs = rook.dialogs;
    form.show();
    // Closed once the upload waits for Steam.
    guitest::whenTrue(
        form, [&] { return !guitest::control<QWidget>(form, "panel_configuration")->isEnabled(); },
        [&] { form.close(); });
    // Only the question is answered. The closed window must not show a result box at the end, and
    // the count of one message box below checks that.
    dialogs.answerMessage(Answer::Yes);  // upload?
    QElapsedTimer clock;
    clock.start();
    // Returns once the upload has ended. The close() set up above is called inside this click,
    // while the wait is running, so it cannot take the window away on the spot; it has to ask the
    // wait to stop first.
    QTest::mouseClick(guitest::control<QPushButton>(form, "button_save_changes"), Qt::LeftButton);
    // The upload saved every value before it waited: the close has nothing
    // to ask and closes once the wait has ended.
    QTRY_VERIFY_WITH_TIMEOUT(!form.isVisible(), 10000);
    QVERIFY(clock.elapsed() < 10000);
    QCOMPARE(dialogs.messageBoxes().size(), 1);
    QVERIFY(dialogs.allAnswersUsed());
}

// After an upload that saved, "Back" has nothing to ask; after an edit it asks.
void WorkshopWindowTest::backAfterAnUploadAsksOnlyAboutNewEdits() {
    // A fresh mod, service and window for each round, so the edit of the second cannot affect the
    // first. An upload accounts for two boxes, and "Back" adds a third only when something was
    // edited since.
    for (const bool edited : {false, true}) {
        RookInEditor rook;
        QVERIFY(rook.open());
        MyForm& form = *rook.form;
        auto& dialogs = rook.dialogs;
        upload(form, dialogs);
        QCOMPARE(message(dialogs, 1), QStringLiteral("Upload Status | Successfully uploaded mod to Steam"));
        if (edited) {
            retype(guitest::control<QLineEdit>(form, "textBox_character_name"), QStringLiteral("Rook II"),
                   guitest::control<QLineEdit>(form, "textBox_author"));
            dialogs.answerMessage(Answer::Yes);
        }
        QTest::mouseClick(guitest::control<QPushButton>(form, "button_back"), Qt::LeftButton);
        QCOMPARE(dialogs.messageBoxes().size(), edited ? 3 : 2);
        if (edited) QCOMPARE(message(dialogs, 2), QStringLiteral("Warning | Save changes?"));
        QVERIFY(!guitest::control<QWidget>(form, "panel_launch_window")->isHidden());
        QVERIFY(dialogs.allAnswersUsed());
    }
}

void WorkshopWindowTest::uploadKeepsTheNewItemsIdItCouldNotWrite() {
    guitest::ModsFixture fixture;
    writeCompleteMod(fixture.modFolder("Rook"));
    Workshop workshop(fixture);
    // Set before the window is built, so that the window uploads through the fake Steam library.
    // The library passes its calls on to the same service, which is why the item it creates shows
    // up in workshop.items().
    qputenv("ROOKVALE_STEAM_API_LIBRARY", ROOKVALE_FAKE_STEAM_021);
    QVERIFY(workshop.start());
    // Once Steam has created the item, its ID can no longer be written.
    const fs::path file = fixture.modFolder("Rook") / "steam_metadata.ini";
    qputenv("ROOKVALE_FAKE_STEAM_BLOCK_AFTER_CREATE", QByteArray::fromStdString(file.string()));
    guitest::ScriptedDialogs dialogs;
    MyForm form(&dialogs);
    QVERIFY(editRow(form, "Rook"));
    upload(form, dialogs);
    // Lifted as soon as the first upload is over, so that the later save and the second upload can
    // write the file again.
    qunsetenv("ROOKVALE_FAKE_STEAM_BLOCK_AFTER_CREATE");
    QCOMPARE(int(workshop.items().size()), 1);
    // Taken from the service, since the file could not receive it. The box must give both the ID
    // and the path of the file, so that the user could enter it by hand.
    const std::uint64_t id = std::stoull(workshop.items()[0]["id"].get<std::string>());
    QCOMPARE(message(dialogs, 1),
             QStringLiteral("Upload Status | Uploaded mod to Steam, but its Workshop item ID was not saved"));
    const QString details = lastBox(dialogs).details;
    QVERIFY2(details.contains(QString::number(id)) && details.contains(QString::fromStdString(file.string())),
             qPrintable(details));
    // The session remembers the ID that is missing on disk. Without that, the item would be on
    // Steam while the mod knew nothing of it, and the next upload would create another.
    QCOMPARE(form.session().editId(), id);

    // The next save that succeeds ("Back", answered Yes) writes the kept ID.
    fs::remove_all(file);
    dialogs.answerMessage(Answer::Yes);
    QTest::mouseClick(guitest::control<QPushButton>(form, "button_back"), Qt::LeftButton);
    QCOMPARE(rookvale::readWorkshopId(fixture.modFolder("Rook")).id, id);
    QVERIFY(form.session().unsavedWorkshopIds().empty());
    // And the next upload updates that item.
    QVERIFY(editRow(form, "Rook"));
    dialogs.clearCalls();
    dialogs.followLinks = true;
    upload(form, dialogs);
    QCOMPARE(message(dialogs, 1), QStringLiteral("Upload Status | Successfully uploaded mod to Steam"));
    QCOMPARE(int(workshop.items().size()), 1);
    // Two change notes on one item, one from each upload: the second updated the item that the
    // first had created.
    QCOMPARE(workshop.item(id)["change_notes"].size(), std::size_t(2));
    // With real Steam the success box offers the item's page, and opens it when asked.
    QCOMPARE(lastBox(dialogs).linkButton, QStringLiteral("Open Workshop Page"));
    QCOMPARE(dialogs.openedUrls.size(), 1);
    QCOMPARE(dialogs.openedUrls[0].toString(),
             QStringLiteral("https://steamcommunity.com/sharedfiles/filedetails/?id=%1").arg(id));
}

void WorkshopWindowTest::refusedSetterIsNamedInTheUploadsBox() {
    // Both variables must be set before open() builds the window. The test's own connection is not
    // affected by the library, and cleanup() unsets both even if a check fails.
    qputenv("ROOKVALE_STEAM_API_LIBRARY", ROOKVALE_FAKE_STEAM_021);
    qputenv("ROOKVALE_FAKE_STEAM_REFUSE", "SetItemTitle");
    RookInEditor rook;
    QVERIFY(rook.open());
    upload(*rook.form, rook.dialogs);
    QCOMPARE(message(rook.dialogs, 1), QStringLiteral("Upload Status | Uploading mod to Steam failed"));
    // The details name the value that was refused. A setter's failure has to stop the upload here,
    // as a submission would otherwise go out without the title.
    QVERIFY2(lastBox(rook.dialogs).details.startsWith(QStringLiteral("Steam refused the item's title")),
             qPrintable(lastBox(rook.dialogs).details));
}

void WorkshopWindowTest::steamLibraryOfAGameIsInTheTooltipAndTheMenu() {
    guitest::ModsFixture fixture;
    writeCompleteMod(fixture.modFolder("Rook"));
    Workshop workshop(fixture);
    QVERIFY(workshop.start());
    // A game of the user's Steam library brought Steam's library.
    const fs::path game = fixture.home() / ".local/share/Steam/steamapps/common/New Game";
    fs::create_directories(game);
    fs::copy_file(ROOKVALE_FAKE_STEAM_021, game / "libsteam_api.so");
    // Readable but not executable, to show that a library file without the execute bit is still
    // found and loaded.
    fs::permissions(game / "libsteam_api.so", fs::perms(0644));
    // A run whose connection looks in the user's games.
    const auto environment = rookvale::app::ProcessEnvironment::read();
    rookvale::app::SteamApiOfGames games(environment.locate);
    rookvale::steam::Connection connection(environment.steam, &games);
    const Project1::RunSetup run{environment.locate, connection};
    guitest::ScriptedDialogs dialogs;
    MyForm form(&dialogs, nullptr, MyForm::FirstListing::Now, &run);
    QVERIFY(editRow(form, "Rook"));
    QVERIFY(guitest::control<QPushButton>(form, "button_save_changes")->isEnabled());
    const QString tip = guitest::control<QPushButton>(form, "button_save_changes")->toolTip();
    QVERIFY2(
        tip.startsWith(
            QStringLiteral("Steam: libsteam_api.so of the game New Game (UGC 021 (SDK 1.62 or later))\n\nLibrary: ") +
            QString::fromStdString((game / "libsteam_api.so").string())),
        qPrintable(tip));
    // Steam's own lines are in the detail, and nowhere else.
    QVERIFY2(tip.contains(QStringLiteral("\nSteam said: [S_API] SteamAPI_Init(): Loaded")), qPrintable(tip));
    // The choice is kept for the next run, beside the kept mods folder.
    std::ifstream kept(fixture.configFolder() / "rookvale-editor" / "steam-library");
    std::string keptLibrary;
    std::getline(kept, keptLibrary);
    QCOMPARE(keptLibrary, (game / "libsteam_api.so").string());

    QMenu* menu = guitest::control<QToolButton>(form, "toolStripDropDownButton_mods_folder")->menu();
    // The menu brings its entries up to date when it is about to open. Emitting the signal does
    // that without opening a popup, which would wait for a user. The action is looked up only
    // afterwards.
    emit menu->aboutToShow();
    QAction* steam = menu->findChild<QAction*>(QStringLiteral("action_steam_library"));
    QVERIFY(steam);
    QCOMPARE(steam->text(),
             QStringLiteral("Steam: libsteam_api.so of the game New Game (UGC 021 (SDK 1.62 or later))"));
    // The entry only informs, so it is disabled. It shows the same first line as the tooltip of
    // the upload button.
    QVERIFY(!steam->isEnabled());
}

// Another local mod took the name of a published mod whose folder went:
// its row is the Workshop's, offered under a free name, never the local mod.
void WorkshopWindowTest::workshopOnlyRowWhoseNameIsTakenIsOfferedUnderAFreeName() {
    PublishedMods dup;
    QVERIFY(dup.start());
    const std::uint64_t y = dup.publishThenRemove("Dup", "Dup on Steam");
    auto& [fixture, workshop, dialogs] = dup;
    fixture.writeFile("mods.txt", "Dup\r\n");
    writeCompleteMod(fixture.modFolder("Dup"));  // a new local mod of that name, without item
    const QByteArray config = fileBytes(fixture.modFolder("Dup") / "config.ini");
    MyForm form(&dialogs);
    // Two rows of one name, so selectRow() and editRow(), which go by name, cannot tell them
    // apart. The test takes the second row by its position and confirms through its item ID that
    // it is the Workshop's.
    QCOMPARE(rowNames(guitest::control<QTreeWidget>(form, "listView_mods")), (QStringList{"Dup", "Dup"}));
    QTreeWidgetItem* row = guitest::control<QTreeWidget>(form, "listView_mods")->topLevelItem(1);
    QCOMPARE(row->data(Project1::NameColumn, Project1::ItemIdRole).toString(), QString::number(y));
    QVERIFY(guitest::showActive(form));  // the row is clicked where it is shown
    const auto openRow = [&] {
        // The rectangle of a row is given in coordinates of the viewport, so the click goes there
        // and not to the tree itself. `row` points into the tree and is used again for the second
        // try, so it must not be rebuilt in between.
        QTest::mouseClick(guitest::control<QTreeWidget>(form, "listView_mods")->viewport(), Qt::LeftButton,
                          Qt::NoModifier,
                          guitest::control<QTreeWidget>(form, "listView_mods")->visualItemRect(row).center());
        QTest::mouseClick(guitest::control<QPushButton>(form, "button_edit_mod1"), Qt::LeftButton);
    };

    dialogs.answerMessage(Answer::No);
    openRow();
    QCOMPARE(message(dialogs, 0),
             QStringLiteral("Warning | The local mod Dup holds no Workshop item; this row is the Workshop item %1.\n\n"
                            "Yes: the item's files are downloaded into a new mod Dup_2.\nNo: nothing is opened.")
                 .arg(y));
    QVERIFY(!guitest::control<QWidget>(form, "panel_launch_window")->isHidden());
    // After No the local Dup is as it was: the same config.ini and still no steam_metadata.ini.
    // Writing the item's ID into it would tie a different mod to the item, and its next upload
    // would replace the published files.
    QCOMPARE(fileBytes(fixture.modFolder("Dup") / "config.ini"), config);
    QVERIFY(!fs::exists(fixture.modFolder("Dup") / "steam_metadata.ini"));
    QVERIFY(!fs::exists(fixture.modFolder("Dup_2")));
    QCOMPARE(fixture.readFile("mods.txt"), QByteArray("Dup\r\n"));

    dialogs.answerMessage(Answer::Yes);
    openRow();
    QVERIFY(!guitest::control<QWidget>(form, "panel_configuration")->isHidden());
    // "Dup" is taken, so the download goes to Dup_2, and the item's ID goes with it. The local Dup
    // keeps its bytes and its line in mods.txt, and the new name is added after it.
    QCOMPARE(form.session().modName(), std::string("Dup_2"));
    QCOMPARE(form.session().editId(), y);
    QCOMPARE(rookvale::readWorkshopId(fixture.modFolder("Dup_2")).id, y);
    QCOMPARE(guitest::control<QLineEdit>(form, "textBox_steam_name")->text(), QStringLiteral("Dup on Steam"));
    QCOMPARE(fileBytes(fixture.modFolder("Dup") / "config.ini"), config);
    QCOMPARE(fixture.readFile("mods.txt"), QByteArray("Dup\r\nDup_2\r\n"));
    QVERIFY(dialogs.allAnswersUsed());
}

// Opened without its files, a Workshop-only row gets its folder and its
// mods.txt line only with a first write that succeeds.
void WorkshopWindowTest::refusedImportOnAWorkshopOnlyRowLeavesNothing() {
    PublishedMods ghost;
    QVERIFY(ghost.start());
    const std::uint64_t id = ghost.publishThenRemove("Ghost");
    auto& [fixture, workshop, dialogs] = ghost;
    MyForm form(&dialogs);
    dialogs.answerMessage(Answer::No);  // download its files first? No: opened empty
    QVERIFY(editRow(form, "Ghost"));
    QCOMPARE(fixture.readFile("mods.txt"), QByteArray());

    // This picture does not exist, so the import fails. The folder must not be created ahead of
    // reading the picture, or the failure would leave an empty mod behind.
    dialogs.answerFile(QString::fromStdString((fixture.appData() / "gone.png").string()));
    QTest::mouseClick(guitest::control<QPushButton>(form, "button_image_dead"), Qt::LeftButton);
    QVERIFY(!fs::exists(fixture.modFolder("Ghost")));
    QCOMPARE(fixture.readFile("mods.txt"), QByteArray());

    // The first import that succeeds makes it a local mod keeping its item.
    const fs::path dead = fixture.appData() / "dead.png";
    // The 8 bytes of the PNG signature, followed by 24 filler bytes. The length is given
    // explicitly, so exactly those 8 bytes are taken from the literal. A real picture is not
    // needed for the import to accept the file.
    std::ofstream(dead, std::ios::binary) << std::string("\x89PNG\r\n\x1a\n", 8) << std::string(24, 'd');
    dialogs.answerFile(QString::fromStdString(dead.string()));
    QTest::mouseClick(guitest::control<QPushButton>(form, "button_image_dead"), Qt::LeftButton);
    // The first write that works brings everything together: the folder, the ID of the item, the
    // picture under the name dead.png and the line in mods.txt.
    QCOMPARE(rookvale::readWorkshopId(fixture.modFolder("Ghost")).id, id);
    QVERIFY(fs::exists(fixture.modFolder("Ghost") / "dead.png"));
    QCOMPARE(fixture.readFile("mods.txt"), QByteArray("Ghost\r\n"));
    QVERIFY(dialogs.allAnswersUsed());
}

QTEST_MAIN(WorkshopWindowTest)
#include "tst_workshop.moc"
