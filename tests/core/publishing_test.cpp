// The publishing use cases: upload, the Workshop step of a deletion and its
// report, the listing's merge, and the rules for names from the Workshop.
#include <gtest/gtest.h>

#include "app/workshop_listing.h"
#include "tests/core/publishing_support.h"

namespace rookvale::testing {
namespace {

using namespace std::chrono_literals;

// ---- Merge of the Workshop items into the mod list ----------------------------

TEST(WorkshopMerge, MarksScannedRowsAndAppendsTheRestInSteamsOrder) {
    std::vector<ModRow> rows = {
        {"Plume", "No", "Yes", "", "1111111111"},
        {"bad-name", "Loading failed", "Loading failed", std::string(kBadNameError), "2222222222"},
        {"Bare", "No", "Yes", "", "0"},
    };
    const std::vector<WorkshopItem> items = {
        {3333333333, "Ghost"}, {1111111111, "Plume"}, {4444444444, "Undefined"}, {2222222222, "whatever"}};
    mergeWorkshopItems(rows, 3, items);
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
    std::vector<ModRow> rows = {{"Plume", "No", "Yes", "", "5"}, {"Plume", "No", "Yes", "", "5"}};
    // Two items with one ID: the first scanned row is marked once; an item
    // never matches a row the merge appended.
    mergeWorkshopItems(rows, 1, {{5, "Plume"}, {6, "A"}, {6, "B"}});
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].onSteam, "Yes");
    EXPECT_EQ(rows[1].onSteam, "No");  // beyond the scanned rows
    EXPECT_EQ(rows[2].name, "A");
    EXPECT_EQ(rows[3].name, "B");
}

// ---- Names from the Workshop ---------------------------------------------------

TEST(WorkshopNames, BecomeAFolderOrAModsTxtLineOnlyWhenTheyAreModNames) {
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
        const ModRow workshopOnly{c.name, "Yes", "No", "", "1234567890"};
        EXPECT_EQ(workshopRowOpenRefusal(workshopOnly).empty(), c.usable) << c.name;
    }
    // A local row's name is the folder that exists: never refused here.
    EXPECT_EQ(workshopRowOpenRefusal({"Undefined", "Yes", "Yes", "", "1"}), "");
}

TEST(WorkshopNames, AdoptingAnItemCreatesTheFolderAndKeepsItsIdThroughASave) {
    const fs::path folder = fs::temp_directory_path() / ("rookvale_adopt_" + std::to_string(::getpid())) / "Ghost";
    fs::remove_all(folder.parent_path());
    ASSERT_TRUE(adoptWorkshopItem(folder, 9876543210));
    ModSettings settings;
    settings.title = "Mine";
    ASSERT_TRUE(saveModFiles(folder, settings).ok());
    EXPECT_EQ(readWorkshopId(folder).id, 9876543210u);
    // A folder that already has its file keeps it as it is.
    ASSERT_TRUE(adoptWorkshopItem(folder, 1));
    EXPECT_EQ(readWorkshopId(folder).id, 9876543210u);
    fs::remove_all(folder.parent_path());
}

// ---- The report of "Delete Mod" -------------------------------------------------

TEST(DeleteReport, ARefusedWorkshopDeletionOfAnItemIsAFailure) {
    struct Case {
        std::int32_t localCode;
        PublishedFileId_t id;
        WorkshopDeletion workshop;
        std::string text;
        std::string details;
    };
    const WorkshopDeletion deleted{true, true, "Deleted mod successfully", ""};
    const WorkshopDeletion refused{true, false, "Deleting mod failed",
                                   "The Workshop item belongs to another Steam account."};
    const WorkshopDeletion noSteam{};
    const Case cases[] = {
        {0, 1234567890, deleted, "Deleted mod successfully", ""},
        {0, 1234567890, refused, "Deleting mod failed", "The Workshop item belongs to another Steam account."},
        {0, 0, refused, "Deleted mod successfully", ""},           // a mod that was never uploaded
        {0, 1234567890, noSteam, "Deleted mod successfully", ""},  // Steam not running: the local half only
        {145, 1234567890, deleted, "Deleting mod failed (error 145)", ""},
    };
    for (const Case& c : cases) {
        const DeleteReport report = deleteReport(c.localCode, c.id, c.workshop);
        EXPECT_EQ(report.text, c.text) << c.localCode << " " << c.id;
        EXPECT_EQ(report.details, c.details) << c.localCode << " " << c.id;
        EXPECT_EQ(report.failed, c.text != "Deleted mod successfully");
    }
}

// ---- Texts Steam would refuse ---------------------------------------------------

TEST(SteamLimits, TitleDescriptionAndChangeNoteOverTheirLimitsAreNamed) {
    UploadRequest request;
    request.title = std::string(128, 't');
    request.description = std::string(8000, 'd');
    request.changeNotes = std::string(8000, 'c');
    EXPECT_TRUE(textsTooLongForSteam(request).empty());
    request.title += 't';
    request.changeNotes += 'c';
    const auto tooLong = textsTooLongForSteam(request);
    ASSERT_EQ(tooLong.size(), 2u);
    EXPECT_EQ(tooLong[0].control, "textBox_steam_name");
    EXPECT_EQ(tooLong[0].mark, "Steam accepts at most 128 characters");
    EXPECT_EQ(tooLong[1].control, "textBox_patch");
    EXPECT_EQ(tooLong[1].mark, "Steam accepts at most 8000 characters");
}

// ---- The upload command ----------------------------------------------------------

// A front end that answers as told and logs each step.
class ScriptedUpload final : public UploadFrontEnd {
public:
    ScriptedUpload(fs::path folder, bool modEdit) {
        request_.modName = folder.filename().string();
        request_.modFolder = std::move(folder);
        request_.title = "Rook title";
        request_.description = "Plays as a rook";
        request_.changeNotes = "notes";
        request_.modEdit = modEdit;
    }
    bool confirm = true;
    bool errors = false;
    std::vector<std::string> log;
    UploadRequest& values() { return request_; }

    bool confirmUpload() override { return log.push_back("question"), confirm; }
    void setStatus(std::string_view text) override { log.push_back("status " + std::string(text)); }
    void refuse(std::string_view text, std::string_view caption) override {
        log.push_back("box " + std::string(caption) + ": " + std::string(text));
    }
    bool hasErrors() override { return log.push_back("hasErrors"), errors; }
    void markTooLong(const std::vector<TooLongText>& texts) override {
        for (const auto& t : texts) log.push_back("mark " + std::string(t.control));
    }
    UploadRequest request() override { return request_; }
    std::uint64_t saveIni() override {
        log.push_back("saveIni");
        ModSettings settings;
        settings.title = request_.title;
        return saveModFiles(request_.modFolder, settings).workshopId.id;
    }
    void setEditingEnabled(bool enabled) override { log.push_back(enabled ? "enable" : "disable"); }

private:
    UploadRequest request_;
};

class Upload : public PublishingTest {};

TEST_F(Upload, RunsItsStepsInOrderAndCreatesThenUpdatesTheSameItem) {
    startService();
    const fs::path folder = makeCompleteMod(root / "mods", "Rook");
    ScriptedUpload first(folder, /*modEdit=*/false);
    const UploadOutcome created = uploadToSteam(first, WaitOptions{});
    EXPECT_EQ(first.log,
              (std::vector<std::string>{"question", "hasErrors", "status Uploading to Steam...Please wait...",
                                        "disable", "saveIni", "status Ready", "enable"}));
    EXPECT_EQ(created.end, UploadEnd::Finished);
    EXPECT_TRUE(created.succeeded);
    EXPECT_TRUE(created.created);
    const PublishedFileId_t id = onlyItemId();
    ASSERT_GT(id, 0u);

    // After an upload the window counts the mod as edited: the next one updates.
    ScriptedUpload second(folder, /*modEdit=*/true);
    const UploadOutcome updated = uploadToSteam(second, WaitOptions{});
    EXPECT_TRUE(updated.succeeded);
    EXPECT_FALSE(updated.created);
    EXPECT_EQ(onlyItemId(), id);
    EXPECT_EQ(storedItem(id)["change_notes"].size(), 2u);
}

TEST_F(Upload, ChoosesCreateOrUpdateByModeAndSavedId) {
    startService();
    struct Case {
        bool modEdit;
        bool withItem;
        bool creates;
    };
    for (const Case& c : {Case{false, true, true}, Case{true, true, false}, Case{true, false, true}}) {
        const fs::path folder =
            makeCompleteMod(root / "mods", std::string("Mode") + (c.modEdit ? "E" : "N") + (c.withItem ? "I" : "0"));
        PublishedFileId_t existing = 0;
        if (c.withItem) {
            ScriptedUpload seed(folder, false);
            ASSERT_TRUE(uploadToSteam(seed, WaitOptions{}).succeeded);
            existing = readWorkshopId(folder).id;
        }
        ScriptedUpload upload(folder, c.modEdit);
        const UploadOutcome outcome = uploadToSteam(upload, WaitOptions{});
        EXPECT_TRUE(outcome.succeeded);
        EXPECT_EQ(outcome.created, c.creates) << c.modEdit << c.withItem;
        if (!c.creates) EXPECT_EQ(readWorkshopId(folder).id, existing);
    }
}

TEST_F(Upload, StopsBeforeSavingWhenNotConfirmedSteamAbsentFieldsMissingOrTextsTooLong) {
    const fs::path folder = makeCompleteMod(root / "mods", "Rook");
    const std::string configBefore = read(folder / "config.ini");

    ScriptedUpload no(folder, false);
    no.confirm = false;
    EXPECT_EQ(uploadToSteam(no, WaitOptions{}).end, UploadEnd::NotConfirmed);
    EXPECT_EQ(no.log, std::vector<std::string>{"question"});

    // Steam is tested before the fields: missing fields are not even looked at.
    ScriptedUpload absent(folder, false);
    absent.errors = true;
    EXPECT_EQ(uploadToSteam(absent, WaitOptions{}).end, UploadEnd::SteamNotRunning);
    EXPECT_EQ(absent.log,
              (std::vector<std::string>{"question", "status Cannot upload, make sure Steam client is running.",
                                        "box Upload Status: Cannot upload, make sure Steam client is running."}));

    startService();
    ScriptedUpload missing(folder, false);
    missing.errors = true;
    EXPECT_EQ(uploadToSteam(missing, WaitOptions{}).end, UploadEnd::MissingFields);
    EXPECT_EQ(missing.log.back(), "box Missing required fields: Please fill out all the required fields");

    ScriptedUpload tooLong(folder, false);
    tooLong.values().description = std::string(8001, 'd');
    EXPECT_EQ(uploadToSteam(tooLong, WaitOptions{}).end, UploadEnd::TextsTooLong);
    EXPECT_EQ(tooLong.log, (std::vector<std::string>{
                               "question", "hasErrors", "mark textBox_steam_description",
                               "status Please shorten the marked fields: Steam does not accept them",
                               "box Upload Status: Please shorten the marked fields: Steam does not accept them"}));

    EXPECT_TRUE(store()["items"].empty());
    EXPECT_FALSE(fs::exists(folder / "steam_metadata.ini"));
    EXPECT_EQ(read(folder / "config.ini"), configBefore);
}

TEST_F(Upload, WorkshopStepOfADeletionRemovesTheItem) {
    startService();
    const fs::path folder = makeCompleteMod(root / "mods", "Rook");
    ScriptedUpload upload(folder, false);
    ASSERT_TRUE(uploadToSteam(upload, WaitOptions{}).succeeded);
    const PublishedFileId_t id = onlyItemId();

    WaitFrontEnd quiet;
    const WorkshopDeletion deleted = deleteFromWorkshop(id, quiet, WaitOptions{});
    EXPECT_TRUE(deleted.steamRunning);
    EXPECT_TRUE(deleted.succeeded);
    EXPECT_TRUE(store()["items"].empty());
    const WorkshopDeletion again = deleteFromWorkshop(id, quiet, WaitOptions{});
    EXPECT_FALSE(again.succeeded);
    EXPECT_EQ(again.statusMessage, "Deleting mod failed");
}

}  // namespace
}  // namespace rookvale::testing
