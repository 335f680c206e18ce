// Steam's library where a player has one: fake Steam trees whose games hold
// the fake libsteam_api.so (two generations, a link, a copy others may
// write, a 32-bit one, a truncated one, one that lacks a symbol), searched
// without running any of them; which one the run's connection takes (one,
// found, checked and loaded once for the run), what it keeps for the next
// run, and what both front ends say.
#include <elf.h>
#include <sys/stat.h>

#include <fstream>
#include <functional>

#include "app/steam_api_search.h"
#include "app/use_cases.h"
#include "app/workshop_listing.h"
#include "steam/library_file.h"
#include "tests/core/publishing_support.h"

namespace rookvale::testing {
namespace {

// Points HOME and XDG_CONFIG_HOME into the test's own root and clears STEAM_DIR and the variable
// that names a library. What a search finds and what a run keeps then depend on the folders a test
// lays out, not on the Steam of the person running it.
class SteamApiSearchTest : public PublishingTest {
protected:
    void SetUp() override {
        PublishingTest::SetUp();
        // Only variables that are set get saved. One that was unset has no entry here, so TearDown
        // leaves it unset instead of giving it an empty value.
        for (const char* name : {"HOME", "XDG_CONFIG_HOME", "STEAM_DIR"})
            if (const char* value = ::getenv(name)) saved_.emplace_back(name, value);
        home = root / "home";
        fs::create_directories(home);
        ::setenv("HOME", home.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
        ::unsetenv("STEAM_DIR");
        ::unsetenv("ROOKVALE_STEAM_API_LIBRARY");
    }
    // Undoes SetUp in reverse. The connection was handed a bare pointer to the finder that games_
    // owns, so it is replaced by one without a finder before games_ is destroyed.
    void TearDown() override {
        newConnection();  // lets go of the finder first
        games_.reset();
        // All three are cleared before the saved ones return, which also removes a value that a
        // test set where there was none before.
        for (const char* name : {"HOME", "XDG_CONFIG_HOME", "STEAM_DIR"}) ::unsetenv(name);
        for (const auto& [name, value] : saved_) ::setenv(name.c_str(), value.c_str(), 1);
        PublishingTest::TearDown();
    }

    // A Steam installation below `steamRoot` (relative to the home folder)
    // and its library's games folder.
    fs::path games(const std::string& steamRoot = ".local/share/Steam") {
        // Calling this twice for one root is harmless, since folders that exist are accepted. The
        // Flatpak case passes another root to build the same layout there.
        const fs::path common = home / steamRoot / "steamapps" / "common";
        fs::create_directories(common);
        return common;
    }
    // Sets the mode explicitly after the copy, because copy_file carries over the source's mode.
    // Whether a file counts as writable by others must depend on `perms` alone, not on how the
    // fake was built.
    static fs::path copyLibrary(const char* library, const fs::path& to, fs::perms perms = fs::perms(0644)) {
        fs::create_directories(to.parent_path());
        fs::copy_file(library, to, fs::copy_options::overwrite_existing);
        fs::permissions(to, perms);
        return to;
    }

    // Every kind of file a game may hold: returns the libraries expected to
    // be taken (newest first) and fills `refused` with the others and why.
    std::vector<fs::path> makeGames(std::vector<std::pair<fs::path, std::string>>& refused) {
        // Apart from its flaw, each refused file is made as good as the usable ones, so the
        // expected reason is the one thing that can keep it out. Tests rely on the order of both
        // lists: libraries[0] is UGC 021, libraries[1] is UGC 017, and refused[0] is the link.
        const fs::path common = games();
        const fs::path newest = copyLibrary(ROOKVALE_FAKE_STEAM_021, common / "New Game" / "bin" / "libsteam_api.so");
        const fs::path older = copyLibrary(ROOKVALE_FAKE_STEAM_017, common / "Old Game" / "libsteam_api.so");
        fs::create_directories(common / "Linked Game");
        // The target is the usable library of New Game, so a search that followed the link would
        // take the same file a second time.
        fs::create_symlink(newest, common / "Linked Game" / "libsteam_api.so");
        refused.push_back({common / "Linked Game" / "libsteam_api.so", "is a link"});
        // 0664 adds the group's write bit to an otherwise good 021 library.
        const fs::path shared =
            copyLibrary(ROOKVALE_FAKE_STEAM_021, common / "Shared Game" / "libsteam_api.so", fs::perms(0664));
        refused.push_back({shared, "is writable by others"});
        std::string bytes = read(ROOKVALE_FAKE_STEAM_021);
        const fs::path narrow = common / "Old32" / "lib" / "libsteam_api.so";
        // EI_CLASS is the byte of the ELF header that tells 32-bit from 64-bit files. Changing it
        // alone gives a complete file that merely claims to be 32-bit, with no 32-bit toolchain
        // needed.
        bytes[EI_CLASS] = ELFCLASS32;
        write(narrow, bytes);
        refused.push_back({narrow, "is a 32-bit library"});
        const fs::path cut = common / "Cut" / "libsteam_api.so";
        // The first 3000 bytes still hold the whole ELF header, so the file looks like a 64-bit
        // library at first and only its missing rest can give it away.
        write(cut, read(ROOKVALE_FAKE_STEAM_021).substr(0, 3000));
        refused.push_back({cut, "is truncated"});
        const fs::path partial =
            copyLibrary(ROOKVALE_FAKE_STEAM_INCOMPLETE, common / "Partial" / "a" / "b" / "libsteam_api.so");
        refused.push_back({partial, "lacks SteamAPI_ManualDispatch_Init"});
        // A link loop and a link out of the library are never followed.
        fs::create_directories(common / "Loop");
        // `up` leads back to the games folder itself, so following it would reach every game again
        // through Loop/up, then Loop/up/Loop/up, and so on.
        fs::create_directory_symlink("..", common / "Loop" / "up");
        fs::create_directory_symlink(fs::path(ROOKVALE_FAKE_STEAM_021).parent_path(), common / "Elsewhere");
        // Deeper than the search goes.
        copyLibrary(ROOKVALE_FAKE_STEAM_021, common / "Deep" / "1" / "2" / "3" / "4" / "5" / "libsteam_api.so");
        // The two folder links and the copy under Deep are in neither list. As tests compare the
        // sizes of both lists, a search that took or reported one of them would fail there.
        return {newest, older};
    }

    // Lies below the XDG_CONFIG_HOME that SetUp sets. The file holds three lines: the library's
    // path, the game's name and the Steam folder.
    fs::path choiceFile() const { return root / "config" / "rookvale-editor" / "steam-library"; }

    // A new run of the editor: a connection that looks in the user's games.
    void newRun() {
        newConnection();  // the one before lets go of its finder first
        // The environment is read at this moment, so a test must set its variables before newRun()
        // for the finder to see them.
        games_ = std::make_unique<app::SteamApiOfGames>(locate::Environment::fromProcess());
        newConnection(games_.get());
    }
    // Valid only after newRun(), which creates the finder. Before that games_ is null.
    app::SteamApiOfGames& gamesFinder() { return *games_; }

    fs::path home;

private:
    std::vector<std::pair<std::string, std::string>> saved_;
    std::unique_ptr<app::SteamApiOfGames> games_;
};

// Whether `library` is loaded into this process.
bool loaded(const fs::path& library) {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
        if (line.ends_with(" " + library.string())) return true;
    return false;
}

TEST_F(SteamApiSearchTest, FindsTheUsableLibrariesNewestFirstAndSaysWhyOthersArePassedOver) {
    std::vector<std::pair<fs::path, std::string>> refused;
    const std::vector<fs::path> expected = makeGames(refused);
    const app::SteamApiSearch search = app::searchGamesForSteamApi(locate::Environment::fromProcess());
    // The size checks below mean something only for a search that ran to its end.
    EXPECT_FALSE(search.cutShort);
    // Stops the test here on a mismatch, since the lines below index `usable` by the expected
    // positions.
    ASSERT_EQ(search.usable.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(search.usable[i].path, expected[i].string());
    EXPECT_EQ(search.usable[0].ugcVersion, 21);
    EXPECT_EQ(search.usable[0].game, "New Game");
    EXPECT_EQ(search.usable[1].ugcVersion, 17);
    EXPECT_EQ(search.passedOver.size(), refused.size());
    // Only the start of each entry is compared, so a reason may go on with details. Together with
    // the equal sizes above, this leaves no room for an entry that was not expected.
    for (const auto& [path, why] : refused) {
        const std::string line = path.string() + ": " + why;
        EXPECT_TRUE(std::any_of(search.passedOver.begin(), search.passedOver.end(), [&](const std::string& passed) {
            return passed.starts_with(line);
        })) << line;
    }
    // Nothing of them ran: no Steam call was made.
    EXPECT_FALSE(fs::exists(steamLog()));
}

TEST_F(SteamApiSearchTest, TheSearchStaysWithinItsBounds) {
    const fs::path common = games();
    // Makes 60 folders, 30 games with a bin in each, which is more than the 40 entries allowed
    // below.
    for (int i = 0; i < 30; ++i) fs::create_directories(common / ("Game" + std::to_string(i)) / "bin");
    copyLibrary(ROOKVALE_FAKE_STEAM_021, common / "Game29" / "bin" / "libsteam_api.so");
    app::SteamApiSearchLimits few;
    few.maxEntries = 40;  // the 30 games and a few of their folders
    const app::SteamApiSearch cut = app::searchGamesForSteamApi(locate::Environment::fromProcess(), few);
    EXPECT_TRUE(cut.cutShort);
    // The largest folder here has 30 entries. A search that passes its limit while reading that
    // folder can overshoot by no more than those 30, hence at most 70.
    EXPECT_LE(cut.entries, 40u + 30u);  // the folder being read is read to its end
    app::SteamApiSearchLimits shallow;
    shallow.maxDepth = 0;  // the games' own folders only
    // The one library lies in Game29/bin, a level below the game's own folder, so depth 0 must
    // miss it.
    EXPECT_TRUE(app::searchGamesForSteamApi(locate::Environment::fromProcess(), shallow).usable.empty());
    // With the default limits the same tree gives its library, which shows that the limits above,
    // not the layout, kept it out.
    EXPECT_EQ(app::searchGamesForSteamApi(locate::Environment::fromProcess()).usable.size(), 1u);
}

TEST_F(SteamApiSearchTest, InitTakesTheNewestKeepsItAndFallsThroughWhenItIsGone) {
    std::vector<std::pair<fs::path, std::string>> refused;
    // The refused files stay in place for all three runs of this test, so an empty passedOver
    // later on can only mean that no search took place.
    const std::vector<fs::path> libraries = makeGames(refused);
    ::setenv("ROOKVALE_FAKE_STEAM_LOG", steamLog().c_str(), 1);
    ASSERT_TRUE(service().start({"--account", "77"})) << service().error;
    newRun();

    ASSERT_TRUE(SteamAPI_Init()) << steam().status().reason;
    const steam::SteamStatus first = steam().status();
    EXPECT_TRUE(first.steamLibrary);
    EXPECT_EQ(first.library, libraries[0].string());
    EXPECT_EQ(first.game, "New Game");
    // The origin names the Steam folder by its canonical path, so the expected text is made
    // canonical too. Otherwise a temporary folder reached through a link would fail the
    // comparison.
    EXPECT_EQ(first.origin, "found in the game New Game in " + fs::canonical(home / ".local/share/Steam").string());
    EXPECT_EQ(first.ugcVersion, 21);
    EXPECT_EQ(first.account, 77u);
    EXPECT_EQ(first.passedOver.size(), refused.size());
    // Steam's own lines are kept, not printed.
    EXPECT_NE(first.steamOutput.find("[S_API] SteamAPI_Init(): Loaded"), std::string::npos) << first.steamOutput;
    // Compared whole: path, game and Steam folder, one on each line, and nothing after them.
    EXPECT_EQ(read(choiceFile()),
              libraries[0].string() + "\nNew Game\n" + fs::canonical(home / ".local/share/Steam").string() + "\n");
    EXPECT_NE(steamStatusLine(first).find("libsteam_api.so of the game New Game (UGC 021"), std::string::npos);
    SteamAPI_Shutdown();

    // The next run takes the kept one without searching.
    newRun();
    ASSERT_TRUE(SteamAPI_Init());
    EXPECT_EQ(steam().status().library, libraries[0].string());
    EXPECT_NE(steam().status().origin.find("remembered from an earlier run"), std::string::npos);
    // A search would have listed the refused games again, so the empty list is the proof that the
    // kept choice was used directly.
    EXPECT_TRUE(steam().status().passedOver.empty());
    SteamAPI_Shutdown();

    // Gone: the next newest is found and kept instead.
    fs::remove(libraries[0]);
    newRun();
    ASSERT_TRUE(SteamAPI_Init()) << steam().status().reason;
    // The choice file still named the removed library when this run began. A kept choice must
    // therefore be checked before use and give way to a search when its file has gone.
    EXPECT_EQ(steam().status().library, libraries[1].string());
    EXPECT_EQ(steam().status().ugcVersion, 17);
    EXPECT_TRUE(read(choiceFile()).starts_with(libraries[1].string() + "\nOld Game\n"));
}

TEST_F(SteamApiSearchTest, ALibraryTheRunningSteamCannotServeIsTheOnlyOneLoaded) {
    // Here the newest library loads but the running Steam cannot serve it, while the older one
    // would work. The run must still not switch, because one library is loaded per run.
    const fs::path common = games();
    const fs::path newest = copyLibrary(ROOKVALE_FAKE_STEAM_021, common / "New Game" / "libsteam_api.so");
    const fs::path older = copyLibrary(ROOKVALE_FAKE_STEAM_017, common / "Old Game" / "libsteam_api.so");
    ::setenv("ROOKVALE_FAKE_STEAM_CLIENT_LACKS", "STEAMUGC_INTERFACE_VERSION021", 1);
    ASSERT_TRUE(service().start()) << service().error;
    newRun();
    // The second command must give the same answer as the first: a failed init must not make the
    // next attempt move on to the older library.
    for (const char* command : {"first", "second"}) {
        SCOPED_TRACE(command);
        EXPECT_FALSE(SteamAPI_Init());
        const steam::SteamStatus& status = steam().status();
        EXPECT_EQ(status.library, newest.string());
        EXPECT_TRUE(status.reason.starts_with("The running Steam lacks the interface STEAMUGC_INTERFACE_VERSION021"))
            << status.reason;
        // The other library is named as the way out, never loaded.
        EXPECT_NE(status.reason.find("not tried since one libsteam_api.so is loaded per run: " + older.string() +
                                     ". To use one, name it by its full path in ROOKVALE_STEAM_API_LIBRARY."),
                  std::string::npos)
            << status.reason;
        // Shows that loaded() does recognise a library of this process, without which the negative
        // check after it would prove nothing.
        EXPECT_TRUE(loaded(newest));
        EXPECT_FALSE(loaded(older));
        EXPECT_EQ(SteamUGC()->CreateItem(kTestApp, k_EWorkshopFileTypeCommunity), k_uAPICallInvalid);
    }
    // Not kept: the next run looks again.
    EXPECT_FALSE(fs::exists(choiceFile()));
}

// Stands between the connection and the games, counting what it is asked.
class CountingFinder final : public steam::LibraryFinder {
public:
    // Keeps a reference, so the wrapped finder must outlive this object. Each call is passed on
    // unchanged, and the results are those of the real search.
    explicit CountingFinder(steam::LibraryFinder& games) : games_(games) {}
    std::optional<steam::FoundLibrary> remembered() override {
        // Counted before passing on, so a question that finds nothing kept still counts.
        ++rememberedAsked;
        return games_.remembered();
    }
    std::vector<steam::FoundLibrary> search(std::vector<std::string>& passedOver) override {
        ++searches;
        return games_.search(passedOver);
    }
    std::string searchedPlaces() override { return games_.searchedPlaces(); }
    void chosen(const steam::FoundLibrary& library) override { games_.chosen(library); }
    int rememberedAsked = 0;
    int searches = 0;

private:
    steam::LibraryFinder& games_;
};

TEST_F(SteamApiSearchTest, SeveralCommandsOfARunFindCheckAndLoadItsLibraryOnce) {
    const fs::path common = games();
    const fs::path newest = copyLibrary(ROOKVALE_FAKE_STEAM_021, common / "New Game" / "libsteam_api.so");
    const fs::path older = copyLibrary(ROOKVALE_FAKE_STEAM_017, common / "Old Game" / "libsteam_api.so");
    ASSERT_TRUE(service().start()) << service().error;
    const fs::path mods = root / "mods";
    const fs::path folder = makeCompleteMod(mods, "Rook");
    newRun();
    // newRun() has to come first because it creates the finder wrapped here. The connection it
    // made is then replaced by one that asks through the counter.
    CountingFinder counting(gamesFinder());
    newConnection(&counting);
    QuietFrontEnd ui;

    // The launch check's listing.
    const WorkshopListing listing = listWorkshopItems(steam(), ui, ui.waitOptions());
    EXPECT_TRUE(listing.steamRunning) << listing.unavailableReason;
    // This listing is the first command of the run, so it is the one that has to find and load the
    // library.
    EXPECT_EQ(listing.steam.library, newest.string());
    // Meanwhile another run of the editor kept another library.
    write(choiceFile(), older.string() + "\nOld Game\n" + (home / ".local/share/Steam").string() + "\n");
    // An upload and a deletion of the same run.
    app::EditedMod mod{mods, "Rook", std::nullopt};
    // From here on the choice file names the older library. If the upload or the deletion asked
    // for the kept choice again, the older one would turn up in the checks at the end.
    const app::UploadOutcome uploaded =
        app::uploadMod(steam(), mod, app::loadEditedMod(mod).settings, {0, false, 0}, ui);
    // Must stop the test on failure, as the deletion below needs the item's ID.
    ASSERT_TRUE(uploaded.ok()) << uploaded.failure.value_or(Failure{}).reason;
    const app::DeleteOutcome deleted =
        app::deleteMod(steam(), mods, ModRow{"Rook", "Yes", "Yes", "", std::to_string(uploaded.itemId)}, ui);
    EXPECT_TRUE(deleted.ok()) << deleted.statusText;

    EXPECT_EQ(steam().status().library, newest.string());
    // One question about a kept choice, which found none, and then one search. The two later
    // commands add nothing to either count.
    EXPECT_EQ(counting.rememberedAsked, 1);
    EXPECT_EQ(counting.searches, 1);
    EXPECT_FALSE(loaded(older));
    // The item is gone from the service's own store, so the deletion took effect there and not
    // just in the outcome it returned.
    EXPECT_TRUE(store()["items"].empty());
}

TEST_F(SteamApiSearchTest, ModsToolSaysWhichLibraryFromWhichGameAndKeepsSteamsLinesToItself) {
    std::vector<std::pair<fs::path, std::string>> refused;
    const std::vector<fs::path> libraries = makeGames(refused);
    ASSERT_TRUE(service().start({"--account", "31"})) << service().error;
    const fs::path mods = root / "mods";
    const fs::path folder = makeCompleteMod(mods, "Rook");

    const ModsToolRun steam = runModsTool(mods, {"steam"});
    EXPECT_EQ(steam.exitCode, 0) << steam.err;
    const std::string steamLibrary = fs::canonical(home / ".local/share/Steam").string();
    // The lines are matched as one block, which fixes their order as well as their wording.
    EXPECT_NE(steam.out.find("backend: Steam library\nlibrary: " + libraries[0].string() +
                             "\nfrom: found in the game New Game in " + steamLibrary +
                             "\ngeneration: UGC 021 (SDK 1.62 or later)\nsteam: answers\naccount: 31\n"),
              std::string::npos)
        << steam.out;
    EXPECT_NE(steam.out.find("passed over: " + refused[0].first.string() + ": is a link"), std::string::npos)
        << steam.out;
    EXPECT_NE(steam.out.find("steam said: [S_API] SteamAPI_Init(): Loaded"), std::string::npos) << steam.out;
    EXPECT_EQ(steam.err, "");
    // The tool keeps its choice in the same file as the editor, which is what the next run of the
    // tool picks up.
    EXPECT_TRUE(read(choiceFile()).starts_with(libraries[0].string() + "\n"));

    const ModsToolRun again = runModsTool(mods, {"steam", "--json"});
    const auto document = nlohmann::json::parse(again.out);
    EXPECT_EQ(document["library"], libraries[0].string());
    EXPECT_EQ(document["game"], "New Game");
    // The origin still names the game and the Steam folder, although this run did not search for
    // them. Both come from the kept choice.
    EXPECT_EQ(document["origin"], "found in the game New Game in " + steamLibrary + ", remembered from an earlier run");

    // Valve's lines reach neither the output nor the terminal of a command.
    const ModsToolRun upload = runModsTool(mods, {"upload", "Rook"});
    EXPECT_EQ(upload.exitCode, 0) << upload.err;
    // Comparing the whole output rules out any line of Steam's there. The error stream may hold
    // other text, so it is searched for two words from Steam's lines instead.
    EXPECT_EQ(upload.out, "Successfully uploaded mod to Steam\n");
    EXPECT_EQ(upload.err.find("S_API"), std::string::npos) << upload.err;
    EXPECT_EQ(upload.err.find("breakpad"), std::string::npos) << upload.err;
    EXPECT_GT(readWorkshopId(folder).id, 0u);
}

TEST_F(SteamApiSearchTest, ModsToolSaysWhatThePlayerMustDo) {
    const fs::path mods = root / "mods";
    fs::create_directories(mods);
    struct Case {
        const char* name;
        // Run from inside the loop, after the home folder is emptied. Files made while the table
        // is being built would be deleted before their case began.
        std::function<void()> prepare;
        std::string reason;
    };
    // The message names the folder the tool itself lies in, since a library beside the program is
    // also looked for.
    const std::string program = fs::path(ROOKVALE_MODS_CLI).parent_path().string();
    const Case cases[] = {
        {"Steam not running", [&] { copyLibrary(ROOKVALE_FAKE_STEAM_021, games() / "Game" / "libsteam_api.so"); },
         "Steam is not running. Start Steam and log in, then try again."},
        {"Flatpak Steam only",
         [&] {
             // The library is found in a normal place within the Flatpak's data, yet the reason
             // must be about the sandbox and not just ask the player to start Steam.
             copyLibrary(ROOKVALE_FAKE_STEAM_021,
                         games(".var/app/com.valvesoftware.Steam/.local/share/Steam") / "Game" / "libsteam_api.so");
         },
         "Steam is installed as a Flatpak (its data is in " + (home / ".var/app/com.valvesoftware.Steam").string() +
             "), whose sandbox a program outside it cannot reach. Install Steam from your distribution or from "
             "Valve (steampowered.com) instead, start it and log in, then try again."},
        {"no library anywhere", [] {},
         "No libsteam_api.so was found beside the program (" + program + "), in " + ROOKVALE_STEAM_LIBRARY_DIR +
             ", or in the games of a Steam library (no Steam installation was found in your home folder). Install a "
             "native Linux game that uses Steam, or name a libsteam_api.so by its full path in "
             "ROOKVALE_STEAM_API_LIBRARY. The local Workshop service does not answer either."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty home and no kept choice. Otherwise the library of the
        // first case would still be found in the last, which expects none at all.
        fs::remove_all(home);
        fs::create_directories(home);
        fs::remove_all(root / "config");
        c.prepare();
        const ModsToolRun run = runModsTool(mods, {"steam"});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_NE(run.out.find("reason: " + c.reason + "\n"), std::string::npos) << run.out;
        // The error stream holds exactly one line, the reason after the program's name, while the
        // full report goes to the normal output.
        EXPECT_EQ(run.err, "rookvale-mods: " + c.reason + "\n");
    }
}

}  // namespace
}  // namespace rookvale::testing
