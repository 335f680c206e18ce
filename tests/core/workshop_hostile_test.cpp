// The Workshop service against clients that mean harm: many that never read
// what they asked for, hundreds of submissions on one connection, a thread
// that cannot start, clients that hang up mid-call, and calls for what
// another account keeps private or without a successful hello.
#include <sys/resource.h>

#include <fstream>
#include <set>
#include <thread>

#include "workshop_fixture.h"
#include "workshop_raw_client.h"

namespace rookvale::testing {
namespace {

using json = nlohmann::json;

const std::string kHello = R"({"op":"hello","req":1,"version":1})"
                           "\n";

// One of the service's /proc/PID/status figures (kB for sizes).
long statusFigure(pid_t pid, const std::string& name) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    // A line such as "VmSize:   12345 kB" gives 12345: stol skips the blanks after the colon and
    // stops at the unit. Including the colon in the match keeps a longer name with the same
    // beginning from being taken.
    for (std::string line; std::getline(status, line);)
        if (line.rfind(name + ":", 0) == 0) return std::stol(line.substr(name.size() + 1));
    // Reached when the process is gone or has no such figure. Callers that calculate with the
    // result must rule out -1 first.
    return -1;
}

// The newline ends a request on the wire; without it the service would see an unfinished line.
std::string requestLine(json request) { return request.dump() + "\n"; }

// The lines that complete calls ("done" events), up to `count`, each within `bound`.
std::vector<json> completions(RawClient& client, std::size_t count, std::chrono::milliseconds bound = 20000ms) {
    std::vector<json> done;
    while (done.size() < count) {
        const auto line = client.line(bound);
        // Silence for the bound or a closed connection ends the reading early, so the result can
        // be shorter than count and callers check its size. The bound starts afresh with each
        // line.
        if (!line) break;
        json event = json::parse(*line);
        // Other lines, such as the immediate reply that carries the call handle, are read and
        // dropped. The default "" covers lines without an "ev" field.
        if (event.value("ev", "") == "done") done.push_back(std::move(event));
    }
    return done;
}

class WorkshopHostile : public WorkshopTest {
protected:
    // Asks the connected Steam client, so it may be used only after startService. Raw clients use
    // it to query the items that createItem made.
    AccountID_t account() { return SteamUser()->GetSteamID().GetAccountID(); }
};

// --- what all clients together may hold ----------------------------------------

TEST_F(WorkshopHostile, ClientsThatNeverReadAreClosedOnceTheyHoldTooMuchAndOthersAreStillAnswered) {
    startService();
    // A page of twenty items at the limits: about 1.6 MB an answer.
    for (int i = 0; i < 20; ++i) ASSERT_NE(longestItem(), 0u);
    constexpr int kSilent = 24;  // over 30 MB of answers unread, together
    std::vector<std::unique_ptr<RawClient>> silent;
    for (int i = 0; i < kSilent; ++i) {
        silent.push_back(std::make_unique<RawClient>(service().socketPath()));
        // Without an answer, value_or supplies a null JSON value, whose "ok" reads as null. The
        // comparison then fails instead of the test dereferencing an empty optional.
        ASSERT_EQ(silent.back()->hello().value_or(json())["ok"], true);
        ASSERT_TRUE(silent.back()->send(queryLine(2, account(), true) + queryLine(3, account(), true)));
    }
    // A client that reads is answered meanwhile, whole.
    RawClient reader(service().socketPath());
    ASSERT_EQ(reader.hello().value_or(json())["ok"], true);
    ASSERT_TRUE(reader.send(queryLine(2, account(), true)));
    const auto answered = completions(reader, 1);
    ASSERT_EQ(answered.size(), 1u) << "a reading client was not answered";
    // All twenty items must be there, so the answer was not shortened to save memory.
    EXPECT_EQ(answered[0]["items"].size(), 20u);

    int closed = 0;
    // Each closed client adds 1. The two checks below bound the count on both sides: some must go
    // to free memory, but closing all of them would be more than is needed.
    for (auto& client : silent) closed += client->closedByService();
    EXPECT_GT(closed, 0) << "no client that holds unread answers was closed";
    EXPECT_LT(closed, kSilent) << "more were closed than the budget asks";
    EXPECT_NE(createItem(), 0u);
    EXPECT_EQ(service().stop(), 0);
}

// --- submissions and their threads ------------------------------------------------

TEST_F(WorkshopHostile, HundredsOfSubmissionsOnOneConnectionCopyAFewAtATimeAndEachIsAnswered) {
    // The pause slows each copy, so submissions arrive much faster than they finish and the
    // service has to queue or refuse them.
    startService({"--copy-pause-ms", "100"});
    const PublishedFileId_t item = createItem();
    const fs::path content = makeFolder("small", {{"a.txt", "a"}});
    RawClient client(service().socketPath());
    ASSERT_EQ(client.hello().value_or(json())["ok"], true);
    constexpr int kSubmissions = 300;
    // All requests are gathered and sent in one go, so that they press on the service together
    // instead of being paced by its answers.
    std::string lines;
    for (int i = 0; i < kSubmissions; ++i)
        lines += requestLine({{"op", "submit"},
                              {"req", 10 + i},
                              {"item", item},
                              {"app", kTestApp},
                              {"content", content.string()},
                              {"note", "n"}});
    ASSERT_TRUE(client.send(lines));
    long mostThreads = 0;
    std::map<int, int> results;
    for (int answered = 0; answered < kSubmissions;) {
        // Sampled before every line read, so the highest count is taken across the whole run and
        // not at one lucky moment.
        mostThreads = std::max(mostThreads, statusFigure(service().pid(), "Threads"));
        const auto line = client.line(20000ms);
        ASSERT_TRUE(line) << answered << " answered";
        const json event = json::parse(*line);
        // Only completions advance the loop; the immediate replies with the call handles pass by
        // uncounted.
        if (event.value("ev", "") != "done") continue;
        ++results[event["result"].get<int>()];
        ++answered;
    }
    // With a thread for each submission the peak would approach 300.
    EXPECT_LE(mostThreads, 8) << "a thread for each submission";
    EXPECT_GT(results[k_EResultOK], 0);
    EXPECT_GT(results[k_EResultBusy], 0) << "nothing was refused as busy";
    // The two counts must make up all 300, which rules out any other result code. Indexing the map
    // with a code that never came gives 0.
    EXPECT_EQ(results[k_EResultOK] + results[k_EResultBusy], kSubmissions);
    EXPECT_EQ(service().stop(), 0);
}

TEST_F(WorkshopHostile, ASubmissionWhoseThreadCannotStartFailsAloneAndSigtermStillStopsTheService) {
    startService();
    const PublishedFileId_t item = createItem();
    const fs::path content = makeFolder("small", {{"a.txt", "a"}});
    RawClient client(service().socketPath());
    ASSERT_EQ(client.hello().value_or(json())["ok"], true);
    // No room left for a thread's stack: every new thread fails to start.
    const long mapped = statusFigure(service().pid(), "VmSize");
    // A figure of -1 would become a cap of about 2 MB, which has nothing to do with what the
    // service has mapped.
    ASSERT_GT(mapped, 0);
    // VmSize is in kB and the limit in bytes: 100000 kB mapped gives (100000 + 2048) * 1024 =
    // 104497152. Only the soft limit is lowered; the hard one stays unlimited so that the cap can
    // be lifted again below.
    const rlimit tight{static_cast<rlim_t>(mapped + 2048) * 1024, RLIM_INFINITY};
    ASSERT_EQ(::prlimit(service().pid(), RLIMIT_AS, &tight, nullptr), 0);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(client.send(requestLine(
            {{"op", "submit"}, {"req", 10 + i}, {"item", item}, {"app", kTestApp}, {"content", content.string()}})));
    const auto done = completions(client, 3);
    ASSERT_EQ(done.size(), 3u);
    // The failures must be reported while the cap still holds, so answering has to work without a
    // new thread.
    for (const json& event : done) EXPECT_EQ(event["result"], k_EResultFail) << event.dump();
    const rlimit open{RLIM_INFINITY, RLIM_INFINITY};
    // Lifted before the remaining checks, which are about the state the failures left behind and
    // not about the shortage itself.
    ASSERT_EQ(::prlimit(service().pid(), RLIMIT_AS, &open, nullptr), 0);

    // A second hello on the same connection shows that the failed submissions did not cost the
    // client its connection.
    EXPECT_EQ(client.send(R"({"op":"hello","req":20,"version":1})"
                          "\n"),
              true);
    EXPECT_EQ(json::parse(client.line().value_or("null"))["ok"], true) << "the service no longer answers";
    EXPECT_TRUE(fs::is_empty(service().storeFolder() / "tmp")) << "a half-made submission was left";
    // A thread that never started must not be waited for at shutdown; such a wait would run into
    // the ten seconds.
    EXPECT_EQ(service().stopWithin(10s), 0) << "SIGTERM did not stop the service";
}

TEST_F(WorkshopHostile, RunningOutOfMemoryFailsSubmissionsAloneAndLeavesNothingStaged) {
    startService();
    const PublishedFileId_t item = createItem();
    std::map<std::string, std::string> files;
    // Eight files and a large preview make a submission of many steps, so that memory can run out
    // with part of it already staged.
    for (int i = 0; i < 8; ++i) files["f" + std::to_string(i) + ".bin"] = std::string(16 * 1024, 'c');
    const fs::path content = makeFolder("several", files);
    const fs::path preview = makePreview(600 * 1024);
    // Taken once, before the first round. Every cap counts from this figure, so whatever earlier
    // rounds left mapped comes off the room of the later ones.
    const long mapped = statusFigure(service().pid(), "VmSize");
    ASSERT_GT(mapped, 0);
    // Rounds under tighter and looser caps on the address space: memory runs
    // out at different places (a thread's stack, its first allocations, a
    // copy, an answer). A copying thread's stack takes 8 MB of it.
    for (const long roomKb :
         {1024, 8192 + 64, 8192 + 256, 8192 + 1024, 8192 + 4096, 16384 + 256, 16384 + 2048, 40960}) {
        // With 1024 KB no copying thread's stack fits. 8192 + 64 has room for one stack and 64 KB
        // more, and 16384 + 256 for two stacks and 256 KB.
        SCOPED_TRACE(std::to_string(roomKb) + " KB of room");
        RawClient client(service().socketPath());
        // The hello is exchanged before the cap is set, so each round starts from a working
        // connection.
        ASSERT_EQ(client.hello().value_or(json())["ok"], true);
        const rlimit cap{static_cast<rlim_t>(mapped + roomKb) * 1024, RLIM_INFINITY};
        ASSERT_EQ(::prlimit(service().pid(), RLIMIT_AS, &cap, nullptr), 0);
        constexpr int kSubmissions = 24;
        std::string lines;
        for (int i = 0; i < kSubmissions; ++i)
            lines += requestLine({{"op", "submit"},
                                  {"req", 10 + i},
                                  {"item", item},
                                  {"app", kTestApp},
                                  {"content", content.string()},
                                  {"preview", preview.string()},
                                  {"note", "n"}});
        // The result is not checked because the service may close the connection while the lines
        // are still going out, which the check below accepts.
        client.sendWithin(lines, 5000ms);
        // Each is answered, or the connection is closed: never a dead service.
        const auto done = completions(client, kSubmissions);
        // What may not happen is fewer than 24 answers on a connection that is still open: a
        // client would wait for the rest for ever.
        EXPECT_TRUE(done.size() == kSubmissions || client.closed()) << done.size() << " answered";
        const rlimit open{RLIM_INFINITY, RLIM_INFINITY};
        // prlimit fails when the process no longer exists, so lifting the cap also tests that the
        // service survived. The new connection on the next line shows that it still accepts and
        // answers.
        ASSERT_EQ(::prlimit(service().pid(), RLIMIT_AS, &open, nullptr), 0) << "the service died";
        ASSERT_EQ(RawClient(service().socketPath()).hello().value_or(json())["ok"], true) << "the service died";
        // Staging folders may be removed a little after the last answer, so the folder is polled
        // for up to ten seconds.
        EXPECT_TRUE(runUntil([&] { return fs::is_empty(service().storeFolder() / "tmp"); }, 10s))
            << "staging folders were left";
    }
    // An ordinary submission to the same item must succeed, which shows that the failed ones left
    // neither the item nor the service stuck.
    EXPECT_EQ(submit(item, fullUpdate("Afterwards")), k_EResultOK);
    EXPECT_EQ(service().stopWithin(10s), 0);
}

// --- newcomers ------------------------------------------------------------------------

TEST_F(WorkshopHostile, ANewcomerIsAnsweredWhenHoldersOrIdleConnectionsTakeTheBudgetOrTheDescriptors) {
    rlimit files{};
    ::getrlimit(RLIMIT_NOFILE, &files);
    if (files.rlim_max < 16000) GTEST_SKIP() << "too few descriptors for seven thousand connections";
    // The client ends of all connections live in this process, so its own soft limit has to rise
    // first. It comes before startService because a child process inherits the limit.
    files.rlim_cur = files.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &files);
    struct Case {
        const char* what;
        int clients;
        std::string sent;  // by each: an unfinished line, or nothing at all
        bool holders;      // those holding the most are the ones closed
        int descriptors;   // left to the service, when few
    };
    // The first case holds about 30 * 900 KB = 27000 KB in lines that lack the closing quote, the
    // brace and the newline, so the service can neither answer nor discard them as complete.
    const Case cases[] = {
        {"30 clients each holding an unfinished line of 900 KB", 30,
         R"({"op":"hello","req":1,"version":1,"x":")" + std::string(900 * 1024, 'x'), true, 0},
        {"7000 idle connections", 7000, "", false, 0},
        {"idle connections taking every descriptor", 40, "", false, 20},
    };
    startService();
    const pid_t pid = service().pid();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.descriptors > 0) {
            // Each entry of the fd folder is one open descriptor. If 15 are open, the limit
            // becomes 35, and the 40 clients want twice what is left.
            const auto open = std::distance(fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd"), {});
            // Nothing raises this limit again, so the case that uses it has to stay last in the
            // table.
            const rlimit few{static_cast<rlim_t>(open + c.descriptors), files.rlim_max};
            ASSERT_EQ(::prlimit(pid, RLIMIT_NOFILE, &few, nullptr), 0);
        }
        // Declared inside the loop, so each crowd is gone before the next case builds its own.
        std::vector<std::unique_ptr<RawClient>> crowd;
        for (int i = 0; i < c.clients; ++i) {
            crowd.push_back(std::make_unique<RawClient>(service().socketPath()));
            // Bounded and unchecked, since the service may close a client that holds too much
            // while the line is still being sent.
            if (!c.sent.empty()) crowd.back()->sendWithin(c.sent, 2000ms);
        }
        std::this_thread::sleep_for(1200ms);  // the crowd has been idle a while
        RawClient newcomer(service().socketPath());
        const auto said = newcomer.hello();
        // Being closed without a word is a failure too, so an answer must exist before its content
        // is looked at.
        ASSERT_TRUE(said);
        EXPECT_EQ((*said)["ok"], true) << said->dump();
        ASSERT_TRUE(SteamAPI_Init());  // as before each command: its own connection may have been idle longest
        EXPECT_NE(createItem(), 0u);
        // Closings are counted only where holding the most decides who goes. The idle cases ask
        // just that the newcomer and the editor's client get served.
        if (c.holders) {
            int closed = 0;
            for (auto& client : crowd) closed += client->closedByService();
            EXPECT_GT(closed, 0);
            EXPECT_LT(closed, c.clients) << "more were closed than the newcomer needed";
        }
    }
    EXPECT_EQ(service().stop(), 0);
}

TEST_F(WorkshopHostile, AConnectionWithoutAHelloOrWithAStalledLineIsClosedAfterTheBound) {
    startService({"--client-timeout-ms", "400"});
    struct Case {
        const char* what;
        bool hello;
        std::string sent;
        bool closed;
    };
    // A hello lifts the time limit for an idle connection, but not for one in the middle of a
    // line; the second and fourth cases differ only in that.
    const Case cases[] = {
        {"no hello", false, "", true},
        {"a hello, then a line that stops halfway", true, R"({"op":"query","req":2,)", true},
        {"no hello, a line that stops halfway", false, R"({"op":"hel)", true},
        {"a hello, then nothing", true, "", false},
    };
    // Filled in the order of the cases, so that index i below means the same case in both.
    std::vector<std::unique_ptr<RawClient>> clients;
    for (const Case& c : cases) {
        clients.push_back(std::make_unique<RawClient>(service().socketPath()));
        if (c.hello) {
            ASSERT_EQ(clients.back()->hello().value_or(json())["ok"], true);
        }
        ASSERT_TRUE(clients.back()->send(c.sent));
    }
    // Nearly four times the bound of 400 ms, so a slow machine still has time to close what it
    // should.
    std::this_thread::sleep_for(1500ms);
    for (std::size_t i = 0; i < clients.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        EXPECT_EQ(clients[i]->closedByService(), cases[i].closed);
    }
    // The last client belongs to the last case, a hello and then nothing. A further hello shows
    // that its connection still works, and it relies on that case staying at the end.
    EXPECT_EQ(clients.back()->hello().value_or(json())["ok"], true) << "a greeted idle client was dropped";
}

// --- clients that hang up ---------------------------------------------------------

TEST_F(WorkshopHostile, AClientThatStopsSendingIsAnsweredAndOneThatLeavesLeavesNoItem) {
    struct Case {
        const char* what;
        bool halfClose;  // else it closes at once
    };
    const Case cases[] = {{"stops sending after create", true}, {"leaves after create", false}};
    // The latency holds the completion back, so the client hangs up while its call is still
    // pending.
    startService({"--latency-ms", "200"});
    const std::string create =
        requestLine({{"op", "create"}, {"req", 2}, {"app", kTestApp}, {"type", k_EWorkshopFileTypeCommunity}});
    for (const Case& c : cases) {
        for (int round = 0; round < 5; ++round) {
            SCOPED_TRACE(std::string(c.what) + ", round " + std::to_string(round));
            // Counted anew each round because every round with a half-closed client adds an item
            // that stays in the store.
            const std::size_t before = store()["items"].size();
            {
                // The inner block ends this client's life before the store is checked. Without
                // halfClose that happens right after the request is sent.
                RawClient client(service().socketPath());
                ASSERT_EQ(client.hello().value_or(json())["ok"], true);
                ASSERT_TRUE(client.send(create));
                if (c.halfClose) {
                    // Ends the sending direction only. The client can still read, so the service
                    // has to treat the end of input as "no more requests" and not as a departure.
                    client.stopSending();
                    const auto call = client.line();
                    ASSERT_TRUE(call);
                    EXPECT_NE(json::parse(*call)["call"], 0);
                    const auto done = completions(client, 1, 5000ms);
                    ASSERT_EQ(done.size(), 1u) << "the call was never completed";
                    EXPECT_EQ(done[0]["result"], k_EResultOK);
                    // With the last completion delivered, the service has to close from its side.
                    // No line within five seconds could also mean silence, hence the check of
                    // closed() as well.
                    EXPECT_FALSE(client.line(5000ms)) << "the connection stayed open";
                    EXPECT_TRUE(client.closed());
                }
            }
            // With 3 items before, the client that stops sending leaves 4, while the one that
            // leaves altogether must leave 3: an item whose creator never learned its ID is not
            // kept.
            const std::size_t expected = before + (c.halfClose ? 1 : 0);
            EXPECT_TRUE(runUntil([&] { return store()["items"].size() == expected; }, 5s))
                << store()["items"].size() << " items, " << expected << " expected";
        }
    }
}

// --- accounts -----------------------------------------------------------------------

TEST_F(WorkshopHostile, ARefusedHelloRefusesEveryLaterCallOnTheConnection) {
    // Started directly and not with startService, which would fail its own assertion because
    // SteamAPI_Init is refused here.
    ASSERT_TRUE(service().start({"--fail", "init"})) << service().error;
    RawClient client(service().socketPath());
    EXPECT_EQ(client.hello().value_or(json())["ok"], false);
    // These requests start calls that complete later, so their refusal is a reply with handle 0.
    // The two further down are answered at once and are refused with "ok" false.
    const std::string requests[] = {
        requestLine({{"op", "create"}, {"req", 2}, {"app", kTestApp}, {"type", k_EWorkshopFileTypeCommunity}}),
        queryLine(3, 12345678),
        requestLine({{"op", "delete"}, {"req", 4}, {"item", 3000000001ull}}),
        requestLine({{"op", "download"}, {"req", 5}, {"item", 3000000001ull}}),
    };
    for (const std::string& request : requests) {
        SCOPED_TRACE(request);
        ASSERT_TRUE(client.send(request));
        const json answer = json::parse(client.line().value_or("null"));
        EXPECT_EQ(answer["re"], "call");
        EXPECT_EQ(answer["call"], 0);
    }
    for (const std::string& request : {requestLine({{"op", "install_info"}, {"req", 6}, {"item", 3000000001ull}}),
                                       requestLine({{"op", "overlay"}, {"req", 7}, {"url", "https://example.com"}})}) {
        SCOPED_TRACE(request);
        ASSERT_TRUE(client.send(request));
        EXPECT_EQ(json::parse(client.line().value_or("null"))["ok"], false);
    }
    const json stored = store();
    // The refusals must also have had no effect: no item was created and no overlay request was
    // recorded.
    EXPECT_TRUE(stored["items"].empty());
    EXPECT_TRUE(stored["overlay"].empty());
}

TEST_F(WorkshopHostile, AnotherAccountsPrivateItemsAreNeitherListedNorDownloadedAndNoneIsChanged) {
    struct Case {
        const char* title;
        // Without a value the setter is never called. Such an item must stay as hidden from others
        // as a private one, as the last case expects.
        std::optional<ERemoteStoragePublishedFileVisibility> visibility;
        bool seen;  // by another account
    };
    const Case cases[] = {
        {"Public", k_ERemoteStoragePublishedFileVisibilityPublic, true},
        {"Friends", k_ERemoteStoragePublishedFileVisibilityFriendsOnly, false},
        {"Private", k_ERemoteStoragePublishedFileVisibilityPrivate, false},
        {"Unset", std::nullopt, false},
    };
    startService({"--account", "1001"});
    std::map<std::string, PublishedFileId_t> items;
    for (const Case& c : cases) {
        ItemUpdate u = fullUpdate(c.title);
        u.visibility = c.visibility;
        items[c.title] = createItem();
        ASSERT_EQ(submit(items[c.title], u), k_EResultOK);
    }
    // Drops the connection made as account 1001 first; the Init inside restartService then
    // connects as 2002 to the same store.
    SteamAPI_Shutdown();
    restartService({"--account", "2002"});

    // The query of account 1001's items, as another account asks it.
    RawClient client(service().socketPath());
    ASSERT_EQ(client.hello().value_or(json())["ok"], true);
    // Sent as a raw line because queryItems asks only for the items of the account that is signed
    // in.
    ASSERT_TRUE(client.send(queryLine(2, 1001)));
    const auto listed = completions(client, 1);
    ASSERT_EQ(listed.size(), 1u);
    std::set<std::string> titles;
    for (const json& item : listed[0]["items"]) titles.insert(item["title"].get<std::string>());

    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        const PublishedFileId_t id = items[c.title];
        EXPECT_EQ(titles.count(c.title) > 0, c.seen);
        char folder[4096] = {};
        (void)SteamUGC()->DownloadItem(id, true);
        // GetItemInstallInfo turns true once the download is in place. An item that must not
        // arrive uses up its whole bound, so those cases wait one second instead of five.
        EXPECT_EQ(runUntil([&] { return SteamUGC()->GetItemInstallInfo(id, nullptr, folder, sizeof folder, nullptr); },
                           c.seen ? 5000ms : 1000ms),
                  c.seen)
            << folder;
        // Changing it is refused as another account's, whatever its visibility.
        EXPECT_EQ(deleteItem(id), k_EResultAccessDenied);
        // The update carries the title "Taken", so the title read from the store on the next line
        // would reveal a change made in spite of the refusal.
        EXPECT_EQ(submit(id, fullUpdate("Taken")), k_EResultAccessDenied);
        EXPECT_EQ(storedItem(id)["title"], c.title);
    }
}

}  // namespace
}  // namespace rookvale::testing
