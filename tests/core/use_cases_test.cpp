// The mod commands' use cases: the order of their steps as a front end sees
// it, and what they leave on disk.
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/use_cases.h"
#include "tests/core/commands_fixture.h"

namespace rookvale::testing {
namespace {

// Records every step a use case takes through its front end, one line each,
// and answers the questions as set up.
class RecordingFrontEnd final : public app::FrontEnd {
public:
    // Given to every question, except that localOnlyAnswer, once set, takes over for
    // DeleteLocalOnly.
    bool answer = true;
    std::optional<bool> localOnlyAnswer;  // the answer to "only the local copy?", when it differs
    // Left empty, it stands for a folder choice that was cancelled.
    std::optional<fs::path> exportFolder;
    bool saveSucceeds = true;
    // Most tests compare this list as a whole, so an extra, missing or reordered call to the front
    // end fails them.
    std::vector<std::string> steps;

    // The line is noted before the answer is returned, so a declined question still shows up in
    // the steps.
    bool ask(app::Question question, std::string_view text) override {
        note("ask " + std::string(text));
        return question == app::Question::DeleteLocalOnly ? localOnlyAnswer.value_or(answer) : answer;
    }
    // The comma operator notes the step first and then yields exportFolder as the return value.
    std::optional<fs::path> chooseExportFolder() override { return note("chooseExportFolder"), exportFolder; }
    void setStatus(std::string_view text) override { note("status " + std::string(text)); }
    void report(const app::Report& report) override {
        note("report " + std::string(report.caption) + " | " + report.text);
    }
    // The mod's name is dropped, so the steps tell a new mod from an existing one but not which
    // mod was opened.
    void openEditor(const std::string&, bool newMod) override { note(newMod ? "openEditor new" : "openEditor"); }
    void selectVisibility(int entry) override { note("selectVisibility " + std::to_string(entry)); }
    void showSettings(const LoadedMod&) override { note("showSettings"); }
    // Any kind other than Image is recorded as sounds; the presence data itself is not recorded.
    void showAssets(AssetKind kind, const AssetPresence&) override {
        note(kind == AssetKind::Image ? "showAssets images" : "showAssets sounds");
    }
    void showWorkshopId(std::uint64_t id) override { note("showWorkshopId " + std::to_string(id)); }
    // Only pass or fail is kept. Tests that need the findings read them from the use case's
    // outcome.
    void showChecks(const ValidationResult& checks) override {
        note(checks.hasErrors() ? "showChecks failed" : "showChecks passed");
    }
    // An empty mark, which clears the name's warning, is recorded as "showNameMark " with the
    // trailing space; expected steps must keep that space.
    void showNameMark(std::string_view mark) override { note("showNameMark " + std::string(mark)); }
    // Nothing is written here. The use case sees only the result set up in saveSucceeds.
    bool saveEditor() override { return note("saveEditor"), saveSucceeds; }
    void keepAsOpened() override { note("keepAsOpened"); }
    void setEditorEnabled(bool enabled) override { note(enabled ? "enableEditor" : "disableEditor"); }
    void closeEditor() override { note("closeEditor"); }
    void lockModList() override { note("lockModList"); }
    void unlockModList() override { note("unlockModList"); }
    void reloadModList() override { note("reloadModList"); }

private:
    void note(std::string step) { steps.push_back(std::move(step)); }
};

using Steps = std::vector<std::string>;

// Gives each test its own mods folder, a recording front end and a connection that finds no Steam.
// GoogleTest builds a new fixture object per test, so steps and answers do not leak from one test
// to the next; loops inside a test must reset ui themselves.
class UseCasesTest : public TempFolderTest {
protected:
    // The base SetUp has to run first, since the paths below are built on root.
    void SetUp() override {
        TempFolderTest::SetUp();
        mods = root / "mods";
        // The list starts out empty, so a name found in it later was put there by the use case or
        // by the test itself.
        write(mods / "mods.txt", "");
        // Steam never answers here: no library, and no service on the socket.
        steam::SteamEnvironment nowhere;
        nowhere.socketPath = (root / "no-service.sock").string();
        // Held by pointer because the connection can be built only once the socket path under root
        // is known.
        steam_ = std::make_unique<steam::Connection>(nowhere);
    }
    // Valid only after SetUp, which fills the pointer this dereferences.
    steam::Connection& steam() { return *steam_; }
    // A mod that passes the export check (a name and its one description).
    void namedMod(const std::string& name, const std::string& id = "0") {
        // Both files are rewritten on each call, so a loop can call this again to restore the
        // saved values. The default ID "0" stands for a mod without a Workshop item.
        write(mods / name / "config.ini", "[info]\r\ndes_name_en=\"Plume\"\r\ndes_en_0=\"A bird\"\r\n");
        write(mods / name / "steam_metadata.ini", "[steamID]\r\nid=\"" + id + "\"\r\n");
    }

    fs::path mods;
    RecordingFrontEnd ui;
    std::unique_ptr<steam::Connection> steam_;
};

TEST_F(UseCasesTest, CreateMakesTheFolderAndListsItBeforeTheEditorShowsIt) {
    // createMod picks the folder name itself, so the expectations below take it from the outcome
    // instead of a literal.
    const app::CreateOutcome created = app::createMod(mods, ui);
    ASSERT_TRUE(created.ok());
    EXPECT_TRUE(fs::is_directory(mods / created.name));
    EXPECT_EQ(read(mods / "mods.txt"), created.name + "\r\n");
    // The editor is opened before the folder's result is known, and its settings, assets and
    // visibility are filled in only after the status is back to Ready.
    EXPECT_EQ(ui.steps, (Steps{"status Creating new mod...", "openEditor new", "status Ready", "showSettings",
                               "showAssets images", "showAssets sounds", "selectVisibility 0"}));
}

TEST_F(UseCasesTest, CreateThatCannotMakeTheFolderLeavesTheEditorAndSaysWhy) {
    write(root / "file", "x");
    // A folder cannot be made below a plain file, so this fails whatever rights the test runs
    // with.
    const fs::path blocked = root / "file" / "mods";  // below a plain file
    const app::CreateOutcome created = app::createMod(blocked, ui);
    EXPECT_FALSE(created.ok());
    // The name is set even on failure, as the message quotes the full path. With value_or a
    // missing failure gives a plain mismatch here instead of an access to an empty optional.
    EXPECT_EQ(created.failure.value_or(Failure{}).reason,
              "Cannot create the mod folder " + (blocked / created.name).string() + ": No such file or directory");
    // As the editor is already open when the folder fails, it has to be closed again; the box
    // comes last, once the status line is back to Ready.
    EXPECT_EQ(ui.steps, (Steps{"status Creating new mod...", "openEditor new", "closeEditor", "status Ready",
                               "report Create Status | " + created.failure.value_or(Failure{}).reason}));
}

TEST_F(UseCasesTest, OpenShowsTheModThenListsIt) {
    // This ID is larger than 4294967295, so an ID cut to 32 bits anywhere on the way would fail
    // the checks below.
    namedMod("Plume", "1700000000000");
    const app::OpenOutcome opened = app::openMod(mods, "Plume", ui);
    EXPECT_EQ(opened.loaded.settings.characterName, "Plume");
    EXPECT_EQ(opened.workshopId.id, 1700000000000u);
    EXPECT_TRUE(opened.checks.hasErrors());  // no images
    // SetUp left the list empty: opening a mod that is on disk but not listed adds it.
    EXPECT_EQ(read(mods / "mods.txt"), "Plume\r\n");
    // keepAsOpened comes after all values are shown. Failed checks do not stop the mod from
    // opening.
    EXPECT_EQ(ui.steps, (Steps{"selectVisibility 0", "openEditor", "showAssets sounds", "showAssets images",
                               "showSettings", "showWorkshopId 1700000000000", "showChecks failed", "keepAsOpened"}));
}

TEST_F(UseCasesTest, OpenSaysWhenASettingsFileCannotBeRead) {
    namedMod("Plume");
    fs::remove(mods / "Plume" / "config.ini");
    // A folder under the file's name tells "there but unreadable" apart from "missing", which a
    // plain removal would test instead.
    fs::create_directories(mods / "Plume" / "config.ini");  // there, but no file to read
    const app::OpenOutcome opened = app::openMod(mods, "Plume", ui);
    EXPECT_EQ(opened.loaded.unreadableFiles, std::vector<std::string_view>{"config.ini"});
    // Only the last step is compared: the warning follows whatever the opening shows.
    EXPECT_EQ(ui.steps.back(),
              "report Warning | Cannot read config.ini. Default values are shown in its place, and "
              "saving will not replace it.");
}

// Runs the deletion of a never uploaded mod three ways: declined, done, and stopped halfway by a
// file that stays in the folder.
TEST_F(UseCasesTest, DeleteAsksFirstAndReportsLast) {
    struct Case {
        const char* name;
        bool answer;
        const char* extraFile;  // a dot-named file that the deletion leaves
        bool folderStays;
        // The expected content of mods.txt afterwards, a string and not the fixture's path of the
        // same name.
        std::string mods;
        Steps steps;
    };
    const std::string question =
        "ask This will remove the mod \"Plume\" completely from Steam and locally. Are you sure?";
    // The steps shared by both confirmed cases. "status " with nothing after it clears the status
    // line, and the list is unlocked before it is reloaded.
    const Steps deleting{question,  "lockModList",   "status Deleting mod. Please wait.",
                         "status ", "unlockModList", "reloadModList"};
    // Takes the steps by value, so deleting itself stays unchanged and can be extended again for
    // the next case.
    auto with = [](Steps steps, const std::string& last) { return steps.push_back(last), steps; };
    // When the folder cannot go, the mod also stays in mods.txt, so the list still matches the
    // disk.
    const Case cases[] = {
        {"No", false, nullptr, true, "Plume\r\n", {question}},
        {"Yes", true, nullptr, false, "", with(deleting, "report Delete Status | Deleted mod successfully")},
        {"Yes, a file stays", true, ".keep", true, "Plume\r\n",
         with(deleting,
              "report Delete Status | Deleting mod failed (error 145)\n\nThe mod folder was not deleted: Directory "
              "not empty.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        namedMod("Plume");
        write(mods / "mods.txt", "Plume\r\n");
        if (c.extraFile) write(mods / "Plume" / c.extraFile, "k");
        // Replacing the whole front end resets the answers as well as the steps, so the answer
        // must be set after this line.
        ui = RecordingFrontEnd{};
        ui.answer = c.answer;
        const app::DeleteOutcome deleted = app::deleteMod(steam(), mods, ModRow{"Plume", "No", "Yes", "", "0"}, ui);
        // Success needs both a yes and a folder that is gone: "No" gives false && false, "Yes"
        // gives true && true, and the case with the extra file gives true && false.
        EXPECT_EQ(deleted.ok(), c.answer && !c.folderStays);
        // The folder's half fails with the Windows code the box names.
        if (c.folderStays && c.answer)
            EXPECT_EQ(deleted.folderFailure, (Failure{145, "Directory not empty"}));
        else
            EXPECT_FALSE(deleted.folderFailure);
        EXPECT_FALSE(deleted.workshopFailure);  // a mod never uploaded
        EXPECT_EQ(fs::exists(mods / "Plume"), c.folderStays);
        EXPECT_EQ(read(mods / "mods.txt"), c.mods);
        EXPECT_EQ(ui.steps, c.steps);
        // The declined case leaves its folder behind; without this the next case would not start
        // from a fresh one.
        fs::remove_all(mods / "Plume");
    }
}

TEST_F(UseCasesTest, DeleteQuestionNamesTheModAndItsItem) {
    // A row with an ID names its item in the question; for the ID "0" the bracketed part is left
    // out.
    EXPECT_EQ(app::deleteQuestion(ModRow{"Ghost", "Yes", "No", "", "42"}),
              "This will remove the mod \"Ghost\" (Workshop item 42) completely from Steam and locally. Are you sure?");
    EXPECT_EQ(app::deleteQuestion(ModRow{"Plume", "No", "Yes", "", "0"}),
              "This will remove the mod \"Plume\" completely from Steam and locally. Are you sure?");
}

TEST_F(UseCasesTest, DeleteOfARowWithoutLocalCopyWhileSteamIsAwayTouchesNothing) {
    write(mods / "mods.txt", "Plume\r\n");
    // The local Plume carries the ID "0", so it is not the row's item 42, though both have the
    // same name. Deleting the row must not reach this folder.
    namedMod("Plume");
    const app::DeleteOutcome deleted = app::deleteMod(steam(), mods, ModRow{"Plume", "Yes", "No", "", "42"}, ui);
    // No Steam here: the item cannot go, and that is said before anything happens.
    EXPECT_FALSE(deleted.ok());
    // The deletion ends without a confirmation, so a caller can tell it from one that was agreed
    // to and then failed.
    EXPECT_FALSE(deleted.confirmed);
    EXPECT_EQ(ui.steps.back(),
              "report Delete Status | Steam is not running: the Workshop item 42 cannot be deleted "
              "now. Start Steam and try again.");
    EXPECT_TRUE(fs::exists(mods / "Plume" / "config.ini"));
    EXPECT_EQ(read(mods / "mods.txt"), "Plume\r\n");
}

TEST_F(UseCasesTest, DeleteWhileSteamIsAwayAsksBeforeLeavingTheItemBehind) {
    const std::string away =
        "ask Steam is not running: only the local copy will be deleted, and the Workshop item 42 will stay.";
    // Both answers to the second question are tried; the first question gets the default yes each
    // time.
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "Yes" : "No");
        namedMod("Plume", "42");
        write(mods / "mods.txt", "Plume\r\n");
        ui = RecordingFrontEnd{};
        // Sets the second answer alone. Through answer, a no would already end the deletion at the
        // first question.
        ui.localOnlyAnswer = yes;
        const app::DeleteOutcome deleted = app::deleteMod(steam(), mods, ModRow{"Plume", "No", "Yes", "", "42"}, ui);
        // An assertion and not an expectation, because the next line indexes steps[1].
        ASSERT_GE(ui.steps.size(), 2u);
        EXPECT_EQ(ui.steps[1], away);
        EXPECT_EQ(deleted.localOnly, yes);
        EXPECT_EQ(fs::exists(mods / "Plume"), !yes);
        EXPECT_EQ(read(mods / "mods.txt"), yes ? "" : "Plume\r\n");
        if (!yes) {
            EXPECT_EQ(ui.steps.size(), 2u);  // nothing locked, nothing deleted
        } else {
            // Leaving the item behind was agreed to, so it does not count against the result.
            EXPECT_TRUE(deleted.ok());
            EXPECT_FALSE(deleted.workshopFailure);  // kept, as chosen
            EXPECT_EQ(deleted.workshopText, "The Workshop item 42 was kept, as chosen: Steam is not running.");
        }
        fs::remove_all(mods / "Plume");
    }
}

TEST_F(UseCasesTest, ExportChecksThenCopiesTheEditorsValuesWithTheEditorDisabled) {
    namedMod("Plume");
    fs::create_directories(root / "out");
    ui.exportFolder = root / "out";
    // The edit lives in memory only. It differs from the file on disk, which shows which of the
    // two the export copies.
    ModSettings edited = loadModSettings(mods / "Plume").settings;
    edited.characterName = "Plume II";  // an edit made after the last save
    const std::string saved = read(mods / "Plume" / "config.ini");
    const std::string savedMetadata = read(mods / "Plume" / "steam_metadata.ini");
    const app::ExportOutcome exported = app::exportMod({mods, "Plume", std::nullopt}, edited, ui);
    EXPECT_TRUE(exported.ok());
    // Compared byte for byte with what the edited settings serialize to, so "Plume II" must be in
    // the copy.
    EXPECT_EQ(read(root / "out" / "Plume" / "config.ini"), configIniBytes(edited));
    EXPECT_EQ(read(mods / "Plume" / "config.ini"), saved);  // the mod folder stays as the last save left it
    EXPECT_EQ(read(mods / "Plume" / "steam_metadata.ini"), savedMetadata);
    // The editor is disabled only once a folder is chosen, and enabled again after the result box.
    // The checks pass although the mod has no images, which count as errors when a mod is opened:
    // exporting asks for less.
    EXPECT_EQ(ui.steps,
              (Steps{"showChecks passed", "chooseExportFolder", "status Exporting mod... Please wait", "disableEditor",
                     "status Ready", "report Export Status | Mod export was successful", "enableEditor"}));
}

TEST_F(UseCasesTest, ExportStopsAtTheFirstStepThatFails) {
    namedMod("Plume");
    // The target folder is there from the start, so an export that gets as far as copying has to
    // ask whether to replace it.
    fs::create_directories(root / "out" / "Plume");
    struct Case {
        const char* name;
        bool named;
        std::optional<fs::path> folder;
        bool saves;
        bool replace;
        app::ExportEnd result;
        std::string lastStep;
    };
    // The cases are ordered by how far the export gets: the field check, the folder choice, the
    // check of the chosen folder, and the replace question. A declined replacement still ends with
    // the editor enabled again.
    const Case cases[] = {
        {"missing name", false, root / "out", true, true, app::ExportEnd::MissingFields,
         "report Missing required fields | Please fill out all the required fields"},
        {"no folder chosen", true, std::nullopt, true, true, app::ExportEnd::NotChosen, "chooseExportFolder"},
        {"not a folder", true, root / "nowhere", true, true, app::ExportEnd::NotAFolder,
         "report Export Status | Mod export failed"},
        {"replace declined", true, root / "out", true, false, app::ExportEnd::Declined, "enableEditor"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui = RecordingFrontEnd{};
        ui.exportFolder = c.folder;
        ui.saveSucceeds = c.saves;
        ui.answer = c.replace;
        ModSettings settings = loadModSettings(mods / "Plume").settings;
        // Clears the name in the loaded copy only; the next case loads it from disk again.
        if (!c.named) settings.characterName.clear();
        const app::ExportOutcome exported = app::exportMod({mods, "Plume", std::nullopt}, settings, ui);
        EXPECT_EQ(exported.result, c.result);
        EXPECT_FALSE(exported.ok());
        // A declined replacement is the copy's failure, with its Windows code.
        if (c.result == app::ExportEnd::Declined)
            EXPECT_EQ(exported.failure, (Failure{1223, "Mod export failed: the existing folder was not replaced"}));
        EXPECT_EQ(ui.steps.back(), c.lastStep);
        // Holds for every case: the folder that was there before must not receive any of the mod's
        // settings.
        EXPECT_FALSE(fs::exists(root / "out" / "Plume" / "config.ini"));
    }
}

TEST_F(UseCasesTest, BackStaysInTheEditorOnlyWhenTheSaveFails) {
    struct Case {
        bool yes;
        bool saves;
        // The expected return value of leaveEditor: whether the editor was left.
        bool left;
        Steps steps;
    };
    // Answering no closes the editor without a save. A failed save returns before closeEditor, so
    // the edits are still there to be saved again.
    const Case cases[] = {
        {false, true, true, {"ask Save changes?", "closeEditor", "reloadModList"}},
        {true, true, true, {"ask Save changes?", "saveEditor", "closeEditor", "reloadModList"}},
        {true, false, false, {"ask Save changes?", "saveEditor"}},
    };
    for (const Case& c : cases) {
        ui = RecordingFrontEnd{};
        ui.answer = c.yes;
        ui.saveSucceeds = c.saves;
        EXPECT_EQ(app::leaveEditor(ui), c.left);
        EXPECT_EQ(ui.steps, c.steps);
    }
}

TEST_F(UseCasesTest, RenameMarksTheNameAndRefreshesTheAssetsEitherWay) {
    namedMod("Plume");
    namedMod("Other");
    write(mods / "mods.txt", "Plume\r\nOther\r\n");
    // renameMod updates this variable in place, and only when the rename succeeds.
    std::string modName = "Plume";
    EXPECT_FALSE(app::renameMod(mods, modName, "Other", ui).renamed());
    EXPECT_EQ(modName, "Plume");
    EXPECT_TRUE(app::renameMod(mods, modName, "Wren", ui).renamed());
    EXPECT_EQ(modName, "Wren");
    EXPECT_TRUE(fs::is_directory(mods / "Wren"));
    // The new name takes the old one's line, so the order of the list is kept.
    EXPECT_EQ(read(mods / "mods.txt"), "Wren\r\nOther\r\n");
    // ui is not reset between the calls, so this holds both runs: the first sets the mark, the
    // second clears it with an empty text.
    EXPECT_EQ(ui.steps, (Steps{"showNameMark Such mod name already exists!", "showAssets sounds", "showAssets images",
                               "showNameMark ", "showAssets sounds", "showAssets images"}));
}

TEST_F(UseCasesTest, AWorkshopOnlyRowNeverRenamesOrExportsTheLocalModThatTookItsName) {
    // The row is the Workshop item 42; the local Plume holds no item (or
    // another one). Its folder is that other mod's: neither renamed nor copied.
    namedMod("Plume");
    write(mods / "mods.txt", "Plume\r\n");
    fs::create_directories(root / "out");
    ui.exportFolder = root / "out";
    WorkshopItem item;
    item.id = 42;
    item.metadata = "Plume";
    // The empty entry keeps the ID "0" written by namedMod; the other gives the folder to item 7.
    // Neither is the row's 42.
    for (const char* held : {"", "[steamID]\r\nid=\"7\";\r\n"}) {
        SCOPED_TRACE(held);
        // Tests the first character, so the empty string writes nothing.
        if (*held) write(mods / "Plume" / "steam_metadata.ini", held);
        ui = RecordingFrontEnd{};
        ui.exportFolder = root / "out";
        app::EditedMod row{mods, "Plume", item};
        // Passing the item tells renameMod which Workshop item the row stands for; it is compared
        // with the ID in the folder.
        const RenameResult renamed = app::renameMod(mods, row.name, "Wren", ui, &item);
        EXPECT_EQ(renamed.outcome, RenameOutcome::Refused);
        EXPECT_EQ(row.name, "Plume");
        EXPECT_TRUE(fs::is_directory(mods / "Plume"));
        EXPECT_FALSE(fs::exists(mods / "Wren"));
        EXPECT_EQ(read(mods / "mods.txt"), "Plume\r\n");
        // The settings are loaded from the local folder and valid, so the refusal comes from the
        // item's ID and not from the field check.
        const app::ExportOutcome exported = app::exportMod(row, loadModSettings(mods / "Plume").settings, ui);
        EXPECT_EQ(exported.result, app::ExportEnd::Failed);
        // Guards the dereference of the failure in the next check.
        ASSERT_TRUE(exported.failure);
        EXPECT_NE(exported.failure->reason.find("this row is the Workshop item 42"), std::string::npos)
            << exported.failure->reason;
        EXPECT_FALSE(fs::exists(root / "out" / "Plume"));
    }
    // The same row once its own folder is there (its item) renames as any mod.
    write(mods / "Plume" / "steam_metadata.ini", "[steamID]\r\nid=\"42\";\r\n");
    std::string own = "Plume";
    // The folder now holds ID 42, the same as the item passed in, so the rename goes through.
    EXPECT_TRUE(app::renameMod(mods, own, "Wren", ui, &item).renamed());
    EXPECT_EQ(read(mods / "mods.txt"), "Wren\r\n");
}

TEST_F(UseCasesTest, SaveReportsTheFileThatKeptItsOldContent) {
    namedMod("Plume");
    fs::remove(mods / "Plume" / "config.ini");
    fs::create_directories(mods / "Plume" / "config.ini");  // a folder in the file's place
    app::EditedMod plume{mods, "Plume", std::nullopt};
    const SaveOutcome saved = app::saveMod(plume, ModSettings{}, ui);
    EXPECT_FALSE(saved.ok());
    // The two files are written independently: one that fails does not hold back the other, but
    // the save as a whole is not ok.
    EXPECT_TRUE(saved.steamMetadataWritten);
    EXPECT_EQ(ui.steps, (Steps{"report Save Status | Cannot read config.ini, so it was not replaced. Your changes "
                               "are still in the editor."}));
}

TEST_F(UseCasesTest, SaveWithoutLeavingSaysOnTheStatusLineWhetherItSaved) {
    namedMod("Plume");
    ModSettings settings;
    // The character's name differs from the folder's on purpose: the status line below says
    // "Plume", while config.ini gets "Nova".
    settings.characterName = "Nova";
    app::EditedMod plume{mods, "Plume", std::nullopt};
    EXPECT_TRUE(app::saveWithoutLeaving(plume, settings, ui).ok());
    EXPECT_EQ(ui.steps, (Steps{"status Saved Plume"}));
    EXPECT_NE(read(mods / "Plume" / "config.ini").find("des_name_en=\"Nova\""), std::string::npos);

    ui = RecordingFrontEnd{};
    fs::remove(mods / "Plume" / "config.ini");
    fs::create_directories(mods / "Plume" / "config.ini");  // a folder in the file's place
    EXPECT_FALSE(app::saveWithoutLeaving(plume, settings, ui).ok());
    // A failure is told twice, in a box and on the status line, which leaves out the sentence
    // about the changes still in the editor.
    EXPECT_EQ(ui.steps, (Steps{"report Save Status | Cannot read config.ini, so it was not replaced. Your changes "
                               "are still in the editor.",
                               "status Not saved: Cannot read config.ini, so it was not replaced."}));
}

// Every import says on the status line what became of the file; one that
// failed leaves the mod's file as it was.
TEST_F(UseCasesTest, ImportSaysWhatBecameOfTheFile) {
    namedMod("Plume");
    // The eight-byte PNG signature and some filler. This is no complete image, yet it is accepted,
    // so the import does not decode the picture.
    const std::string png = "\x89PNG\r\n\x1a\n" + std::string(8, 'p');
    write(root / "My Walk.png", png);
    // Named like an image but holding text: the import goes by the content, not by the extension.
    write(root / "notes.png", "just text");
    fs::create_directories(root / "folder.png");
    write(mods / "Plume" / "walk.png", "old walk");
    fs::create_directories(mods / "Plume" / "frozen.png");  // a folder in the copy's place
    const std::string r = root.string();
    struct Case {
        const char* asset;
        const char* source;
        bool imported;
        // The cases cover a source that is missing, one of the wrong content for an image or a
        // sound, one that is a folder, and a target that cannot be replaced. Failures name the
        // source by its full path, a success by its file name alone.
        std::string status;
    } const cases[] = {
        {"walk.png", "My Walk.png", true, "Imported My Walk.png as walk.png"},
        {"dead.png", "gone.png", false, "dead.png not imported: " + r + "/gone.png does not exist"},
        {"dead.png", "notes.png", false, "dead.png not imported: " + r + "/notes.png is not a PNG image"},
        {"die.ogg", "notes.png", false, "die.ogg not imported: " + r + "/notes.png is not an Ogg sound"},
        {"dead.png", "folder.png", false, "dead.png not imported: " + r + "/folder.png is not a PNG image"},
        {"frozen.png", "My Walk.png", false,
         "frozen.png not imported: Could not copy " + r + "/My Walk.png to frozen.png: Is a directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        ui = RecordingFrontEnd{};
        app::EditedMod plume{mods, "Plume", std::nullopt};
        // The dereference needs a name that is in the asset table, so a new case must use a known
        // asset.
        const std::size_t asset = *findAssetByFileName(c.asset);
        EXPECT_EQ(app::importAsset(plume, asset, root / c.source, ui).imported(), c.imported);
        // One status line and nothing else: a failed import opens no box.
        EXPECT_EQ(ui.steps, (Steps{"status " + c.status}));
    }
    // The last case that targets walk.png succeeded, so the old content must be fully replaced.
    EXPECT_EQ(read(mods / "Plume" / "walk.png"), png);
    // A refused source must not leave an empty or partial file in the mod folder.
    EXPECT_FALSE(fs::exists(mods / "Plume" / "dead.png"));
    EXPECT_FALSE(fs::exists(mods / "Plume" / "die.ogg"));
    EXPECT_TRUE(fs::is_directory(mods / "Plume" / "frozen.png"));

    // A Workshop-only row whose folder cannot be made imports nothing, and says why.
    ui = RecordingFrontEnd{};
    // A plain file where the mods folder should be, so that no mod folder can be made below it.
    const fs::path blocked = root / "mods-in-a-file";
    write(blocked, "a file in the mods folder's place");
    app::EditedMod ghost{blocked, "Ghost", WorkshopItem{42, "Ghost", "Ghost", "", 0}};
    EXPECT_FALSE(app::importAsset(ghost, *findAssetByFileName("walk.png"), root / "My Walk.png", ui).imported());
    EXPECT_EQ(ui.steps,
              (Steps{"status walk.png not imported: Could not create the mod folder " + (blocked / "Ghost").string()}));
}

TEST_F(UseCasesTest, FilesImportedByTheirNamesAreCountedAndTheOthersNamed) {
    // The singular is used for exactly one file, and zero takes the plural. A part whose list is
    // empty is left out together with its label.
    EXPECT_EQ(app::importedFilesText(1, {}, {}), "Imported 1 file");
    EXPECT_EQ(app::importedFilesText(2, {"dead.png"}, {"readme.txt", "Dead.png"}),
              "Imported 2 files; not imported: dead.png; no asset is named: readme.txt, Dead.png");
    EXPECT_EQ(app::importedFilesText(0, {"a.ogg", "b.ogg"}, {}), "Imported 0 files; not imported: a.ogg, b.ogg");
}

// An opened Workshop-only row becomes a local mod at its first write,
// whichever command writes first, and only once.
TEST_F(UseCasesTest, EveryWriteMakesAnOpenedWorkshopOnlyRowLocalFirst) {
    write(mods / "mods.txt", "");
    write(root / "idle.png", "\x89PNG\r\n\x1a\n" + std::string(8, 'i'));
    // An ID above the 32-bit range, so the written and re-read value also shows that it is kept in
    // full.
    const WorkshopItem item{9876543210, "Ghost", "Ghost on Steam", "From the Workshop", 1};
    ModSettings settings;
    settings.characterName = "Nova";
    // The same title as the item's. The import is handed no settings, so its title can only come
    // from the item; with equal titles one expectation fits all three commands.
    settings.title = "Ghost on Steam";
    using Write = std::function<bool(app::EditedMod&)>;
    // Each command is wrapped to take the mod and return whether it succeeded, so the loop can run
    // the same checks on all of them.
    const std::pair<const char*, Write> writes[] = {
        {"save", [&](app::EditedMod& m) { return app::saveMod(m, settings, ui).ok(); }},
        {"Ctrl+S", [&](app::EditedMod& m) { return app::saveWithoutLeaving(m, settings, ui).ok(); }},
        {"import",
         [&](app::EditedMod& m) {
             return app::importAsset(m, *findAssetByFileName("idle.png"), root / "idle.png", ui).imported();
         }},
    };
    for (const auto& [what, writeMod] : writes) {
        SCOPED_TRACE(what);
        // Removes what the previous command made, so that each one starts with a row that has no
        // local folder.
        fs::remove_all(mods / "Ghost");
        write(mods / "mods.txt", "");
        app::EditedMod ghost{mods, "Ghost", item};
        EXPECT_TRUE(writeMod(ghost));
        // The write clears the item from the edited mod; that is how the next write knows the mod
        // is local.
        EXPECT_FALSE(ghost.workshopOnly.has_value());
        EXPECT_EQ(readWorkshopId(mods / "Ghost").id, item.id);
        EXPECT_EQ(readSteamMetadataText(mods / "Ghost" / "steam_metadata.ini", "steamData", "title"), "Ghost on Steam");
        // Listed under the row's name, once the folder exists.
        EXPECT_EQ(read(mods / "mods.txt"), "Ghost\r\n");
        // The second write finds a local mod: the ID stays, nothing is listed twice.
        EXPECT_TRUE(writeMod(ghost));
        EXPECT_EQ(readWorkshopId(mods / "Ghost").id, item.id);
        EXPECT_EQ(read(mods / "mods.txt"), "Ghost\r\n");
    }
}

}  // namespace
}  // namespace rookvale::testing
