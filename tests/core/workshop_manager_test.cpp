// CGameManager and the Steam wait against a real rookvale-workshop, through
// each back end: the service's client, and real Steam's flat interface of
// both generations (the fake libsteam_api.so forwarding to the service).
#include <gtest/gtest.h>

#include <optional>

#include "app/workshop_listing.h"
#include "tests/core/publishing_support.h"

namespace rookvale::testing {
namespace {

using namespace std::chrono_literals;

// Each TEST_P body in this file runs four times, once for each back end in the instantiation
// below. A typical test starts the service, fills a CGameManager, starts one call, waits for it to
// end, and then compares the manager's text and failure with the service's store and the files on
// disk.
class Manager : public PublishingTest, public ::testing::WithParamInterface<BackEnd> {
protected:
    BackEnd backEnd() const override { return GetParam(); }

    // Through a Steam library, every call went through the flat interface,
    // by manual dispatch only, and the library saw no misuse.
    void TearDown() override {
        // These checks come before PublishingTest::TearDown(), so they don't depend on what it
        // leaves of the log. They are plain substring searches: a test in which the library was
        // never initialised for manual dispatch fails here, even if its own checks passed.
        if (GetParam() != BackEnd::LocalService) {
            const std::string log = read(steamLog());
            EXPECT_NE(log.find("SteamAPI_ManualDispatch_Init()"), std::string::npos);
            EXPECT_EQ(log.find("SteamAPI_RunCallbacks"), std::string::npos);
            EXPECT_EQ(log.find("ERROR"), std::string::npos) << log;
        }
        PublishingTest::TearDown();
    }
};

INSTANTIATE_TEST_SUITE_P(BackEnds, Manager,
                         ::testing::Values(BackEnd::LocalService, BackEnd::Steam017, BackEnd::Steam018,
                                           BackEnd::Steam021),
                         backEndName);

TEST_P(Manager, CreatesAppliesTheSettingsWritesTheIdAndSubmits) {
    startService();
    const fs::path folder = makeCompleteMod(root / "mods", "Rook");
    CGameManager manager(steam());
    fillUpload(manager, folder);
    manager.CreateItem();
    // This text is visible only between the call and its completion, so it has to be checked
    // before waitFor, after which the final text has replaced it.
    EXPECT_EQ(manager.statusMessage, "Creating mod on Steam...");
    waitFor(manager);

    EXPECT_TRUE(manager.queryFinished);
    EXPECT_EQ(manager.statusMessage, "Successfully uploaded mod to Steam");
    EXPECT_TRUE(manager.succeeded());
    EXPECT_EQ(failureWords(manager), "");
    const PublishedFileId_t id = onlyItemId();
    // The comparisons below look the item up by this ID and expect it in the file, so the test
    // stops here on 0.
    ASSERT_GT(id, 0u);
    // The new ID and the manager's texts, in the editor's nine lines.
    EXPECT_EQ(read(folder / "steam_metadata.ini"),
              steamMetadataBytes(id, SteamMetadataTexts{"Rook title", "Plays as a rook", "first", "Ana", "notes"}));
    const auto item = storedItem(id);
    EXPECT_EQ(item["title"], "Rook title");
    EXPECT_EQ(item["description"], "Plays as a rook");
    EXPECT_EQ(item["metadata"], "Rook");
    EXPECT_EQ(item["tags"], nlohmann::json::array({"Character"}));
    EXPECT_EQ(item["change_notes"], nlohmann::json::array({"first"}));
    // fillUpload without a third argument ends in stored visibility 2, Steam's private. This is
    // the value that entry 0 has in the table of VisibilityEntriesMapToSteamsVisibilities.
    EXPECT_EQ(item["visibility"], 2);
    EXPECT_EQ(item["ready"], true);
    EXPECT_EQ(item["preview_bytes"], 64);
    // The content is the mod folder as it is, the new steam_metadata.ini included.
    const auto content = item["content"].get<std::vector<std::string>>();
    // Finding the file in the content fixes the order of steps: the manager has to write
    // steam_metadata.ini after the creation gave the ID and before the submission copies the
    // folder. Written any later, it would be on disk but not in the item.
    EXPECT_NE(std::find(content.begin(), content.end(), "steam_metadata.ini"), content.end());
    EXPECT_NE(std::find(content.begin(), content.end(), "config.ini"), content.end());
}

// The editor's texts are UTF-8 on their way to Steam, and real Steam gets
// them so; the service keeps them as Windows-1252 (a character it lacks as
// "?"), as steam_metadata.ini does, and the listing gives back what each
// keeps, in UTF-8: real Steam the editor's text, the service its narrowing.
TEST_P(Manager, TextsGoToSteamAsUtf8AndIntoTheStoreAsWindows1252) {
    startService();
    const fs::path folder = makeCompleteMod(root / "mods", "Rook");
    CGameManager manager(steam());
    fillUpload(manager, folder);
    // The texts cover three cases: é is C3 A9 in UTF-8 and E9 in Windows-1252, € is E2 82 AC and
    // 80, and U+4E2D has no Windows-1252 byte at all, so it becomes "?".
    manager.itemTitle = "Caf\u00E9 \u20AC";
    manager.itemDescription = "Cr\u00E8me \u4E2D";
    manager.changeNotes = "\u00E9t\u00E9";
    manager.CreateItem();
    waitFor(manager);
    ASSERT_TRUE(manager.succeeded()) << (manager.failure ? failureReasonText(*manager.failure) : "");
    const std::string id = std::to_string(onlyItemId());

    // The columns are compared as raw bytes, because a text already converted back to UTF-8 would
    // not show which encoding the store holds.
    EXPECT_EQ(storedBytes("SELECT title FROM items WHERE id = " + id), "Caf\xE9 \x80");
    EXPECT_EQ(storedBytes("SELECT description FROM items WHERE id = " + id), "Cr\xE8me ?");
    EXPECT_EQ(storedBytes("SELECT note FROM change_notes WHERE item = " + id), "\xE9t\xE9");
    const std::string file = read(folder / "steam_metadata.ini");
    // The line ends on both sides are part of the pattern, so it matches a whole line. A cut text,
    // or one encoded twice, would not be found.
    EXPECT_NE(file.find("\r\ntitle=\"Caf\xE9 \x80\";\r\n"), std::string::npos) << file;
    EXPECT_NE(file.find("\r\ndescription=\"Cr\xE8me ?\";\r\n"), std::string::npos) << file;
    if (GetParam() != BackEnd::LocalService) {
        const std::string log = read(steamLog());
        // The leading comma and the closing parenthesis tie the match to the complete last
        // argument of a logged call, so the library got the UTF-8 bytes unchanged, U+4E2D
        // included.
        EXPECT_NE(log.find(", \"Caf\xC3\xA9 \xE2\x82\xAC\")"), std::string::npos) << log;
        EXPECT_NE(log.find(", \"Cr\xC3\xA8me \xE4\xB8\xAD\")"), std::string::npos) << log;
    }

    WaitFrontEnd quiet;
    WaitOptions options;
    options.silenceBound = 20s;
    const WorkshopListing listing = listWorkshopItems(steam(), quiet, options);
    ASSERT_EQ(listing.items.size(), 1u);
    EXPECT_EQ(listing.items[0].title, "Caf\u00E9 \u20AC");
    // Only the description depends on the back end. Both characters of the title exist in
    // Windows-1252 and come back whole, while the service has already stored "?" for U+4E2D and
    // can't restore it.
    EXPECT_EQ(listing.items[0].description, GetParam() == BackEnd::LocalService ? "Cr\u00E8me ?" : "Cr\u00E8me \u4E2D");
    EXPECT_EQ(listing.items[0].metadata, "Rook");
}

TEST_P(Manager, VisibilityEntriesMapToSteamsVisibilities) {
    startService();
    struct Case {
        int entry;
        std::optional<int> stored;  // nothing: SetItemVisibility not called
    };
    // For valid entries the stored value is 2 minus the entry: 0 gives 2 (private), 1 gives 1
    // (friends only), 2 gives 0 (public). The entries -1 and 3 lie just outside the range on
    // either side and must leave the visibility null.
    const Case cases[] = {{0, 2}, {1, 1}, {2, 0}, {-1, std::nullopt}, {3, std::nullopt}};
    for (const Case& c : cases) {
        // Adding 1 gives each case a folder of its own without a minus sign in the name: entry -1
        // becomes Vis0 and entry 3 becomes Vis4.
        const fs::path folder = makeCompleteMod(root / "mods", "Vis" + std::to_string(c.entry + 1));
        CGameManager manager(steam());
        uploadNew(manager, folder, c.entry);
        // An entry out of range doesn't fail the upload. The item is published all the same, just
        // without a visibility.
        ASSERT_EQ(manager.statusMessage, "Successfully uploaded mod to Steam") << c.entry;
        const auto item = storedItem(readWorkshopId(folder).id);
        if (c.stored)
            EXPECT_EQ(item["visibility"], *c.stored) << "entry " << c.entry;
        else
            EXPECT_TRUE(item["visibility"].is_null()) << "entry " << c.entry;
    }
}

TEST_P(Manager, RefusedCreationWritesNothingAndStartsNoUpdate) {
    startService({"--fail", "create"});
    const fs::path folder = makeCompleteMod(root / "mods", "Rook");
    CGameManager manager(steam());
    uploadNew(manager, folder);
    // The two failure texts differ by one word: "Uploading to Steam failed" belongs to the
    // creation, "Uploading mod to Steam failed" to the submission. The text therefore tells which
    // step ended the upload.
    EXPECT_EQ(manager.statusMessage, "Uploading to Steam failed");
    EXPECT_FALSE(fs::exists(folder / "steam_metadata.ini"));
    EXPECT_TRUE(store()["items"].empty());
    EXPECT_EQ(failureWords(manager), "Steam answered: Failure (2).");
}

TEST_P(Manager, RefusedSubmissionLeavesTheNewIdOnDisk) {
    startService({"--fail", "submit"});
    const fs::path folder = makeCompleteMod(root / "mods", "Rook");
    CGameManager manager(steam());
    uploadNew(manager, folder);
    EXPECT_EQ(manager.statusMessage, "Uploading mod to Steam failed");
    const PublishedFileId_t id = onlyItemId();
    ASSERT_GT(id, 0u);
    // The ID is written as soon as the creation succeeds, not at the end of the upload. After a
    // failed submission the folder therefore still names its item, and the ID can be passed to
    // UpdateItem instead of creating a second item.
    EXPECT_EQ(readWorkshopId(folder).id, id);
}

TEST_P(Manager, FailureReasonsNameWhatSteamRefused) {
    startService();
    // A preview of 1 MB is refused with LimitExceeded.
    const fs::path big = makeCompleteMod(root / "mods", "Big", 1024 * 1024);
    CGameManager tooBig(steam());
    uploadNew(tooBig, big);
    EXPECT_EQ(tooBig.statusMessage, "Uploading mod to Steam failed");
    EXPECT_NE(failureWords(tooBig).find("preview"), std::string::npos) << failureWords(tooBig);

    // An item of another account: AccessDenied on update and on deletion.
    const PublishedFileId_t id = readWorkshopId(big).id;
    ASSERT_GT(id, 0u);
    // The restart keeps the store, so the item created above still exists but now belongs to an
    // account other than 777. It has an ID although its first submission was refused.
    restartService({"--account", "777"});
    CGameManager update(steam());
    fillUpload(update, big);
    update.UpdateItem(id);
    waitFor(update);
    EXPECT_EQ(update.statusMessage, "Uploading mod to Steam failed");
    // The folder still has the 1 MB preview that was refused above, yet the reason now names the
    // account: ownership is decided before the preview's size.
    EXPECT_NE(failureWords(update).find("another Steam account"), std::string::npos) << failureWords(update);
    CGameManager deletion(steam());
    deletion.DeleteItem(id);
    waitFor(deletion);
    EXPECT_EQ(deletion.statusMessage, "Deleting mod failed");
    EXPECT_NE(failureWords(deletion).find("another Steam account"), std::string::npos);
}

TEST_P(Manager, UpdateKeepsTheStatusTextAndWritesNoFile) {
    startService();
    const fs::path folder = makeCompleteMod(root / "mods", "Rook");
    CGameManager first(steam());
    uploadNew(first, folder);
    const PublishedFileId_t id = onlyItemId();
    ASSERT_GT(id, 0u);
    // The file's bytes are kept for comparison after the update. The update changes the title to
    // "Renamed", so a rewritten file would differ from this copy.
    const std::string before = read(folder / "steam_metadata.ini");

    CGameManager update(steam());
    fillUpload(update, folder, 2);
    update.itemTitle = "Renamed";
    update.changeNotes = "second";
    update.UpdateItem(id);
    // Unlike CreateItem, UpdateItem sets no text of its own when it starts. The manager's text
    // stays empty until the submission has ended.
    EXPECT_EQ(update.statusMessage, "");
    waitFor(update);
    EXPECT_EQ(update.statusMessage, "Successfully uploaded mod to Steam");
    EXPECT_EQ(read(folder / "steam_metadata.ini"), before);
    EXPECT_EQ(onlyItemId(), id);
    EXPECT_EQ(storedItem(id)["title"], "Renamed");
    // Change notes add up, oldest first, while the title is replaced. Entry 2 then turns the
    // stored visibility from 2 to 0, as in the table of visibilities.
    EXPECT_EQ(storedItem(id)["change_notes"], nlohmann::json::array({"first", "second"}));
    EXPECT_EQ(storedItem(id)["visibility"], 0);
}

TEST_P(Manager, LegalAgreementOpensTheOverlayAndTheUploadGoesOn) {
    startService({"--legal-agreement"});
    const fs::path folder = makeCompleteMod(root / "mods", "Rook");
    CGameManager manager(steam());
    uploadNew(manager, folder);
    EXPECT_EQ(manager.statusMessage, "Successfully uploaded mod to Steam");
    const auto overlay = store()["overlay"];
    // With this switch the results of both the creation and the submission carry the agreement
    // flag. Exactly one recorded link means that the overlay opens once for an upload, not once
    // for each result.
    ASSERT_EQ(overlay.size(), 1u);
    const std::string link = overlay[0];
    EXPECT_TRUE(link.starts_with("steam://")) << link;
    EXPECT_TRUE(link.ends_with("/sharedfiles/workshoplegalagreement")) << link;
}

TEST_P(Manager, QueryListsTheUsersReadyItemsNewestFirstWithUndefinedWhereMetadataIsMissing) {
    startService();
    {
        CGameManager none(steam());
        none.CreateQueryUserUGCRequest();
        EXPECT_EQ(none.statusMessage, "Loading mods from Steam..");
        waitFor(none);
        EXPECT_TRUE(none.queryFinished);
        EXPECT_TRUE(none.itemDetails.empty());
        EXPECT_TRUE(none.itemMetadata.empty());
        // An empty answer is a normal end: the query finishes, both lists stay empty and the
        // loading text is left as it was. Code that waits has to look at queryFinished, not at the
        // text.
        EXPECT_EQ(none.statusMessage, "Loading mods from Steam..");
    }
    std::vector<PublishedFileId_t> ids;
    for (const char* name : {"Older", "Newer"}) {
        const fs::path folder = makeCompleteMod(root / "mods", name);
        CGameManager upload(steam());
        uploadNew(upload, folder);
        ids.push_back(readWorkshopId(folder).id);
    }
    // The service now withholds the metadata of the older item only. The manager must still add an
    // entry for it, "Undefined", because itemMetadata[i] belongs to itemDetails[i] and a skipped
    // entry would shift those after it.
    restartService({"--no-metadata", std::to_string(ids[0])});
    CGameManager query(steam());
    query.CreateQueryUserUGCRequest();
    waitFor(query);
    ASSERT_EQ(query.itemDetails.size(), 2u);
    ASSERT_EQ(query.itemMetadata.size(), 2u);
    EXPECT_EQ(query.itemDetails[0].m_nPublishedFileId, ids[1]);
    EXPECT_EQ(query.itemMetadata[0], "Newer");
    EXPECT_EQ(query.itemDetails[1].m_nPublishedFileId, ids[0]);
    EXPECT_EQ(query.itemMetadata[1], "Undefined");
}

TEST_P(Manager, ListingReachesEveryPageOfFiftyNewestFirstWithMetadata) {
    startService();
    // One item more than a page holds, so that page 2 has a single item and page 3 none. The IDs
    // run from oldest to newest, with the metadata "Item0" to "Item50".
    const std::vector<PublishedFileId_t> ids = seedReadyItems(51, "Item");
    ASSERT_EQ(ids.size(), 51u);
    const auto first = queryItems(true, 1);
    const auto second = queryItems(true, 2);
    const auto third = queryItems(true, 3);
    ASSERT_TRUE(first && second && third);
    ASSERT_EQ(first->size(), 50u);
    ASSERT_EQ(second->size(), 1u);
    // A page past the end is a successful answer with no items. It differs from a failed query,
    // for which the ASSERT above would find no value.
    EXPECT_TRUE(third->empty());
    for (std::size_t i = 0; i < 50; ++i) {
        // The order on the page is the reverse of the order of creation: index 0 is ids[50] with
        // "Item50", index 49 is ids[1] with "Item1". That leaves ids[0] for the second page.
        EXPECT_EQ((*first)[i].id, ids[50 - i]);
        EXPECT_EQ((*first)[i].metadata, "Item" + std::to_string(50 - i));
    }
    EXPECT_EQ((*second)[0].id, ids[0]);
    EXPECT_EQ((*second)[0].metadata, "Item0");
}

TEST_P(Manager, QueryGivesAWholeMetadataOfSteamsLimitAndTheItemsWholeSize) {
    startService();
    const PublishedFileId_t id = createItem();
    ASSERT_GT(id, 0u);
    ItemUpdate u = fullUpdate("Big");
    // The longest metadata allowed, 5000 characters without the terminator. A char buffer that
    // takes it as a C string needs 5001 bytes, and one of 5000 would lose the last character.
    u.metadata = std::string(k_cchDeveloperMetadataMax, 'm');
    ASSERT_EQ(submit(id, u), k_EResultOK);
    CGameManager query(steam());
    query.CreateQueryUserUGCRequest();
    waitFor(query);
    ASSERT_EQ(query.itemMetadata.size(), 1u);
    EXPECT_EQ(query.itemMetadata[0], *u.metadata);  // all 5000 bytes, none cut
    // The content's bytes ("[character]\r\n" and "png"), from the whole size
    // where Steam's record has it.
    EXPECT_EQ(query.itemDetails[0].m_ulTotalFilesSize, 16u);
}

TEST_P(Manager, FailedQueryFinishesWithBothListsEmpty) {
    startService({"--fail", "query"});
    CGameManager query(steam());
    query.CreateQueryUserUGCRequest();
    waitFor(query);
    // A failed query must still set queryFinished, or a wait for it would not end. The lists look
    // just as they do for a user with no items, so their emptiness alone doesn't tell the two
    // apart.
    EXPECT_TRUE(query.queryFinished);
    EXPECT_TRUE(query.itemDetails.empty());
    EXPECT_TRUE(query.itemMetadata.empty());
}

TEST_P(Manager, DeletesAnItemAndReportsAFailedDeletion) {
    startService();
    const fs::path folder = makeCompleteMod(root / "mods", "Rook");
    const PublishedFileId_t id = publishNew(folder);
    ASSERT_GT(id, 0u);

    CGameManager deletion(steam());
    deletion.DeleteItem(id);
    EXPECT_EQ(deletion.statusMessage, "");
    waitFor(deletion);
    EXPECT_EQ(deletion.statusMessage, "Deleted mod successfully");
    EXPECT_TRUE(store()["items"].empty());

    CGameManager zero(steam());
    // The ID 0 names no item, and the deletion ends with the failure text like that of an unknown
    // item.
    zero.DeleteItem(0);
    waitFor(zero);
    EXPECT_EQ(zero.statusMessage, "Deleting mod failed");
}

TEST_P(Manager, DestroyedManagerNeverRunsItsHandler) {
    startService({"--latency-ms", "300"});
    const fs::path folder = makeCompleteMod(root / "mods", "Rook");
    {
        CGameManager manager(steam());
        fillUpload(manager, folder);
        manager.CreateItem();
        // The call has to be under way when the manager goes out of scope. Without a pending call
        // the rest of the test would pass without showing anything. The 300 ms latency leaves time
        // for the destruction, and the 1200 ms of callbacks below are enough for the answer to
        // arrive.
        ASSERT_NE(manager.pendingCall(), k_uAPICallInvalid);
    }
    // The creation completes meanwhile; onItemCreated would write the ID file.
    EXPECT_FALSE(runUntil([] { return false; }, 1200ms));
    EXPECT_FALSE(fs::exists(folder / "steam_metadata.ini"));
}

// ---- The wait ---------------------------------------------------------------

TEST_P(Manager, SilentCallEndsAsAFailureAfterTheBound) {
    // Only the submission is silent. The creation completes normally, so the wait gets through the
    // first call and the bound ends the second one.
    startService({"--silent", "submit"});
    const fs::path folder = makeCompleteMod(root / "mods", "Rook");
    CGameManager manager(steam());
    fillUpload(manager, folder);
    manager.CreateItem();
    waitFor(manager, 400ms);
    EXPECT_TRUE(manager.queryFinished);
    EXPECT_EQ(manager.statusMessage, "Uploading mod to Steam failed");
    EXPECT_EQ(failureWords(manager), silenceReasonText(400ms));
    WorkshopFailure silence{WorkshopCall::Submission, WorkshopFailure::Kind::Silence};
    silence.silence = 400ms;
    EXPECT_EQ(manager.failure, silence);
    // Giving up also clears the pending call, so the manager is in the same state as after an
    // answered call and no longer holds the handle of the silent one.
    EXPECT_EQ(manager.pendingCall(), k_uAPICallInvalid);
}

TEST_P(Manager, DownloadsAnItemAndSaysWhereItsFilesAre) {
    startService();
    const fs::path folder = makeCompleteMod(root / "mods", "Rook");
    const PublishedFileId_t id = publishNew(folder);
    ASSERT_GT(id, 0u);

    CGameManager manager(steam());
    manager.DownloadItem(id);
    EXPECT_EQ(manager.statusMessage, "Downloading mod from Steam...");
    waitFor(manager);
    EXPECT_EQ(manager.statusMessage, "Downloaded mod from Steam");
    EXPECT_TRUE(manager.succeeded());
    ASSERT_FALSE(manager.installFolder.empty());
    // Comparing the file's contents shows that installFolder points at the real files of the item,
    // not just at a folder that exists.
    EXPECT_EQ(read(fs::path(manager.installFolder) / "config.ini"), read(folder / "config.ini"));
    EXPECT_GT(manager.installBytes, 0u);

    // An unknown item: the download ends as a failure of its own.
    CGameManager unknown(steam());
    unknown.DownloadItem(id + 1000);
    waitFor(unknown);
    EXPECT_EQ(unknown.statusMessage, "Downloading mod from Steam failed");
    EXPECT_EQ(failureWords(unknown), "The Workshop item no longer exists.");
    EXPECT_EQ(unknown.failure,
              (WorkshopFailure{WorkshopCall::Download, WorkshopFailure::Kind::Result, k_EResultFileNotFound}));
    EXPECT_TRUE(unknown.installFolder.empty());

    restartService({"--refuse", "download"});
    CGameManager refused(steam());
    refused.DownloadItem(id);
    // No wait comes before this check: a refused download has no call to complete, so DownloadItem
    // itself must finish the manager and set the failure. Its kind is DownloadRefused, unlike the
    // Result kind of the unknown item above.
    EXPECT_TRUE(refused.queryFinished);
    EXPECT_EQ(failureWords(refused), "Steam refused to download the Workshop item.");
    EXPECT_EQ(refused.failure, (WorkshopFailure{WorkshopCall::Download, WorkshopFailure::Kind::DownloadRefused}));
}

TEST_P(Manager, RefusedCallsEndAtOnceWithTheFailureTextOfTheirOperation) {
    struct Case {
        const char* op;
        const char* text;
        WorkshopCall call;
    };
    for (const Case& c : {Case{"create", "Uploading to Steam failed", WorkshopCall::Creation},
                          Case{"submit", "Uploading mod to Steam failed", WorkshopCall::Submission},
                          Case{"delete", "Deleting mod failed", WorkshopCall::Deletion}}) {
        // The switches are fixed when the service starts, so each pass needs a service of its own.
        // On the first pass nothing is running yet.
        if (service().running()) {
            ASSERT_EQ(service().stop(), 0);
        }
        startService({"--refuse", c.op});
        const fs::path folder = makeCompleteMod(root / "mods", std::string("Refused_") + c.op);
        CGameManager manager(steam());
        fillUpload(manager, folder);
        // The deletion can use any ID, because the switch refuses the call whether or not the item
        // exists. For "submit", CreateItem succeeds first and the refusal comes only when the
        // manager goes on to the submission.
        if (std::string(c.op) == "delete")
            manager.DeleteItem(12345678901);
        else
            manager.CreateItem();
        waitFor(manager, 1h);  // no silence bound needed: a refused call ends at once
        EXPECT_TRUE(manager.queryFinished) << c.op;
        EXPECT_EQ(manager.statusMessage, c.text) << c.op;
        EXPECT_EQ(failureWords(manager), kReasonRefused) << c.op;
        // Which call Steam refused, told apart from a failure it completed.
        ASSERT_TRUE(manager.failure) << c.op;
        EXPECT_EQ(manager.failure->kind, WorkshopFailure::Kind::Refused) << c.op;
        EXPECT_EQ(manager.failure->call, c.call) << c.op;
    }
}

TEST_P(Manager, DroppedConnectionEndsTheWaitWithTheFailureText) {
    startService({"--latency-ms", "5000"});
    const fs::path folder = makeCompleteMod(root / "mods", "Rook");
    CGameManager manager(steam());
    fillUpload(manager, folder);
    manager.CreateItem();
    SteamAPI_RunCallbacks();
    service().kill();
    // With a bound of one hour the wait can't end through silence within the test. It has to end
    // because the connection is gone, which the IoFailure kind below confirms. The latency of 5 s
    // keeps the creation unanswered until the kill.
    waitFor(manager, 1h);
    EXPECT_EQ(manager.statusMessage, "Uploading to Steam failed");
    EXPECT_EQ(failureWords(manager), "The connection to Steam was lost.");
    EXPECT_EQ(manager.failure, (WorkshopFailure{WorkshopCall::Creation, WorkshopFailure::Kind::IoFailure}));
}

// Records what a wait shows.
struct RecordingFrontEnd final : WaitFrontEnd {
    std::vector<std::string> statuses;
    std::vector<SubmissionProgress> progress;
    int painted = 0;
    void showStatus(std::string_view text) override { statuses.emplace_back(text); }
    void showProgress(const SubmissionProgress& p) override { progress.push_back(p); }
    void keepPainted() override { ++painted; }
};

TEST_P(Manager, WaitShowsTheStatusBeforeEachPassAndTheProgressOfASubmission) {
    startService({"--latency-ms", "600"});
    CGameManager query(steam());
    query.CreateQueryUserUGCRequest();
    RecordingFrontEnd listing;
    waitForSteam(query, listing, WaitOptions{}, /*showStatus=*/true);
    ASSERT_FALSE(listing.statuses.empty());
    // The text is the same on each pass because the query doesn't change it while it runs. The 600
    // ms latency keeps the wait going long enough to show it.
    for (const auto& status : listing.statuses) EXPECT_EQ(status, "Loading mods from Steam..");
    EXPECT_GT(listing.painted, 0);

    const fs::path folder = makeCompleteMod(root / "mods", "Rook");
    CGameManager upload(steam());
    fillUpload(upload, folder);
    upload.CreateItem();
    RecordingFrontEnd window;
    waitForSteam(upload, window, WaitOptions{}, /*showStatus=*/false);
    EXPECT_EQ(upload.statusMessage, "Successfully uploaded mod to Steam");
    // The showStatus argument governs the text only: with false no status is shown, but the
    // progress of the submission still is.
    EXPECT_TRUE(window.statuses.empty());
    ASSERT_FALSE(window.progress.empty());
    // Nothing is reported while the item is still being created. The first report already has a
    // real stage, so a progress bar doesn't appear before there is a submission to show.
    EXPECT_NE(window.progress.front().stage, k_EItemUpdateStatusInvalid);
    EXPECT_EQ(window.progress.back().stage, k_EItemUpdateStatusInvalid);  // the bar goes away at the end
}

}  // namespace
}  // namespace rookvale::testing
