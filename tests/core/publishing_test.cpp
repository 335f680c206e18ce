// The publishing use cases: upload, the Workshop step of a deletion and its
// report, the listing's merge, and the rules for names from the Workshop.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <sstream>

#include "app/use_cases.h"
#include "app/workshop_listing.h"
#include "tests/core/publishing_support.h"

namespace rookvale::testing {
namespace {

using namespace std::chrono_literals;

// ---- Merge of the Workshop items into the mod list ----------------------------

TEST(WorkshopMerge, MarksScannedRowsAndAppendsTheRestInSteamsOrder) {
    // Three kinds of scanned row: one with an item, one that failed to load but whose ID is known,
    // and one with ID 0, which means no item.
    std::vector<ModRow> rows = {
        {"Plume", "No", "Yes", "", "1111111111"},
        {"bad-name", "Loading failed", "Loading failed", std::string(kBadNameError), "2222222222"},
        {"Bare", "No", "Yes", "", "0"},
    };
    // Deliberately not in the rows' order, with the unmatched items first and third.
    const std::vector<WorkshopItem> items = {
        {3333333333, "Ghost"}, {1111111111, "Plume"}, {4444444444, "Undefined"}, {2222222222, "whatever"}};
    // Rows and items are matched by ID, not by name: 2222222222 is called "whatever" on Steam but
    // still marks the row "bad-name".
    mergeWorkshopItems(rows, 3, items);
    // Unmatched items follow the scanned rows in the order Steam gave them, and the row that
    // failed to load keeps its error.
    const std::vector<ModRow> expected = {
        {"Plume", "Yes", "Yes", "", "1111111111"},
        {"bad-name", "Yes", "Loading failed", std::string(kBadNameError), "2222222222"},
        {"Bare", "No", "Yes", "", "0"},
        {"Ghost", "Yes", "No", "", "3333333333"},
        {"Undefined", "Yes", "No", "", "4444444444"},
    };
    EXPECT_EQ(rows, expected);
}

TEST(WorkshopMerge, LooksOnlyAtTheScannedRows) {
    // Two equal rows, of which the call counts only the first as scanned.
    std::vector<ModRow> rows = {{"Plume", "No", "Yes", "", "5"}, {"Plume", "No", "Yes", "", "5"}};
    // Two items with one ID: the first scanned row is marked once; an item
    // never matches a row the merge appended.
    mergeWorkshopItems(rows, 1, {{5, "Plume"}, {6, "A"}, {6, "B"}});
    // Two rows to begin with and two appended: both items with ID 6 got a row of their own.
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].onSteam, "Yes");
    EXPECT_EQ(rows[1].onSteam, "No");  // beyond the scanned rows
    EXPECT_EQ(rows[2].name, "A");
    EXPECT_EQ(rows[3].name, "B");
}

// ---- Names from the Workshop ---------------------------------------------------

TEST(WorkshopNames, BecomeAFolderOrAModsTxtLineOnlyWhenTheyAreModNames) {
    // The name decides whether the item may become a folder or a line in mods.txt. The refusal
    // must be empty exactly when the name is usable.
    struct Case {
        const char* name;
        bool usable;
    };
    const Case cases[] = {
        {"../x", false}, {"a/b", false}, {"two\nlines", false}, {"Undefined", false},
        {"", false},     {"..", false},  {"Good_Name1", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isUsableWorkshopName(c.name), c.usable) << c.name;
        // "Yes" and then "No" make a row that is on Steam without a local copy, the kind this rule
        // is for.
        const ModRow workshopOnly{c.name, "Yes", "No", "", "1234567890"};
        // The second argument is the wording of the command that can still remove the item; the
        // front end supplies it and the refusal quotes it.
        const std::string refusal = workshopRowOpenRefusal(workshopOnly, "\"Delete Mod\"");
        EXPECT_EQ(refusal.empty(), c.usable) << c.name;
        if (!c.usable) EXPECT_NE(refusal.find("\"Delete Mod\" can still remove it"), std::string::npos) << refusal;
    }
    // A local row's name is the folder that exists: never refused here.
    EXPECT_EQ(workshopRowOpenRefusal({"Undefined", "Yes", "Yes", "", "1"}, "x"), "");
    // An item Steam gave no name is told apart from one with a bad name.
    EXPECT_NE(workshopRowOpenRefusal({"Undefined", "Yes", "No", "", "1"}, "x").find("Steam gave no mod name"),
              std::string::npos);
    // The opposite check: a bad name must not be reported as a missing one.
    EXPECT_EQ(workshopRowOpenRefusal({"a/b", "Yes", "No", "", "1"}, "x").find("Steam gave no mod name"),
              std::string::npos);
}

TEST(WorkshopNames, AdoptingAnItemCreatesTheFolderWithItsTextsAndKeepsItsIdThroughASave) {
    // The process ID in the path keeps test runs at the same time out of each other's folder.
    const fs::path folder = fs::temp_directory_path() / ("rookvale_adopt_" + std::to_string(::getpid())) / "Ghost";
    fs::remove_all(folder.parent_path());
    // The values are the item's ID, mod name, title, description and visibility. The ID is larger
    // than 32 bits can hold, so a narrower type on the way would change it.
    ASSERT_TRUE(adoptWorkshopItem(folder, {9876543210, "Ghost", "The \"Great\" Ghost", "Line one\r\nLine two", 2}));
    const fs::path metadata = folder / "steam_metadata.ini";
    EXPECT_EQ(readSteamMetadataText(metadata, "steamData", "title"), "The \"Great\" Ghost");
    // A line break inside the value comes back as the same two characters.
    EXPECT_EQ(readSteamMetadataText(metadata, "steamData", "description"), "Line one\r\nLine two");
    ModSettings settings;
    settings.title = "Mine";
    // The settings carry no ID, so the save has to take over the one already in the file.
    ASSERT_TRUE(saveModFiles(folder, settings).ok());
    EXPECT_EQ(readWorkshopId(folder).id, 9876543210u);
    // A folder that already has its file keeps it as it is.
    ASSERT_TRUE(adoptWorkshopItem(folder, {1, "Ghost"}));
    EXPECT_EQ(readWorkshopId(folder).id, 9876543210u);
    // A plain TEST has no fixture to clean up after it.
    fs::remove_all(folder.parent_path());
}

// ---- The report of "Delete Mod" -------------------------------------------------

TEST(DeleteReport, EachHalfIsToldInItsOwnWordsWhenOneWentWrong) {
    // One deletion and what is said of it. A localCode of 0 means the folder part succeeded, and
    // an id of 0 that the mod was never uploaded.
    struct Case {
        bool localCopy;
        std::uint32_t localCode;
        PublishedFileId_t id;
        WorkshopDeletion workshop;
        bool localOnly;
        std::string text;
        bool failed;
    };
    // The three values are whether Steam was running, the failure if there was one, and the status
    // line.
    const WorkshopDeletion deleted{true, std::nullopt, "Deleted mod successfully"};
    const WorkshopDeletion refused{true, Failure{0, "The Workshop item belongs to another Steam account."},
                                   "Deleting mod failed"};
    // By default Steam was not running, so the Workshop step did not take place.
    const WorkshopDeletion noSteam{};
    const std::string folderGone = "The mod folder was deleted.";
    const std::string folderStays = "The mod folder was not deleted: Directory not empty.";
    const std::string itemGone =
        "The Workshop item 1234567890 was deleted: it is gone from the Workshop for every "
        "subscriber.";
    // When there is something to explain, the text is the status, an empty line, the folder's half
    // and then the item's half. Without a second half to tell, just the status remains.
    const Case cases[] = {
        {true, 0, 1234567890, deleted, false, "Deleted mod successfully", false},
        {false, 0, 1234567890, deleted, false, "Deleted mod successfully", false},
        {true, 0, 1234567890, refused, false,
         "Deleting mod failed\n\n" + folderGone +
             "\nThe Workshop item 1234567890 was not deleted: The Workshop item belongs to another Steam account.",
         true},
        {true, 0, 0, refused, false, "Deleted mod successfully", false},  // a mod that was never uploaded
        {true, 0, 0, noSteam, false, "Deleted mod successfully", false},
        // Steam not running: the item stays on the Workshop, and the user is told.
        {true, 0, 1234567890, noSteam, false,
         "Deleting mod failed\n\n" + folderGone +
             "\nThe Workshop item 1234567890 was not deleted: Steam is not running.",
         true},
        // ... unless the user chose to keep it.
        {true, 0, 1234567890, noSteam, true,
         "Deleted mod successfully\n\n" + folderGone +
             "\nThe Workshop item 1234567890 was kept, as chosen: Steam is not running.",
         false},
        // A folder kept by a dot-file while the item went: both halves are said.
        {true, 145, 1234567890, deleted, false, "Deleting mod failed (error 145)\n\n" + folderStays + "\n" + itemGone,
         true},
        {true, 145, 0, deleted, false, "Deleting mod failed (error 145)\n\n" + folderStays, true},
    };
    for (const Case& c : cases) {
        // The code goes through systemFailure, so 145 shows up twice: as a number in the status
        // and as words in the folder's half.
        const DeleteReport report =
            deleteReport(c.localCopy, systemFailure(c.localCode), c.id, c.workshop, c.localOnly);
        EXPECT_EQ(report.text, c.text) << c.localCode << " " << c.id;
        // A refused Workshop step counts as a failure only if there was an item: with id 0 the
        // same refusal is ignored.
        EXPECT_EQ(report.failed, c.failed) << c.text;
    }
}

// ---- Texts Steam would refuse ---------------------------------------------------

TEST(SteamLimits, TitleDescriptionAndChangeNoteOverTheirLimitsAreNamed) {
    // First all three texts exactly at their limits, which is allowed, then two of them one byte
    // over.
    UploadRequest request;
    request.title = std::string(128, 't');
    request.description = std::string(8000, 'd');
    request.changeNotes = std::string(8000, 'c');
    EXPECT_TRUE(textsTooLongForSteam(request).empty());
    // The description stays at 8000 bytes, so it must be missing from the list that follows.
    request.title += 't';
    request.changeNotes += 'c';
    const auto tooLong = textsTooLongForSteam(request);
    ASSERT_EQ(tooLong.size(), 2u);
    // The fields are listed in the order title, change notes.
    EXPECT_EQ(tooLong[0].field, Field::Title);
    EXPECT_EQ(tooLong[0].mark, "Steam accepts at most 128 bytes of UTF-8 (an accented letter takes 2)");
    EXPECT_EQ(tooLong[1].field, Field::ChangeNotes);
    EXPECT_EQ(tooLong[1].mark, "Steam accepts at most 8000 bytes of UTF-8 (an accented letter takes 2)");
}

// Counting letters would let through titles that are too long, since an accented letter takes two
// bytes and the euro sign three.
TEST(SteamLimits, AreCountedInTheUtf8BytesSteamReceives) {
    struct Case {
        std::string title;
        bool refused;
    };
    // Pairs around the limit: 64 x 2 = 128 passes while 63 x 2 + 3 = 129 does not; 42 x 3 + 2 =
    // 128 passes while 43 x 3 = 129 does not.
    const Case cases[] = {
        {repeated("\u00E9", 100), true},         // 100 letters, 200 bytes in UTF-8
        {repeated("\u00E9", 64), false},         // 128 bytes
        {repeated("\u00E9", 63) + "abc", true},  // 66 letters, 129 bytes
        {repeated("\u20AC", 42) + "ab", false},  // the euro sign takes 3: 128 bytes
        {repeated("\u20AC", 43), true},          // 43 characters that fit Windows-1252: 129 bytes
        {std::string(128, 'a'), false},
    };
    for (const Case& c : cases) {
        UploadRequest request;
        request.title = c.title;
        EXPECT_EQ(textsTooLongForSteam(request).size(), c.refused ? 1u : 0u) << c.title.size();
    }
    UploadRequest request;
    // 4001 letters are 8002 bytes, two over the limit, although the letters alone would be well
    // within it.
    request.description = repeated("\u00E9", 4001);
    ASSERT_EQ(textsTooLongForSteam(request).size(), 1u);
    EXPECT_EQ(textsTooLongForSteam(request)[0].field, Field::SteamDescription);
}

// Only files are looked at here, so the fixture has a scratch folder but no Workshop service.
class PreviewLimits : public TempFolderTest {};

TEST_F(PreviewLimits, APreviewSteamRefusesIsMarkedBeforeAnythingIsCreated) {
    struct Case {
        std::size_t bytes;
        bool refused;
    };
    // Both sides of both limits: 15 and 16 bytes, 1048575 and 1048576 bytes. The lower limit is
    // itself accepted, the upper one is not.
    for (const Case c : {Case{15, true}, Case{16, false}, Case{1024 * 1024 - 1, false}, Case{1024 * 1024, true}}) {
        UploadRequest request;
        // A folder for each size, so that no case sees the preview of the one before.
        request.modFolder = root / ("m" + std::to_string(c.bytes));
        write(request.modFolder / "preview.png", std::string(c.bytes, 'p'));
        const auto marked = textsTooLongForSteam(request);
        ASSERT_EQ(marked.size(), c.refused ? 1u : 0u) << c.bytes;
        if (c.refused) {
            EXPECT_EQ(marked[0].field, Field::Asset);
            // Asset 0 is the preview; makeCompleteMod relies on the same position when it sizes
            // that file.
            EXPECT_EQ(marked[0].asset, 0u);
            EXPECT_EQ(marked[0].mark, "Steam accepts a preview image of 16 bytes to under 1 MB");
        }
    }
    // A missing preview is the upload check's to mark, not this one's.
    UploadRequest none;
    // This folder is not created, so the size of its preview cannot be read.
    none.modFolder = root / "none";
    EXPECT_TRUE(textsTooLongForSteam(none).empty());
}

// ---- Failure reasons fit the call ------------------------------------------------

TEST(FailureReasons, NameWhatTheFailedCallWasAbout) {
    using W = CGameManager::Waiting;
    // The same result means different things for different calls, so the reason is chosen by the
    // pair of call and result.
    struct Case {
        W call;
        EResult result;
        const char* reason;
    };
    // "Access denied" alone has three wordings of its own here, for creation, update and query,
    // and so does "limit exceeded": too many items on creation, a wrong preview size on
    // submission. Pairs without a wording fall back to Steam's name and number, and 42, which has
    // no name, to "error 42".
    const Case cases[] = {
        {W::Creation, k_EResultAccessDenied, "Steam did not allow this account to create a Workshop item."},
        {W::Creation, k_EResultLimitExceeded, "This Steam account has reached its limit of Workshop items."},
        {W::Creation, k_EResultFileNotFound, "Steam answered: File not found (9)."},
        {W::Update, k_EResultAccessDenied, "The Workshop item belongs to another Steam account."},
        {W::Submission, k_EResultLimitExceeded,
         "The preview image (preview.png) must hold at least 16 bytes and be smaller than 1 MB."},
        {W::Update, k_EResultFileNotFound, "The Workshop item no longer exists, or the mod folder was not found."},
        {W::Deletion, k_EResultFileNotFound, "The Workshop item no longer exists."},
        {W::Query, k_EResultAccessDenied, "Steam did not allow the query of your Workshop items."},
        {W::Query, k_EResultFail, "Steam answered: Failure (2)."},
        // Steam's result named in words, never a bare number.
        {W::Download, k_EResultAccessDenied, "Steam answered: Access denied (15)."},
        {W::Deletion, static_cast<EResult>(86), "Steam answered: Item deleted (86)."},
        {W::Query, static_cast<EResult>(42), "Steam answered: error 42."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(failureReasonText({c.call, WorkshopFailure::Kind::Result, c.result}), c.reason)
            << static_cast<int>(c.call) << " " << c.result;
    // A lost connection brings no result, so the kind alone selects the words.
    EXPECT_EQ(failureReasonText({W::Creation, WorkshopFailure::Kind::IoFailure}), "The connection to Steam was lost.");
}

TEST(FailureReasons, SayHowACallWasLostOrRefused) {
    using K = WorkshopFailure::Kind;
    // Some kinds carry a detail that goes into the sentence: the time waited, the item or the
    // setter. It is set after construction, since the constructor list holds only the call and the
    // kind.
    WorkshopFailure silence{WorkshopCall::Query, K::Silence};
    // Printed in seconds, so 500 ms becomes "0.5 s".
    silence.silence = std::chrono::milliseconds(500);
    WorkshopFailure notStarted{WorkshopCall::Update, K::UpdateNotStarted};
    notStarted.item = 42;
    WorkshopFailure setter{WorkshopCall::Update, K::SetterRefused};
    setter.setter = ItemSetter::Preview;
    // Each pair is a failure and its full sentence; the kinds without a detail are built in place.
    const std::pair<WorkshopFailure, std::string> cases[] = {
        {silence, "Steam stopped answering (nothing heard for 0.5 s)."},
        {{WorkshopCall::Deletion, K::Cancelled}, "The wait for Steam was ended: the window was closed."},
        {{WorkshopCall::Creation, K::Refused}, "Steam refused the request."},
        {notStarted, "Steam did not start an update of the Workshop item 42."},
        {setter, "Steam refused the item's preview image (preview.png); nothing was submitted."},
        {{WorkshopCall::Download, K::DownloadRefused}, "Steam refused to download the Workshop item."},
        {{WorkshopCall::Download, K::NoInstallFolder}, "Steam did not say where the Workshop item's files are."},
    };
    for (const auto& [failure, reason] : cases)
        EXPECT_EQ(failureReasonText(failure), reason) << static_cast<int>(failure.kind);
}

// ---- The upload command ----------------------------------------------------------

// A front end that answers as told and logs each step, and the mod it uploads.
class ScriptedUpload final : public app::FrontEnd {
public:
    // Loads the settings from the folder once, as an editor would. Files changed later do not
    // reach this object, which the blocked-save test relies on.
    ScriptedUpload(steam::Connection& steam, const fs::path& folder, bool modEdit)
        : steam_(steam),
          mod{folder.parent_path(), folder.filename().string(), std::nullopt},
          settings(loadModSettings(folder).settings) {
        // These texts replace the ones from the file. A test that wants the file's own texts must
        // assign settings again after construction.
        settings.title = "Rook title";
        settings.description = "Plays as a rook";
        settings.changeNotes = "notes";
        // False stands for a new mod, true for one opened for editing; uploadMod uses it to choose
        // between creating and updating.
        choices.modEdit = modEdit;
    }
    // A reference, so the connection has to outlive the object.
    steam::Connection& steam_;
    // The answer to each question except the one about publishing a new item.
    bool confirm = true;
    // One line for each call from uploadMod, in order, so that a test can compare the whole course
    // of an upload.
    std::vector<std::string> log;
    app::EditedMod mod;
    ModSettings settings;
    app::UploadChoices choices;
    std::optional<bool> asNew;  // the answer to publishing a new item; unset: not expected

    // Passes itself as the front end, which is how the steps end up in the log.
    app::UploadOutcome upload() { return app::uploadMod(steam_, mod, settings, choices, *this); }

    // The offer of a new item has its own answer, so a test can accept the upload and still
    // decline the offer.
    bool ask(app::Question question, std::string_view text) override {
        if (question == app::Question::PublishAsNewItem) {
            // Logged with its text, because tests look for the old ID and the reason in it.
            log.push_back("asNew? " + std::string(text));
            // An offer no test prepared for is declined, so it cannot create an item unnoticed;
            // the log still shows that it was made.
            return asNew.value_or(false);
        }
        // The ordinary upload question is logged without its text, so the expected logs need not
        // repeat it.
        log.push_back(question == app::Question::Upload ? "question" : "ask " + std::string(text));
        return confirm;
    }
    std::optional<fs::path> chooseExportFolder() override { return std::nullopt; }
    void setStatus(std::string_view text) override { log.push_back("status " + std::string(text)); }
    void report(const app::Report& report) override {
        log.push_back("box " + std::string(report.caption) + ": " + report.text);
    }
    // Only the verdict is logged; which fields are missing is read from the outcome's checks.
    void showChecks(const ValidationResult& checks) override {
        log.push_back(checks.hasErrors() ? "checks failed" : "checks");
    }
    void showSteamLimits(const std::vector<TooLongText>& fields) override {
        // The field appears as its enum number, and the tests build their expected line with the
        // same cast.
        for (const auto& t : fields) log.push_back("mark field " + std::to_string(static_cast<int>(t.field)));
    }
    void setEditorEnabled(bool enabled) override { log.push_back(enabled ? "enable" : "disable"); }
};

// Adds nothing of its own; it gives these tests their name and UploadOverSteam a base.
class Upload : public PublishingTest {};

// The log fixes the order: ask, check, announce, lock the editor, and at the end report "Ready"
// and unlock it.
TEST_F(Upload, RunsItsStepsInOrderAndCreatesThenUpdatesTheSameItem) {
    startService();
    const fs::path folder = makeCompleteMod(root / "mods", "Rook");
    ScriptedUpload first(steam(), folder, /*modEdit=*/false);
    const app::UploadOutcome created = first.upload();
    EXPECT_EQ(first.log, (std::vector<std::string>{"question", "checks", "status Uploading to Steam...Please wait...",
                                                   "disable", "status Ready", "enable"}));
    EXPECT_EQ(created.end, app::UploadEnd::Finished);
    EXPECT_TRUE(created.ok());
    // The editor's values were saved before the item was created.
    ASSERT_TRUE(created.saved && created.saved->ok());
    // ID 0 at the time of the save: the mod had no item yet, which is why one was created.
    EXPECT_EQ(created.saved->workshopId.id, 0u);
    EXPECT_TRUE(created.created);
    const PublishedFileId_t id = onlyItemId();
    ASSERT_GT(id, 0u);
    // Its notes went with the item, then were emptied for the next upload.
    EXPECT_EQ(storedItem(id)["change_notes"], nlohmann::json::array({"notes"}));
    // notesSaved is a second save, made after the upload to empty the notes. It is reported apart
    // from the first, which could fail independently.
    ASSERT_TRUE(created.notesSaved && created.notesSaved->ok());
    EXPECT_EQ(readSteamMetadataText(folder / "steam_metadata.ini", "steamData", "changeNotes"), "");

    // After an upload the window counts the mod as edited: the next one updates.
    ScriptedUpload second(steam(), folder, /*modEdit=*/true);
    const app::UploadOutcome updated = second.upload();
    EXPECT_TRUE(updated.ok());
    EXPECT_FALSE(updated.created);
    // Still the only item, so the second upload added none.
    EXPECT_EQ(onlyItemId(), id);
    EXPECT_EQ(storedItem(id)["change_notes"].size(), 2u);
}

// An update takes both: edit mode and a saved ID. In new-mod mode an ID already in the folder is
// not used, and in edit mode without an ID a new item is created.
TEST_F(Upload, ChoosesCreateOrUpdateByModeAndSavedId) {
    startService();
    struct Case {
        bool modEdit;
        bool withItem;
        bool creates;
    };
    for (const Case& c : {Case{false, true, true}, Case{true, true, false}, Case{true, false, true}}) {
        // The letters give each case its own folder: ModeNI, ModeEI and ModeE0.
        const fs::path folder =
            makeCompleteMod(root / "mods", std::string("Mode") + (c.modEdit ? "E" : "N") + (c.withItem ? "I" : "0"));
        PublishedFileId_t existing = 0;
        if (c.withItem) {
            // A first upload is the simplest way to give the folder a saved ID that exists in the
            // store.
            ScriptedUpload seed(steam(), folder, false);
            ASSERT_TRUE(seed.upload().ok());
            existing = readWorkshopId(folder).id;
        }
        ScriptedUpload upload(steam(), folder, c.modEdit);
        const app::UploadOutcome outcome = upload.upload();
        EXPECT_TRUE(outcome.ok());
        EXPECT_EQ(outcome.created, c.creates) << c.modEdit << c.withItem;
        // Only an update must keep the ID; where an item is created the folder gets a new one.
        if (!c.creates) EXPECT_EQ(readWorkshopId(folder).id, existing);
    }
}

// Four uploads stopped one step later each time. The closing checks cover them together: no item,
// no metadata file and an unchanged config.ini.
TEST_F(Upload, StopsBeforeSavingWhenNotConfirmedSteamAbsentFieldsMissingOrTextsTooLong) {
    const fs::path folder = makeCompleteMod(root / "mods", "Rook");
    const std::string configBefore = read(folder / "config.ini");

    ScriptedUpload no(steam(), folder, false);
    no.confirm = false;
    EXPECT_EQ(no.upload().end, app::UploadEnd::NotConfirmed);
    // Declining ends it at once: neither the checks nor a status follow.
    EXPECT_EQ(no.log, std::vector<std::string>{"question"});

    // Steam is tested before the fields: missing fields are not even looked at.
    ScriptedUpload absent(steam(), folder, false);
    absent.settings.characterName.clear();
    EXPECT_EQ(absent.upload().end, app::UploadEnd::SteamNotRunning);
    // No line about checks, although the name was cleared: the upload ended before looking at it.
    EXPECT_EQ(absent.log,
              (std::vector<std::string>{"question", "status Cannot upload, make sure Steam client is running.",
                                        "box Upload Status: Cannot upload, make sure Steam client is running."}));

    startService();
    ScriptedUpload missing(steam(), folder, false);
    missing.settings.characterName.clear();
    const app::UploadOutcome missed = missing.upload();
    EXPECT_EQ(missed.end, app::UploadEnd::MissingFields);
    // Code 0 because no system call failed; only the reason has something to tell.
    EXPECT_EQ(missed.failure, (Failure{0, "Please fill out all the required fields"}));
    EXPECT_TRUE(missed.checks.hasErrors());
    EXPECT_EQ(missing.log,
              (std::vector<std::string>{"question", "checks failed", "status Please fill out all the required fields",
                                        "box Missing required fields: Please fill out all the required "
                                        "fields"}));

    ScriptedUpload tooLong(steam(), folder, false);
    // One byte over the limit of 8000.
    tooLong.settings.description = std::string(8001, 'd');
    EXPECT_EQ(tooLong.upload().end, app::UploadEnd::TextsTooLong);
    // The ordinary checks pass first; then the field is marked, and no "disable" follows because
    // the upload never began.
    EXPECT_EQ(tooLong.log,
              (std::vector<std::string>{
                  "question", "checks", "mark field " + std::to_string(static_cast<int>(Field::SteamDescription)),
                  "status Please correct the marked fields: Steam does not accept them",
                  "box Upload Status: Please correct the marked fields: Steam does not accept them"}));

    EXPECT_TRUE(store()["items"].empty());
    EXPECT_FALSE(fs::exists(folder / "steam_metadata.ini"));
    EXPECT_EQ(read(folder / "config.ini"), configBefore);
}

// The save comes before all calls that change the Workshop, so a failed one must leave the store
// exactly as it was.
TEST_F(Upload, AFailedSaveStopsBeforeAnythingIsCreatedOrSubmitted) {
    startService();
    struct Case {
        const char* blocked;  // a folder in place of this file: it can be neither read nor written
        bool withItem;
    };
    // A blocked config.ini matters as much as a blocked ID file: the mod's own files have to be
    // saved too before it is sent.
    for (const Case& c :
         {Case{"steam_metadata.ini", false}, Case{"steam_metadata.ini", true}, Case{"config.ini", true}}) {
        const fs::path folder = makeCompleteMod(root / "mods", std::string("Blocked") + (c.withItem ? "I" : "N"));
        if (c.withItem) {
            ScriptedUpload seed(steam(), folder, false);
            ASSERT_TRUE(seed.upload().ok());
        }
        // Taken after the seed upload, so its item and note are part of what must not change.
        const nlohmann::json before = store()["items"];
        // The editor holds the mod's values from before.
        ScriptedUpload upload(steam(), folder, /*modEdit=*/true);
        // Comes after the construction above, which still has to read the settings. remove_all
        // also works where the file does not exist.
        fs::remove_all(folder / c.blocked);
        fs::create_directories(folder / c.blocked);

        const app::UploadOutcome outcome = upload.upload();
        EXPECT_EQ(outcome.end, app::UploadEnd::SaveFailed) << c.blocked;
        EXPECT_FALSE(outcome.ok());
        ASSERT_TRUE(outcome.failure);
        EXPECT_NE(outcome.failure->reason.find(c.blocked), std::string::npos) << outcome.failure->reason;
        ASSERT_GE(upload.log.size(), 2u);
        // The next to last line holds the reason; the last one unlocks the editor, which must
        // happen after a failure as well.
        EXPECT_TRUE(upload.log[upload.log.size() - 2].starts_with("status Not uploaded: "))
            << upload.log[upload.log.size() - 2];
        EXPECT_EQ(upload.log.back(), "enable");
        // No second item, and the existing one got no new change note.
        EXPECT_EQ(store()["items"], before) << c.blocked;
        // Two of the cases use the name BlockedI, so the folder must be gone before the next one.
        fs::remove_all(folder);
    }
}

// The choice is a position in a list, not Steam's own value: 2 means public here, while the store
// keeps public as 0. -1 stands for no choice.
TEST_F(Upload, AnExistingItemKeepsItsVisibilityUnlessOneIsChosen) {
    startService();
    const fs::path folder = makeCompleteMod(root / "mods", "Rook");
    ScriptedUpload first(steam(), folder, false);
    first.choices.visibility = 2;  // public
    ASSERT_TRUE(first.upload().ok());
    const PublishedFileId_t id = onlyItemId();
    // Checks the starting point; without it a later "still public" would prove nothing.
    EXPECT_EQ(storedItem(id)["visibility"], k_ERemoteStoragePublishedFileVisibilityPublic);

    ScriptedUpload keep(steam(), folder, true);
    keep.choices.visibility = -1;
    ASSERT_TRUE(keep.upload().ok());
    EXPECT_EQ(storedItem(id)["visibility"], k_ERemoteStoragePublishedFileVisibilityPublic);

    // A new item with nothing chosen is hidden.
    const fs::path other = makeCompleteMod(root / "mods", "Other");
    ScriptedUpload fresh(steam(), other, false);
    fresh.choices.visibility = -1;
    ASSERT_TRUE(fresh.upload().ok());
    // The same -1 that keeps an existing item's visibility makes a new item hidden.
    EXPECT_EQ(storedItem(readWorkshopId(other).id)["visibility"], k_ERemoteStoragePublishedFileVisibilityPrivate);
}

// Real Steam keeps an item's texts in UTF-8, steam_metadata.ini in
// Windows-1252 with "?" for what it lacks: a mod reopened after its first
// upload holds its texts narrowed, and no later upload may put the "?"s on
// the item's page.
class UploadOverSteam : public Upload {
protected:
    // Selects the library for the whole fixture. GoogleTest does not run the tests of Upload again
    // for a derived fixture, so only those below use it.
    BackEnd backEnd() const override { return BackEnd::Steam021; }

    // The texts the fake Steam was given by `setter`, in order.
    std::vector<std::string> textsSet(std::string_view setter) {
        std::vector<std::string> texts;
        // Reads the whole log again at each call, so the result covers all calls since the log
        // began and not just the last upload.
        std::istringstream lines(read(steamLog()));
        // The bracket is part of the prefix, so a longer function name that starts alike does not
        // match.
        const std::string head = "SteamAPI_ISteamUGC_" + std::string(setter) + "(";
        for (std::string line; std::getline(lines, line);) {
            // The text starts after the first quote, and the line ends with a quote and a bracket.
            // In f(7, "ab") the quote is at 5 and the length 10, so 10 - 5 - 3 = 2 characters are
            // taken: ab.
            const std::size_t quote = line.find('"');
            if (line.starts_with(head) && quote != std::string::npos)
                texts.push_back(line.substr(quote + 1, line.size() - quote - 3));
        }
        return texts;
    }
    std::string lastTitleSent() {
        const auto titles = textsSet("SetItemTitle");
        // With nothing sent the result is an empty text, so a comparison fails cleanly where
        // back() on an empty list would be undefined.
        return titles.empty() ? std::string() : titles.back();
    }

    // Of the special characters here only "ó" exists in Windows-1252. In the narrowed form each
    // other one becomes a single "?", also those of three or four bytes.
    static constexpr const char* kTitle = "Zażółć gęślą 中 🙂";
    static constexpr const char* kNarrowedTitle = "Za?ó?? g??l? ? ?";
    // Here "é" and "ó" survive the narrowing, so the two forms still share most of their letters.
    static constexpr const char* kDescription = "Łódź, café ✓";
    static constexpr const char* kNarrowedDescription = "?ód?, café ?";

    // A mod whose first upload sent kTitle and kDescription; its item's ID.
    PublishedFileId_t publishedWithWideTexts(const fs::path& folder) {
        ScriptedUpload first(steam(), folder, /*modEdit=*/false);
        first.settings.title = kTitle;
        first.settings.description = kDescription;
        // EXPECT and not ASSERT, because ASSERT can be used only in functions that return nothing.
        // Callers check the returned ID instead.
        EXPECT_TRUE(first.upload().ok());
        EXPECT_EQ(lastTitleSent(), kTitle);
        // The file keeps them narrowed, as it always has.
        const ModSettings kept = loadModSettings(folder).settings;
        // The tests below depend on the loss having happened: if the file kept the title whole,
        // they would pass without testing anything.
        EXPECT_EQ(kept.title, kNarrowedTitle);
        EXPECT_EQ(kept.description, kNarrowedDescription);
        return onlyItemId();
    }
};

// Three uploads after the first: texts taken from the listing, texts taken from the file, and a
// real edit. Only the edited title may replace what the Workshop has.
TEST_F(UploadOverSteam, AReopenedModShowsAndSendsTheWorkshopsTextsNotTheirNarrowing) {
    startService();
    const fs::path folder = makeCompleteMod(root / "mods", "Rook");
    const PublishedFileId_t id = publishedWithWideTexts(folder);
    ASSERT_GT(id, 0u);
    // Taken after the first upload, so it already holds the item's ID and the emptied notes.
    const std::string fileBefore = read(folder / "steam_metadata.ini");

    // "Edit Mod" with the listing at hand, as the window opens it.
    QuietFrontEnd quiet;
    const WorkshopListing listing = listWorkshopItems(steam(), quiet, WaitOptions{});
    // Points to one of the listing's items, so the listing has to stay alive until openMod has
    // used it.
    const WorkshopItem* listed = findWorkshopItem(listing.items, id);
    ASSERT_TRUE(listed);
    ASSERT_EQ(listed->title, kTitle);
    // Given the listed item, openMod puts the Workshop's texts in place of the narrowed ones from
    // the file.
    const app::OpenOutcome opened = app::openMod(root / "mods", "Rook", quiet, listed);
    EXPECT_EQ(opened.loaded.settings.title, kTitle);
    EXPECT_EQ(opened.loaded.settings.description, kDescription);

    ScriptedUpload again(steam(), folder, /*modEdit=*/true);
    // Replaces the constructor's "Rook title" and notes; otherwise those would be sent and the
    // file would change.
    again.settings = opened.loaded.settings;
    ASSERT_TRUE(again.upload().ok());
    EXPECT_EQ(lastTitleSent(), kTitle);
    EXPECT_EQ(textsSet("SetItemDescription").back(), kDescription);
    // The file's bytes stay what they were.
    EXPECT_EQ(read(folder / "steam_metadata.ini"), fileBefore);

    // Without a listing (rookvale-mods upload): the files' texts, which the
    // upload checks against the item's own.
    ScriptedUpload plain(steam(), folder, /*modEdit=*/true);
    // These are the narrowed texts, question marks included, as a run without the listing would
    // have them.
    plain.settings = loadModSettings(folder).settings;
    ASSERT_TRUE(plain.upload().ok());
    EXPECT_EQ(lastTitleSent(), kTitle);
    EXPECT_EQ(textsSet("SetItemDescription").back(), kDescription);

    // A text that is no narrowing of the Workshop's is an edit, sent as it is.
    ScriptedUpload edited(steam(), folder, /*modEdit=*/true);
    // It contains a "?" too, but narrowing kTitle does not give this text, so it counts as the
    // user's own.
    edited.settings.title = "Rook? Zażółć";
    // Each text is judged by itself: the title is sent as edited, while this one is recognised as
    // narrowed and the full description goes out.
    edited.settings.description = kNarrowedDescription;
    ASSERT_TRUE(edited.upload().ok());
    EXPECT_EQ(lastTitleSent(), "Rook? Zażółć");
    EXPECT_EQ(textsSet("SetItemDescription").back(), kDescription);
}

// With the query failing, the upload cannot compare its texts with the item's. It must leave out
// the doubtful one and not fail as a whole.
TEST_F(UploadOverSteam, ATextThatCannotBeCheckedLeavesTheWorkshopsAsItIs) {
    startService();
    const fs::path folder = makeCompleteMod(root / "mods", "Rook");
    const PublishedFileId_t id = publishedWithWideTexts(folder);
    ASSERT_GT(id, 0u);
    // The number of calls is compared, since the last title would look the same whether it was
    // sent again or not.
    const std::size_t titlesBefore = textsSet("SetItemTitle").size();
    // The item's texts cannot be read: the query fails.
    restartService({"--fail", "query"});
    ScriptedUpload plain(steam(), folder, /*modEdit=*/true);
    plain.settings = loadModSettings(folder).settings;
    // Without a "?" the text cannot be a narrowed one, so it needs no comparison and can be sent.
    plain.settings.description = "Plain words";
    const app::UploadOutcome outcome = plain.upload();
    EXPECT_TRUE(outcome.ok()) << outcome.failure.value_or(Failure{}).reason;
    // The title, which may be the Workshop's narrowed, is not set; the
    // description, which cannot be, is.
    EXPECT_EQ(textsSet("SetItemTitle").size(), titlesBefore);
    EXPECT_EQ(textsSet("SetItemDescription").back(), "Plain words");
    // Two notes: the submission took place although the title was left out.
    EXPECT_EQ(storedItem(id)["change_notes"].size(), 2u);
}

// When the saved ID leads nowhere, the user is asked whether to publish a new item. Accepting
// creates one and saves its ID; declining leaves the old ID in the folder.
TEST_F(Upload, AModWhoseItemIsGoneOrAnothersIsOfferedANewItem) {
    startService();
    struct Case {
        const char* name;
        bool otherAccount;  // else the item was deleted
        bool answer;
    };
    for (const Case& c : {Case{"GoneYes", false, true}, Case{"GoneNo", false, false}, Case{"OtherYes", true, true}}) {
        const fs::path folder = makeCompleteMod(root / "mods", c.name);
        ScriptedUpload seed(steam(), folder, false);
        ASSERT_TRUE(seed.upload().ok());
        const PublishedFileId_t old = readWorkshopId(folder).id;
        if (c.otherAccount) {
            // The store is kept, so the item still exists but now belongs to an account other than
            // the one in use.
            restartService({"--account", "424242"});
        } else {
            // Deleted directly in the store; the folder keeps the ID and the upload has to find
            // out for itself.
            ASSERT_EQ(deleteItem(old), k_EResultOK);
        }

        ScriptedUpload again(steam(), folder, true);
        again.asNew = c.answer;
        const app::UploadOutcome outcome = again.upload();
        const auto asked = std::find_if(again.log.begin(), again.log.end(),
                                        [](const std::string& line) { return line.starts_with("asNew? "); });
        // Must hold before the line is read: with no offer in the log there would be nothing to
        // point to.
        ASSERT_NE(asked, again.log.end()) << c.name;
        // The offer names the old item, so the user knows which one is being given up.
        EXPECT_NE(asked->find(std::to_string(old)), std::string::npos) << *asked;
        EXPECT_NE(asked->find(c.otherAccount ? "belongs to another Steam account" : "no longer exists"),
                  std::string::npos)
            << *asked;
        EXPECT_EQ(outcome.ok(), c.answer) << c.name;
        EXPECT_EQ(outcome.newItemDeclined, !c.answer);
        const PublishedFileId_t now = readWorkshopId(folder).id;
        if (c.answer) {
            EXPECT_TRUE(outcome.created);
            EXPECT_NE(now, old);
            // Shows that the new item was also submitted, not merely created.
            EXPECT_EQ(storedItem(now)["ready"], true);
        } else {
            EXPECT_EQ(now, old);
        }
        // Back to the usual account, so the order of the cases does not matter.
        if (c.otherAccount) restartService();
    }
}

// Only a missing item or one of another account can be cured by a new one. After any other refusal
// an offer would lead to a needless duplicate.
TEST_F(Upload, ARefusedUpdateForOtherReasonsOffersNothing) {
    startService();
    const fs::path folder = makeCompleteMod(root / "mods", "Rook");
    ScriptedUpload seed(steam(), folder, false);
    ASSERT_TRUE(seed.upload().ok());
    // Result 2 is Steam's general failure and says nothing against the item itself.
    restartService({"--fail", "submit=2"});
    ScriptedUpload again(steam(), folder, true);
    const app::UploadOutcome outcome = again.upload();
    EXPECT_FALSE(outcome.ok());
    EXPECT_FALSE(outcome.created);
    // asNew is unset, so an offer would be declined and the result would look the same; only the
    // log can show that none was made.
    for (const std::string& line : again.log) EXPECT_FALSE(line.starts_with("asNew? ")) << line;
}

TEST_F(Upload, TheLegalAgreementIsPassedOnToTheFrontEnd) {
    startService({"--legal-agreement"});
    const fs::path folder = makeCompleteMod(root / "mods", "Rook");
    ScriptedUpload upload(steam(), folder, false);
    const app::UploadOutcome outcome = upload.upload();
    EXPECT_TRUE(outcome.ok());
    // Reported beside a successful outcome: the upload counts as done, and the front end has to
    // pass the notice on.
    EXPECT_TRUE(outcome.legalAgreementNeeded);
    // The same store without the switch, so the next upload updates the item and its outcome must
    // no longer carry the notice.
    restartService();
    ScriptedUpload again(steam(), folder, true);
    EXPECT_FALSE(again.upload().legalAgreementNeeded);
}

// ---- The listing --------------------------------------------------------------

class Listing : public PublishingTest {};

// With 50 items to a page, 52 need a second query. A listing that stopped after the first would
// return 50.
TEST_F(Listing, ReadsEveryPageAndTheItemsTextsAndVisibility) {
    startService();
    // 52 items: more than one page of 50.
    const std::string longDescription(300, 'd');
    PublishedFileId_t first = 0;
    for (int i = 0; i < 52; ++i) {
        const PublishedFileId_t id = createItem();
        // Kept so that the item can be looked up by ID, whatever order the listing comes in.
        if (i == 0) first = id;
        ItemUpdate update = fullUpdate("Item" + std::to_string(i));
        // Only the first item gets distinct values, so texts or visibility mixed up between items
        // would show.
        update.description = i == 0 ? longDescription : "short";
        update.visibility = i == 0 ? k_ERemoteStoragePublishedFileVisibilityFriendsOnly
                                   : k_ERemoteStoragePublishedFileVisibilityPrivate;
        // An item that was not submitted has none of these texts, so the test stops at the first
        // failure and names its number.
        ASSERT_EQ(submit(id, update), k_EResultOK) << i;
    }
    WaitFrontEnd quiet;
    const WorkshopListing listing = listWorkshopItems(steam(), quiet, WaitOptions{});
    EXPECT_FALSE(listing.queryFailure);
    ASSERT_EQ(listing.items.size(), 52u);
    const WorkshopItem* oldest = findWorkshopItem(listing.items, first);
    ASSERT_NE(oldest, nullptr);
    EXPECT_EQ(oldest->title, "Item0");
    EXPECT_EQ(oldest->description, longDescription);  // whole, not its first 255 bytes
    EXPECT_EQ(oldest->visibility, 1);                 // "Friends only"
}

// An empty list and a failed query must stay distinguishable, or the user's items would seem to be
// gone.
TEST_F(Listing, AFailedRefusedOrSilentQueryIsReportedNotTakenForNoItems) {
    struct Case {
        std::vector<std::string> switches;
        const char* reason;
    };
    const Case cases[] = {
        {{"--fail", "query=15"}, "Steam did not allow the query of your Workshop items."},
        {{"--refuse", "query"}, "Steam refused the request."},
        {{"--silent", "query"}, "Steam stopped answering (nothing heard for 0.3 s)."},
    };
    startService();
    for (const Case& c : cases) {
        restartService(c.switches);
        WaitFrontEnd quiet;
        WaitOptions options;
        // Matters only for the silent case, where it ends the wait and appears in the reason as
        // 0.3 s.
        options.silenceBound = 300ms;
        const WorkshopListing listing = listWorkshopItems(steam(), quiet, options);
        // Steam is there, only the query failed: this sets the case apart from a Steam that is not
        // running.
        EXPECT_TRUE(listing.steamRunning);
        ASSERT_TRUE(listing.queryFailure) << c.reason;
        EXPECT_EQ(listing.queryFailure->reason, c.reason);
    }
    restartService();
    WaitFrontEnd quiet;
    // The failure belongs to one query: after a restart the same connection lists without one.
    EXPECT_FALSE(listWorkshopItems(steam(), quiet, WaitOptions{}).queryFailure);
}

TEST_F(Upload, ANewItemWhoseIdCannotBeWrittenIsNoSuccessAndTheNextUploadUpdatesIt) {
    // The fake library puts a folder in place of steam_metadata.ini once the
    // item is created, so that the ID cannot be written.
    useBackEnd(BackEnd::Steam021);
    startService();
    const fs::path folder = makeCompleteMod(root / "mods", "Rook");
    const fs::path file = folder / "steam_metadata.ini";
    ::setenv("ROOKVALE_FAKE_STEAM_BLOCK_AFTER_CREATE", file.c_str(), 1);
    // Creation succeeds, then the write of the ID meets the folder put in its place.
    ScriptedUpload first(steam(), folder, /*modEdit=*/false);
    const app::UploadOutcome lost = first.upload();
    ::unsetenv("ROOKVALE_FAKE_STEAM_BLOCK_AFTER_CREATE");
    const PublishedFileId_t id = onlyItemId();
    ASSERT_GT(id, 0u);
    // The upload ran to its end, so end is Finished; ok is what tells that something went wrong. A
    // front end must look at both.
    EXPECT_EQ(lost.end, app::UploadEnd::Finished);
    EXPECT_FALSE(lost.ok());
    EXPECT_EQ(lost.statusText, "Uploaded mod to Steam, but its Workshop item ID was not saved");
    // Handed out so that the caller can keep it: the folder does not know the item.
    EXPECT_EQ(lost.unsavedItemId, id);
    ASSERT_TRUE(lost.failure);
    EXPECT_NE(lost.failure->code, 0u);  // the system's code of the write
    EXPECT_NE(lost.failure->reason.find(std::to_string(id)), std::string::npos) << lost.failure->reason;
    EXPECT_NE(lost.failure->reason.find(file.string()), std::string::npos) << lost.failure->reason;

    // The front end keeps the ID: once the file can be written, the next
    // upload writes it and updates that item instead of creating another.
    fs::remove_all(file);
    ScriptedUpload second(steam(), folder, /*modEdit=*/true);
    // Without this the upload would find no ID in the folder and create a second item.
    second.choices.keptItemId = lost.unsavedItemId;
    const app::UploadOutcome updated = second.upload();
    EXPECT_TRUE(updated.ok()) << updated.failure.value_or(Failure{}).reason;
    EXPECT_FALSE(updated.created);
    // Back to 0, as the ID is now stored in the file.
    EXPECT_EQ(updated.unsavedItemId, 0u);
    EXPECT_EQ(onlyItemId(), id);
    EXPECT_EQ(readWorkshopId(folder).id, id);
    // One note from each upload: the first one was submitted too, even though its ID could not be
    // saved.
    EXPECT_EQ(storedItem(id)["change_notes"].size(), 2u);
}

// Tried for seven setters, both on a new item and on an update of it. The reason has to name the
// field, and no submission may follow.
TEST_F(Upload, ASetterSteamRefusesEndsTheUpdateBeforeTheSubmissionAndNamesTheField) {
    useBackEnd(BackEnd::Steam021);
    startService();
    struct Case {
        const char* setter;
        const char* field;  // named in the reason
    };
    // The first text is the setter made to fail, the second the word its reason must contain.
    const Case cases[] = {
        {"SetItemTitle", "title"},       {"SetItemDescription", "description"},
        {"SetItemMetadata", "metadata"}, {"SetItemVisibility", "visibility"},
        {"SetItemTags", "tag"},          {"SetItemContent", "content"},
        {"SetItemPreview", "preview"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setter);
        const fs::path folder = makeCompleteMod(root / "mods", std::string("R") + c.setter);
        ::setenv("ROOKVALE_FAKE_STEAM_REFUSE", c.setter, 1);
        // Emptied for each case, so that the search for a submission covers just this setter's two
        // uploads.
        fs::remove(steamLog());
        // The first pass creates the item, the second runs in edit mode and finds its ID in the
        // folder.
        for (const bool update : {false, true}) {
            ScriptedUpload upload(steam(), folder, /*modEdit=*/update);
            // Chosen on both passes: an update without a choice keeps the item's visibility and
            // would not have to call that setter.
            upload.choices.visibility = 2;
            const app::UploadOutcome outcome = upload.upload();
            EXPECT_EQ(outcome.end, app::UploadEnd::Finished);
            EXPECT_FALSE(outcome.ok());
            // The item counts as created even though the upload failed, because its ID was saved
            // before the setters ran.
            EXPECT_EQ(outcome.created, !update);
            EXPECT_EQ(outcome.statusText, "Uploading mod to Steam failed");
            ASSERT_TRUE(outcome.failure);
            EXPECT_NE(outcome.failure->reason.find(std::string("refused the item's ") + c.field), std::string::npos)
                << outcome.failure->reason;
        }
        // Nothing was submitted, but the item that was created is the mod's:
        // the second upload updated it rather than creating another.
        const std::string calls = read(steamLog());
        EXPECT_EQ(calls.find("SubmitItemUpdate"), std::string::npos) << calls;
        const PublishedFileId_t id = readWorkshopId(folder).id;
        ASSERT_GT(id, 0u);
        EXPECT_EQ(storedItem(id)["ready"], false);
        // Each case adds exactly one item, so the count is the position in the array plus one. c
        // must be a reference for this: a copy has no place in the array.
        EXPECT_EQ(store()["items"].size(), static_cast<std::size_t>(&c - cases + 1));
    }
}

// Covers just the Workshop half of a deletion: the mod folder is not involved and remains.
TEST_F(Upload, WorkshopStepOfADeletionRemovesTheItem) {
    startService();
    const fs::path folder = makeCompleteMod(root / "mods", "Rook");
    ScriptedUpload upload(steam(), folder, false);
    ASSERT_TRUE(upload.upload().ok());
    const PublishedFileId_t id = onlyItemId();

    WaitFrontEnd quiet;
    const WorkshopDeletion deleted = deleteFromWorkshop(steam(), id, quiet, WaitOptions{});
    EXPECT_TRUE(deleted.steamRunning);
    EXPECT_TRUE(deleted.ok());
    EXPECT_FALSE(deleted.failure);
    EXPECT_TRUE(store()["items"].empty());
    // The ID is no longer in the store, so repeating the step is a failure with its own reason and
    // not a silent success.
    const WorkshopDeletion again = deleteFromWorkshop(steam(), id, quiet, WaitOptions{});
    EXPECT_FALSE(again.ok());
    EXPECT_EQ(again.statusMessage, "Deleting mod failed");
    EXPECT_EQ(again.failure, (Failure{0, "The Workshop item no longer exists."}));
}

}  // namespace
}  // namespace rookvale::testing
