// The Workshop service under bad clients, other users, a second service, a
// stale socket, a long submission and a kill in the middle of one.
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <set>

#include "steam/wire.h"
#include "workshop_fixture.h"
#include "workshop_raw_client.h"

namespace rookvale::testing {
namespace {

using json = nlohmann::json;

// Adds nothing to WorkshopTest; it gives these tests a suite name of their own.
class WorkshopRobustness : public WorkshopTest {};

// Each line breaks the protocol in its own way: no JSON, JSON that is no object, no "req", an op
// that is a number, an app that is a string, an unknown op. They share one connection, so each
// answer also shows that the connection outlived the bad line before it.
TEST_F(WorkshopRobustness, GarbageIsAnsweredWithAnErrorAndTheConnectionGoesOn) {
    startService();
    RawClient client(service().socketPath());
    ASSERT_TRUE(client.connected());
    for (const std::string garbage : {"not json", "[1,2]", R"({"op":"create"})", R"({"op":7,"req":1})",
                                      R"({"op":"create","req":2,"app":"x"})", R"({"op":"fly","req":3})"}) {
        SCOPED_TRACE(garbage);
        ASSERT_TRUE(client.send(garbage + "\n"));
        const auto answer = client.line();
        ASSERT_TRUE(answer);
        EXPECT_EQ(json::parse(*answer)["re"], "error");
    }
    const auto hello = client.hello();
    ASSERT_TRUE(hello);
    EXPECT_EQ((*hello)["ok"], true);
    // Two of the bad lines ask for a create, so an item here would mean that the service acted
    // before it had checked the request.
    EXPECT_TRUE(store()["items"].empty()) << "a bad request created something";
}

// The flood never sends a newline, so its line has no end and the service has to give up on it by
// itself.
TEST_F(WorkshopRobustness, AHundredMegabyteLineClosesThatConnectionOnly) {
    startService();
    RawClient other(service().socketPath());
    RawClient flood(service().socketPath());
    const std::string chunk(1024 * 1024, 'x');
    bool refused = false;
    // Up to 100 chunks of 1 MiB; the first send that fails ends the loop, as nobody is reading any
    // more.
    for (int i = 0; i < 100 && !refused; ++i) refused = !flood.send(chunk);
    // Either the service stopped reading mid-line, or it answers the error and closes.
    while (flood.line(2000ms)) {
    }
    EXPECT_TRUE(refused || flood.closed());
    // This client connected before the flood, so its answer shows that an open connection survives
    // it. createItem then shows the same for the Steam client.
    const auto hello = other.hello();
    ASSERT_TRUE(hello);
    EXPECT_EQ((*hello)["ok"], true);
    EXPECT_NE(createItem(), 0u);
}

TEST_F(WorkshopRobustness, AClientLeavingMidCallDoesNotDisturbTheOthers) {
    // The pause stretches the copy of the 20 MiB file, so that the client can leave while its
    // submission is still being worked on.
    startService({"--copy-pause-ms", "50"});
    const PublishedFileId_t item = createItem();
    const fs::path content = makeFolder("big", {{"a.bin", std::string(20 * 1024 * 1024, 'a')}});
    const fs::path preview = makePreview(64);
    {
        // The inner block limits the client's life: it is gone before the next client connects.
        RawClient leaver(service().socketPath());
        json submit = {{"op", "submit"},
                       {"req", 1},
                       {"item", item},
                       {"app", kTestApp},
                       {"content", content.string()},
                       {"preview", preview.string()},
                       {"note", "gone"}};
        ASSERT_TRUE(leaver.send(submit.dump() + "\n"));
        ASSERT_TRUE(leaver.line());  // the call is taken; then the client leaves
    }
    RawClient other(service().socketPath());
    const auto hello = other.hello();
    ASSERT_TRUE(hello);
    EXPECT_EQ((*hello)["ok"], true);
    // This submits the same item as the abandoned call, so an item left busy or half written by
    // that call would fail here.
    EXPECT_EQ(submit(item, fullUpdate()), k_EResultOK);
    EXPECT_EQ(storedItem(item)["ready"], true);
}

TEST_F(WorkshopRobustness, ALongSubmissionDoesNotHoldUpOtherClients) {
    Completed<SubmitItemUpdateResult_t> submitted;
    // An ASSERT inside a helper leaves only the helper, so this macro is needed to end the test
    // when the long submission can't be started.
    ASSERT_NO_FATAL_FAILURE(startLongSubmission(submitted));
    RawClient other(service().socketPath());
    const auto hello = other.hello();
    ASSERT_TRUE(hello);
    EXPECT_EQ((*hello)["ok"], true);
    // Completions are delivered only while callbacks run. Without this call, runs would stay 0
    // even if the copy had already ended, and the next check would prove nothing.
    SteamAPI_RunCallbacks();
    EXPECT_EQ(submitted.runs, 0) << "the other client was answered only after the copy";
    await(submitted);
    EXPECT_EQ(submitted.record.m_eResult, k_EResultOK);
}

TEST_F(WorkshopRobustness, AnotherUsersClientIsClosedWithoutAnAnswer) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    startService();
    // Open the way to the socket so that only the service's own check stands.
    ::chmod(root.c_str(), 0755);
    ::chmod((root / "workshop").c_str(), 0755);
    ::chmod(service().runtimeFolder().c_str(), 0777);
    ::chmod(service().socketPath().c_str(), 0777);
    const fs::path scratch = root / "scratch";
    fs::create_directories(scratch);
    const fs::path socket = service().socketPath();
    // The outcome comes back as a number, one for each way it can go: 2 for no connection, 3 for
    // an answer, 4 for a connection still open, 0 for one closed in silence.
    const int code = asOrdinaryUser(scratch, [&] {
        RawClient stranger(socket);
        if (!stranger.connected()) return 2;
        // The result of send is not looked at, because the service may already have closed the
        // connection, and that is a good outcome here.
        stranger.send(R"({"op":"hello","req":1,"version":1})"
                      "\n");
        if (stranger.line(3000ms)) return 3;  // it was answered
        return stranger.closed() ? 0 : 4;
    });
    EXPECT_EQ(code, 0);
    ::chmod(service().runtimeFolder().c_str(), 0700);
    // value_or turns a missing answer into a null JSON value, so the comparison fails in the
    // normal way instead of reading an empty optional.
    EXPECT_EQ(RawClient(service().socketPath()).hello().value_or(json())["ok"], true);
}

TEST_F(WorkshopRobustness, ASecondServiceOnALiveSocketRefusesToStart) {
    startService();
    // The second process gets the folder that the first one is already running in, so both want
    // the same socket.
    WorkshopServiceProcess second(root / "workshop");
    EXPECT_FALSE(second.start());
    EXPECT_NE(second.error.find("exit 1"), std::string::npos) << second.error;
    // A second service that removed or took over the socket before it looked for a live owner
    // would pass the checks above but fail here.
    EXPECT_TRUE(SteamAPI_Init()) << "the first service lost its socket";
    EXPECT_NE(createItem(), 0u);
}

// The counterpart of the test before: the socket file exists again, but nobody listens on it, so
// this time the start must succeed.
TEST_F(WorkshopRobustness, AStaleSocketIsReplacedAndACleanStopRemovesIt) {
    startService();
    service().kill();
    ASSERT_TRUE(fs::exists(service().socketPath())) << "a killed service leaves its socket";
    startService();
    EXPECT_NE(createItem(), 0u);
    EXPECT_EQ(service().stop(), 0);
    EXPECT_FALSE(fs::exists(service().socketPath()));
}

TEST_F(WorkshopRobustness, SigtermFinishesTheSubmissionUnderWayThenExitsZero) {
    startService({"--copy-pause-ms", "100"});
    const PublishedFileId_t item = createItem();
    ItemUpdate u = fullUpdate("Finished");
    u.content = makeFolder("big", {{"a.bin", std::string(24 * 1024 * 1024, 'a')}}).string();
    UGCUpdateHandle_t update = 0;
    Completed<SubmitItemUpdateResult_t> submitted;
    submitted.bind(startSubmit(item, u, &update));
    // Waits until the copy is reported as running. A signal sent earlier could find no submission
    // under way, and the test would then show only a plain stop.
    ASSERT_TRUE(runUntil([&] {
        return SteamUGC()->GetItemUpdateProgress(update, nullptr, nullptr) == k_EItemUpdateStatusUploadingContent;
    }));
    ::kill(service().pid(), SIGTERM);
    // The completion has to arrive after the signal, so the service must keep its connection open
    // until the call is answered.
    await(submitted);
    EXPECT_EQ(submitted.record.m_eResult, k_EResultOK);
    EXPECT_FALSE(submitted.ioFailure);
    EXPECT_EQ(service().stop(), 0);
    const json stored = storedItem(item);
    EXPECT_EQ(stored["title"], "Finished");
    EXPECT_EQ(stored["content"], json::array({"a.bin"}));
}

TEST_F(WorkshopRobustness, TheSocketIsFoundAsTheServiceMakesIt) {
    ::setenv("XDG_RUNTIME_DIR", "/run/user/77", 1);
    // With XDG_RUNTIME_DIR set, the socket lies directly in that folder. Without it, the user's
    // number becomes part of a folder name under the temporary folder: user 1000 with /tmp gets
    // /tmp/rookvale-workshop-1000/rookvale-workshop.sock.
    EXPECT_EQ(steam::wire::defaultSocketPath(), "/run/user/77/rookvale-workshop.sock");
    ::unsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(
        steam::wire::defaultSocketPath(),
        (fs::temp_directory_path() / ("rookvale-workshop-" + std::to_string(::getuid())) / "rookvale-workshop.sock")
            .string());
    // The fallback folder must be this user's private folder.
    std::string why;
    const fs::path open = root / "open";
    fs::create_directories(open);
    ::chmod(open.c_str(), 0755);
    // Mode 0755 lets other users into the folder, so it is refused and not taken as it is.
    EXPECT_FALSE(steam::wire::preparePrivateFolder(open.string(), why));
    const fs::path link = root / "link";
    fs::create_directory_symlink(open, link);
    EXPECT_FALSE(steam::wire::preparePrivateFolder(link.string(), why));
    EXPECT_TRUE(steam::wire::preparePrivateFolder((root / "fresh").string(), why)) << why;
    // The mask keeps the nine read, write and execute bits, which must come to 0700.
    EXPECT_EQ(fs::status(root / "fresh").permissions() & fs::perms::all, fs::perms::owner_all);
}

// --- a kill in the middle of a submission ------------------------------------

// The files of the item's content as the store holds them, by name.
std::map<std::string, std::string> storedContent(const fs::path& store) {
    // The key is the bare file name, so equal names in different folders or items would overwrite
    // each other. The caller keeps one item and gives each file its own name. A missing "items" or
    // "content" folder makes the iterator throw, which fails the test.
    std::map<std::string, std::string> files;
    for (const auto& folder : fs::directory_iterator(store / "items"))
        for (const auto& file : fs::recursive_directory_iterator(folder.path() / "content"))
            if (file.is_regular_file()) {
                std::ifstream in(file.path(), std::ios::binary);
                files[file.path().filename().string()] = {std::istreambuf_iterator<char>(in), {}};
            }
    return files;
}

// Publishes the old version, starts the new one on a slowed service, kills that service at a
// chosen stage and looks at the store after a restart. The versions share no file name and no
// byte, so a mix shows in the names or in the contents.
TEST_F(WorkshopRobustness, AKillDuringASubmissionLeavesTheOldOrTheNewContentNeverAMix) {
    const std::size_t fileBytes = 10 * 1024 * 1024;  // five files, 50 MB a version
    std::map<std::string, std::string> oldFiles, newFiles;
    for (int i = 0; i < 5; ++i) {
        oldFiles["old" + std::to_string(i) + ".bin"] = std::string(fileBytes, 'o');
        newFiles["new" + std::to_string(i) + ".bin"] = std::string(fileBytes, 'n');
    }
    const fs::path oldFolder = makeFolder("old", oldFiles);
    const fs::path newFolder = makeFolder("new", newFiles);
    // A std::map is walked in key order, so the list comes out sorted, old0.bin to old4.bin, as
    // the store's listing is expected to be.
    auto names = [](const std::map<std::string, std::string>& files) {
        json list = json::array();
        for (const auto& [name, bytes] : files) list.push_back(name);
        return list;
    };

    struct Case {
        const char* name;
        EItemUpdateStatus killAt;  // the stage at which the service dies
        // While the content is being copied, nothing of the new version may show yet. Once it is
        // being put in place, either version is right as long as it is whole.
        bool mustBeOld;
    };
    const Case cases[] = {
        {"while copying the content", k_EItemUpdateStatusUploadingContent, true},
        {"while putting it in place", k_EItemUpdateStatusCommittingChanges, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startService();
        const PublishedFileId_t item = createItem();
        ItemUpdate first = fullUpdate();
        first.content = oldFolder.string();
        ASSERT_EQ(submit(item, first), k_EResultOK);
        SteamAPI_Shutdown();
        // Only this second run is slowed; the old version was published at full speed.
        restartService({"--copy-pause-ms", "40"});

        ItemUpdate second;
        second.content = newFolder.string();
        second.title = "New";
        UGCUpdateHandle_t update = 0;
        Completed<SubmitItemUpdateResult_t> submitted;
        submitted.bind(startSubmit(item, second, &update));
        ASSERT_TRUE(runUntil([&] {
            uint64 done = 0, total = 0;
            const EItemUpdateStatus stage = SteamUGC()->GetItemUpdateProgress(update, &done, &total);
            // Steam numbers the stages in the order of the work, and a later one also ends the
            // wait, since polling can miss a stage. For the copy it waits for a part of the bytes:
            // 20 of 50 MiB will do, 0 or 50 will not.
            return stage > c.killAt || (stage == c.killAt && (c.killAt != k_EItemUpdateStatusUploadingContent ||
                                                              (done > 0 && done < total)));
        }));
        service().kill();
        SteamAPI_Shutdown();
        startService();

        const json stored = storedItem(item);
        const bool isOld = stored["content"] == names(oldFiles);
        EXPECT_TRUE(isOld || stored["content"] == names(newFiles)) << stored["content"];
        // The title was set in the same update as the files, so it has to come from the same
        // version.
        EXPECT_EQ(stored["title"], isOld ? "Rook" : "New") << "the record and the files disagree";
        if (c.mustBeOld) {
            EXPECT_TRUE(isOld);
        }
        // Comparing the maps first and checking the bool keeps gtest from printing megabytes of
        // file bytes when they differ.
        EXPECT_EQ(storedContent(service().storeFolder()) == (isOld ? oldFiles : newFiles), true)
            << "the files in place are not whole";
        // By now the service has started again, so whatever the killed one had staged must have
        // been cleared.
        EXPECT_TRUE(fs::is_empty(service().storeFolder() / "tmp")) << "staged files left behind";
        // One folder for the one item; an old version parked beside the new one would be counted
        // here.
        EXPECT_EQ(std::distance(fs::directory_iterator(service().storeFolder() / "items"), fs::directory_iterator()),
                  1);
        SteamAPI_Shutdown();
        ASSERT_EQ(service().stop(), 0);
        // The next case needs an empty store, or its count of item folders and its map of files
        // would include this item.
        fs::remove_all(service().storeFolder());
    }
}

}  // namespace
}  // namespace rookvale::testing
