// rookvale-mods where, and the mods folder every command uses by default,
// through the built binary in a temporary home with a fake Steam.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "tests/core/commands_fixture.h"

namespace rookvale::testing {
namespace {

// Builds a home in which the game looks installed through Steam with a Proton prefix, so that
// prefix is the folder the tool picks unless a test changes something. Each test then adds one
// thing, such as a variable, a saved choice or a broken file, and looks at which folder wins and
// what is said about it.
class CliWhereTest : public TempFolderTest {
protected:
    void SetUp() override {
        TempFolderTest::SetUp();
        home = root / "home";
        steamRoot = home / ".local" / "share" / "Steam";
        const fs::path compat = steamRoot / "steamapps" / "compatdata" / "2450001";
        fs::create_directories(compat / "pfx" / "drive_c" / "users" / "steamuser");
        write(steamRoot / "steamapps" / "appmanifest_2450001.acf", "\"AppState\" { \"StateFlags\" \"4\" }\n");
        // Only the path is set. The folders from AppData down are not created, so a test can tell
        // that the tool made them.
        prefixMods = compat / "pfx" / "drive_c" / "users" / "steamuser" / "AppData" / "Local" / "Rookvale" / "mods";
    }

    // The tool in a clean environment: only HOME and what `env` adds.
    ModsToolRun run(const std::string& args, const std::string& env = "") const {
        const fs::path errFile = root / "stderr.txt";
        // env -i empties the environment, so an XDG_DATA_HOME or ROOKVALE_MODS_DIR set in the
        // developer's own shell cannot change the outcome. The words of env come after HOME as
        // further assignments, and must already be quoted.
        const std::string command = "env -i PATH=/usr/bin:/bin HOME=" + shellWord(home.string()) + " " + env + " " +
                                    shellWord(ROOKVALE_MODS_CLI) + " " + args + " 2>" + shellWord(errFile.string());
        ModsToolRun result;
        FILE* pipe = ::popen(command.c_str(), "r");
        if (pipe == nullptr) return result;
        std::array<char, 4096> buffer{};
        while (const std::size_t got = std::fread(buffer.data(), 1, buffer.size(), pipe))
            result.out.append(buffer.data(), got);
        const int status = ::pclose(pipe);
        result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        // popen delivers only standard output, so standard error takes the way through a file. It
        // is read after pclose, when the tool has finished writing, and each run overwrites the
        // text of the one before.
        result.err = read(errFile);
        return result;
    }

    fs::path home, steamRoot, prefixMods;
};

TEST_F(CliWhereTest, WhereTellsTheFolderWhyAndTheOtherCandidates) {
    const ModsToolRun text = run("where");
    EXPECT_EQ(text.exitCode, 0) << text.err;
    // The text form gives the folder in use on its first line, then the reason, and lists as
    // candidates only the other folders. The JSON form below lists both, with in_use telling them
    // apart, hence its size of 2.
    EXPECT_EQ(text.out, prefixMods.string() +
                            "\nwhy: the game is installed in Steam and reads its mods from its Proton prefix\n"
                            "candidate: " +
                            (home / ".local/share/Rookvale/mods").string() + " (the local application-data folder)\n");
    // The folder inside the prefix is made, as the game's own start would.
    EXPECT_TRUE(fs::is_directory(prefixMods));

    const ModsToolRun json = run("where --json");
    ASSERT_EQ(json.exitCode, 0) << json.err;
    const auto document = nlohmann::json::parse(json.out);
    EXPECT_EQ(document["folder"], prefixMods.string());
    EXPECT_EQ(document["source"], "proton");
    ASSERT_EQ(document["candidates"].size(), 2u);
    EXPECT_EQ(document["candidates"][0]["in_use"], true);
    EXPECT_EQ(document["candidates"][0]["game_installed"], true);
    EXPECT_EQ(document["candidates"][1]["source"], "appdata");
    EXPECT_EQ(document["candidates"][1]["in_use"], false);
    EXPECT_TRUE(document["skipped"].empty());
}

TEST_F(CliWhereTest, EveryCommandWorksOnTheChosenFolder) {
    const ModsToolRun created = run("new");
    ASSERT_EQ(created.exitCode, 0) << created.err;
    // new prints the name of the mod and a line break; dropping the last character leaves the
    // name.
    EXPECT_TRUE(fs::is_directory(prefixMods / created.out.substr(0, created.out.size() - 1)));

    fs::create_directories(root / "chosen");
    const ModsToolRun byVariable = run("where", "ROOKVALE_MODS_DIR=" + shellWord((root / "chosen").string()));
    // The prefix is still there and usable, so this shows that the variable goes before it.
    EXPECT_EQ(byVariable.out.substr(0, byVariable.out.find('\n')), (root / "chosen").string());
    EXPECT_NE(byVariable.out.find("why: given by ROOKVALE_MODS_DIR\n"), std::string::npos) << byVariable.out;
    // The variable names no folder: the command stops, as with --mods-dir.
    const ModsToolRun gone = run("list", "ROOKVALE_MODS_DIR=" + shellWord((root / "gone").string()));
    EXPECT_EQ(gone.exitCode, 1);
    EXPECT_EQ(gone.err,
              "rookvale-mods: ROOKVALE_MODS_DIR " + (root / "gone").string() + ": No such file or directory\n");
    EXPECT_FALSE(fs::exists(root / "gone"));
}

TEST_F(CliWhereTest, TheEditorsSavedChoiceIsUsedAndAGoneOneIsSaid) {
    // The saved choice names a folder that does not exist yet, so the first runs have to pass over
    // it.
    write(home / ".config" / "rookvale-editor" / "mods-folder", (root / "picked").string() + "\n");
    const ModsToolRun gone = run("where");
    // Unlike a wrong ROOKVALE_MODS_DIR, a saved folder that is gone does not stop the command: it
    // falls back to the prefix and reports the choice on standard error.
    EXPECT_EQ(gone.exitCode, 0);
    EXPECT_EQ(gone.out.substr(0, gone.out.find('\n')), prefixMods.string());
    EXPECT_EQ(gone.err, "rookvale-mods: the mods folder chosen in the editor, " + (root / "picked").string() +
                            ": No such file or directory\n");
    EXPECT_FALSE(fs::exists(root / "picked"));
    const auto json = nlohmann::json::parse(run("where --json").out);
    ASSERT_EQ(json["passed_over"].size(), 1u);
    EXPECT_EQ(json["passed_over"][0]["folder"], (root / "picked").string());
    EXPECT_EQ(json["passed_over"][0]["source"], "saved");
    EXPECT_EQ(json["passed_over"][0]["error"], "No such file or directory");
    // The saved file is untouched; as soon as its folder exists, the same choice wins and the
    // message goes away.
    fs::create_directories(root / "picked");
    const ModsToolRun picked = run("where");
    EXPECT_EQ(picked.out.substr(0, picked.out.find('\n')), (root / "picked").string());
    EXPECT_EQ(picked.err, "");
}

TEST_F(CliWhereTest, WhatWasSkippedGoesToStandardError) {
    // The opening brace is never closed, so the file cannot be parsed. That costs only the
    // libraries it lists: the command still succeeds.
    write(steamRoot / "steamapps" / "libraryfolders.vdf", "\"libraryfolders\" {");
    const ModsToolRun where = run("where");
    EXPECT_EQ(where.exitCode, 0);
    EXPECT_EQ(where.err, "rookvale-mods: " + (steamRoot / "steamapps" / "libraryfolders.vdf").string() +
                             ": line 1: missing \"}\" at the end; its libraries are skipped\n");
    EXPECT_EQ(run("where --yaml").exitCode, 2);
}

// A prefix the finder will not make ready (its AppData/Local a link, a part
// of another user's) is never written: the local application-data folder is
// taken instead, and where says so; when that cannot be made either, new
// fails there rather than write into the prefix.
TEST_F(CliWhereTest, AFolderTheFinderWillNotMakeReadyIsNeverWritten) {
    struct Case {
        const char* what;
        bool link;        // else steamuser belongs to another user
        bool ownBlocked;  // a file stands where the own folder would be made
    };
    const Case cases[] = {{"AppData/Local is a link", true, false},
                          {"steamuser belongs to another user", false, false},
                          {"AppData/Local is a link and the own folder cannot be made", true, true}};
    // Four steps up from mods: Rookvale, Local, AppData, steamuser.
    const fs::path steamuser = prefixMods.parent_path().parent_path().parent_path().parent_path();
    // The own folder's place: the usual one, or one below a file (XDG_DATA_HOME).
    const fs::path blocked = root / "blocked";
    // Nothing can be created below a plain file, not even by root, whom folder permissions would
    // not stop. The case therefore works under either kind of user.
    write(blocked, "a file");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.link && ::geteuid() != 0) continue;  // only root can give a folder away
        const fs::path data = c.ownBlocked ? blocked / "data" : home / ".local/share";
        const std::string env = c.ownBlocked ? "XDG_DATA_HOME=" + shellWord(data.string()) : "";
        const fs::path own = data / "Rookvale/mods";
        // Clears what the previous case left. remove_all deletes a link itself and not what it
        // points to, and without the own folder from an earlier case, new has to make it again.
        fs::remove_all(steamuser);
        fs::remove_all(home / ".local/share/Rookvale");
        fs::remove_all(root / "elsewhere");
        fs::create_directories(root / "elsewhere");
        fs::create_directories(steamuser / "AppData");
        if (c.link)
            fs::create_directory_symlink(root / "elsewhere", steamuser / "AppData" / "Local");
        else
            ASSERT_EQ(::chown(steamuser.c_str(), 65534, 65534), 0);

        const ModsToolRun where = run("where", env);
        // The own folder is named even in the blocked case, where it cannot be made; only new is
        // expected to fail there.
        EXPECT_EQ(where.out.substr(0, where.out.find('\n')), own.string());
        EXPECT_NE(where.out.find("why: the game's Proton prefix cannot be used"), std::string::npos) << where.out;
        const ModsToolRun created = run("new", env);
        if (c.ownBlocked) {
            EXPECT_NE(created.exitCode, 0) << created.out;
        } else {
            ASSERT_EQ(created.exitCode, 0) << created.err;
            EXPECT_TRUE(fs::is_directory(own / created.out.substr(0, created.out.size() - 1)));
        }
        // Checked in every case that runs, including the one where new fails, so a failure may not
        // leave anything behind the link either.
        EXPECT_TRUE(fs::is_empty(root / "elsewhere")) << "written through the link";
        std::error_code ec;
        // In the link cases this path leads through Local into elsewhere; in the other case it
        // looks into the foreign prefix itself. With the error code passed in, a missing parent
        // folder gives "not found" instead of an exception.
        EXPECT_FALSE(fs::exists(fs::symlink_status(steamuser / "AppData" / "Local" / "Rookvale", ec)))
            << "written in another user's prefix";
    }
}

}  // namespace
}  // namespace rookvale::testing
