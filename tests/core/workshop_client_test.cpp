// The Steam stand-in's promises to its callers: handlers run once and only
// for the call they hold, a refused call gets handle 0, a dropped connection
// ends every pending call, and the connection's SteamAPI_Init finds a
// restarted service on the socket it was made for.
#include <memory>
#include <vector>

#include "steam/call_results.h"

#include "workshop_fixture.h"

namespace rookvale::testing {
namespace {

// Adds nothing to the fixture but a suite name. SetUp only prepares the service, so each test
// begins with startService, which launches it and connects the client.
class SteamClient : public WorkshopTest {};

TEST_F(SteamClient, HandlerRunsOnceForTheCallItHolds) {
    startService();
    Completed<CreateItemResult_t> created;
    created.bind(SteamUGC()->CreateItem(kTestApp, k_EWorkshopFileTypeCommunity));
    EXPECT_TRUE(created.callResult.IsActive());
    await(created);
    EXPECT_FALSE(created.callResult.IsActive());
    for (int i = 0; i < 5; ++i) {
        steam().waitForActivity(20ms);
        SteamAPI_RunCallbacks();
    }
    EXPECT_EQ(created.runs, 1);
}

TEST_F(SteamClient, ResultsArriveOnlyInsideRunCallbacks) {
    startService();
    Completed<CreateItemResult_t> created;
    created.bind(SteamUGC()->CreateItem(kTestApp, k_EWorkshopFileTypeCommunity));
    // The completion is on its way; waiting for it runs nothing by itself.
    for (int i = 0; i < 10 && !steam().waitForActivity(100ms);) ++i;
    EXPECT_EQ(created.runs, 0);
    await(created);
    EXPECT_EQ(created.runs, 1);
}

TEST_F(SteamClient, RefusedCallGetsHandleZeroAndIsNeverRegistered) {
    startService({"--refuse", "create"});
    Completed<CreateItemResult_t> created;
    // bind hands the handle to Set and returns it unchanged, so this checks the refusal and also
    // that Set leaves the object inactive when given 0.
    EXPECT_EQ(created.bind(SteamUGC()->CreateItem(kTestApp, k_EWorkshopFileTypeCommunity)), k_uAPICallInvalid);
    EXPECT_FALSE(created.callResult.IsActive());
    EXPECT_FALSE(runUntil([&] { return created.runs > 0; }, 300ms));
}

TEST_F(SteamClient, WithdrawnCallNeverRunsItsHandler) {
    // The latency keeps the calls pending until the withdrawal below has been made.
    startService({"--latency-ms", "200"});
    struct Case {
        const char* name;
        // Takes the pointer itself by reference, so that a case can destroy the object as well as
        // cancel its call.
        std::function<void(std::unique_ptr<Completed<CreateItemResult_t>>&)> withdraw;
    };
    const Case cases[] = {
        {"Cancel", [](auto& c) { c->callResult.Cancel(); }},
        {"destroyed while pending", [](auto& c) { c.reset(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto withdrawn = std::make_unique<Completed<CreateItemResult_t>>();
        withdrawn->bind(SteamUGC()->CreateItem(kTestApp, k_EWorkshopFileTypeCommunity));
        Completed<CreateItemResult_t> later;  // started after, completes after
        later.bind(SteamUGC()->CreateItem(kTestApp, k_EWorkshopFileTypeCommunity));
        c.withdraw(withdrawn);
        // The later call's completion marks the moment by which the withdrawn one would have been
        // delivered, so no fixed wait is needed.
        await(later);
        // After reset there is no counter left to read. That case rests on the callbacks above
        // having run without touching the destroyed object.
        EXPECT_TRUE(!withdrawn || withdrawn->runs == 0);
    }
}

TEST_F(SteamClient, BindingANewCallWithdrawsThePendingOne) {
    startService({"--latency-ms", "200"});
    Completed<CreateItemResult_t> created;
    const SteamAPICall_t first = created.bind(SteamUGC()->CreateItem(kTestApp, k_EWorkshopFileTypeCommunity));
    const SteamAPICall_t second = created.bind(SteamUGC()->CreateItem(kTestApp, k_EWorkshopFileTypeCommunity));
    ASSERT_NE(first, second);
    await(created);
    // A false return is the wanted outcome: 500 ms outlasts the 200 ms latency, so the first
    // call's completion has had time to arrive.
    EXPECT_FALSE(runUntil([&] { return created.runs > 1; }, 500ms));
    EXPECT_EQ(created.runs, 1);
    const auto items = store()["items"];
    // Withdrawing concerns the handler alone. The service still carries out both calls, and the
    // second item's ID tells whose result was delivered.
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(std::to_string(created.record.m_nPublishedFileId), items[1]["id"]) << "the first call's result ran";
}

// A caller's own call-result object, registered and withdrawn by hand.
struct CountingCallback : CCallbackBase {
    int runs = 0;
    void Run(void*, bool, SteamAPICall_t) override { ++runs; }
    int callbackKind() const override { return CreateItemResult_t::k_iCallback; }
};

TEST_F(SteamClient, UnregisteredCallResultNeverRuns) {
    startService({"--latency-ms", "100"});
    CountingCallback kept, withdrawn;
    const SteamAPICall_t keptCall = SteamUGC()->CreateItem(kTestApp, k_EWorkshopFileTypeCommunity);
    const SteamAPICall_t withdrawnCall = SteamUGC()->CreateItem(kTestApp, k_EWorkshopFileTypeCommunity);
    // Registered in the opposite order to the calls, so that results have to be matched by handle
    // and not by the order of registration.
    SteamAPI_RegisterCallResult(&withdrawn, withdrawnCall);
    SteamAPI_RegisterCallResult(&kept, keptCall);
    SteamAPI_UnregisterCallResult(&withdrawn, withdrawnCall);
    ASSERT_TRUE(runUntil([&] { return kept.runs > 0; }));
    EXPECT_FALSE(runUntil([&] { return withdrawn.runs > 0; }, 300ms));
    EXPECT_EQ(kept.runs, 1);
}

TEST_F(SteamClient, DroppedConnectionCompletesEveryPendingCallWithTheIoFailureFlag) {
    // A silent operation is accepted and gets a handle but is never completed, which leaves both
    // calls pending for as long as the test needs.
    startService({"--silent", "create", "--silent", "delete"});
    Completed<CreateItemResult_t> created;
    Completed<DeleteItemResult_t> deleted;
    ASSERT_NE(created.bind(SteamUGC()->CreateItem(kTestApp, k_EWorkshopFileTypeCommunity)), k_uAPICallInvalid);
    ASSERT_NE(deleted.bind(SteamUGC()->DeleteItem(3000000001ull)), k_uAPICallInvalid);
    // The sum catches either handler running early. Both calls are thus known to be pending when
    // the service is killed, and the wait after that needs both to finish.
    EXPECT_FALSE(runUntil([&] { return created.runs + deleted.runs > 0; }, 300ms));
    service().kill();
    ASSERT_TRUE(runUntil([&] { return created.runs > 0 && deleted.runs > 0; }, 5000ms));
    EXPECT_TRUE(created.ioFailure);
    EXPECT_TRUE(deleted.ioFailure);
    // The record says failure too, so a handler that looks at m_eResult alone does not take a lost
    // connection for success.
    EXPECT_NE(created.record.m_eResult, k_EResultOK);
    EXPECT_NE(deleted.record.m_eResult, k_EResultOK);
    // With the service gone, new calls are refused outright.
    EXPECT_EQ(SteamUGC()->CreateItem(kTestApp, k_EWorkshopFileTypeCommunity), k_uAPICallInvalid);
}

TEST_F(SteamClient, InitReconnectsToARestartedService) {
    // The two account numbers tell the services apart: reading 32 later proves that the identity
    // comes from the new one and was not kept from before.
    startService({"--account", "31"});
    service().kill();
    ASSERT_TRUE(service().start({"--account", "32"})) << service().error;
    // No SteamAPI_Shutdown comes first, so Init itself has to notice that its old connection is
    // dead.
    ASSERT_TRUE(SteamAPI_Init());
    EXPECT_EQ(SteamUser()->GetSteamID().GetAccountID(), 32u);
    EXPECT_NE(createItem(), 0u);
}

TEST_F(SteamClient, TheConnectionKeepsToTheEnvironmentItWasMadeWith) {
    startService({"--account", "31"});
    // The environment changes after the start: the run's connection keeps to
    // the service that the environment named when it was made.
    const fs::path elsewhere = root / "elsewhere";
    fs::create_directories(elsewhere);
    ::setenv("XDG_RUNTIME_DIR", elsewhere.c_str(), 1);
    SteamAPI_Shutdown();
    ASSERT_TRUE(SteamAPI_Init());
    EXPECT_EQ(SteamUser()->GetSteamID().GetAccountID(), 31u);
}

TEST_F(SteamClient, ACompletionFromAnEarlierConnectionNeverMeetsANewerCall) {
    startService({"--silent", "create"});
    Completed<CreateItemResult_t> old;
    const SteamAPICall_t oldCall = old.bind(SteamUGC()->CreateItem(kTestApp, k_EWorkshopFileTypeCommunity));
    ASSERT_EQ(service().stop(), 0);
    ASSERT_TRUE(service().start()) << service().error;
    ASSERT_TRUE(SteamAPI_Init());
    Completed<CreateItemResult_t> fresh;
    // The test has run no callbacks since the stop, so the old call's failure is still undelivered
    // when this call starts.
    const SteamAPICall_t freshCall = fresh.bind(SteamUGC()->CreateItem(kTestApp, k_EWorkshopFileTypeCommunity));
    // If handles began again with each connection, both calls could share a number and the old
    // failure would reach the new handler.
    EXPECT_NE(freshCall, oldCall);
    await(fresh);
    ASSERT_TRUE(runUntil([&] { return old.runs > 0; }, 2000ms));
    EXPECT_TRUE(old.ioFailure);
    EXPECT_FALSE(fresh.ioFailure);
    EXPECT_EQ(fresh.record.m_eResult, k_EResultOK);
}

// A download result left waiting from an earlier download of the same item
// (from a Steam that may have restarted since) never answers a new one;
// another item's result still arrives.
TEST(CallResults, ANewDownloadOfAnItemDropsWhatAnEarlierOneLeftWaiting) {
    struct Listener final : CCallbackBase {
        std::vector<std::pair<PublishedFileId_t, EResult>> heard;
        void Run(void* param, bool, SteamAPICall_t) override {
            // Run receives an untyped pointer. The cast holds because callbackKind names this same
            // record type.
            const auto* result = static_cast<DownloadItemResult_t*>(param);
            heard.emplace_back(result->m_nPublishedFileId, result->m_eResult);
        }
        int callbackKind() const override { return DownloadItemResult_t::k_iCallback; }
    };
    const auto result = [](PublishedFileId_t item, EResult outcome) {
        DownloadItemResult_t record;
        record.m_nPublishedFileId = item;
        record.m_eResult = outcome;
        return record;
    };
    rookvale::steam::CallResults results;
    // A download has no call handle of its own, so its result is queued under k_uAPICallInvalid
    // and goes to registered listeners instead of to one call.
    results.complete(k_uAPICallInvalid, result(5, k_EResultOK), false);
    results.complete(k_uAPICallInvalid, result(6, k_EResultOK), false);
    results.complete(k_uAPICallInvalid, result(5, k_EResultFail), true);
    // Removes both waiting results of item 5, the good one and the failed one, and leaves item 6
    // in the queue.
    results.dropQueuedDownloads(5);
    Listener listener;
    // Registered after three results were queued. What counts is who is registered when
    // runCompleted delivers, so item 6 still arrives.
    results.registerCallback(&listener);
    results.complete(k_uAPICallInvalid, result(5, k_EResultFileNotFound), false);  // the new download's own
    results.runCompleted();
    // The queue went from 5, 6, 5 to just 6, then 6, 5. The comparison covers the order of
    // delivery as well.
    EXPECT_EQ(listener.heard,
              (std::vector<std::pair<PublishedFileId_t, EResult>>{{6, k_EResultOK}, {5, k_EResultFileNotFound}}));
    // The listener is destroyed before results, being declared later, so it must be taken out
    // while both still exist.
    results.unregisterCallback(&listener);
}

}  // namespace
}  // namespace rookvale::testing
