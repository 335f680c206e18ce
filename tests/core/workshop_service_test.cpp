// The Workshop service's answers, limits, owner check and fault switches,
// seen through the Steam calls the editor makes.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "workshop_fixture.h"

namespace rookvale::testing {
namespace {

using json = nlohmann::json;

// These tests make the Steam calls directly, with no CGameManager in between. Most bind the handle
// of a call to a Completed, await it and compare its record with the service's store. Restarting
// the service keeps the store, which is how a test changes the account or the switches for items
// that already exist.
class WorkshopService : public WorkshopTest {
protected:
    // A declaration is enough here, because startOperation takes the type by reference. The
    // definition stands with the fault switches, before the first code that needs its members.
    struct AnyCall;
    // Starts call `op` on `item` (an existing item for submit and delete).
    SteamAPICall_t startOperation(const std::string& op, AnyCall& call, PublishedFileId_t item, const ItemUpdate& u);
};

// --- hello -----------------------------------------------------------------

TEST_F(WorkshopService, HelloGivesTheAccountOfTheService) {
    startService({"--account", "4242"});
    EXPECT_EQ(SteamUser()->GetSteamID().GetAccountID(), 4242u);
}

TEST_F(WorkshopService, InitIsFalseWhenTheServiceRefusesTheHello) {
    // The switch takes the operation alone or with a result number after "=". FaultSwitches shows
    // both forms for the other operations: plain "--fail" answers Fail, and "=25" answers
    // LimitExceeded.
    const std::vector<std::vector<std::string>> refusals = {
        {"--fail", "init"}, {"--fail", "init=15"}, {"--refuse", "init"}, {"--io-failure", "init"}};
    for (const auto& switches : refusals) {
        SCOPED_TRACE(switches[0] + " " + switches[1]);
        // The service is started directly and SteamAPI_Init called by hand, because here the
        // initialisation is expected to fail.
        ASSERT_TRUE(service().start(switches)) << service().error;
        EXPECT_FALSE(SteamAPI_Init());
        // After a failed initialisation the interfaces can still be called. They answer with
        // account 0 and an invalid call handle, so a caller that goes on gets a refusal and not a
        // crash.
        EXPECT_EQ(SteamUser()->GetSteamID().GetAccountID(), 0u);
        EXPECT_EQ(SteamUGC()->CreateItem(kTestApp, k_EWorkshopFileTypeCommunity), k_uAPICallInvalid);
        ASSERT_EQ(service().stop(), 0);
    }
}

TEST_F(WorkshopService, InitIsFalseWithoutAService) { EXPECT_FALSE(SteamAPI_Init()); }

// --- CreateItem --------------------------------------------------------------

TEST_F(WorkshopService, CreatedItemsGetIncreasingIdsOfTenOrMoreDigitsAndBelongToTheAccount) {
    startService({"--account", "777"});
    const PublishedFileId_t first = createItem();
    const PublishedFileId_t second = createItem();
    EXPECT_GE(std::to_string(first).size(), 10u);
    EXPECT_GT(second, first);
    const json item = storedItem(first);
    ASSERT_TRUE(item.is_object());
    EXPECT_EQ(item["owner"], 777);
    EXPECT_EQ(item["app"], kTestApp);
    EXPECT_EQ(item["ready"], false);
    // A new item has no visibility at all, which is not the same as 0, Steam's public. It stays
    // null until a submission sets one.
    EXPECT_TRUE(item["visibility"].is_null());
    // IDs are never reused, even after a deletion and a restart.
    EXPECT_EQ(deleteItem(second), k_EResultOK);
    restartService({"--account", "777"});
    // The deleted item had the highest ID. A service that took the highest remaining ID plus one
    // would hand out the same number again, so the comparison is with second and not with first.
    EXPECT_GT(createItem(), second);
}

TEST_F(WorkshopService, LegalAgreementFlagFollowsTheSwitch) {
    for (const bool legal : {false, true}) {
        SCOPED_TRACE(legal);
        // Both branches spell out the vector type, since the conditional operator can't work out a
        // common type from two braced lists.
        startService(legal ? std::vector<std::string>{"--legal-agreement"} : std::vector<std::string>{});
        Completed<CreateItemResult_t> created;
        created.bind(SteamUGC()->CreateItem(kTestApp, k_EWorkshopFileTypeCommunity));
        await(created);
        EXPECT_EQ(created.record.m_eResult, k_EResultOK);
        EXPECT_EQ(created.record.m_bUserNeedsToAcceptWorkshopLegalAgreement, legal);
        Completed<SubmitItemUpdateResult_t> submitted;
        submitted.bind(startSubmit(created.record.m_nPublishedFileId, fullUpdate()));
        await(submitted);
        EXPECT_EQ(submitted.record.m_eResult, k_EResultOK);
        // The flag comes with the result of the creation and again with that of the submission, so
        // a client sees it twice for one upload.
        EXPECT_EQ(submitted.record.m_bUserNeedsToAcceptWorkshopLegalAgreement, legal);
        SteamAPI_Shutdown();
        ASSERT_EQ(service().stop(), 0);
    }
}

TEST_F(WorkshopService, OverlayLinksAreRecordedInOrder) {
    startService();
    const std::string agreement = "steam://openurl/https://steamcommunity.com/sharedfiles/workshoplegalagreement";
    SteamFriends()->ActivateGameOverlayToWebPage(agreement.c_str());
    SteamFriends()->ActivateGameOverlayToWebPage("steam://openurl/https://example.org/caf\u00E9");
    // The links go out without waiting; the service takes a connection's
    // requests in order, so once a later call has completed they are recorded.
    EXPECT_EQ(deleteItem(0), k_EResultFileNotFound);
    EXPECT_EQ(store()["overlay"], json::array({agreement, "steam://openurl/https://example.org/café"}));
}

// --- setters and their limits --------------------------------------------

TEST_F(WorkshopService, TextsOverTheLimitsAreRefusedAndSetNothing) {
    struct Case {
        const char* field;
        std::size_t limit;
        // The three setters have the same signature, so a pointer to member lets one loop test
        // them all.
        bool (ISteamUGC::*setter)(UGCUpdateHandle_t, const char*);
    };
    const Case cases[] = {
        {"title", 128, &ISteamUGC::SetItemTitle},
        {"description", 8000, &ISteamUGC::SetItemDescription},
        {"metadata", 5000, &ISteamUGC::SetItemMetadata},
    };
    startService();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        const PublishedFileId_t item = createItem();
        ISteamUGC* ugc = SteamUGC();
        const UGCUpdateHandle_t update = ugc->StartItemUpdate(kTestApp, item);
        const std::string atLimit(c.limit, 'a');
        EXPECT_TRUE((ugc->*c.setter)(update, atLimit.c_str()));
        // The order matters: the text at the limit is set first, then one a character longer is
        // refused. The store must end up with the "a" text, which shows that the refused call
        // neither replaced nor cleared the earlier value.
        EXPECT_FALSE((ugc->*c.setter)(update, std::string(c.limit + 1, 'b').c_str()));
        Completed<SubmitItemUpdateResult_t> submitted;
        submitted.bind(ugc->SubmitItemUpdate(update, ""));
        await(submitted);
        EXPECT_EQ(submitted.record.m_eResult, k_EResultOK);
        EXPECT_EQ(storedItem(item)[c.field], atLimit);
    }
}

TEST_F(WorkshopService, ChangeNoteOverTheLimitIsRefused) {
    startService();
    const PublishedFileId_t item = createItem();
    const UGCUpdateHandle_t update = SteamUGC()->StartItemUpdate(kTestApp, item);
    // A note that is too long refuses the call itself, with an invalid handle instead of a result.
    // The update handle survives this: the same one is submitted again below with 8000 characters
    // and succeeds, and only that note is stored.
    EXPECT_EQ(SteamUGC()->SubmitItemUpdate(update, std::string(8001, 'n').c_str()), k_uAPICallInvalid);
    Completed<SubmitItemUpdateResult_t> submitted;
    submitted.bind(SteamUGC()->SubmitItemUpdate(update, std::string(8000, 'n').c_str()));
    await(submitted);
    EXPECT_EQ(submitted.record.m_eResult, k_EResultOK);
    EXPECT_EQ(storedItem(item)["change_notes"], json::array({std::string(8000, 'n')}));
}

// --- SubmitItemUpdate ----------------------------------------------------------

TEST_F(WorkshopService, SubmissionPutsEverythingInTheStore) {
    startService();
    const PublishedFileId_t item = createItem();
    // The name given to fullUpdate becomes both title and metadata, so the é is checked in two
    // fields. The description and the note come from its defaults.
    ItemUpdate u = fullUpdate("Caf\u00E9");
    u.visibility = k_ERemoteStoragePublishedFileVisibilityFriendsOnly;
    ASSERT_EQ(submit(item, u), k_EResultOK);
    const json stored = storedItem(item);
    EXPECT_EQ(stored["title"], "Café");  // kept as Windows-1252, listed as UTF-8
    EXPECT_EQ(stored["description"], "A knight");
    EXPECT_EQ(stored["metadata"], "Café");
    EXPECT_EQ(stored["visibility"], 1);
    EXPECT_EQ(stored["tags"], json::array({"Character"}));
    EXPECT_EQ(stored["change_notes"], json::array({"first"}));
    // Content is listed by path relative to the content folder, with forward slashes, so a file in
    // a subfolder keeps its place.
    EXPECT_EQ(stored["content"], json::array({"config.ini", "sprites/walk.png"}));
    EXPECT_EQ(stored["preview_bytes"], 64);
    EXPECT_EQ(stored["ready"], true);

    // A second update changes only what it sets; its note follows the first.
    ItemUpdate second;
    second.description = "A bishop";
    second.note = "second";
    ASSERT_EQ(submit(item, second), k_EResultOK);
    const json after = storedItem(item);
    EXPECT_EQ(after["title"], "Café");
    EXPECT_EQ(after["description"], "A bishop");
    EXPECT_EQ(after["content"], stored["content"]);
    EXPECT_EQ(after["preview_bytes"], 64);
    EXPECT_EQ(after["change_notes"], json::array({"first", "second"}));
}

TEST_F(WorkshopService, SubmissionResults) {
    struct Case {
        const char* name;
        // A case may change the update, the target ID or neither. Both come by reference, so the
        // change reaches the submission below.
        std::function<void(ItemUpdate&, PublishedFileId_t&)> change;
        EResult expected;
    };
    // The table holds the edges of the preview's size: 16 and 1,048,575 bytes pass, 15 and
    // 1,048,576 don't. A missing preview counts as a size out of range (LimitExceeded), while
    // missing content, or a file in place of the folder, is FileNotFound.
    const Case cases[] = {
        {"complete update", [](ItemUpdate&, PublishedFileId_t&) {}, k_EResultOK},
        {"unknown item", [](ItemUpdate&, PublishedFileId_t& id) { id = 9999999999ull; }, k_EResultFileNotFound},
        {"content folder missing",
         [this](ItemUpdate& u, PublishedFileId_t&) { u.content = (root / "nowhere").string(); }, k_EResultFileNotFound},
        {"content is a file", [this](ItemUpdate& u, PublishedFileId_t&) { u.content = makePreview(64, "f").string(); },
         k_EResultFileNotFound},
        {"preview missing", [this](ItemUpdate& u, PublishedFileId_t&) { u.preview = (root / "none.png").string(); },
         k_EResultLimitExceeded},
        {"preview of 15 bytes",
         [this](ItemUpdate& u, PublishedFileId_t&) { u.preview = makePreview(15, "p15").string(); },
         k_EResultLimitExceeded},
        {"preview of 16 bytes",
         [this](ItemUpdate& u, PublishedFileId_t&) { u.preview = makePreview(16, "p16").string(); }, k_EResultOK},
        {"preview of 1 MB less a byte",
         [this](ItemUpdate& u, PublishedFileId_t&) { u.preview = makePreview(1024 * 1024 - 1, "pmax").string(); },
         k_EResultOK},
        {"preview of 1 MB",
         [this](ItemUpdate& u, PublishedFileId_t&) { u.preview = makePreview(1024 * 1024, "p1m").string(); },
         k_EResultLimitExceeded},
    };
    startService();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PublishedFileId_t item = createItem();
        // The "unknown item" case overwrites item with an ID that doesn't exist. This copy keeps
        // the real one, so that the checks after a failure look at the item that was created.
        const PublishedFileId_t created = item;
        ItemUpdate u = fullUpdate();
        c.change(u, item);
        EXPECT_EQ(submit(item, u), c.expected);
        // A failed submission changes nothing.
        if (c.expected != k_EResultOK) {
            EXPECT_EQ(storedItem(created)["ready"], false);
            EXPECT_EQ(storedItem(created)["title"], "");
        }
    }
    // The loop has run both successful and failed submissions, and neither kind may leave working
    // files behind.
    EXPECT_TRUE(fs::is_empty(service().storeFolder() / "tmp"));
}

TEST_F(WorkshopService, ProgressGoesThroughTheStagesWithBytesOfTheContent) {
    // The pause slows the copying, and 20 MB of content give it enough to do, so that the polling
    // below can catch the copy half done.
    startService({"--copy-pause-ms", "100"});
    const PublishedFileId_t item = createItem();
    ItemUpdate u = fullUpdate();
    const std::size_t contentBytes = 20 * 1024 * 1024;
    u.content = makeFolder("big", {{"a.bin", std::string(contentBytes, 'a')}}).string();
    UGCUpdateHandle_t update = 0;
    uint64 done = 0, total = 0;
    Completed<SubmitItemUpdateResult_t> submitted;
    submitted.bind(startSubmit(item, u, &update));
    std::vector<EItemUpdateStatus> stages;
    bool sawContentBytes = false;
    ASSERT_TRUE(runUntil([&] {
        const EItemUpdateStatus stage = SteamUGC()->GetItemUpdateProgress(update, &done, &total);
        // The completion is tested before the stage is recorded. Once the submission is over the
        // stage reads Invalid, the lowest value, and recording it would make the sorted check
        // below fail.
        if (submitted.runs > 0) return true;
        // Only changes are recorded, so the list holds the sequence of stages however many times
        // each one was polled.
        if (stages.empty() || stages.back() != stage) stages.push_back(stage);
        if (stage == k_EItemUpdateStatusUploadingContent) {
            EXPECT_EQ(total, contentBytes);
            EXPECT_LE(done, total);
            // Seeing 0 or the full size would not show that the bytes are counted during the copy.
            // At least one poll has to fall strictly between them.
            sawContentBytes = sawContentBytes || (done > 0 && done < total);
        }
        return false;
    }));
    EXPECT_EQ(submitted.record.m_eResult, k_EResultOK);
    // Steam numbers the stages in the order in which they happen, from preparing (1) to committing
    // (5). Sorted values therefore mean that no stage came back, while a skipped one is allowed.
    EXPECT_TRUE(std::is_sorted(stages.begin(), stages.end())) << "stages went back";
    EXPECT_TRUE(sawContentBytes);
    EXPECT_NE(std::find(stages.begin(), stages.end(), k_EItemUpdateStatusCommittingChanges), stages.end());
    EXPECT_EQ(SteamUGC()->GetItemUpdateProgress(update, &done, &total), k_EItemUpdateStatusInvalid);
}

// --- DeleteItem --------------------------------------------------------------

TEST_F(WorkshopService, DeleteResults) {
    startService({"--account", "1"});
    // This item is created under account 1 and never submitted, so after the restart it serves as
    // somebody else's item that has no files.
    const PublishedFileId_t others = createItem();
    restartService({"--account", "2"});
    const PublishedFileId_t own = createItem();
    ASSERT_EQ(submit(own, fullUpdate()), k_EResultOK);
    struct Case {
        const char* name;
        PublishedFileId_t item;
        EResult expected;
    };
    // The cases depend on their order: the first deletes the item that the second then fails to
    // find.
    const Case cases[] = {
        {"own item", own, k_EResultOK},
        {"the same item again", own, k_EResultFileNotFound},
        {"unknown item", 9999999999ull, k_EResultFileNotFound},
        {"item 0", 0, k_EResultFileNotFound},
        {"another account's item", others, k_EResultAccessDenied},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(deleteItem(c.item), c.expected);
    }
    EXPECT_TRUE(storedItem(own).is_null());
    EXPECT_TRUE(storedItem(others).is_object());
    // The count can be 0 although the other account's item is still in the store, because that
    // item never had content. Anything found here would be left over from the deleted one.
    EXPECT_EQ(std::distance(fs::directory_iterator(service().storeFolder() / "items"), fs::directory_iterator()), 0)
        << "the deleted item's files stay behind";
}

// --- the owner check -------------------------------------------------------

TEST_F(WorkshopService, OnlyTheOwnerMayUpdateOrDeleteAnItem) {
    startService({"--account", "100"});
    const PublishedFileId_t item = createItem();
    ASSERT_EQ(submit(item, fullUpdate("Mine")), k_EResultOK);
    const json before = storedItem(item);

    restartService({"--account", "200"});
    EXPECT_EQ(submit(item, fullUpdate("Theirs")), k_EResultAccessDenied);
    EXPECT_EQ(deleteItem(item), k_EResultAccessDenied);
    EXPECT_EQ(queryItems()->size(), 0u);
    // The whole record is compared, not just the title, so a refused update that changed a single
    // field would show.
    EXPECT_EQ(storedItem(item), before);

    restartService({"--account", "100"});
    // The same item can still be deleted once its owner is back, so the refusals above came from
    // the account and not from the state of the item.
    EXPECT_EQ(deleteItem(item), k_EResultOK);
}

// --- the query of the user's items -----------------------------------------

TEST_F(WorkshopService, QueryGivesReadyItemsOfThisAccountAndAppNewestFirstWithMetadata) {
    startService({"--account", "5"});
    EXPECT_EQ(queryItems()->size(), 0u) << "a user with no items";
    const PublishedFileId_t older = createItem();
    ASSERT_EQ(submit(older, fullUpdate("Older")), k_EResultOK);
    const PublishedFileId_t newer = createItem();
    ASSERT_EQ(submit(newer, fullUpdate("Newer")), k_EResultOK);
    createItem();                            // never submitted: not ready
    Completed<CreateItemResult_t> otherApp;  // another game's item
    otherApp.bind(SteamUGC()->CreateItem(kTestApp + 10, k_EWorkshopFileTypeCommunity));
    await(otherApp);
    ASSERT_EQ(submit(otherApp.record.m_nPublishedFileId, fullUpdate("Other")), k_EResultOK);
    restartService({"--account", "6"});
    ASSERT_EQ(submit(createItem(), fullUpdate("Stranger")), k_EResultOK);
    // Of the five items now in the store only two may be listed. The others are left out for one
    // reason each: not ready, another app, another account.
    restartService({"--account", "5", "--no-metadata", std::to_string(older)});

    const auto found = queryItems();
    ASSERT_TRUE(found);
    ASSERT_EQ(found->size(), 2u);
    EXPECT_EQ((*found)[0].id, newer);
    EXPECT_EQ((*found)[0].metadata, "Newer");
    EXPECT_EQ((*found)[0].title, "Newer");
    EXPECT_EQ((*found)[1].id, older);
    EXPECT_EQ((*found)[1].metadata, std::nullopt) << "--no-metadata";

    const auto withoutMetadata = queryItems(false);
    ASSERT_EQ(withoutMetadata->size(), 2u);
    // The newer item does have metadata, as the query above showed. It is missing here only
    // because this query didn't ask for it, and that reads as no value, not as an empty text.
    EXPECT_EQ((*withoutMetadata)[0].metadata, std::nullopt);
}

TEST_F(WorkshopService, QueryGivesFiftyItemsAPage) {
    startService();
    // The newest one is published as a client would; the others are put in the store.
    std::vector<PublishedFileId_t> items = seedReadyItems(50, "Item");
    // With this one there are 51 items, oldest first. The newest, items.back(), has to head page
    // 1, and the oldest, items.front(), is alone on page 2.
    items.push_back(createItem());
    ASSERT_EQ(submit(items.back(), fullUpdate()), k_EResultOK);
    const auto first = queryItems(true, 1);
    const auto second = queryItems(true, 2);
    ASSERT_EQ(first->size(), 50u);
    ASSERT_EQ(second->size(), 1u);
    EXPECT_EQ(first->front().id, items.back());
    EXPECT_EQ(second->front().id, items.front());
}

// --- fault switches ----------------------------------------------------------

// One call of any kind and what became of it.
struct WorkshopService::AnyCall {
    // One slot for each kind of result, since each has a record type of its own. startOperation
    // binds exactly one of them, and the methods below find the one in use by its runs.
    Completed<SteamUGCQueryCompleted_t> query;
    Completed<CreateItemResult_t> create;
    Completed<SubmitItemUpdateResult_t> submit;
    Completed<DeleteItemResult_t> remove;
    SteamAPICall_t handle = 0;

    // A sum and not a flag, so that a call completed twice gives 2 and fails the check for exactly
    // one run.
    int runs() const { return query.runs + create.runs + submit.runs + remove.runs; }
    EResult result() const {
        if (query.runs) return query.record.m_eResult;
        if (create.runs) return create.record.m_eResult;
        if (submit.runs) return submit.record.m_eResult;
        // This is also reached when nothing has completed, and then says nothing about the call.
        // Ask for the result only once runs() is above 0.
        return remove.record.m_eResult;
    }
    bool ioFailure() const { return query.ioFailure || create.ioFailure || submit.ioFailure || remove.ioFailure; }
};

SteamAPICall_t WorkshopService::startOperation(const std::string& op, AnyCall& call, PublishedFileId_t item,
                                               const ItemUpdate& u) {
    ISteamUGC* ugc = SteamUGC();
    if (op == "query") {
        const UGCQueryHandle_t query = ugc->CreateQueryUserUGCRequest(
            SteamUser()->GetSteamID().GetAccountID(), k_EUserUGCList_Published, k_EUGCMatchingUGCType_Items_ReadyToUse,
            k_EUserUGCListSortOrder_CreationOrderDesc, kTestCreatorApp, kTestApp, 1);
        return call.handle = call.query.bind(ugc->SendQueryUGCRequest(query));
    }
    if (op == "create") return call.handle = call.create.bind(ugc->CreateItem(kTestApp, k_EWorkshopFileTypeCommunity));
    if (op == "submit") return call.handle = call.submit.bind(startSubmit(item, u));
    // Any name other than the three above ends up here as a deletion, so a mistyped operation
    // would not be noticed.
    return call.handle = call.remove.bind(ugc->DeleteItem(item));
}

TEST_F(WorkshopService, FaultSwitches) {
    struct Case {
        std::vector<std::string> switches;
        bool refused;  // handle 0
        bool completes;
        EResult result;
        bool ioFailure;
    };
    // Each row is a switch and its outcome. A refused call has no handle and never completes, a
    // silent one has a handle but never completes, and an I/O failure completes with the failure
    // flag set.
    const Case kinds[] = {
        {{"--fail", "OP"}, false, true, k_EResultFail, false},
        {{"--fail", "OP=25"}, false, true, k_EResultLimitExceeded, false},
        {{"--io-failure", "OP"}, false, true, k_EResultFail, true},
        {{"--refuse", "OP"}, true, false, k_EResultNone, false},
        {{"--silent", "OP"}, false, false, k_EResultNone, false},
    };
    for (const std::string op : {"query", "create", "submit", "delete"}) {
        for (const Case& kind : kinds) {
            std::vector<std::string> switches = kind.switches;
            // The first two characters, "OP", are replaced by the operation: for "query", "OP=25"
            // becomes "query=25" and "OP" becomes "query".
            switches[1].replace(0, 2, op);
            SCOPED_TRACE(switches[0] + " " + switches[1]);
            // The item is made by a service without switches. With them already on, a fault in
            // creation or submission would break the preparation and not the call under test.
            startService();
            const PublishedFileId_t item = createItem();
            ASSERT_EQ(submit(item, fullUpdate("Before")), k_EResultOK);
            const json before = store();
            SteamAPI_Shutdown();
            restartService(switches);

            AnyCall call;
            const SteamAPICall_t handle = startOperation(op, call, item, fullUpdate("After"));
            EXPECT_EQ(handle == k_uAPICallInvalid, kind.refused);
            // The time limit depends on the case. A call that completes has up to 20 s and
            // normally ends the wait early, while a refused or silent one uses up the full 700 ms,
            // after which runUntil gives false, as expected.
            EXPECT_EQ(runUntil([&] { return call.runs() > 0; }, kind.completes ? 20000ms : 700ms), kind.completes);
            if (kind.completes) {
                EXPECT_EQ(call.runs(), 1);
                EXPECT_EQ(call.result(), kind.result);
                EXPECT_EQ(call.ioFailure(), kind.ioFailure);
            }
            if (!kind.refused && !kind.completes) {
                // The wait above took 700 ms without an answer, so the silence must be at least
                // 500 ms by now. A sign of life from the service about this call would have
                // started the count again.
                EXPECT_GE(steam().sinceLastHeard(handle), 500ms) << "a silent call is not kept alive";
            }
            // Comparing the whole store covers all the operations at once: no new item, no "After"
            // texts, nothing deleted.
            EXPECT_EQ(store(), before) << "a call the switches decided changes nothing";
            SteamAPI_Shutdown();
            ASSERT_EQ(service().stop(), 0);
            // Each of the 20 passes starts from an empty store. The folder is removed only once
            // the service has stopped and no longer uses it.
            fs::remove_all(service().storeFolder());
        }
    }
}

TEST_F(WorkshopService, LatencyDelaysCompletionsWhileTheCallIsKeptAlive) {
    startService({"--latency-ms", "2500"});
    Completed<CreateItemResult_t> created;
    const auto start = std::chrono::steady_clock::now();
    const SteamAPICall_t call = created.bind(SteamUGC()->CreateItem(kTestApp, k_EWorkshopFileTypeCommunity));
    // The braces start the value at zero. Without them it would be indeterminate, and the maximum
    // taken below would mean nothing.
    std::chrono::steady_clock::duration longestSilence{};
    ASSERT_TRUE(runUntil([&] {
        // The silence is measured on every pass, before the completion is tested, so the longest
        // gap seen during the wait counts and not just the last one.
        longestSilence = std::max(longestSilence, steam().sinceLastHeard(call));
        return created.runs > 0;
    }));
    EXPECT_GE(std::chrono::steady_clock::now() - start, 2500ms);
    // The latency of 2500 ms is longer than the 1500 ms allowed here, so the test can pass only if
    // the service gave a sign of life in between. This is what lets a silence bound tell a slow
    // call from a dead one.
    EXPECT_LT(longestSilence, 1500ms) << "the service went quiet about a call it works on";
    EXPECT_EQ(created.record.m_eResult, k_EResultOK);
}

}  // namespace
}  // namespace rookvale::testing
