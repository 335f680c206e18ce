// The Workshop service and its client at the edges: clients that never read,
// files that turn into pipes, a full disk, records that point outside the
// store, no descriptors left, numbers and kinds the wire must not take, a
// service that is stopping, and answers as long as Steam's limits allow.
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include "steam/wire.h"
#include "workshop/CGameManager.h"
#include "workshop/steam_wait.h"
#include "workshop_fixture.h"
#include "workshop_raw_client.h"

namespace rookvale::testing {
namespace {

using json = nlohmann::json;

// From /proc: the resident memory of a process, and the CPU time it has used.
std::size_t residentBytes(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    // The kernel gives this figure in kB, as in "VmRSS:     5120 kB". The text after the six
    // characters of the name goes to stoull, which skips the blanks and stops at the unit, so 5120
    // becomes 5242880 bytes.
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::stoull(line.substr(6)) * 1024;
    // Reached when the process has no status file or no such line, for example once it has ended.
    return 0;
}

std::chrono::milliseconds cpuTime(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), {});
    // The second field is the program's name in parentheses and may itself hold blanks or
    // parentheses, so counting starts after the last closing one. Skipping ") " puts the stream at
    // field 3, which is where the loop below begins its count.
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    long ticks = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i)
        if (i == 14 || i == 15) ticks += std::stol(field);  // user and system time
    // The kernel counts in clock ticks, whose length the system tells. At 100 ticks a second, 25
    // ticks are 25 * 1000 / 100 = 250 ms. Multiplying first keeps the fraction of a second that an
    // integer division would drop.
    return std::chrono::milliseconds(ticks * 1000 / ::sysconf(_SC_CLK_TCK));
}

class WorkshopLimits : public WorkshopTest {
protected:
    // Asked of the client at each use and not kept, because the answer depends on the connection
    // of the moment: after a refused hello it is 0.
    AccountID_t account() { return SteamUser()->GetSteamID().GetAccountID(); }
};

// --- a client that never reads ------------------------------------------------

TEST_F(WorkshopLimits, AClientThatNeverReadsIsNoLongerReadAndCostsTheServiceLittle) {
    startService();
    // An item with long texts makes a short query cost a long answer, so the unread answers pile
    // up after few requests.
    ASSERT_NE(longestItem(), 0u);
    RawClient greedy(service().socketPath());
    ASSERT_EQ(greedy.hello().value_or(json())["ok"], true);
    const std::string query = queryLine(1, account());
    int sent = 0;
    // Counts the requests that went out whole and ends at the first that did not, which is left
    // out of the count. A stall means that the socket took no more for a second, as the service
    // had stopped reading. The 3000 ends the loop if the service goes on reading without limit.
    RawClient::Sent last = RawClient::Sent::whole;
    while (sent < 3000 && (last = greedy.sendWithin(query, 1000ms)) == RawClient::Sent::whole) ++sent;
    EXPECT_EQ(last, RawClient::Sent::stalled) << "after " << sent << " requests whose answers nobody read";
    EXPECT_LT(residentBytes(service().pid()), 64u * 1024 * 1024);

    // Everyone else is still served.
    RawClient other(service().socketPath());
    EXPECT_EQ(other.hello().value_or(json())["ok"], true);
    EXPECT_NE(createItem(), 0u);

    // Nothing is lost: once read, every whole request sent is answered.
    int answered = 0;
    // A query is answered by two lines, the call's handle and its completion, so counting the
    // "done" lines counts the answered queries. A missing line ends the loop early and leaves the
    // comparison below to report how many are lacking.
    while (answered < sent) {
        const auto line = greedy.line();
        if (!line) break;
        answered += json::parse(*line).value("ev", "") == "done";
    }
    EXPECT_EQ(answered, sent);
}

// --- a file that is no longer a file ------------------------------------------

TEST_F(WorkshopLimits, AFileReplacedByAPipeDuringASubmissionFailsItWithoutBlocking) {
    // The pause draws the copying out, which leaves time to swap the files while the submission is
    // still under way.
    startService({"--copy-pause-ms", "300"});
    const PublishedFileId_t item = createItem();
    ItemUpdate u = fullUpdate();
    const std::string big(24 * 1024 * 1024, 'a');
    const fs::path content = makeFolder("piped", {{"a.bin", big}, {"b.bin", big}});
    u.content = content.string();
    Completed<SubmitItemUpdateResult_t> submitted;
    // An ASSERT inside the helper leaves only the helper. This wrapper ends the test too, which
    // would otherwise go on to swap files that nobody is copying.
    ASSERT_NO_FATAL_FAILURE(startSubmitUntilCopying(item, u, submitted));
    // The file being copied stays open; the other becomes a pipe.
    for (const char* name : {"a.bin", "b.bin"}) {
        // Removing a name does not disturb a descriptor already open on the file, so it does not
        // matter which of the two is being copied. The one still to come is then found as a pipe
        // without a writer, where a plain open for reading would wait forever.
        fs::remove(content / name);
        ASSERT_EQ(::mkfifo((content / name).c_str(), 0600), 0);
    }
    const bool ended = runUntil([&] { return submitted.runs > 0; }, 15s);
    if (!ended) service().kill();  // it hangs: SIGTERM would not stop it
    ASSERT_TRUE(ended);
    EXPECT_EQ(submitted.record.m_eResult, k_EResultFail);
    // The item was new and this was its first submission, so a failure has to leave it without
    // content that could be shown as ready.
    EXPECT_EQ(storedItem(item)["ready"], false);
    EXPECT_EQ(service().stop(), 0);
}

// --- a full disk ----------------------------------------------------------------

TEST_F(WorkshopLimits, OnAFullDiskDeletingStillWorksAndFreesTheSpace) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to mount a small file system";
    // Mounted before the service starts, so that the database and the items' files are both
    // created on the small disk. The object has to outlive the service's use of the folder.
    const SmallFileSystem disk(service().storeFolder(), "10m");
    if (!disk.mounted()) GTEST_SKIP() << "cannot mount a small file system here";
    startService();
    std::vector<PublishedFileId_t> items;
    for (int i = 0; i < 3; ++i) {
        ItemUpdate u = fullUpdate("Item" + std::to_string(i));
        // Three items of 2 MiB take about 6 of the 10 MiB: they fit with room for the database,
        // and deleting one frees an amount that is easy to tell from noise.
        u.content = makeFolder("content" + std::to_string(i), {{"a.bin", std::string(2 * 1024 * 1024, 'a')}}).string();
        items.push_back(createItem());
        ASSERT_EQ(submit(items.back(), u), k_EResultOK);
    }
    disk.fill();
    const json before = store();
    // Nothing more fits, and a failed submission changes nothing.
    EXPECT_EQ(submit(items[0], fullUpdate("More")), k_EResultFail);
    EXPECT_EQ(store(), before);

    SteamAPI_Shutdown();
    restartService();  // as full after a restart
    // Measured after the restart, so that whatever space stopping and starting take or give back
    // is not counted as the deletion's.
    const std::uint64_t freeBefore = disk.freeBytes();
    EXPECT_EQ(deleteItem(items[1]), k_EResultOK);
    // The deleted item held 2 MiB of content. Asking for half of that leaves room for what the
    // database itself may write while it deletes.
    EXPECT_GE(disk.freeBytes(), freeBefore + 1024 * 1024) << "the item's files are still there";
    json expected = before;
    // The store lists the items in the order they were made, so index 1 is the item just deleted,
    // items[1].
    expected["items"].erase(1);
    EXPECT_EQ(store(), expected) << "the other items changed";
    // With the space free again, the store takes updates again.
    EXPECT_EQ(submit(items[0], fullUpdate("Again")), k_EResultOK);
}

// --- records that point outside the store --------------------------------------

// Sets the folder an item's record names, as a damaged or altered store might.
void setRecordedFiles(const fs::path& store, PublishedFileId_t item, const std::string& files) {
    // Writes to the database file directly, past the service. The test calls it between stopping
    // the service and starting it again, so the service reads the changed record when it opens the
    // store anew.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((store / "items.sqlite").c_str(), &db), SQLITE_OK);
    sqlite3_stmt* s = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "UPDATE items SET files = ? WHERE id = ?", -1, &s, nullptr), SQLITE_OK);
    // Bound as a blob with its length, so the bytes go in exactly as given. SQLITE_TRANSIENT makes
    // SQLite take its own copy of them.
    sqlite3_bind_blob(s, 1, files.data(), static_cast<int>(files.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int64(s, 2, static_cast<sqlite3_int64>(item));
    EXPECT_EQ(sqlite3_step(s), SQLITE_DONE);
    sqlite3_finalize(s);
    sqlite3_close(db);
}

std::string recordedFiles(const fs::path& store) {
    // Gives the first folder found, which is the item's because the test that uses this keeps a
    // single item in the store. Without an entry the name is empty.
    for (const auto& entry : fs::directory_iterator(store / "items")) return entry.path().filename().string();
    return {};
}

TEST_F(WorkshopLimits, ARecordNeverLeadsTheServiceOutsideTheStore) {
    struct Case {
        const char* name;
        std::function<void(const fs::path& store, PublishedFileId_t item, const fs::path& outside)> damage;
    };
    // The first two cases alter the record and leave the files alone. The last two leave the
    // record alone and put a link where the folder it names was, once for the whole item folder
    // and once for the content inside it, so checking the text of the record would not be enough
    // to pass.
    const Case cases[] = {
        {"an absolute path", [](const fs::path& store, PublishedFileId_t item,
                                const fs::path& outside) { setRecordedFiles(store, item, outside.string()); }},
        {"a path up and out", [](const fs::path& store, PublishedFileId_t item,
                                 const fs::path&) { setRecordedFiles(store, item, "../../../outside"); }},
        {"an item folder replaced by a link",
         [this](const fs::path& store, PublishedFileId_t, const fs::path& outside) {
             // The name is looked up before the rename, while the folder is still there to be
             // found. The link then takes exactly that name, so the unchanged record leads to it.
             const fs::path folder = store / "items" / recordedFiles(store);
             fs::rename(folder, root / "moved");
             fs::create_directory_symlink(outside, folder);
         }},
        {"an item's content replaced by a link",
         [this](const fs::path& store, PublishedFileId_t, const fs::path& outside) {
             const fs::path content = store / "items" / recordedFiles(store) / "content";
             fs::rename(content, root / "moved");
             fs::create_directory_symlink(outside / "content", content);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path outside = root / "outside";
        // The folder outside has a "content" folder of its own, the layout of an item in the
        // store. A service that followed the path would thus find something to list, to hand out
        // or to delete, and the checks below would notice.
        write(outside / "content" / "keep.txt", "not the store's");
        startService();
        const PublishedFileId_t item = createItem();
        ASSERT_EQ(submit(item, fullUpdate()), k_EResultOK);
        SteamAPI_Shutdown();
        ASSERT_EQ(service().stop(), 0);
        c.damage(service().storeFolder(), item, outside);
        startService();

        EXPECT_EQ(storedItem(item)["content"], json::array()) << "the service listed a folder outside the store";
        // Nor does a download hand that folder to the client.
        char folder[4096] = {};
        (void)SteamUGC()->DownloadItem(item, true);
        // The expected outcome is that no folder comes, so this waits its full 1.5 s when the
        // service behaves. The request for the download comes first, to give the service a reason
        // to fill in the install info.
        EXPECT_FALSE(runUntil(
            [&] { return SteamUGC()->GetItemInstallInfo(item, nullptr, folder, sizeof folder, nullptr); }, 1500ms))
            << "the service gave the folder " << folder;
        // Deleting is the step that could do lasting damage. It has to succeed even with the bad
        // record, and the file read next shows that it did not reach through the path or the link.
        EXPECT_EQ(deleteItem(item), k_EResultOK);
        EXPECT_EQ(read(outside / "content" / "keep.txt"), "not the store's");
        SteamAPI_Shutdown();
        ASSERT_EQ(service().stop(), 0);
        // The next case starts from an empty store. remove_all deletes a link itself and does not
        // follow it, so a store that still holds one is cleared without touching its target.
        fs::remove_all(service().storeFolder());
        fs::remove_all(outside);
        fs::remove_all(root / "moved");
    }
}

// --- no descriptors left --------------------------------------------------------

TEST_F(WorkshopLimits, WithNoDescriptorLeftTheServiceTurnsClientsAwayWithoutSpinning) {
    startService();
    const pid_t pid = service().pid();
    // Room for one descriptor more: the lowest one free.
    std::set<int> open;
    for (const auto& fd : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd"))
        open.insert(std::stoi(fd.path().filename().string()));
    // A new descriptor gets the lowest free number, and the limit is one above the highest number
    // allowed. With 0 to 6 and 9 open, the lowest free is 7 and the limit becomes 8: number 7 can
    // still be given out, 8 cannot, and 9 stays open although it lies above the limit.
    int lowestFree = 0;
    while (open.count(lowestFree)) ++lowestFree;
    const rlimit limit{static_cast<rlim_t>(lowestFree + 1), static_cast<rlim_t>(lowestFree + 1)};
    ASSERT_EQ(::prlimit(pid, RLIMIT_NOFILE, &limit, nullptr), 0);

    std::vector<std::unique_ptr<RawClient>> clients;
    // The kernel completes a connection on a Unix socket as soon as it is queued, before the
    // service accepts it. All eight can therefore connect although the service has no descriptors
    // for them.
    for (int i = 0; i < 8; ++i) clients.push_back(std::make_unique<RawClient>(service().socketPath()));
    const auto cpuBefore = cpuTime(pid);
    std::this_thread::sleep_for(1s);
    // A listening socket stays readable while a connection waits in its queue. A loop that polls
    // it and fails to accept would wake again at once and use the whole second of CPU time; 300 ms
    // is well below that and leaves room for ordinary work.
    EXPECT_LT(cpuTime(pid) - cpuBefore, 300ms) << "the service spins while no descriptor is left";

    // Each client is either told at once that there is no room, or served.
    int turnedAway = 0;
    std::vector<std::unique_ptr<RawClient>> served;
    for (auto& client : clients) {
        if (const auto said = client->line(300ms)) {
            EXPECT_EQ(json::parse(*said)["error"], "too many connections");
            ++turnedAway;
        } else {
            EXPECT_EQ(client->hello().value_or(json())["ok"], true) << "a client already in is no longer answered";
            // Kept open until the count is done. Closing it here would free a descriptor in the
            // middle of the loop and change what the remaining clients are told.
            served.push_back(std::move(client));
        }
    }
    EXPECT_GT(turnedAway, 0);
    served.clear();  // descriptors come free
    // Tried repeatedly, because the service needs a moment to notice the closed connections. The
    // lowered limit still holds, so success here comes from descriptors given back.
    EXPECT_TRUE(runUntil([&] { return RawClient(service().socketPath()).hello().value_or(json())["ok"] == true; }));
}

// --- numbers and kinds from the wire ----------------------------------------------

TEST_F(WorkshopLimits, EveryBadNumberOrKindInARequestGetsAnErrorAndChangesNothing) {
    startService();
    const PublishedFileId_t item = createItem();
    const json before = store();
    const std::string id = std::to_string(item);
    const std::string folder = makeFolder("nul", {{"a.txt", "a"}}).string();
    const std::string requests[] = {
        R"({"op":"create","req":2,"app":1e40})",
        R"({"op":"create","req":3,"app":-1.5})",
        R"({"op":"create","req":1e300,"app":1})",
        R"({"op":"create","req":4,"app":4294967296})",
        R"({"op":"delete","req":5,"item":1e40})",
        R"({"op":"delete","req":6,"item":-1})",
        R"({"op":"submit","req":7,"item":)" + id + R"(,"visibility":4294967296})",
        R"({"op":"submit","req":8,"item":)" + id + R"(,"tags":{"a":"b"}})",
        R"({"op":"submit","req":9,"item":)" + id + R"(,"tags":[1]})",
        R"({"op":"submit","req":10,"item":)" + id + R"(,"content":")" + folder + R"(\u0000x"})",
        R"({"op":"submit","req":11,"item":)" + id + R"(,"title":5})",
        R"({"op":"query","req":12,"account":1,"consumer":1,"creator":1,"matching":2,"page":1,"metadata":1})",
        R"({"op":"query","req":13,"account":1,"consumer":1,"creator":1,"matching":2.5,"page":1})",
        R"({"op":"query","req":14,"account":1,"list":9,"sort":0,"consumer":1,"creator":1,"matching":2,"page":1})",
        R"({"op":"query","req":15,"account":1,"list":"0","sort":0,"consumer":1,"creator":1,"matching":2,"page":1})",
        R"({"op":"query","req":16,"account":1,"list":0,"sort":7,"consumer":1,"creator":1,"matching":2,"page":1})",
        R"({"op":"query","req":17,"account":1,"list":0,"consumer":1,"creator":1,"matching":2,"page":1})",
        R"({"op":"create","req":18,"app":1,"type":17})",
        R"({"op":"create","req":19,"app":1,"type":-1})",
        R"({"op":"create","req":20,"app":1})",
        R"({"op":"submit","req":21,"item":)" + id + R"(,"title":"t"})",
        R"({"op":"submit","req":22,"item":)" + id + R"(,"app":-1,"title":"t"})",
    };
    // One connection carries all the requests, so an error must also leave the connection usable
    // for the next one.
    RawClient client(service().socketPath());
    for (const std::string& request : requests) {
        SCOPED_TRACE(request);
        ASSERT_TRUE(client.send(request + "\n"));
        const auto answer = client.line();
        ASSERT_TRUE(answer);
        EXPECT_EQ(json::parse(*answer)["re"], "error");
    }
    // A bad version is answered as a refused hello with its own reason, unlike the requests above,
    // which get a line of the kind "error".
    ASSERT_TRUE(client.send(R"({"op":"hello","req":14,"version":1e40})"
                            "\n"));
    const json hello = json::parse(client.line().value_or("null"));
    EXPECT_EQ(hello["ok"], false);
    EXPECT_EQ(hello["error"], "unsupported version");
    EXPECT_EQ(store(), before);
}

// --- a service that is stopping -------------------------------------------------

TEST_F(WorkshopLimits, AClientArrivingWhileTheServiceStopsIsToldSoAtOnce) {
    Completed<SubmitItemUpdateResult_t> submitted;
    // The long submission keeps the service in its stopping state after the signal. Without work
    // to finish it could be gone before a newcomer connects.
    ASSERT_NO_FATAL_FAILURE(startLongSubmission(submitted));
    ::kill(service().pid(), SIGTERM);
    // The service has taken the signal once a newcomer is told that it stops.
    const auto toldStopping = [&] {
        RawClient probe(service().socketPath());
        // A probe that gets no answer yields a null value here. Looking up "error" in it gives
        // null, which differs from the text, so the loop simply tries again with a new connection.
        return probe.hello().value_or(json())["error"] == "the service is stopping";
    };
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (!toldStopping()) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the service never said that it stops";
        std::this_thread::yield();
    }

    const auto start = std::chrono::steady_clock::now();
    RawClient late(service().socketPath());
    const json hello = late.hello().value_or(json());
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
    EXPECT_EQ(hello["ok"], false);
    EXPECT_EQ(hello["error"], "the service is stopping");
    // The refused hello does not close the connection: a request sent after it still gets an
    // answer, and handle 0 in that answer means that no call was started.
    ASSERT_TRUE(late.send(queryLine(2, account())));
    const json call = json::parse(late.line().value_or("null"));
    EXPECT_EQ(call["call"], 0) << "a call taken by a stopping service";

    // The submission begun before the signal is carried to its end, and only then does the service
    // exit normally.
    await(submitted);
    EXPECT_EQ(submitted.record.m_eResult, k_EResultOK);
    EXPECT_EQ(service().stop(), 0);
}

// --- the client's side ------------------------------------------------------------

// Plays the service on the test's socket from a script: a hello gets
// `helloAnswer` (with the request's number) after `helloDelay`, an install
// info `installInfo` and the Nth call handle N, both after `answerDelay`;
// the Nth call then gets the lines `afterCall[N-1]`.
class ScriptedService {
public:
    ScriptedService(const fs::path& socket, std::vector<std::vector<std::string>> afterCall,
                    json helloAnswer = {{"ok", true}, {"version", 1}, {"account", 5}},
                    std::chrono::milliseconds answerDelay = {}, std::chrono::milliseconds helloDelay = {},
                    json installInfo = {{"ok", false}})
        : afterCall_(std::move(afterCall)),
          hello_(std::move(helloAnswer)),
          installInfo_(std::move(installInfo)),
          answerDelay_(answerDelay),
          helloDelay_(helloDelay) {
        listen_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // The address was zeroed and one byte is kept back, so the path ends in a NUL whatever its
        // length.
        std::strncpy(address.sun_path, socket.c_str(), sizeof(address.sun_path) - 1);
        ::unlink(socket.c_str());
        // The pipe has to exist before the thread starts, since the thread polls it from its first
        // wait. If any step fails, no thread is started and listening() tells the test.
        listening_ = ::bind(listen_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
                     ::listen(listen_, 4) == 0 && ::pipe2(stop_, O_CLOEXEC) == 0;
        if (listening_) thread_ = std::thread([this] { serve(); });
    }
    ~ScriptedService() {
        if (thread_.joinable()) {
            // The byte is never read, so the pipe stays readable and every later waitFor is false:
            // the inner loop ends first, then the outer one. The descriptors are closed after the
            // join, when the thread can no longer use them. A delay already being slept is slept
            // to its end.
            [[maybe_unused]] const ssize_t n = ::write(stop_[1], "x", 1);
            thread_.join();
        }
        ::close(listen_);
        ::close(stop_[0]);
        ::close(stop_[1]);
    }
    bool listening() const { return listening_; }

private:
    bool waitFor(int fd) {
        pollfd p[2] = {{fd, POLLIN, 0}, {stop_[0], POLLIN, 0}};
        // Stopping wins over data: when both descriptors are ready the answer is false.
        return ::poll(p, 2, -1) > 0 && !p[1].revents;
    }
    void serve() {
        while (waitFor(listen_)) {
            const int fd = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
            // Both belong to one connection, so the handles count from 1 again for a client that
            // connects anew.
            std::string buffer;
            std::size_t calls = 0;
            auto say = [&](const std::string& line) {
                const std::string text = line + "\n";
                for (std::size_t sent = 0; sent < text.size();) {
                    // A send may take part of a long line, so it is repeated from where it
                    // stopped. MSG_NOSIGNAL turns a client that has gone into an error, where a
                    // SIGPIPE would end the test program.
                    const ssize_t n = ::send(fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
                    if (n <= 0) return;
                    sent += static_cast<std::size_t>(n);
                }
            };
            char chunk[4096];
            while (waitFor(fd)) {
                const ssize_t n = ::recv(fd, chunk, sizeof(chunk), 0);
                if (n <= 0) break;
                buffer.append(chunk, static_cast<std::size_t>(n));
                // A read may bring several lines or part of one. The step of the loop erases the
                // line just handled, also after the "continue" below, and an unfinished rest stays
                // for the next read.
                for (std::size_t end; (end = buffer.find('\n')) != std::string::npos; buffer.erase(0, end + 1)) {
                    const json request = json::parse(buffer.substr(0, end));
                    const std::string op = request["op"];
                    if (op == "hello" || op == "install_info") {
                        // The one thread sleeps here, so a late hello also holds back the answers
                        // to the requests sent behind it, in their order.
                        std::this_thread::sleep_for(op == "hello" ? helloDelay_ : answerDelay_);
                        json answer = op == "hello" ? hello_ : installInfo_;
                        answer["re"] = op;
                        answer["req"] = request["req"];
                        say(answer.dump());
                        continue;
                    }
                    std::this_thread::sleep_for(answerDelay_);
                    // Any request other than the two above counts as a call. The handle is raised
                    // before it is sent: the first call gets 1 and then the lines at index 0. A
                    // call past the end of the script gets its handle and no completion.
                    say(json{{"re", "call"}, {"req", request["req"]}, {"call", ++calls}}.dump());
                    if (calls <= afterCall_.size())
                        for (const std::string& line : afterCall_[calls - 1]) say(line);
                }
            }
            ::close(fd);
        }
    }

    std::vector<std::vector<std::string>> afterCall_;
    json hello_;
    json installInfo_;
    std::chrono::milliseconds answerDelay_;
    std::chrono::milliseconds helloDelay_;
    int listen_ = -1;
    int stop_[2] = {-1, -1};
    bool listening_ = false;
    std::thread thread_;
};

TEST_F(WorkshopLimits, AFullPageOfItemsWithEveryTextAtItsLimitReachesTheClient) {
    startService();
    ASSERT_NE(longestItem(), 0u);
    RawClient raw(service().socketPath());
    ASSERT_TRUE(raw.send(queryLine(1, account())));
    ASSERT_TRUE(raw.line());  // the call
    // The size includes the parts of the line that occur once per answer, so multiplying it by the
    // number of items gives slightly more than a full page really takes.
    const std::size_t oneItem = raw.line().value_or("").size();
    // A page of fifty such items needs the longest line the client takes.
    EXPECT_LT(oneItem * steam::wire::kItemsPerPage, steam::wire::kMaxAnswerLine);

    // Starts at 1 because the item measured above is already the first of the page.
    for (std::uint32_t i = 1; i < steam::wire::kItemsPerPage; ++i) ASSERT_NE(longestItem(), 0u);
    ISteamUGC* ugc = SteamUGC();
    const UGCQueryHandle_t query =
        ugc->CreateQueryUserUGCRequest(account(), k_EUserUGCList_Published, k_EUGCMatchingUGCType_Items_ReadyToUse,
                                       k_EUserUGCListSortOrder_CreationOrderDesc, kTestCreatorApp, kTestApp, 1);
    ugc->SetReturnMetadata(query, true);
    Completed<SteamUGCQueryCompleted_t> done;
    done.bind(ugc->SendQueryUGCRequest(query));
    await(done);
    EXPECT_FALSE(done.ioFailure);
    ASSERT_EQ(done.record.m_eResult, k_EResultOK);
    ASSERT_EQ(done.record.m_unNumResultsReturned, steam::wire::kItemsPerPage);
    for (uint32 i = 0; i < done.record.m_unNumResultsReturned; ++i) {
        SteamUGCDetails_t details;
        ASSERT_TRUE(ugc->GetQueryUGCResult(query, i, &details));
        EXPECT_EQ(std::string(details.m_rgchTitle), std::string(k_cchPublishedDocumentTitleMax, '\x01'));
        std::vector<char> metadata(k_cchDeveloperMetadataMax + 1);
        ASSERT_TRUE(ugc->GetQueryUGCMetadata(query, i, metadata.data(), static_cast<uint32>(metadata.size())));
        EXPECT_EQ(std::string(metadata.data()), std::string(k_cchDeveloperMetadataMax, '\x02'));
    }
}

TEST_F(WorkshopLimits, ALineLongerThanAnyAnswerFailsItsCallAndTheConnectionGoesOn) {
    // The text alone is as long as the limit, and what surrounds it takes the line past it. The
    // call's number stands in front of the long text, and the failure has to reach that very call.
    const std::string overlong =
        R"({"call":1,"ev":"done","items":[")" + std::string(steam::wire::kMaxAnswerLine, 'x') + R"("],"result":1})";
    const ScriptedService scripted(service().socketPath(),
                                   {{overlong}, {R"({"call":2,"ev":"done","item":3000000001,"result":1})"}});
    ASSERT_TRUE(scripted.listening());
    ASSERT_TRUE(SteamAPI_Init());
    ISteamUGC* ugc = SteamUGC();
    const UGCQueryHandle_t query =
        ugc->CreateQueryUserUGCRequest(account(), k_EUserUGCList_Published, k_EUGCMatchingUGCType_Items_ReadyToUse,
                                       k_EUserUGCListSortOrder_CreationOrderDesc, kTestCreatorApp, kTestApp, 1);
    Completed<SteamUGCQueryCompleted_t> queried;
    queried.bind(ugc->SendQueryUGCRequest(query));
    await(queried, 5s);
    EXPECT_FALSE(queried.ioFailure);
    EXPECT_EQ(queried.record.m_eResult, k_EResultLimitExceeded);

    // The second call uses the same connection. It succeeds only if the client has found the end
    // of the overlong line and reads the next one from its start.
    Completed<CreateItemResult_t> created;
    created.bind(ugc->CreateItem(kTestApp, k_EWorkshopFileTypeCommunity));
    await(created, 5s);
    EXPECT_EQ(created.record.m_eResult, k_EResultOK);
    EXPECT_EQ(created.record.m_nPublishedFileId, 3000000001u);
}

// A completion that cannot be read fails its call at once (never left to the
// silence bound); any other unreadable line is dropped and the next one counts.
TEST_F(WorkshopLimits, ABadLineIsDroppedAndABadCompletionFailsItsCallAtOnce) {
    struct Case {
        const char* op;  // the call the line speaks of
        std::string bad;
        bool failsTheCall;
    };
    // What decides is whether the line can be tied to a call and read as its completion. With
    // "call":1e40 there is no call to fail, and "ev":5 or a progress line is no completion, so
    // these are dropped. With "done" for call 1, one bad field fails the whole call, even if the
    // result says success.
    const Case cases[] = {
        {"create", R"({"call":1,"ev":5})", false},
        {"create", R"({"call":1,"ev":"done","io_failure":1,"result":1})", true},
        {"create", R"({"call":1,"ev":"done","item":1e40,"result":1})", true},
        {"create", R"({"call":1,"ev":"done","item":-1.5,"result":1})", true},
        {"create", R"({"call":1,"ev":"done","legal":"no","result":1})", true},
        {"create", R"({"call":1,"ev":"done","result":1e300})", true},
        {"create", R"({"call":1e40,"ev":"done","result":1})", false},
        {"query", R"({"call":1,"ev":"done","items":[{"id":-1.5}],"result":1})", true},
        {"query", R"({"call":1,"ev":"done","items":[{"id":1,"title":7}],"result":1})", true},
        {"query", R"({"call":1,"ev":"done","items":{"a":"b"},"result":1})", true},
        {"query", R"({"call":1,"ev":"done","items":[5],"result":1})", true},
        {"query", R"({"call":1,"ev":"done","total":-1,"result":1})", true},
        {"query", R"({"call":1,"ev":"progress","stage":1e40})", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bad);
        // Sent right after the bad line, for the same call, and fit for both kinds of call. It
        // completes a call whose bad line was dropped; for a call that has already failed it comes
        // too late and must not change the outcome.
        const std::string good = R"({"call":1,"ev":"done","item":3000000001,"items":[{"id":3000000001}],"result":1})";
        const ScriptedService scripted(service().socketPath(), {{c.bad, good}});
        ASSERT_TRUE(scripted.listening());
        ASSERT_TRUE(SteamAPI_Init());
        ISteamUGC* ugc = SteamUGC();
        if (c.op == std::string("create")) {
            Completed<CreateItemResult_t> created;
            created.bind(ugc->CreateItem(kTestApp, k_EWorkshopFileTypeCommunity));
            await(created, 5s);
            EXPECT_EQ(created.runs, 1);
            EXPECT_FALSE(created.ioFailure);
            EXPECT_EQ(created.record.m_eResult, c.failsTheCall ? k_EResultFail : k_EResultOK);
            EXPECT_EQ(created.record.m_nPublishedFileId, c.failsTheCall ? 0u : 3000000001u);
        } else {
            const UGCQueryHandle_t query = ugc->CreateQueryUserUGCRequest(
                account(), k_EUserUGCList_Published, k_EUGCMatchingUGCType_Items_ReadyToUse,
                k_EUserUGCListSortOrder_CreationOrderDesc, kTestCreatorApp, kTestApp, 1);
            Completed<SteamUGCQueryCompleted_t> queried;
            queried.bind(ugc->SendQueryUGCRequest(query));
            await(queried, 5s);
            EXPECT_EQ(queried.runs, 1);
            EXPECT_EQ(queried.record.m_eResult, c.failsTheCall ? k_EResultFail : k_EResultOK);
            EXPECT_EQ(queried.record.m_unNumResultsReturned, c.failsTheCall ? 0u : 1u);
            SteamUGCDetails_t details;
            EXPECT_EQ(ugc->GetQueryUGCResult(query, 0, &details), !c.failsTheCall);
            if (!c.failsTheCall) EXPECT_EQ(details.m_nPublishedFileId, 3000000001u);
        }
        SteamAPI_Shutdown();
    }
}

// A call the service answers late is started all the same and waits for its
// answer as for its completion (the caller's wait keeps the window painted);
// it is never taken as refused.
TEST_F(WorkshopLimits, ACallAnsweredLateIsStartedAndCompletes) {
    // The 5.5 s hold back the handle, not just the completion, so the client has to give its
    // caller a handle before it knows the service's own.
    const ScriptedService scripted(service().socketPath(), {{R"({"call":1,"ev":"done","item":3000000001,"result":1})"}},
                                   {{"ok", true}, {"version", 1}, {"account", 5}}, 5500ms);
    ASSERT_TRUE(scripted.listening());
    ASSERT_TRUE(SteamAPI_Init());
    Completed<CreateItemResult_t> created;
    const SteamAPICall_t call = SteamUGC()->CreateItem(kTestApp, k_EWorkshopFileTypeCommunity);
    ASSERT_NE(call, k_uAPICallInvalid);
    created.bind(call);
    await(created, 10s);
    EXPECT_EQ(created.runs, 1);
    EXPECT_EQ(created.record.m_eResult, k_EResultOK);
    EXPECT_EQ(created.record.m_nPublishedFileId, 3000000001u);
    SteamAPI_Shutdown();
}

// Answered in time, SteamAPI_Init is false; answered after SteamAPI_Init
// has stopped waiting, the call started meanwhile fails (never runs as a
// success, nor is left to the silence bound).
TEST_F(WorkshopLimits, AHelloWithFieldsOfTheWrongKindIsRefused) {
    for (const json& answer :
         {json{{"ok", 1}, {"version", 1}, {"account", 5}}, json{{"ok", true}, {"version", 1e40}, {"account", 5}},
          json{{"ok", true}, {"version", 1}, {"account", -1.5}}, json{{"ok", true}, {"version", 1}, {"account", 0}}}) {
        // Without a delay the refusal arrives while SteamAPI_Init is still waiting. After 1500 ms
        // it has already returned true, and the refusal has to reach the call started in between.
        for (const auto delay : {0ms, 1500ms}) {
            SCOPED_TRACE(answer.dump() + " after " + std::to_string(delay.count()) + " ms");
            const ScriptedService scripted(service().socketPath(), {}, answer, {}, delay);
            ASSERT_TRUE(scripted.listening());
            if (delay == 0ms) {
                EXPECT_FALSE(SteamAPI_Init());
                EXPECT_EQ(SteamUGC()->CreateItem(kTestApp, k_EWorkshopFileTypeCommunity), k_uAPICallInvalid);
            } else {
                ASSERT_TRUE(SteamAPI_Init());  // its answer is still to come
                Completed<CreateItemResult_t> created;
                ASSERT_NE(created.bind(SteamUGC()->CreateItem(kTestApp, k_EWorkshopFileTypeCommunity)),
                          k_uAPICallInvalid);
                await(created, 10s);
                EXPECT_EQ(created.runs, 1);
                EXPECT_FALSE(created.ioFailure);
                EXPECT_EQ(created.record.m_eResult, k_EResultFail);
            }
            EXPECT_EQ(SteamUser()->GetSteamID().GetAccountID(), 0u);
            SteamAPI_Shutdown();
        }
    }
}

// The install info a download waits for: a refusal or an answer that cannot
// be read is a failure of the download that says so; a good one, however
// late, gives the folder.
TEST_F(WorkshopLimits, ADownloadsInstallInfoGivesItsFolderOrFailsIt) {
    constexpr PublishedFileId_t kItem = 3000000007;
    // The completion names the same item and app as the request. The install info is asked for
    // once it has arrived, so the outcome depends on that second answer.
    const std::string done = R"({"call":1,"ev":"done","result":1,"item":)" + std::to_string(kItem) + R"(,"app":)" +
                             std::to_string(kTestApp) + "}";
    struct Case {
        json installInfo;
        std::string folder;  // empty: the download fails, without a folder
    };
    // The last two cases carry a good folder next to one unreadable field. An answer is taken
    // whole or not at all, so the folder is not used there.
    const Case cases[] = {
        {{{"ok", true}, {"folder", "/srv/items/7/content"}, {"bytes", 3}, {"time", 4}}, "/srv/items/7/content"},
        {{{"ok", false}}, ""},
        {{{"ok", true}}, ""},
        {{{"ok", true}, {"folder", 7}}, ""},
        {{{"ok", "yes"}, {"folder", "/srv/items/7/content"}}, ""},
        {{{"ok", true}, {"folder", "/srv/items/7/content"}, {"bytes", -1}}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.installInfo.dump());
        // The 500 ms apply to the handle and again to the install info, so the download takes
        // about a second, well within the 10 s of silence allowed below.
        const ScriptedService scripted(service().socketPath(), {{done}}, {{"ok", true}, {"version", 1}, {"account", 5}},
                                       500ms, {}, c.installInfo);
        ASSERT_TRUE(scripted.listening());
        ASSERT_TRUE(SteamAPI_Init());
        CGameManager manager(steam());
        manager.DownloadItem(kItem);
        WaitFrontEnd frontEnd;
        waitForSteam(manager, frontEnd, WaitOptions{10s}, /*showStatus=*/false);
        EXPECT_EQ(manager.installFolder, c.folder);
        if (c.folder.empty()) {
            ASSERT_TRUE(manager.failure);
            EXPECT_EQ(manager.failure->kind, WorkshopFailure::Kind::NoInstallFolder);
        } else {
            EXPECT_TRUE(manager.succeeded()) << failureOf(manager).value_or(Failure{}).reason;
            EXPECT_EQ(manager.installBytes, 3u);
        }
        SteamAPI_Shutdown();
    }
}

}  // namespace
}  // namespace rookvale::testing
