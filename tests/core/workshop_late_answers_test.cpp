// A Workshop service slow to answer its requests (--answer-latency-ms): no
// request blocks the caller's thread beyond a short bound, the wait keeps
// the window painted meanwhile, and the late answers still count: a hello
// answered late lets the calls started meanwhile complete, an install info
// answered late still gives the download its folder, and a refusal or a
// silence is still a failure of the call with its reason.
#include "app/workshop_listing.h"
#include "workshop/CGameManager.h"
#include "workshop/steam_wait.h"
#include "workshop_fixture.h"

namespace rookvale::testing {
namespace {

using Clock = std::chrono::steady_clock;

// Far longer than any request may block: what is answered this late is
// answered inside the wait.
const std::string kLatency = "3000";
// What a pass of the wait may take at most, with room for a loaded machine;
// far below kLatency.
constexpr auto kLongestPass = 1500ms;

// The moments the wait hands the thread back to the front end: the longest
// stretch between two (from its making to the last) is the longest the
// window went unpainted.
class PaintWatch final : public WaitFrontEnd {
public:
    void showStatus(std::string_view) override { tick(); }
    void keepPainted() override {
        tick();
        ++passes;
    }
    Clock::duration longest() {
        tick();
        return longest_;
    }
    int passes = 0;

private:
    void tick() {
        const auto now = Clock::now();
        longest_ = std::max(longest_, now - last_);
        last_ = now;
    }
    Clock::time_point last_ = Clock::now();
    Clock::duration longest_{};
};

WaitOptions silentAfter(std::chrono::milliseconds bound) {
    WaitOptions options;
    options.silenceBound = bound;
    return options;
}

class LateAnswers : public WorkshopTest {
protected:
    // Items of the service's account made while it answers at once; then
    // the service starts again with `switches` (not connected yet).
    std::vector<PublishedFileId_t> restartWithItems(int count, const std::vector<std::string>& switches) {
        startService();
        const std::vector<PublishedFileId_t> ids = seedReadyItems(count, "Late");
        SteamAPI_Shutdown();
        EXPECT_EQ(service().stop(), 0);
        EXPECT_TRUE(service().start(switches)) << service().error;
        return ids;
    }
};

TEST_F(LateAnswers, AHelloAnsweredLateCountsAndTheListingStartedMeanwhileIsTheUsers) {
    restartWithItems(2, {"--answer-latency-ms", kLatency});
    PaintWatch watch;
    const WorkshopListing listing = listWorkshopItems(steam(), watch, silentAfter(20s));
    EXPECT_LT(watch.longest(), kLongestPass);
    EXPECT_GT(watch.passes, 0);
    ASSERT_TRUE(listing.steamRunning) << listing.unavailableReason;
    EXPECT_FALSE(listing.queryFailure) << listing.queryFailure.value_or(Failure{}).reason;
    // The query was made before the hello named the user: it is the user's.
    ASSERT_EQ(listing.items.size(), 2u);
    EXPECT_EQ(listing.items[0].metadata, "Late1");
    EXPECT_EQ(listing.items[1].metadata, "Late0");
    EXPECT_NE(SteamUser()->GetSteamID().GetAccountID(), 0u);
}

TEST_F(LateAnswers, AHelloRefusedLateOrNeverAnsweredFailsTheCallsStartedMeanwhileWithItsReason) {
    struct Case {
        std::vector<std::string> switches;
        std::chrono::milliseconds silenceBound;
        std::string reason;
    };
    const Case cases[] = {
        {{"--answer-latency-ms", kLatency, "--fail", "init=21"}, 20s, "Steam answered: Not logged on (21)."},
        {{"--answer-latency-ms", kLatency, "--fail", "init"}, 20s, "Steam answered: Failure (2)."},
        {{"--silent", "init"}, 1500ms, "Steam stopped answering (nothing heard for 1.5 s)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.switches[c.switches.size() - 2] + " " + c.switches.back());
        restartWithItems(1, c.switches);
        PaintWatch watch;
        const WorkshopListing listing = listWorkshopItems(steam(), watch, silentAfter(c.silenceBound));
        EXPECT_LT(watch.longest(), kLongestPass);
        ASSERT_TRUE(listing.queryFailure);
        EXPECT_EQ(listing.queryFailure->reason, c.reason);
        EXPECT_TRUE(listing.items.empty());
        SteamAPI_Shutdown();
        ASSERT_EQ(service().stop(), 0);
    }
}

TEST_F(LateAnswers, AnInstallInfoAnsweredLateStillGivesTheDownloadItsFolder) {
    startService();
    const PublishedFileId_t id = createItem();
    ASSERT_EQ(submit(id, fullUpdate()), k_EResultOK);
    SteamAPI_Shutdown();
    ASSERT_EQ(service().stop(), 0);
    ASSERT_TRUE(service().start({"--answer-latency-ms", kLatency})) << service().error;

    PaintWatch watch;
    ASSERT_TRUE(SteamAPI_Init());
    CGameManager manager(steam());
    manager.DownloadItem(id);
    waitForSteam(manager, watch, silentAfter(20s), /*showStatus=*/true);
    EXPECT_LT(watch.longest(), kLongestPass);
    ASSERT_TRUE(manager.succeeded()) << failureOf(manager).value_or(Failure{}).reason;
    EXPECT_EQ(read(fs::path(manager.installFolder) / "config.ini"), "[character]\r\n");

    // Asked outside a download, the install info is waited for no longer
    // either; its late answer serves the next call.
    char folder[4096] = {};
    const auto asked = Clock::now();
    EXPECT_FALSE(SteamUGC()->GetItemInstallInfo(id, nullptr, folder, sizeof folder, nullptr));
    EXPECT_LT(Clock::now() - asked, kLongestPass);
    EXPECT_TRUE(runUntil([&] { return SteamUGC()->GetItemInstallInfo(id, nullptr, folder, sizeof folder, nullptr); }));
    EXPECT_EQ(folder, manager.installFolder);
}

// rookvale-mods has no window to keep painted: `steam` waits for the
// hello's answer and says what it was.
TEST_F(LateAnswers, TheSteamCommandWaitsForALateHello) {
    struct Case {
        const char* fault;  // for init, or nothing
        int exitCode;
        std::string said;
    };
    const Case cases[] = {
        {nullptr, 0, "steam: answers\naccount: 12345678\n"},
        {"init", 1, "steam: does not answer\n"},
    };
    fs::create_directories(root / "mods");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault ? c.fault : "no fault");
        std::vector<std::string> switches = {"--answer-latency-ms", kLatency};
        if (c.fault) switches.insert(switches.end(), {"--fail", c.fault});
        ASSERT_TRUE(service().start(switches)) << service().error;
        const ModsToolRun run = runModsTool(root / "mods", {"steam"});
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
        EXPECT_NE(run.out.find(c.said), std::string::npos) << run.out;
        ASSERT_EQ(service().stop(), 0);
    }
}

}  // namespace
}  // namespace rookvale::testing
