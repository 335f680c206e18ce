// Finding the mods folder the game reads, on fake Steam trees in a temporary
// home: native, Flatpak and Snap installations, libraries in both formats of
// libraryfolders.vdf, prefixes, app manifests, and the explicit choices.
#include "locate/mods_location.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>

#include "tests/core/commands_fixture.h"

namespace rookvale::testing {
namespace {

using locate::Source;
// Ties the tree together: prefix() uses it as the folder under compatdata and installGame() in the
// manifest's file name. The manifest text and two of the tests spell the same digits out, so a
// change here must reach them too.
constexpr std::uint32_t kApp = 2450001;

// SetUp() points the environment at an empty home, the helpers put pieces of a Steam tree there or
// in a library beside it, and choose() runs the search on the result. The pieces are separate so
// that a test can leave one out, such as a prefix without a game.
class ModsLocationTest : public TempFolderTest {
protected:
    void SetUp() override {
        // home is built from root, which belongs to the base fixture, so the base goes first.
        TempFolderTest::SetUp();
        home = root / "home";
        fs::create_directories(home);
        environment.home = home;
    }

    // A Steam installation at home/<below> with its own library.
    fs::path steam(const std::string& below = ".local/share/Steam") {
        // With steamapps inside, the folder is a library as well as a root, so installGame() and
        // prefix() can take the returned path directly.
        fs::create_directories(home / below / "steamapps");
        return home / below;
    }
    // A library outside the Steam root. The tests that use it also name it in a
    // libraryfolders.vdf, which is how the search gets to it.
    static fs::path library(const fs::path& folder) {
        fs::create_directories(folder / "steamapps");
        return folder;
    }
    // The new format: "N" { "path" "..." "apps" { } }.
    static void listLibraries(const fs::path& steamRoot, const std::vector<fs::path>& libraries) {
        std::string text = "\"libraryfolders\"\n{\n";
        // The keys count from 0 in the order of the vector: {native, second} gives "0" for the
        // root's own library and "1" for the second. The paths go in unescaped, which holds as
        // long as they contain no quote or backslash.
        for (std::size_t i = 0; i < libraries.size(); ++i)
            text += "\t\"" + std::to_string(i) + "\"\n\t{\n\t\t\"path\"\t\t\"" + libraries[i].string() +
                    "\"\n\t\t\"label\"\t\t\"\"\n\t\t\"apps\"\n\t\t{\n\t\t}\n\t}\n";
        write(steamRoot / "steamapps" / "libraryfolders.vdf", text + "}\n");
    }
    // stateFlags decides whether the manifest counts as an installation: the default 4 does, while
    // a test further down passes 1 and expects that it does not. No folder is made for installdir,
    // so the manifest alone stands for the game.
    static void installGame(const fs::path& lib, int stateFlags = 4) {
        write(lib / "steamapps" / ("appmanifest_" + std::to_string(kApp) + ".acf"),
              "\"AppState\"\n{\n\t\"appid\"\t\t\"2450001\"\n\t\"name\"\t\t\"Rookvale\"\n\t\"StateFlags\"\t\t\"" +
                  std::to_string(stateFlags) + "\"\n\t\"installdir\"\t\t\"Rookvale\"\n}\n");
    }
    // The game's prefix in `lib`, as Proton leaves it after the first start
    // (without a Rookvale folder), its pfx.lock `age` old.
    static fs::path prefix(const fs::path& lib, std::chrono::seconds age = std::chrono::seconds(0)) {
        const fs::path compat = lib / "steamapps" / "compatdata" / std::to_string(kApp);
        fs::create_directories(compat / "pfx" / "drive_c" / "users" / "steamuser" / "AppData" / "Local");
        write(compat / "pfx.lock", "");
        // Set after the write, which would stamp the file with the current time. The search ranks
        // prefixes by this time. Calling prefix() again for the same library keeps its folders and
        // only gives the lock a new age.
        fs::last_write_time(compat / "pfx.lock", fs::file_time_type::clock::now() - age);
        return compat / "pfx";
    }
    // Builds the expected path without touching the disk, so it can be used before the Rookvale
    // and mods folders exist.
    static fs::path modsIn(const fs::path& pfx) {
        return pfx / "drive_c" / "users" / "steamuser" / "AppData" / "Local" / "Rookvale" / "mods";
    }
    // The fallback when no prefix can be used. The path holds only while xdgDataHome is empty.
    fs::path ownMods() const { return home / ".local" / "share" / "Rookvale" / "mods"; }

    // Reads the environment as it stands at the call, so a test can change a field between two
    // calls and compare the outcomes. `option` stands for --mods-dir, and nullopt means that it
    // was not given.
    locate::ModsFolderChoice choose(const std::optional<fs::path>& option = std::nullopt) {
        return locate::chooseModsFolder(environment, kApp, option);
    }
    // Puts the lines into one text, so that a failed check shows them all and a test can search
    // them without relying on their order.
    static std::string joined(const locate::Diagnostics& lines) {
        std::string text;
        for (const std::string& line : lines) text += line + "\n";
        return text;
    }

    // Tests that loop over cases remove it whole and let steam() make it again.
    fs::path home;
    // Tests fill the fields directly, so the variables of the process need no change.
    locate::Environment environment;
};

TEST_F(ModsLocationTest, WithoutSteamTheEditorsOwnFolderIsUsed) {
    const auto choice = choose();
    EXPECT_EQ(choice.chosen.folder, ownMods());
    EXPECT_EQ(choice.chosen.source, Source::AppData);
    ASSERT_EQ(choice.candidates.size(), 1u);
    EXPECT_TRUE(choice.diagnostics.empty()) << joined(choice.diagnostics);
    // xdgDataHome takes the place of home/.local/share, while Rookvale/mods below it stays the
    // same.
    environment.xdgDataHome = (root / "data").string();
    EXPECT_EQ(choose().chosen.folder, root / "data" / "Rookvale" / "mods");
}

// Each kind of installation, with the game and its prefix in its own library.
TEST_F(ModsLocationTest, ThePrefixOfTheInstalledGameIsFoundInEachKindOfSteam) {
    const struct {
        const char* below;
        const char* kind;
    } cases[] = {{".local/share/Steam", "native"},
                 {".steam/debian-installation", "Debian package"},
                 {".var/app/com.valvesoftware.Steam/.local/share/Steam", "Flatpak"},
                 {"snap/steam/common/.local/share/Steam", "Snap"}};
    for (const auto& c : cases) {
        // A tree left from the pass before would add its own prefix to the candidates and break
        // the count of 2 below.
        fs::remove_all(home);
        // Hides the fixture's root: inside this loop, root is the Steam folder and not the
        // temporary folder.
        const fs::path root = steam(c.below);
        installGame(root);
        const fs::path pfx = prefix(root);
        const auto choice = choose();
        EXPECT_EQ(choice.chosen.source, Source::ProtonPrefix) << c.kind;
        EXPECT_EQ(choice.chosen.folder, modsIn(pfx)) << c.kind;
        // The kind stands in brackets in the reason, as in "(Flatpak Steam)", which tells the user
        // which of several installations was taken.
        EXPECT_NE(choice.chosen.why.find(std::string("(") + c.kind + " Steam)"), std::string::npos)
            << choice.chosen.why;
        // The prefix comes first, and the editor's own folder stays on offer after it.
        ASSERT_EQ(choice.candidates.size(), 2u) << c.kind;
        EXPECT_EQ(choice.candidates[1].folder, ownMods()) << c.kind;
        EXPECT_TRUE(choice.diagnostics.empty()) << joined(choice.diagnostics);
    }
}

// ~/.steam/steam and ~/.steam/root usually lead to the same Steam, and
// STEAM_DIR may name it again: its prefix is offered once.
TEST_F(ModsLocationTest, LinksToOneSteamCountOnce) {
    const fs::path native = steam();
    installGame(native);
    const fs::path pfx = prefix(native);
    fs::create_directories(home / ".steam");
    fs::create_directory_symlink(native, home / ".steam" / "steam");
    fs::create_directory_symlink(native, home / ".steam" / "root");
    environment.steamDir = native.string();
    // The list names the root directly and again through a link, so duplicates can arise from the
    // libraries as well as from the roots.
    listLibraries(native, {native, home / ".steam" / "steam"});
    const auto choice = choose();
    // Compared in canonical form, because a path through one of the links is as good an answer as
    // the direct one. weakly_canonical also takes paths whose last parts do not exist, as
    // Rookvale/mods here.
    EXPECT_EQ(fs::weakly_canonical(choice.chosen.folder), fs::weakly_canonical(modsIn(pfx)));
    EXPECT_EQ(choice.candidates.size(), 2u);
    // "started last" is the reason for a choice between several prefixes. Its absence shows that
    // this one was not weighed against itself.
    EXPECT_EQ(choice.chosen.why.find("started last"), std::string::npos) << choice.chosen.why;
    EXPECT_TRUE(choice.diagnostics.empty()) << joined(choice.diagnostics);
}

TEST_F(ModsLocationTest, TheFlatpaksOwnLibraryListedFromInsideIsItsRoot) {
    const fs::path flatpak = steam(".var/app/com.valvesoftware.Steam/.local/share/Steam");
    // Inside the sandbox the Flatpak's Steam sees its root at ~/.local/share/Steam.
    listLibraries(flatpak, {home / ".local/share/Steam", home / ".local/share/Steam/../Games"});
    // home/.local/share/Steam is not created on this side, so the listed paths lead nowhere as
    // they stand. The search has to put the Flatpak's root in place of that prefix of the path:
    // .local/share/Steam/../Games becomes the Games folder beside the Flatpak's Steam folder.
    library(flatpak / "../Games");
    installGame(flatpak / "../Games");
    const fs::path pfx = prefix(flatpak / "../Games");
    const auto choice = choose();
    // The found path may still contain the "..", so both sides are resolved before they are
    // compared.
    EXPECT_EQ(fs::weakly_canonical(choice.chosen.folder), fs::weakly_canonical(modsIn(pfx)));
    EXPECT_TRUE(choice.diagnostics.empty()) << joined(choice.diagnostics);
}

// Both formats of libraryfolders.vdf, in both of the files Steam keeps.
TEST_F(ModsLocationTest, TheGameInASecondLibraryIsFoundThroughEitherFormat) {
    const struct {
        const char* file;
        const char* format;
    } cases[] = {{"steamapps/libraryfolders.vdf", "new"},
                 {"steamapps/libraryfolders.vdf", "old"},
                 {"config/libraryfolders.vdf", "new"}};
    for (const auto& c : cases) {
        // The second library lies under root and not under home, so both are cleared. Each pass
        // then finds the game only through the list written in that pass.
        fs::remove_all(root / "games");
        fs::remove_all(home);
        const fs::path native = steam();
        const fs::path second = library(root / "games");
        // The old format maps a number straight to a path and mixes in other keys, here
        // TimeNextStatsReport and ContentStatsID, which must neither count as libraries nor cause
        // a diagnostic. It does not list the root's own library. The new format has a block for
        // each library with the path inside.
        const std::string list =
            std::string(c.format) == "old"
                ? "\"LibraryFolders\"\n{\n\t\"TimeNextStatsReport\"\t\t\"1700000000\"\n\t\"ContentStatsID\"\t\t\"-1\"\n"
                  "\t\"1\"\t\t\"" +
                      second.string() + "\"\n}\n"
                : "\"libraryfolders\"\n{\n\t\"0\"\n\t{\n\t\t\"path\"\t\t\"" + native.string() +
                      "\"\n\t}\n\t\"1\"\n\t{\n\t\t\"path\"\t\t\"" + second.string() +
                      "\"\n\t\t\"apps\"\n\t\t{\n\t\t\t\"2450001\"\t\t\"404262992\"\n\t\t}\n\t}\n}\n";
        write(native / c.file, list);
        installGame(second);
        const fs::path pfx = prefix(second);
        const auto choice = choose();
        EXPECT_EQ(choice.chosen.folder, modsIn(pfx)) << c.file << ' ' << c.format;
        EXPECT_TRUE(choice.diagnostics.empty()) << joined(choice.diagnostics);
    }
}

// The prefix may live in another library than the game.
TEST_F(ModsLocationTest, APrefixCountsWhenTheGameIsInstalledInAnotherLibrary) {
    const fs::path native = steam();
    const fs::path second = library(root / "games");
    listLibraries(native, {native, second});
    installGame(second);
    // The manifest is in the second library and the prefix in the root's. Whether the game is
    // installed must therefore be settled over all libraries, not just the one that holds the
    // prefix.
    const fs::path pfx = prefix(native);
    EXPECT_EQ(choose().chosen.folder, modsIn(pfx));
}

TEST_F(ModsLocationTest, APrefixOfAGameNotInstalledIsACandidateOnly) {
    const fs::path native = steam();
    const fs::path pfx = prefix(native);
    // The order matters: the tree stays from one pass to the next, so the pass without a manifest
    // has to come before the one that writes it.
    for (const int flags : {-1, 1}) {  // no manifest; marked uninstalled
        if (flags >= 0) installGame(native, flags);
        const auto choice = choose();
        EXPECT_EQ(choice.chosen.folder, ownMods()) << flags;
        ASSERT_EQ(choice.candidates.size(), 2u);
        // The unused prefix keeps its place in front of the folder that was chosen, so
        // candidates[0] is not necessarily the choice.
        EXPECT_EQ(choice.candidates[0].folder, modsIn(pfx));
        EXPECT_FALSE(choice.candidates[0].gameInstalled);
        EXPECT_EQ(choice.reason, "the game is not installed in Steam, so its Proton prefix is not used");
    }
}

TEST_F(ModsLocationTest, AMissingOrBrokenLibraryListLeavesTheRootsOwnLibrary) {
    const fs::path native = steam();
    installGame(native);
    const fs::path pfx = prefix(native);
    // Missing: nothing to say.
    auto choice = choose();
    EXPECT_EQ(choice.chosen.folder, modsIn(pfx));
    EXPECT_TRUE(choice.diagnostics.empty()) << joined(choice.diagnostics);
    // Broken: said, and the root's library is still used.
    write(native / "steamapps" / "libraryfolders.vdf", "\"libraryfolders\"\n{\n\t\"0\" { \"path\" \"/mnt");
    choice = choose();
    EXPECT_EQ(choice.chosen.folder, modsIn(pfx));
    // A single line, although the search goes on and still finds the prefix.
    ASSERT_EQ(choice.diagnostics.size(), 1u);
    EXPECT_EQ(choice.diagnostics[0], (native / "steamapps" / "libraryfolders.vdf").string() +
                                         ": line 3: unterminated quoted text; its libraries are skipped");
    // Unreadable (a folder where the file belongs): the same.
    fs::remove(native / "steamapps" / "libraryfolders.vdf");
    // A folder can take this name only once the broken file is gone.
    fs::create_directory(native / "steamapps" / "libraryfolders.vdf");
    choice = choose();
    EXPECT_EQ(choice.chosen.folder, modsIn(pfx));
    ASSERT_EQ(choice.diagnostics.size(), 1u);
    EXPECT_NE(choice.diagnostics[0].find("not a regular file"), std::string::npos) << choice.diagnostics[0];
}

TEST_F(ModsLocationTest, ThePrefixStartedLastIsPreferred) {
    const fs::path native = steam();
    const fs::path second = library(root / "games");
    listLibraries(native, {native, second});
    installGame(second);
    // The ages are swapped in the second pass, so neither the order in the list nor the library
    // that holds the game can explain the result. The trees stay and only the lock times change:
    // native goes from 48 hours to 1, and the second library from 1 to 48.
    for (const bool secondIsNewer : {true, false}) {
        const fs::path older = prefix(secondIsNewer ? native : second, std::chrono::hours(48));
        const fs::path newer = prefix(secondIsNewer ? second : native, std::chrono::hours(1));
        const auto choice = choose();
        EXPECT_EQ(choice.chosen.folder, modsIn(newer)) << secondIsNewer;
        // The newer prefix, the older one, then the editor's own folder.
        ASSERT_EQ(choice.candidates.size(), 3u);
        EXPECT_EQ(choice.candidates[1].folder, modsIn(older));
        EXPECT_NE(choice.chosen.why.find("started last"), std::string::npos) << choice.chosen.why;
    }
}

TEST_F(ModsLocationTest, AMissingRookvaleFolderIsMadeInsideAnExistingPrefixOnly) {
    const fs::path native = steam();
    installGame(native);
    const fs::path pfx = prefix(native);
    auto choice = choose();
    EXPECT_FALSE(fs::exists(modsIn(pfx)));  // choosing creates nothing
    EXPECT_TRUE(locate::prepareChosenFolder(choice.chosen));
    EXPECT_TRUE(fs::is_directory(modsIn(pfx)));
    // A prefix removed after the choice is not made again.
    fs::remove_all(pfx);
    // The choice is stale by now. Making its mods folder would leave a pfx that holds nothing but
    // that one path.
    EXPECT_FALSE(locate::prepareChosenFolder(choice.chosen));
    EXPECT_FALSE(fs::exists(pfx));
}

TEST_F(ModsLocationTest, FolderNamesInsideThePrefixMatchWhateverTheirCase) {
    const fs::path native = steam();
    installGame(native);
    const fs::path pfx = prefix(native);
    const fs::path local = pfx / "drive_c" / "users" / "steamuser" / "AppData" / "Local";
    // `local` keeps the old path, which no longer exists, so only its parent is used from here on.
    fs::rename(local, local.parent_path() / "local");
    fs::create_directories(local.parent_path() / "local" / "ROOKVALE" / "Mods");
    // The names must come back as they are on disk. Where case matters to the file system,
    // AppData/Local/Rookvale/mods would be a second folder beside the one that exists.
    EXPECT_EQ(choose().chosen.folder, local.parent_path() / "local" / "ROOKVALE" / "Mods");
}

// Every part from the prefix down is checked before the mods folder is made
// there: nothing is made through a link (AppData/Local leading elsewhere) or
// in a folder of another user.
TEST_F(ModsLocationTest, NothingIsMadeThroughALinkOrInAnotherUsersFolderInsideThePrefix) {
    struct Case {
        const char* what;
        std::vector<std::string> part;  // below steamuser
        bool link;                      // else given to another user
        // A piece of the reason that prepareChosenFolder() has to give.
        std::string said;
    };
    // An empty part means the steamuser folder itself.
    const Case cases[] = {
        {"AppData/Local is a link", {"AppData", "Local"}, true, "a link"},
        {"Rookvale is a link", {"AppData", "Local", "Rookvale"}, true, "a link"},
        {"steamuser belongs to another user", {}, false, "belongs to another user"},
        {"Local belongs to another user", {"AppData", "Local"}, false, "belongs to another user"},
        {"Rookvale belongs to another user", {"AppData", "Local", "Rookvale"}, false, "belongs to another user"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without root the two link cases still run, and the three about ownership are passed
        // over.
        if (!c.link && ::geteuid() != 0) continue;  // only root can give a folder away
        fs::remove_all(home);
        fs::remove_all(root / "elsewhere");
        // The link gets a real target, where making a folder would succeed. The folder staying
        // empty then shows that the link was not followed.
        fs::create_directories(root / "elsewhere");
        const fs::path native = steam();
        installGame(native);
        const fs::path pfx = prefix(native);
        fs::path part = pfx / "drive_c" / "users" / "steamuser";
        // {"AppData", "Local"} gives pfx/drive_c/users/steamuser/AppData/Local.
        for (const std::string& name : c.part) part /= name;
        if (c.link) {
            // prefix() made Local as a real folder, which has to go before a link can take its
            // name. For Rookvale there is nothing to remove.
            fs::remove_all(part);
            fs::create_directories(part.parent_path());
            fs::create_directory_symlink(root / "elsewhere", part);
        } else {
            // Needed for Rookvale, which prefix() leaves out. The other parts exist already.
            fs::create_directories(part);
            // Root can normally write in the folder all the same, so the refusal below has to come
            // from a check of the owner and not from a failed mkdir.
            ASSERT_EQ(::chown(part.c_str(), 65534, 65534), 0);
        }
        const auto choice = choose();
        // The search still picks the prefix. These parts are refused only when the folder is to be
        // made.
        ASSERT_EQ(choice.chosen.source, Source::ProtonPrefix);
        std::string why;
        EXPECT_FALSE(locate::prepareChosenFolder(choice.chosen, why));
        EXPECT_NE(why.find(c.said), std::string::npos) << why;
        EXPECT_TRUE(fs::is_empty(root / "elsewhere")) << "made through the link";
        std::error_code ec;
        // symlink_status does not follow the last part, so a link named mods would count as made
        // too.
        EXPECT_FALSE(fs::exists(fs::symlink_status(modsIn(pfx), ec))) << "made in another user's folder";
    }
}

// What cannot be used is skipped with a line that says why; nothing is made.
TEST_F(ModsLocationTest, BrokenPartsOfSteamAreSkippedAndSaid) {
    fs::create_directories(home / ".steam");
    fs::create_directory_symlink(root / "gone", home / ".steam" / "steam");
    const fs::path native = steam();
    listLibraries(native, {native, root / "unmounted"});
    write(native / "steamapps" / "appmanifest_2450001.acf", "\"AppState\" { \"StateFlags\" ");
    fs::create_directories(native / "steamapps" / "compatdata" / std::to_string(kApp));  // no pfx yet
    // Four faults are in one tree: a dangling link, an absent library, a broken manifest and a
    // compatdata folder without pfx. One search must name them all, so none of them may end it
    // early.
    const auto choice = choose();
    EXPECT_EQ(choice.chosen.folder, ownMods());
    const std::string said = joined(choice.diagnostics);
    EXPECT_NE(said.find("Steam folder " + (home / ".steam" / "steam").string() + ": the link leads nowhere"),
              std::string::npos)
        << said;
    EXPECT_NE(said.find("Steam library " + (root / "unmounted").string()), std::string::npos) << said;
    EXPECT_NE(said.find("appmanifest_2450001.acf: line 1: the key \"StateFlags\" has no value"), std::string::npos)
        << said;
    EXPECT_NE(said.find("has no prefix yet"), std::string::npos) << said;
    EXPECT_FALSE(fs::exists(root / "gone"));
    EXPECT_FALSE(fs::exists(root / "unmounted"));
    EXPECT_FALSE(fs::exists(native / "steamapps" / "compatdata" / std::to_string(kApp) / "pfx"));
}

TEST_F(ModsLocationTest, APrefixOfAnotherUserIsSkipped) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to give the prefix to another user";
    const fs::path native = steam();
    installGame(native);
    const fs::path pfx = prefix(native);
    // Only pfx itself changes hands, not the folders inside it, and that is enough to drop it.
    ASSERT_EQ(::chown(pfx.c_str(), 65534, 65534), 0);
    const auto choice = choose();
    EXPECT_EQ(choice.chosen.folder, ownMods());
    // A foreign folder deeper down leaves the prefix on offer until it is prepared. A foreign pfx
    // is not even a candidate.
    EXPECT_EQ(choice.candidates.size(), 1u);
    EXPECT_NE(joined(choice.diagnostics).find("Proton prefix " + pfx.string() + " belongs to another user"),
              std::string::npos)
        << joined(choice.diagnostics);
}

// --mods-dir, then ROOKVALE_MODS_DIR, then the editor's saved choice, then
// the prefix of the installed game, then the editor's own folder; an
// explicit choice that names no folder is passed over.
TEST_F(ModsLocationTest, ExplicitChoicesComeFirstInTheirOrder) {
    // The installed game with its prefix is there from the start, so the explicit choices have
    // something to win against and the last step something to fall back on.
    const fs::path native = steam();
    installGame(native);
    const fs::path pfx = prefix(native);
    // The folders must exist, or the choices would be refused.
    for (const char* name : {"option", "variable", "saved"}) fs::create_directories(root / name);
    environment.modsDir = (root / "variable").string();
    // 0 means success. The choice is kept outside the environment object, so it stays in force
    // until forgetChoice() or another save.
    ASSERT_EQ(locate::saveChoice(environment, root / "saved"), 0u);

    // Each step takes away the strongest choice left: the option by omitting the argument, the
    // variable by clearing modsDir, the saved one by forgetChoice().
    auto choice = choose(root / "option");
    EXPECT_EQ(choice.chosen.folder, root / "option");
    EXPECT_EQ(choice.chosen.source, Source::Option);
    choice = choose();
    EXPECT_EQ(choice.chosen.folder, root / "variable");
    EXPECT_EQ(choice.chosen.source, Source::Variable);
    environment.modsDir.clear();
    choice = choose();
    EXPECT_EQ(choice.chosen.folder, root / "saved");
    EXPECT_EQ(choice.reason, "chosen in the editor");
    ASSERT_EQ(locate::forgetChoice(environment), 0u);
    EXPECT_EQ(choose().chosen.folder, modsIn(pfx));

    // Each explicit one that has gone is passed over, and said; nothing is made there.
    environment.modsDir = (root / "variable-gone").string();
    // Saving a folder that does not exist succeeds. The path is tested when a choice is made.
    ASSERT_EQ(locate::saveChoice(environment, root / "saved-gone"), 0u);
    choice = choose(root / "option-gone");
    EXPECT_EQ(choice.chosen.folder, modsIn(pfx));
    // The refusals come in the order of rank: option, variable, saved.
    ASSERT_EQ(choice.refused.size(), 3u);
    EXPECT_EQ(locate::refusalText(choice.refused[0]),
              "--mods-dir " + (root / "option-gone").string() + ": No such file or directory");
    EXPECT_EQ(choice.refused[1].source, Source::Variable);
    EXPECT_EQ(
        locate::refusalText(choice.refused[2]),
        "the mods folder chosen in the editor, " + (root / "saved-gone").string() + ": No such file or directory");
    // Preparing makes the folder in the prefix, and the three refused paths must stay absent even
    // then.
    EXPECT_TRUE(locate::prepareChosenFolder(choice.chosen));
    for (const char* gone : {"option-gone", "variable-gone", "saved-gone"}) EXPECT_FALSE(fs::exists(root / gone));
}

TEST_F(ModsLocationTest, TheSavedChoiceLivesInTheConfigurationFolder) {
    environment.xdgConfigHome = (root / "config").string();
    ASSERT_EQ(locate::saveChoice(environment, "/some where/mods"), 0u);
    // The file holds the bare path and a line feed, with the blank neither quoted nor escaped.
    // savedChoice() takes the line feed off again.
    EXPECT_EQ(read(root / "config" / "rookvale-editor" / "mods-folder"), "/some where/mods\n");
    EXPECT_EQ(locate::savedChoice(environment), fs::path("/some where/mods"));
    // Only an absolute xdgConfigHome counts. With a relative one the file is looked for under
    // home/.config.
    environment.xdgConfigHome = "relative/is/ignored";
    EXPECT_EQ(locate::choiceFile(environment), home / ".config" / "rookvale-editor" / "mods-folder");
    // A path that the file could not hold is refused, and the kept one stays.
    environment.xdgConfigHome = (root / "config").string();
    // A line feed ends the path in the file, so one inside the path could not be read back. A
    // relative path would change its meaning with the working directory.
    EXPECT_NE(locate::saveChoice(environment, "/two\nlines"), 0u);
    EXPECT_NE(locate::saveChoice(environment, "relative"), 0u);
    EXPECT_EQ(locate::savedChoice(environment), fs::path("/some where/mods"));
}

}  // namespace
}  // namespace rookvale::testing
