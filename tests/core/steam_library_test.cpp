// Real Steam through a libsteam_api.so (the fake of tests/fake_steam/, in
// both generations, forwarding to a real rookvale-workshop): what each
// generation exports, how SteamAPI_Init finds, loads and starts a library,
// the records as Steam lays them out, the dispatch, and every library that
// cannot be used.
#include <dlfcn.h>
#include <stdio.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

#include "app/use_cases.h"
#include "app/workshop_listing.h"
#include "steam/library_file.h"
#include "steam/steamworks_abi.h"
#include "tests/core/publishing_support.h"

namespace rookvale::testing {
namespace {

using namespace std::chrono_literals;

// Asks nm for the dynamic symbols a library defines, which gives a list independent of the
// editor's own reader. If nm cannot be started or prints nothing the set is empty, so a comparison
// with the expected names fails instead of passing unnoticed.
std::set<std::string> exportedSymbols(const std::string& library) {
    std::set<std::string> names;
    FILE* nm = ::popen(("nm -D --defined-only " + shellWord(library) + " 2>/dev/null").c_str(), "r");
    if (!nm) return names;
    char line[512];
    while (std::fgets(line, sizeof(line), nm)) {
        std::istringstream fields(line);
        std::string address, type, name;
        // A symbol line has three fields: address, type and name. Lines with fewer, such as blank
        // ones, are skipped.
        if (fields >> address >> type >> name) names.insert(name);
    }
    ::pclose(nm);
    return names;
}

// The flat symbols the editor uses, as a real library of both generations
// exports them, with the accessors of their interface versions.
const std::set<std::string> kFlatSymbols = {
    "SteamAPI_Shutdown",
    "SteamAPI_RunCallbacks",
    "SteamAPI_GetHSteamPipe",
    "SteamAPI_GetHSteamUser",
    "SteamAPI_IsSteamRunning",
    "SteamAPI_ManualDispatch_Init",
    "SteamAPI_ManualDispatch_RunFrame",
    "SteamAPI_ManualDispatch_GetNextCallback",
    "SteamAPI_ManualDispatch_FreeLastCallback",
    "SteamAPI_ManualDispatch_GetAPICallResult",
    "SteamAPI_ISteamUGC_CreateQueryUserUGCRequest",
    "SteamAPI_ISteamUGC_SetReturnMetadata",
    "SteamAPI_ISteamUGC_SetReturnLongDescription",
    "SteamAPI_ISteamUGC_SendQueryUGCRequest",
    "SteamAPI_ISteamUGC_GetQueryUGCResult",
    "SteamAPI_ISteamUGC_GetQueryUGCMetadata",
    "SteamAPI_ISteamUGC_DownloadItem",
    "SteamAPI_ISteamUGC_GetItemInstallInfo",
    "SteamAPI_ISteamUGC_ReleaseQueryUGCRequest",
    "SteamAPI_ISteamUGC_CreateItem",
    "SteamAPI_ISteamUGC_StartItemUpdate",
    "SteamAPI_ISteamUGC_SetItemTitle",
    "SteamAPI_ISteamUGC_SetItemDescription",
    "SteamAPI_ISteamUGC_SetItemMetadata",
    "SteamAPI_ISteamUGC_SetItemVisibility",
    "SteamAPI_ISteamUGC_SetItemTags",
    "SteamAPI_ISteamUGC_SetItemContent",
    "SteamAPI_ISteamUGC_SetItemPreview",
    "SteamAPI_ISteamUGC_SubmitItemUpdate",
    "SteamAPI_ISteamUGC_GetItemUpdateProgress",
    "SteamAPI_ISteamUGC_DeleteItem",
    "SteamAPI_ISteamUser_GetSteamID",
    "SteamAPI_ISteamFriends_ActivateGameOverlayToWebPage",
    "SteamAPI_ISteamUtils_IsAPICallCompleted",
    "SteamAPI_ISteamUtils_GetAPICallResult",
    "SteamAPI_ISteamUtils_GetAppID",
    "SteamAPI_ISteamUtils_IsOverlayEnabled",
    "SteamAPI_SteamUser_v023",
    "SteamAPI_SteamUtils_v010",
};

// Takes the set by value, so each caller gets its own extended copy and kFlatSymbols stays as it
// is for the next case.
std::set<std::string> with(std::set<std::string> names, std::initializer_list<const char*> more) {
    names.insert(more.begin(), more.end());
    return names;
}

// Checks the fakes themselves: the other tests draw conclusions from which init a library has and
// which symbol it lacks, so those lists must be exact.
TEST(FakeSteamLibrary, ExportsExactlyTheFlatSymbolsOfItsGeneration) {
    struct Case {
        const char* library;
        std::set<std::string> exported;
    };
    std::set<std::string> incomplete = with(kFlatSymbols, {"SteamAPI_InitFlat", "SteamInternal_SteamAPI_Init",
                                                           "SteamAPI_SteamUGC_v021", "SteamAPI_SteamFriends_v018"});
    // The fake that lacks a symbol is the 021 set minus this one name, so nothing else can be the
    // reason it is refused.
    incomplete.erase("SteamAPI_ManualDispatch_Init");
    const Case cases[] = {
        // SDK 1.57: the old init only.
        {ROOKVALE_FAKE_STEAM_017,
         with(kFlatSymbols, {"SteamAPI_Init", "SteamAPI_SteamUGC_v017", "SteamAPI_SteamFriends_v017"})},
        // SDK 1.58: the checked init only.
        {ROOKVALE_FAKE_STEAM_018,
         with(kFlatSymbols, {"SteamInternal_SteamAPI_Init", "SteamAPI_SteamUGC_v018", "SteamAPI_SteamFriends_v017"})},
        // SDK 1.62 on: the flat and the checked init, no SteamAPI_Init.
        {ROOKVALE_FAKE_STEAM_021, with(kFlatSymbols, {"SteamAPI_InitFlat", "SteamInternal_SteamAPI_Init",
                                                      "SteamAPI_SteamUGC_v021", "SteamAPI_SteamFriends_v018"})},
        {ROOKVALE_FAKE_STEAM_INCOMPLETE, incomplete},
    };
    for (const Case& c : cases) {
        // Equality catches a surplus symbol as well as a missing one. An extra SteamAPI_Init in
        // the 021 fake, for instance, would blur which init the editor prefers.
        EXPECT_EQ(exportedSymbols(c.library), c.exported) << c.library;
        // The editor reads the same from the file itself, without loading it.
        std::string problem;
        std::ifstream in(c.library, std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        // This is the editor's reader, which works on the file's bytes and not through nm. It may
        // return more names than nm lists, so the check below asks only that each expected one is
        // among them.
        const std::set<std::string> fromFile = steam::exportedSymbols(bytes, problem);
        EXPECT_EQ(problem, "");
        for (const std::string& name : c.exported) EXPECT_TRUE(fromFile.count(name)) << name;
    }
}

// Adds two things to the publishing fixture: it puts HOME back after the case that points it at a
// Flatpak installation, and it reads the log in which the fake library records its calls.
class SteamLibrary : public PublishingTest {
protected:
    void SetUp() override {
        PublishingTest::SetUp();
        if (const char* home = ::getenv("HOME")) savedHome_ = home;
    }
    void TearDown() override {
        if (savedHome_) ::setenv("HOME", savedHome_->c_str(), 1);
        PublishingTest::TearDown();
    }
    // Before the first call there is no log file. Returning an empty text lets logged() simply
    // answer false then.
    std::string log() { return fs::exists(steamLog()) ? read(steamLog()) : std::string(); }
    bool logged(const std::string& line) { return log().find(line) != std::string::npos; }

private:
    std::optional<std::string> savedHome_;
};

// Each back end with the UGC interface version its library must report. The three libraries differ
// in their init functions too, so a loop over them covers every way of starting.
const std::pair<BackEnd, int> kGenerations[] = {
    {BackEnd::Steam017, 17}, {BackEnd::Steam018, 18}, {BackEnd::Steam021, 21}};

TEST_F(SteamLibrary, InitRunsAsTheGameWithTheInterfaceVersionsItFound) {
    const std::string app = std::to_string(kTestApp);
    for (const auto& [backEnd, ugc] : kGenerations) {
        SCOPED_TRACE(ugc);
        useBackEnd(backEnd);
        // The log is emptied for each generation. Otherwise the init line of an earlier library
        // could satisfy, or spoil, the checks of the next.
        fs::remove(steamLog());
        // The service is started in the first round and serves all three generations, with the
        // same account throughout.
        if (!service().running()) {
            ASSERT_TRUE(service().start({"--account", "4242"})) << service().error;
        }
        ASSERT_TRUE(SteamAPI_Init());
        const steam::SteamStatus& status = steam().status();
        EXPECT_TRUE(status.steamLibrary);
        EXPECT_EQ(status.library, fakeSteamLibrary(backEnd));
        EXPECT_EQ(status.ugcVersion, ugc);
        EXPECT_TRUE(status.answers);
        EXPECT_EQ(status.account, 4242u);
        EXPECT_EQ(status.reason, "");
        EXPECT_EQ(SteamUser()->GetSteamID().GetAccountID(), 4242u);
        // The game's app ID in the environment, set before init; no file.
        EXPECT_TRUE(logged("init SteamAppId=" + app)) << log();
        // Steam can also take the app ID from a file of this name in the working folder. The
        // editor must leave none behind there.
        EXPECT_FALSE(fs::exists(fs::current_path() / "steam_appid.txt"));
        // The flat init where exported, else the checked one, else the old one.
        if (ugc == 21) {
            // The 021 library exports both the flat and the checked init, so it is the one that
            // shows which of them is preferred. The 018 and 017 libraries offer just one each.
            EXPECT_TRUE(logged("SteamAPI_InitFlat()")) << log();
            EXPECT_FALSE(logged("SteamInternal_SteamAPI_Init")) << log();
        } else if (ugc == 18) {
            EXPECT_TRUE(
                logged("SteamInternal_SteamAPI_Init([STEAMUGC_INTERFACE_VERSION018,SteamUser023,"
                       "SteamFriends017])"))
                << log();
        } else {
            EXPECT_TRUE(logged("SteamAPI_Init()")) << log();
        }
        // Steam's own lines are kept for those who ask, not printed.
        EXPECT_NE(status.steamOutput.find("[S_API] SteamAPI_Init(): Loaded"), std::string::npos);
        EXPECT_NE(status.steamOutput.find("breakpad"), std::string::npos);
        // Manual dispatch is set up after init, never before.
        EXPECT_LT(log().find("init SteamAppId"), log().find("SteamAPI_ManualDispatch_Init()"));
        // Through a library the bound is two minutes, against 30 seconds for the local service
        // below, because Steam sends no keep-alives while it works.
        EXPECT_EQ(steam().defaultSilenceBound(), 2min);
        // Ends the session so that the next round loads and starts its own library.
        SteamAPI_Shutdown();
    }
    useBackEnd(BackEnd::LocalService);
    ASSERT_TRUE(SteamAPI_Init());
    // After three libraries in the same process, the status must carry nothing over from them:
    // neither the flag nor the path.
    EXPECT_FALSE(steam().status().steamLibrary);
    EXPECT_EQ(steam().status().library, "");
    EXPECT_EQ(steam().defaultSilenceBound(), 30s);
}

TEST_F(SteamLibrary, UnusableLibrariesAndSteamsGiveTheirReasonAndStartNothing) {
    Dl_info info{};
    // The address of fork leads to the file of the C library, a real shared library that loads
    // without trouble. It therefore gets past loading and is refused only because it is not
    // Steam's.
    ASSERT_NE(::dladdr(reinterpret_cast<void*>(&::fork), &info), 0);  // the C library
    const std::string otherLibrary = info.dli_fname;
    const fs::path notALibrary = root / "text" / "libsteam_api.so";
    write(notALibrary, "not a library\n");
    const fs::path home = root / "home";
    // This home holds the Flatpak's data folder and no other Steam, which is what selects the
    // Flatpak reason.
    fs::create_directories(home / ".var/app/com.valvesoftware.Steam");

    struct Case {
        const char* name;
        std::string library;
        // The values are bare pointers. The one taken from home.c_str() stays valid because `home`
        // outlives the table and is not changed.
        std::vector<std::pair<const char*, const char*>> env;
        // Whether the local service runs during the case. The Flatpak case leaves it running and
        // hides the client through the fake's fault instead.
        bool service;
        std::string reason;      // a part of status().reason
        // An empty text is found in any text, so the cases that leave this empty make no claim
        // about Steam's own words.
        std::string steamError;  // a part of Steam's own text
    };
    const Case cases[] = {
        {"missing", (root / "nowhere/libsteam_api.so").string(), {}, true, "which is not there", ""},
        {"relative", "libsteam_api.so", {}, true, "must give the library's full path", ""},
        {"not a library", notALibrary.string(), {}, true, "cannot be loaded", ""},
        {"not Steam's", otherLibrary, {}, true, "is not a libsteam_api.so", ""},
        {"lacks a symbol", ROOKVALE_FAKE_STEAM_INCOMPLETE, {}, true, "lacks SteamAPI_ManualDispatch_Init", ""},
        {"null interface",
         ROOKVALE_FAKE_STEAM_021,
         {{"ROOKVALE_FAKE_STEAM_FAULT", "null-interface"}},
         true,
         "The running Steam lacks the interface STEAMUGC_INTERFACE_VERSION021 that this libsteam_api.so (UGC 021 "
         "(SDK 1.62 or later)) needs. Update Steam, then try again.",
         ""},
        {"no Steam client",
         ROOKVALE_FAKE_STEAM_021,
         {},
         false,
         "Steam is not running. Start Steam and log in, then try again.",
         "did not locate a running"},
        {"no Steam client, old init",
         ROOKVALE_FAKE_STEAM_017,
         {},
         false,
         "Steam is not running. Start Steam and log in, then try again.",
         ""},
        {"Flatpak Steam",
         ROOKVALE_FAKE_STEAM_021,
         {{"HOME", home.c_str()}, {"ROOKVALE_FAKE_STEAM_FAULT", "no-client"}},
         true,
         "Steam is installed as a Flatpak (its data is in ",
         "did not locate a running"},
        // The checked init says so itself; after the flat init the interface is missing.
        {"version mismatch, checked init",
         ROOKVALE_FAKE_STEAM_018,
         {{"ROOKVALE_FAKE_STEAM_CLIENT_LACKS", "STEAMUGC_INTERFACE_VERSION018"}},
         true,
         "The running Steam lacks the interface STEAMUGC_INTERFACE_VERSION018",
         "No interface STEAMUGC_INTERFACE_VERSION018"},
        {"version mismatch, flat init",
         ROOKVALE_FAKE_STEAM_021,
         {{"ROOKVALE_FAKE_STEAM_CLIENT_LACKS", "SteamFriends018"}},
         true,
         "The running Steam lacks the interface SteamFriends018",
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        useBackEnd(BackEnd::Steam021);
        ::setenv("ROOKVALE_STEAM_API_LIBRARY", c.library.c_str(), 1);
        // The library and the variables of the case are set after the back end is chosen and
        // before newConnection(), so the connection is made with all of them in place.
        for (const auto& [name, value] : c.env) ::setenv(name, value, 1);
        newConnection();  // a run started with these
        // The service carries over between cases and is started or stopped only when a case needs
        // the other state. The first no-client case stops it, the second finds it stopped, and the
        // Flatpak case starts it again.
        if (c.service && !service().running()) {
            ASSERT_TRUE(service().start()) << service().error;
        }
        if (!c.service && service().running()) {
            ASSERT_EQ(service().stop(), 0);
        }

        EXPECT_FALSE(SteamAPI_Init());
        // A copy, not a reference: the listing further down uses the same connection and may
        // change its status, while the reason compared there must be the one from this attempt.
        const steam::SteamStatus status = steam().status();
        // Still true after the failure. A library that cannot be used is reported as such, and the
        // editor does not quietly turn to the local service, even where that is running.
        EXPECT_TRUE(status.steamLibrary);
        EXPECT_FALSE(status.answers);
        EXPECT_NE(status.reason.find(c.reason), std::string::npos) << status.reason;
        EXPECT_NE(status.steamError.find(c.steamError), std::string::npos) << status.steamError;
        // Steam's lines, if it printed any, were kept, not printed.
        if (!c.steamError.empty()) {
            EXPECT_NE(status.steamOutput.find("[S_API"), std::string::npos);
        }
        // Nothing starts: no call, no file, no crash.
        EXPECT_EQ(SteamUGC()->CreateItem(kTestApp, k_EWorkshopFileTypeCommunity), k_uAPICallInvalid);
        // Running callbacks after a failed init must do nothing, since the editor may keep calling
        // this without a connection.
        SteamAPI_RunCallbacks();
        EXPECT_FALSE(fs::exists(fs::current_path() / "steam_appid.txt"));
        // The launch check disables "Upload to Steam" with that reason.
        WaitFrontEnd quiet;
        const WorkshopListing listing = listWorkshopItems(steam(), quiet, WaitOptions{});
        EXPECT_FALSE(listing.steamRunning);
        // The player reads the same words in the editor as the status holds, so the reason is not
        // worded a second time on the way.
        EXPECT_EQ(listing.unavailableReason, status.reason);
        // The store is checked only while the service runs. Its empty list shows that the
        // CreateItem call above did not slip through to it.
        if (service().running()) {
            EXPECT_TRUE(store()["items"].empty());
        }
    }
}

TEST_F(SteamLibrary, ACommandAfterSteamComesBackReconnects) {
    const fs::path mods = root / "mods";
    makeCompleteMod(mods, "Rook");
    app::EditedMod mod{mods, "Rook", std::nullopt};
    QuietFrontEnd ui;
    for (const BackEnd backEnd : {BackEnd::LocalService, BackEnd::Steam021}) {
        SCOPED_TRACE(static_cast<int>(backEnd));
        // The second round inherits a running service from the first, which has to stop so that
        // this run, too, begins with Steam away.
        if (service().running()) {
            ASSERT_EQ(service().stop(), 0);
        }
        // A run that starts while Steam is away.
        useBackEnd(backEnd);
        // This first attempt must fail without settling the matter: the same connection is used
        // for everything that follows in the round.
        const WorkshopListing away = listWorkshopItems(steam(), ui, ui.waitOptions());
        EXPECT_FALSE(away.steamRunning);
        EXPECT_FALSE(away.unavailableReason.empty());
        // Steam starts: the next command of the same run reaches it.
        ASSERT_TRUE(service().start()) << service().error;
        // Nothing is rebuilt between the failed listing and this upload, so the upload has to
        // connect by itself.
        const app::UploadOutcome uploaded =
            app::uploadMod(steam(), mod, app::loadEditedMod(mod).settings, {0, true, 0}, ui);
        ASSERT_TRUE(uploaded.ok()) << uploaded.failure.value_or(Failure{}).reason;
        // Steam restarts between two commands: the next one reconnects.
        ASSERT_EQ(service().stop(), 0);
        ASSERT_TRUE(service().start()) << service().error;
        // The connection made for the upload belongs to a service that has ended. The listing must
        // notice that and connect again instead of failing on the old one.
        const WorkshopListing listed = listWorkshopItems(steam(), ui, ui.waitOptions());
        EXPECT_TRUE(listed.steamRunning) << listed.unavailableReason;
        // The item outlives the restart. The mod folder is shared by both rounds too, so a second
        // round that created a new item instead of updating the first would be caught by this
        // count.
        ASSERT_EQ(listed.items.size(), 1u);
        EXPECT_EQ(listed.items[0].id, uploaded.itemId);
        EXPECT_EQ(steam().status().steamLibrary, backEnd != BackEnd::LocalService);
    }
}

TEST_F(SteamLibrary, CompletionOfTheWrongSizeOrNumberIsDroppedWithADiagnostic) {
    struct Case {
        const char* fault;
        // A bad record for a known call can still end that call as a failure. A notice that is too
        // short does not end it, so the call stays open.
        bool completes;  // as a failure; else the call waits for its silence bound
    };
    for (const Case& c : {Case{"wrong-size", true}, Case{"wrong-number", true}, Case{"short-notice", false}}) {
        SCOPED_TRACE(c.fault);
        useBackEnd(BackEnd::Steam021);
        ::setenv("ROOKVALE_FAKE_STEAM_FAULT", c.fault, 1);
        if (!service().running()) {
            ASSERT_TRUE(service().start()) << service().error;
        }
        ASSERT_TRUE(SteamAPI_Init());
        ::testing::internal::CaptureStderr();
        Completed<CreateItemResult_t> created;
        created.record.m_nPublishedFileId = 77;  // must stay as it is
        ASSERT_NE(created.bind(SteamUGC()->CreateItem(kTestApp, k_EWorkshopFileTypeCommunity)), k_uAPICallInvalid);
        // The call without a usable notice has a silence bound of two minutes, so it is still
        // waiting when these 1.5 seconds run out and `ran` is false.
        const bool ran = runUntil([&] { return created.runs > 0; }, 1500ms);
        // The capture ends before any check that can fail, so that messages about failures are
        // printed and not swallowed.
        const std::string diagnostics = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(diagnostics.find("dropped"), std::string::npos) << diagnostics;
        EXPECT_EQ(ran, c.completes);
        if (c.completes) {
            // The caller hears of the dropped record as an I/O failure and so does not wait out
            // the silence bound for an answer that will not come.
            EXPECT_TRUE(created.ioFailure);
            EXPECT_NE(created.record.m_eResult, k_EResultOK);
            // The 77 set beforehand tells the outcomes apart: 0 means that a cleared record was
            // handed over, and any other number would have come from somewhere it should not.
            EXPECT_EQ(created.record.m_nPublishedFileId, 0u) << "no byte of the dropped record was copied";
        }
        // In the short-notice round `created` is still waiting at this point, so the shutdown also
        // covers a call that never completed.
        SteamAPI_Shutdown();
        SteamAPI_RunCallbacks();
    }
}

TEST_F(SteamLibrary, RecordsHandlesAndTextsAsSteamHasThem) {
    for (const auto& [backEnd, ugc] : kGenerations) {
        SCOPED_TRACE(ugc);
        useBackEnd(backEnd);
        if (service().running()) {
            ASSERT_EQ(service().stop(), 0);
        }
        fs::remove(steamLog());
        // The store may go only while the service is stopped. Each generation then starts without
        // items, which the check for exactly one item further down relies on.
        fs::remove_all(service().storeFolder());
        startService();
        // Fetched anew for each generation, after the start, since the interface belongs to the
        // library now in use.
        ISteamUGC* ugcInterface = SteamUGC();

        // A flat bool comes back with garbage above its low byte.
        const PublishedFileId_t id = createItem();
        ASSERT_GT(id, 0u);
        const UGCUpdateHandle_t update = ugcInterface->StartItemUpdate(kTestApp, id);
        ASSERT_NE(update, k_UGCUpdateHandleInvalid);
        // Refusals are what reveal the garbage: a false low byte below non-zero upper bytes would
        // read as true if more than that byte were tested. The title is one byte over the limit of
        // 128, and 7 is not a visibility Steam defines.
        EXPECT_FALSE(ugcInterface->SetItemTitle(update, std::string(129, 't').c_str()));
        EXPECT_FALSE(ugcInterface->SetItemVisibility(update, static_cast<ERemoteStoragePublishedFileVisibility>(7)));

        // Steam's invalid handles are the surface's, both ways.
        EXPECT_EQ(ugcInterface->StartItemUpdate(kTestApp, 0), k_UGCUpdateHandleInvalid);
        // Pages of a query count from 1, so the last argument, page 0, makes the request invalid.
        // The valid query further down asks for page 1.
        EXPECT_EQ(ugcInterface->CreateQueryUserUGCRequest(
                      1, k_EUserUGCList_Published, k_EUGCMatchingUGCType_Items_ReadyToUse,
                      k_EUserUGCListSortOrder_CreationOrderDesc, kTestCreatorApp, kTestApp, 0),
                  k_UGCQueryHandleInvalid);
        EXPECT_FALSE(ugcInterface->SetReturnMetadata(k_UGCQueryHandleInvalid, true));
        // The number is 2^64 - 1, all 64 bits set, which is Steam's invalid handle. The log shows
        // that exactly this value reached the library.
        EXPECT_TRUE(logged("SetReturnMetadata(18446744073709551615, true)")) << log();

        // The editor's UTF-8 reaches Steam unchanged (the fake refuses any
        // other text) and comes back the same.
        ItemUpdate u = fullUpdate("Caf\u00E9 \u20AC");
        u.description = "Cr\u00E8me br\u00FBl\u00E9e";
        ASSERT_EQ(submit(id, u), k_EResultOK);
        EXPECT_EQ(storedItem(id)["title"], "Caf\u00E9 \u20AC");
        EXPECT_EQ(storedItem(id)["description"], "Cr\u00E8me br\u00FBl\u00E9e");
        // The expected bytes are spelled out: C3 A9 for the accented e and E2 82 AC for the euro
        // sign. This holds even if the escapes used elsewhere were encoded in another way.
        EXPECT_TRUE(logged(", \"Caf\xC3\xA9 \xE2\x82\xAC\")")) << log();
        // From UGC 018 on SetItemTags takes one more argument, a bool. It must be passed to those
        // libraries and left out for 017, whose function has no such parameter.
        EXPECT_TRUE(logged(ugc >= 18 ? "[\"Character\"], false)" : "[\"Character\"])")) << log();

        const auto found = queryItems();
        ASSERT_TRUE(found);
        // Stops the test if the count is wrong, because the next lines read the first element.
        ASSERT_EQ(found->size(), 1u);
        EXPECT_EQ((*found)[0].id, id);
        EXPECT_EQ((*found)[0].title, "Caf\u00E9 \u20AC");
        EXPECT_EQ((*found)[0].metadata, "Caf\u00E9 \u20AC");
        // The details record of the generation; a metadata buffer for any.
        EXPECT_TRUE(logged(ugc >= 20 ? "wrote 9772 bytes" : "wrote 9764 bytes")) << log();
        EXPECT_TRUE(logged(", " + std::to_string(steam::abi::kMetadataBuffer) + ")")) << log();

        // The whole description is asked for.
        const UGCQueryHandle_t query = ugcInterface->CreateQueryUserUGCRequest(
            SteamUser()->GetSteamID().GetAccountID(), k_EUserUGCList_Published, k_EUGCMatchingUGCType_Items_ReadyToUse,
            k_EUserUGCListSortOrder_CreationOrderDesc, kTestCreatorApp, kTestApp, 1);
        EXPECT_TRUE(ugcInterface->SetReturnLongDescription(query, true));
        EXPECT_TRUE(logged("SetReturnLongDescription(" + std::to_string(query) + ", true)")) << log();
        // The query is never sent, but its handle still has to be given back.
        ugcInterface->ReleaseQueryUGCRequest(query);
        SteamAPI_Shutdown();
        SteamAPI_RunCallbacks();
    }
}

TEST_F(SteamLibrary, TextLimitsAreCountedInUtf8ThroughEveryBackEnd) {
    struct Case {
        // Chosen so that characters and bytes disagree: 100 accented letters are fewer than 128
        // characters but 200 bytes, and must be refused.
        std::string title;  // UTF-8, as the editor hands it over
        bool taken;
    };
    const Case cases[] = {
        {repeated("\u00E9", 100), false},       // 100 accented letters: 200 bytes in UTF-8
        {repeated("\u00E9", 64), true},         // 128 bytes
        {repeated("\u20AC", 42) + "ab", true},  // the euro sign takes 3: 128 bytes
        {repeated("\u20AC", 43), false},        // 129 bytes
        {std::string(128, 'a'), true},         {std::string(129, 'a'), false},
    };
    for (const BackEnd backEnd : {BackEnd::LocalService, BackEnd::Steam017, BackEnd::Steam021}) {
        SCOPED_TRACE(static_cast<int>(backEnd));
        useBackEnd(backEnd);
        // The service stays up for all three back ends, so the same limits are put to one store by
        // three routes.
        if (!service().running()) {
            ASSERT_TRUE(service().start()) << service().error;
        }
        ASSERT_TRUE(SteamAPI_Init());
        const PublishedFileId_t id = createItem();
        ASSERT_GT(id, 0u);
        ISteamUGC* ugc = SteamUGC();
        const UGCUpdateHandle_t update = ugc->StartItemUpdate(kTestApp, id);
        // All titles go to one update handle. A refused title must leave it usable, as accepted
        // ones follow refused ones in the list.
        for (const Case& c : cases) EXPECT_EQ(ugc->SetItemTitle(update, c.title.c_str()), c.taken) << c.title.size();
        // The limit for a description is 8000 bytes: 4001 letters of 2 bytes make 8002 and are
        // refused, while 4000 make exactly 8000 and are taken.
        EXPECT_FALSE(ugc->SetItemDescription(update, repeated("\u00E9", 4001).c_str()));
        EXPECT_TRUE(ugc->SetItemDescription(update, repeated("\u00E9", 4000).c_str()));
        // The note on the change has the same limit. It is passed only on submission, so the
        // refusal shows as an invalid call, with no completion to wait for.
        EXPECT_EQ(ugc->SubmitItemUpdate(update, repeated("\u00E9", 4001).c_str()), k_uAPICallInvalid);
        SteamAPI_Shutdown();
        SteamAPI_RunCallbacks();
    }
}

TEST_F(SteamLibrary, SubmissionCountsAsAliveWhileItProgresses) {
    // Steam sends no keep-alives; each file copied moves the progress on.
    useBackEnd(BackEnd::Steam021);
    // Each file copied pauses for 150 ms, well below the 700 ms bound used below, so progress
    // shows up several times within one bound.
    startService({"--copy-pause-ms", "150"});
    const fs::path folder = makeCompleteMod(root / "mods", "Slow");
    CGameManager manager(steam());
    fillUpload(manager, folder);
    manager.CreateItem();
    const auto started = std::chrono::steady_clock::now();
    // 700 ms is the longest silence allowed, not the time for the whole submission. Each step of
    // progress has to start it afresh.
    waitFor(manager, 700ms);
    // 1400 ms is twice the bound. Had the submission been quicker, its success would not show that
    // progress extends the wait.
    EXPECT_GT(std::chrono::steady_clock::now() - started, 1400ms) << "the submission was not slow enough to tell";
    EXPECT_EQ(manager.statusMessage, "Successfully uploaded mod to Steam") << failureWords(manager);
}

TEST_F(SteamLibrary, ModsToolTellsHowTheWorkshopIsReached) {
    const fs::path mods = root / "mods";
    fs::create_directories(mods);
    useBackEnd(BackEnd::Steam021);
    startService({"--account", "31"});
    const ModsToolRun steam = runModsTool(mods, {"steam", "--json"});
    EXPECT_EQ(steam.exitCode, 0) << steam.err;
    const auto document = nlohmann::json::parse(steam.out);
    EXPECT_EQ(document["backend"], "steam-library");
    EXPECT_EQ(document["library"], ROOKVALE_FAKE_STEAM_021);
    EXPECT_EQ(document["generation"], "UGC 021 (SDK 1.62 or later)");
    // In JSON these are a real boolean and a number, not text, so that scripts can use them
    // directly.
    EXPECT_EQ(document["answers"], true);
    EXPECT_EQ(document["account"], 31);

    // The tool publishes through the library as the editor does.
    const fs::path folder = makeCompleteMod(mods, "Rook");
    const ModsToolRun upload = runModsTool(mods, {"upload", "Rook", "--visibility", "public"});
    EXPECT_EQ(upload.exitCode, 0) << upload.err;
    EXPECT_EQ(upload.out, "Successfully uploaded mod to Steam\n");
    const PublishedFileId_t id = onlyItemId();
    ASSERT_GT(id, 0u);
    // The ID is held in two places, the service's store and the mod's folder. They must agree, or
    // the next upload would not find its item.
    EXPECT_EQ(readWorkshopId(folder).id, id);
    // 0 is Steam's value for public, so the option given on the command line has reached the
    // stored item.
    EXPECT_EQ(storedItem(id)["visibility"], 0);
    // The store alone could not tell by which route the upload came. The fake library's log shows
    // that it went through the library.
    EXPECT_TRUE(logged("SteamAPI_ISteamUGC_SubmitItemUpdate(")) << log();

    useBackEnd(BackEnd::LocalService);
    const ModsToolRun local = runModsTool(mods, {"steam"});
    EXPECT_EQ(local.exitCode, 0) << local.err;
    // Without a library there are no lines for its path, origin or generation. Comparing the whole
    // output makes sure that they are left out and not printed empty.
    EXPECT_EQ(local.out, "backend: local service\nsteam: answers\naccount: 31\n");

    ASSERT_EQ(service().stop(), 0);
    useBackEnd(BackEnd::Steam017);
    const ModsToolRun down = runModsTool(mods, {"steam"});
    EXPECT_EQ(down.exitCode, 1);
    // Path, origin and generation are known from the library itself, so they are printed even
    // though Steam does not answer.
    EXPECT_NE(down.out.find("library: " + std::string(ROOKVALE_FAKE_STEAM_017) + "\n"), std::string::npos) << down.out;
    EXPECT_NE(down.out.find("from: ROOKVALE_STEAM_API_LIBRARY\ngeneration: UGC 017 (SDK 1.56 and 1.57)\nsteam: "
                            "does not answer\nreason: Steam is not running. Start Steam and log in, then try again.\n"),
              std::string::npos)
        << down.out;
    EXPECT_EQ(down.err, "rookvale-mods: Steam is not running. Start Steam and log in, then try again.\n");
    // 2 marks a command line that is wrong, apart from the 1 for a Steam that cannot be reached.
    // The service is still stopped here, so the option is refused before that matters.
    EXPECT_EQ(runModsTool(mods, {"steam", "--bogus"}).exitCode, 2);
}

}  // namespace
}  // namespace rookvale::testing
