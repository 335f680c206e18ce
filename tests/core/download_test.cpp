// A Workshop item brought home: DownloadItem and GetItemInstallInfo against a
// real rookvale-workshop, the guarded copy of its files into a new mod folder,
// and rookvale-mods download.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <atomic>
#include <map>
#include <thread>

#include "app/use_cases.h"
#include "platform/files.h"
#include "platform/text.h"
#include "storage/incoming_copy.h"
#include "storage/mods_txt.h"
#include "tests/core/publishing_support.h"

namespace rookvale::testing {
namespace {

// Every entry under `folder`: relative path to its bytes ("<dir>" for a
// folder, "<link>" for a link).
std::map<std::string, std::string> snapshot(const fs::path& folder) {
    std::map<std::string, std::string> entries;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string relative = fs::relative(it->path(), folder).generic_string();
        const auto type = it->symlink_status().type();
        if (type == fs::file_type::directory)
            entries[relative] = "<dir>";
        else if (type == fs::file_type::symlink)
            entries[relative] = "<link>";
        else {
            std::ifstream in(it->path(), std::ios::binary);
            entries[relative].assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
    }
    return entries;
}

// The names directly in `folder`.
std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class Download : public PublishingTest {
protected:
    void SetUp() override {
        PublishingTest::SetUp();
        mods = root / "mods";
        write(mods / "mods.txt", "");
    }

    // Publishes a complete mod "Rook" with a subfolder through rookvale-mods;
    // its folder as published, and the item's ID.
    std::pair<std::map<std::string, std::string>, PublishedFileId_t> publishRook() {
        const fs::path folder = makeCompleteMod(mods, "Rook");
        write(folder / "extra" / "notes.txt", "kept\r\n");
        const ModsToolRun upload = runModsTool(mods, {"upload", "Rook"});
        EXPECT_EQ(upload.exitCode, 0) << upload.err;
        return {snapshot(folder), onlyItemId()};
    }

    // The use case as "Edit Mod" runs it, with a quiet front end.
    app::DownloadOutcome download(const fs::path& modsFolder, PublishedFileId_t id, const IncomingLimits& limits = {}) {
        WorkshopItem item;
        item.id = id;
        item.metadata = "Rook";
        return app::downloadWorkshopRow(steam(), modsFolder, item, ui, limits);
    }

    fs::path mods;
    QuietFrontEnd ui;
};

TEST_F(Download, TheCommandBringsTheItemBackByteForByte) {
    startService();
    const auto [published, id] = publishRook();
    ASSERT_GT(id, 0u);
    fs::remove_all(mods / "Rook");

    const ModsToolRun run = runModsTool(mods, {"download", "Rook"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, (mods / "Rook").string() + "\n");
    EXPECT_EQ(snapshot(mods / "Rook"), published);
    EXPECT_EQ(readWorkshopId(mods / "Rook").id, id);
    EXPECT_NE(read(mods / "mods.txt").find("Rook"), std::string::npos);
    // Now a local row of that item, and an upload updates the same item.
    EXPECT_EQ(runModsTool(mods, {"list"}).out, "Rook\tYes\tYes\t\t" + std::to_string(id) + "\n");
    EXPECT_EQ(runModsTool(mods, {"upload", "Rook"}).exitCode, 0);
    EXPECT_EQ(onlyItemId(), id);
}

TEST_F(Download, AnItemIsFoundByItsIdAndAMissingIdInTheCopyIsWritten) {
    startService();
    const fs::path content = makeFolder("content", {{"config.ini", "[character]\r\n"}, {"idle.png", "png"}});
    const PublishedFileId_t id = createItem();
    ItemUpdate u = fullUpdate("Rook");
    u.content = content.string();
    ASSERT_EQ(submit(id, u), k_EResultOK);

    const ModsToolRun run = runModsTool(mods, {"download", "#" + std::to_string(id)});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(read(mods / "Rook" / "idle.png"), "png");
    EXPECT_EQ(readWorkshopId(mods / "Rook").id, id);
    EXPECT_EQ(readSteamMetadataText(mods / "Rook" / "steam_metadata.ini", "steamData", "title"), "Rook");
}

TEST_F(Download, ARefusedFailedOrSilentDownloadMakesNothing) {
    struct Case {
        std::vector<std::string> switches;
        std::string said;
    };
    const Case cases[] = {
        {{"--refuse", "download"}, "Steam refused to download the Workshop item."},
        {{"--fail", "download=9"}, "The Workshop item no longer exists."},
        {{"--io-failure", "download"}, "The connection to Steam was lost."},
        {{"--silent", "download"}, "Steam stopped answering (nothing heard for 1 s)."},
    };
    startService();
    const auto published = publishRook();
    const PublishedFileId_t id = published.second;
    fs::remove_all(mods / "Rook");
    const auto before = snapshot(mods);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.switches[0]);
        restartService(c.switches);
        const ModsToolRun run = runModsTool(mods, {"--timeout", "1", "download", "#" + std::to_string(id)});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find("Downloading mod from Steam failed: " + c.said), std::string::npos) << run.err;
        EXPECT_EQ(snapshot(mods), before);
    }
}

TEST_F(Download, OnlyTheResultForTheGamesOwnItemCountsAndProgressIsShown) {
    startService();
    const PublishedFileId_t id = publishRook().second;
    fs::remove_all(mods / "Rook");
    ASSERT_TRUE(download(mods, id).ok());
    ASSERT_FALSE(ui.statuses.empty());
    EXPECT_EQ(ui.statuses.front(), "Downloading mod from Steam...");
    EXPECT_NE(std::find(ui.statuses.begin(), ui.statuses.end(), "Copying mod files... 100%"), ui.statuses.end());
    EXPECT_EQ(ui.statuses.back(), "Downloaded mod from Steam");

    // An item of another app: Steam's result for it names that app.
    fs::remove_all(mods / "Rook");
    Completed<CreateItemResult_t> created;
    ASSERT_NE(created.bind(SteamUGC()->CreateItem(kTestApp + 7, k_EWorkshopFileTypeCommunity)), 0u);
    await(created);
    ASSERT_EQ(submit(created.record.m_nPublishedFileId, fullUpdate("Rook")), k_EResultOK);
    ui.options.silenceBound = std::chrono::milliseconds(500);
    const app::DownloadOutcome other = download(mods, created.record.m_nPublishedFileId);
    EXPECT_FALSE(other.ok());
    EXPECT_EQ(other.failure.value_or(Failure{}).reason,
              "Downloading mod from Steam failed: Steam stopped answering (nothing heard for 0.5 s).");
    EXPECT_FALSE(fs::exists(mods / "Rook"));
}

TEST_F(Download, LinksInTheItemAreLeftOutAndNothingOutsideIsRead) {
    startService();
    const PublishedFileId_t id = publishRook().second;
    fs::remove_all(mods / "Rook");
    // The item's folder as Steam keeps it, given links to what is not the item's.
    ASSERT_TRUE(SteamUGC()->DownloadItem(id, true));
    char folder[4096] = {};
    ASSERT_TRUE(runUntil([&] { return SteamUGC()->GetItemInstallInfo(id, nullptr, folder, sizeof folder, nullptr); }));
    write(root / "secret" / "key.txt", "secret");
    fs::create_symlink(root / "secret" / "key.txt", fs::path(folder) / "key.txt");
    fs::create_directory_symlink(root / "secret", fs::path(folder) / "extra" / "secret");

    const app::DownloadOutcome outcome = download(mods, id);
    ASSERT_TRUE(outcome.ok()) << outcome.failure.value_or(Failure{}).reason;
    EXPECT_TRUE(outcome.leftOutText.starts_with("Not copied (links, special files and unusable names are left out): "))
        << outcome.leftOutText;
    EXPECT_NE(outcome.leftOutText.find("extra/secret"), std::string::npos);
    EXPECT_NE(outcome.leftOutText.find("key.txt"), std::string::npos);
    for (const auto& [path, bytes] : snapshot(mods / "Rook")) EXPECT_NE(bytes, "secret") << path;
    EXPECT_FALSE(fs::exists(fs::symlink_status(mods / "Rook" / "key.txt")));
    EXPECT_TRUE(fs::is_regular_file(mods / "Rook" / "extra" / "notes.txt"));
}

TEST_F(Download, ATakenNameIsNeverOverwritten) {
    startService();
    const PublishedFileId_t id = publishRook().second;
    // The local folder is still there: the row is a local one.
    const auto local = snapshot(mods / "Rook");
    const ModsToolRun run = runModsTool(mods, {"download", "Rook"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("exists already"), std::string::npos) << run.err;
    EXPECT_EQ(snapshot(mods / "Rook"), local);

    // An empty folder of that name, or a file, is no less taken.
    fs::remove_all(mods / "Rook");
    fs::create_directory(mods / "Rook");
    EXPECT_FALSE(download(mods, id).ok());
    EXPECT_TRUE(fs::is_empty(mods / "Rook"));
    fs::remove(mods / "Rook");
    write(mods / "Rook", "a file");
    EXPECT_FALSE(download(mods, id).ok());
    EXPECT_EQ(read(mods / "Rook"), "a file");
}

TEST_F(Download, AFullDiskLeavesNothingHalfWritten) {
    startService();
    const PublishedFileId_t id = publishRook().second;
    // A mods folder on a 64 KB file system; where none can be mounted, a
    // process file-size limit makes the first large write fail the same way.
    const fs::path small = root / "small";
    fs::create_directories(small);
    const bool mounted = ::mount("tmpfs", small.c_str(), "tmpfs", 0, "size=64k") == 0;
    write(small / "Rook.txt", "");  // a file beside, to see that nothing else changes
    const fs::path big = root / "content";
    write(big / "config.ini", "[character]\r\n");
    write(big / "sounds" / "die.ogg", std::string(200 * 1024, 'o'));
    ItemUpdate u = fullUpdate("Rook");
    u.content = big.string();
    ASSERT_EQ(submit(id, u), k_EResultOK);

    const auto before = snapshot(small);
    rlimit saved{};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    const auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);
    if (!mounted) {
        const rlimit limit{64 * 1024, saved.rlim_max};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    const app::DownloadOutcome outcome = download(small, id);
    if (!mounted) ::setrlimit(RLIMIT_FSIZE, &saved);
    ::signal(SIGXFSZ, oldHandler);
    const auto after = snapshot(small);
    if (mounted) ::umount(small.c_str());

    EXPECT_FALSE(outcome.ok());
    EXPECT_NE(
        outcome.failure.value_or(Failure{}).reason.find(mounted ? "No space left on device" : "could not be written"),
        std::string::npos)
        << outcome.failure.value_or(Failure{}).reason;
    EXPECT_EQ(after, before);
}

// Texts for people are UTF-8 from end to end: a mods folder named "café" is
// named so in every outcome of a download, by the use case and by the command.
TEST_F(Download, EveryOutcomeNamesAFolderWithAnAccentAsItIs) {
    mods = root / "caf\xC3\xA9" / "mods";
    write(mods / "mods.txt", "");
    startService();
    const PublishedFileId_t id = publishRook().second;
    const std::string item = "#" + std::to_string(id);
    const auto noMojibake = [](const std::string& text) { return text.find("\xC3\x83") == std::string::npos; };

    // The name is taken.
    const std::string taken = "A mod folder of that name exists already: " + (mods / "Rook").string();
    EXPECT_EQ(download(mods, id).failure.value_or(Failure{}).reason, taken);
    ModsToolRun run = runModsTool(mods, {"download", item});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find(taken), std::string::npos) << run.err;

    // The item holds an entry that is left out, named with an accent too.
    fs::remove_all(mods / "Rook");
    ASSERT_TRUE(SteamUGC()->DownloadItem(id, true));
    char folder[4096] = {};
    ASSERT_TRUE(runUntil([&] { return SteamUGC()->GetItemInstallInfo(id, nullptr, folder, sizeof folder, nullptr); }));
    fs::create_symlink("preview.png", fs::path(folder) / "\xC3\xA9t\xC3\xA9.png");
    const app::DownloadOutcome leftOut = download(mods, id);
    ASSERT_TRUE(leftOut.ok()) << leftOut.failure.value_or(Failure{}).reason;
    EXPECT_NE(leftOut.leftOutText.find("\xC3\xA9t\xC3\xA9.png"), std::string::npos) << leftOut.leftOutText;
    fs::remove_all(mods / "Rook");
    write(mods / "mods.txt", "");
    run = runModsTool(mods, {"download", item});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find("\xC3\xA9t\xC3\xA9.png"), std::string::npos) << run.err;
    EXPECT_EQ(run.out, (mods / "Rook").string() + "\n");

    // Steam fails, and Steam is not running.
    fs::remove_all(mods / "Rook");
    restartService({"--fail", "download=9"});
    const std::string failed = "Downloading mod from Steam failed: The Workshop item no longer exists.";
    EXPECT_EQ(download(mods, id).failure.value_or(Failure{}).reason, failed);
    run = runModsTool(mods, {"download", item});
    EXPECT_NE(run.err.find(failed), std::string::npos) << run.err;
    ASSERT_EQ(service().stop(), 0);
    EXPECT_EQ(download(mods, id).failure.value_or(Failure{}).reason,
              "Cannot download, make sure Steam client is running.");

    // The copy fails.
    startService();
    const app::DownloadOutcome tooLarge = download(mods, id, {16, 100, 8});
    EXPECT_NE(tooLarge.failure.value_or(Failure{}).reason.find("larger than 16 bytes"), std::string::npos)
        << tooLarge.failure.value_or(Failure{}).reason;
    for (const std::string& text : {taken, leftOut.leftOutText, tooLarge.failure.value_or(Failure{}).reason, run.err})
        EXPECT_TRUE(noMojibake(text)) << text;

    // A name from the Workshop that is no mod name, as Steam gives it
    // (UTF-8), told once, unconverted.
    WorkshopItem named;
    named.id = id;
    named.metadata = "caf\u00E9";
    EXPECT_EQ(app::downloadWorkshopRow(steam(), mods, named, ui).failure.value_or(Failure{}).reason,
              "Not a mod name: caf\xC3\xA9");
}

// The copy itself, on folders made here.
class IncomingCopy : public TempFolderTest {};

TEST_F(IncomingCopy, OnlyFoldersAndRegularFilesWithUsableNamesAreTaken) {
    const fs::path source = root / "item";
    write(source / "a.png", "a");
    write(source / "sub" / "b.ogg", "b");
    write(root / "outside.txt", "outside");
    fs::create_symlink(root / "outside.txt", source / "link.png");
    fs::create_symlink("a.png", source / "sub" / "near.png");  // even one that stays inside
    write(source / "back\\slash", "x");
    ASSERT_EQ(::mkfifo((source / "pipe").c_str(), 0600), 0);

    const IncomingCopyResult result = copyIncomingFolder(source, root / "mods" / "Rook");
    fs::create_directories(root / "mods");
    const IncomingCopyResult copied = copyIncomingFolder(source, root / "mods" / "Rook");
    EXPECT_FALSE(result.ok());  // no mods folder to put it in
    ASSERT_TRUE(copied.ok()) << copied.reason;
    EXPECT_EQ(snapshot(root / "mods" / "Rook"),
              (std::map<std::string, std::string>{{"a.png", "a"}, {"sub", "<dir>"}, {"sub/b.ogg", "b"}}));
    std::vector<std::string> leftOut = copied.leftOut;
    std::sort(leftOut.begin(), leftOut.end());
    EXPECT_EQ(leftOut, (std::vector<std::string>{"back\\slash", "link.png", "pipe", "sub/near.png"}));
    EXPECT_EQ(namesIn(root / "mods"), std::vector<std::string>{"Rook"});
}

TEST_F(IncomingCopy, UnusableNamesAndSourcePaths) {
    struct Name {
        std::string_view name;
        bool usable;
    };
    const Name names[] = {{"idle.png", true}, {".hidden", true},      {"a b", true},     {"", false},
                          {".", false},       {"..", false},          {"a/b", false},    {"..\\..\\x", false},
                          {"C:x", false},     {"/etc", false},        {"line\n", false}, {"\xe9t\xe9.png", true},
                          {"del\x7f", false}, {"\x1b]0;x\x07", false}};
    for (const Name& n : names) EXPECT_EQ(isSafeIncomingName(n.name), n.usable) << n.name;

    write(root / "item" / "a.png", "a");
    fs::create_directories(root / "mods");
    for (const fs::path& source : {root / "mods" / ".." / "item", fs::path("item"), root / "." / "item"}) {
        const IncomingCopyResult result = copyIncomingFolder(source, root / "mods" / "Rook");
        EXPECT_FALSE(result.ok()) << source;
        EXPECT_NE(result.reason.find("unusable folder"), std::string::npos) << result.reason;
    }
    EXPECT_TRUE(fs::is_empty(root / "mods"));
}

TEST_F(IncomingCopy, BoundsAndALateRivalLeaveNothingBehind) {
    const fs::path source = root / "item";
    write(source / "a.png", std::string(3000, 'a'));
    write(source / "deep" / "er" / "b.png", "b");
    fs::create_directories(root / "mods");
    struct Case {
        const char* what;
        IncomingLimits limits;
        std::string reason;
    };
    const Case cases[] = {
        {"bytes", {2000, 100, 8}, "larger than"},
        {"entries", {1 << 20, 2, 8}, "more than 2 files"},
        {"depth", {1 << 20, 100, 1}, "more than 1 deep"},
    };
    for (const Case& c : cases) {
        const IncomingCopyResult result = copyIncomingFolder(source, root / "mods" / "Rook", c.limits);
        EXPECT_FALSE(result.ok()) << c.what;
        EXPECT_NE(result.reason.find(c.reason), std::string::npos) << result.reason;
        EXPECT_TRUE(fs::is_empty(root / "mods")) << c.what;
    }
    // A folder of the same name that appears while the copy runs wins.
    const IncomingCopyResult raced = copyIncomingFolder(source, root / "mods" / "Rook", {}, [&](const fs::path&) {
        write(root / "mods" / "Rook" / "mine.txt", "mine");
        return true;
    });
    EXPECT_EQ(raced.code, static_cast<std::int32_t>(platform::error::kAlreadyExists));
    EXPECT_EQ(namesIn(root / "mods"), std::vector<std::string>{"Rook"});
    EXPECT_EQ(snapshot(root / "mods" / "Rook"), (std::map<std::string, std::string>{{"mine.txt", "mine"}}));
}

// What the user sees of the names left out: each control character as
// \xHH, never the character itself (an escape sequence would act on the
// terminal that rookvale-mods prints to).
TEST_F(IncomingCopy, NamesLeftOutAreShownWithTheirControlCharactersWrittenOut) {
    struct Case {
        std::string name;
        std::string shown;
    };
    const Case cases[] = {
        {"title\x1b]0;owned\x07", "title\\x1B]0;owned\\x07"},
        {"del\x7f", "del\\x7F"},
        {"line\nbreak\r", "line\\x0Abreak\\x0D"},
        {"c1\x9d\x90", "c1\\x9D\\x90"},   // undefined in Windows-1252: C1 controls once shown
        {"c1\xc2\x9b[2J", "c1\\x9B[2J"},  // a C1 control in UTF-8
        {"\xe9t\xe9 \x80.png", "\xc3\xa9t\xc3\xa9 \xe2\x82\xac.png"},
    };
    for (const Case& c : cases) EXPECT_EQ(printableIncomingName(platform::displayName(c.name)), c.shown) << c.shown;

    const fs::path source = root / "item";
    write(source / "a.png", "a");
    for (const Case& c : cases) write(source / c.name, "x");
    fs::create_directories(root / "mods");
    const IncomingCopyResult copied = copyIncomingFolder(source, root / "mods" / "Rook");
    ASSERT_TRUE(copied.ok()) << copied.reason;
    const std::string text = incomingLeftOutText(copied);
    for (const char ch : text) EXPECT_FALSE(static_cast<unsigned char>(ch) < 0x20 || ch == 0x7f) << text;
    for (const Case& c : cases)
        if (!isSafeIncomingName(c.name)) EXPECT_NE(text.find(c.shown), std::string::npos) << text;
}

// The folder Steam names, and the item's folder that holds it, are never
// opened through a link; a link further up (a library on another disk) is
// the system's own business and is followed.
TEST_F(IncomingCopy, TheItemsFolderIsNeverOpenedThroughALink) {
    write(root / "outside" / "content" / "secret.txt", "outside");
    write(root / "steam" / "7" / "content" / "a.png", "a");
    fs::create_directories(root / "mods");
    struct Case {
        const char* what;
        fs::path source;
        std::function<void()> make;
        bool copied;
    };
    const Case cases[] = {
        {"the folder Steam names is a link", root / "steam" / "8" / "content",
         [&] {
             fs::create_directories(root / "steam" / "8");
             fs::create_directory_symlink(root / "outside" / "content", root / "steam" / "8" / "content");
         },
         false},
        {"the item's folder is a link", root / "steam" / "9" / "content",
         [&] { fs::create_directory_symlink(root / "outside", root / "steam" / "9"); }, false},
        {"a link above the item's folder", root / "library" / "7" / "content",
         [&] { fs::create_directory_symlink(root / "steam", root / "library"); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.make();
        const IncomingCopyResult result = copyIncomingFolder(c.source, root / "mods" / "Rook");
        EXPECT_EQ(result.ok(), c.copied) << result.reason;
        if (c.copied) {
            EXPECT_EQ(snapshot(root / "mods" / "Rook"), (std::map<std::string, std::string>{{"a.png", "a"}}));
            fs::remove_all(root / "mods" / "Rook");
        } else {
            EXPECT_NE(result.reason.find("link"), std::string::npos) << result.reason;
        }
        EXPECT_TRUE(fs::is_empty(root / "mods"));
    }
}

// Entries that a rival keeps swapping between a file and a pipe while the
// copy runs: whichever the copy finds when it opens one, it never waits on
// it. Each copy runs in a child process killed after a bound; the rounds are
// many so that the moment between the copy's look and its open is hit.
TEST_F(IncomingCopy, EntriesSwappedForPipesNeverHoldTheCopyAndAKilledCopyLeavesNothing) {
    const fs::path source = root / "item";
    const fs::path spare = root / "spare";
    fs::create_directories(spare);
    constexpr int kEntries = 32;
    for (int i = 0; i < kEntries; ++i) write(source / ("e" + std::to_string(i)), "bytes");
    const fs::path mods = root / "mods";
    fs::create_directories(mods);

    std::atomic<bool> stop{false};
    std::thread rival([&] {
        for (int round = 0; !stop; ++round) {
            const fs::path entry = source / ("e" + std::to_string(round % kEntries));
            const fs::path pipe = spare / "pipe", file = spare / "file";
            ::mkfifo(pipe.c_str(), 0600);
            ::rename(pipe.c_str(), entry.c_str());
            std::ofstream(file) << "bytes";
            ::rename(file.c_str(), entry.c_str());
        }
    });
    bool held = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (int round = 0; round < 60 && !held && std::chrono::steady_clock::now() < deadline; ++round) {
        const fs::path target = mods / ("Rook" + std::to_string(round));
        const pid_t child = ::fork();
        if (child == 0) _exit(copyIncomingFolder(source, target).ok() ? 0 : 1);
        int status = 0;
        const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (::waitpid(child, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > bound) {
                ::kill(child, SIGKILL);
                ::waitpid(child, &status, 0);
                held = true;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        if (!held) EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "round " << round;
    }
    stop = true;
    rival.join();
    EXPECT_FALSE(held) << "a copy waited on a pipe";

    // The next copy into the same folder removes what a killed one left,
    // and leaves a hidden folder that a running copy holds.
    const fs::path abandoned = mods / "Old.download-a1b2c3";
    const fs::path running = mods / "Busy.download-d4e5f6";
    write(abandoned / "half.png", "half");
    fs::create_directories(running);
    const int lock = ::open(running.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_EQ(::flock(lock, LOCK_EX | LOCK_NB), 0);
    fs::remove_all(source);
    write(source / "a.png", "a");
    ASSERT_TRUE(copyIncomingFolder(source, mods / "Last").ok());
    ::close(lock);
    for (const std::string& name : namesIn(mods))
        EXPECT_TRUE(name.find(".download-") == std::string::npos || name == running.filename()) << name;
    EXPECT_TRUE(fs::is_directory(running));
}

}  // namespace
}  // namespace rookvale::testing
