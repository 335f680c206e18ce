// rookvale-mods new, rename, export, delete and check, through the built tool.
#include <cstdlib>
#include <set>

#include "tests/core/commands_fixture.h"

namespace rookvale::testing {
namespace {

// Exercises the subcommands that create, rename, export, delete and check mods, looking at exit
// codes, messages and the state left on disk. The mods folder lies one level below the temporary
// root, so the captured standard error and the export targets stay outside it and are not taken
// for mods. Runs share nothing but those files, so the order of steps within a test matters: each
// command works on what the one before it left. Many tests compare mods.txt byte for byte, as
// folder and list have to agree.
class CliModsTest : public TempFolderTest {
protected:
    void SetUp() override {
        TempFolderTest::SetUp();
        mods = root / "mods";
        // write creates missing parent folders, so this line also creates the mods folder itself,
        // with an empty list in it.
        write(mods / "mods.txt", "");
    }
    // Takes plain words; runModsTool quotes each one, so an empty string or a path with blanks
    // arrives as one argument.
    ModsToolRun run(std::initializer_list<std::string> args) { return runModsTool(mods, args); }

    // A mod that passes the export check (a name and its one description).
    void namedMod(const std::string& name) {
        // Replaces a config.ini that is already there, so it also completes a mod the tool has
        // just created.
        write(mods / name / "config.ini", "[info]\r\ndes_name_en=\"Plume\"\r\ndes_en_0=\"A bird\"\r\n");
    }

    fs::path mods;
};

TEST_F(CliModsTest, NewRenameExportDelete) {
    const ModsToolRun created = run({"new"});
    ASSERT_EQ(created.exitCode, 0) << created.err;
    // new prints the name it chose on its first line. Later steps have to use this text, as the
    // test cannot know the name beforehand.
    const std::string temp = created.out.substr(0, created.out.find('\n'));
    EXPECT_TRUE(fs::is_directory(mods / temp)) << temp;
    EXPECT_EQ(read(mods / "mods.txt"), temp + "\r\n");

    EXPECT_EQ(run({"rename", temp, "Plume"}).exitCode, 0);
    EXPECT_TRUE(fs::is_directory(mods / "Plume"));
    EXPECT_EQ(read(mods / "mods.txt"), "Plume\r\n");

    // Export refuses a mod without a character name and a first description, so the renamed mod
    // gets both before it is exported.
    namedMod("Plume");
    fs::create_directories(root / "out");
    EXPECT_EQ(run({"export", "Plume", (root / "out").string()}).exitCode, 0);
    EXPECT_EQ(read(root / "out" / "Plume" / "config.ini"), read(mods / "Plume" / "config.ini"));
    // The first export left a Plume folder in the target. A second one must stop with exit code 1
    // and mention the option that allows overwriting.
    const ModsToolRun again = run({"export", "Plume", (root / "out").string()});
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_NE(again.err.find("--replace"), std::string::npos) << again.err;
    EXPECT_EQ(run({"export", "Plume", (root / "out").string(), "--replace"}).exitCode, 0);

    EXPECT_EQ(run({"delete", "Plume"}).exitCode, 0);
    EXPECT_FALSE(fs::exists(mods / "Plume"));
    EXPECT_EQ(read(mods / "mods.txt"), "");
    // The mod is gone, so deleting it again is an unknown name and not a silent success.
    EXPECT_EQ(run({"delete", "Plume"}).err, "No such mod: Plume (see 'rookvale-mods list')\n");
}

TEST_F(CliModsTest, TheFirstModOfAFreshModsFolderIsListedInModsTxt) {
    // SetUp made an empty list; taking it away leaves the state in which no mod has ever been
    // listed.
    fs::remove(mods / "mods.txt");
    const ModsToolRun created = run({"new"});
    ASSERT_EQ(created.exitCode, 0) << created.err;
    EXPECT_EQ(created.err, "");  // no "Error: coudn't open file" for a list not there yet
    EXPECT_EQ(read(mods / "mods.txt"), created.out.substr(0, created.out.find('\n')) + "\r\n");
}

TEST_F(CliModsTest, RefusalsPrintTheirMessage) {
    namedMod("Plume");
    namedMod("Other");
    // delete does not remove this file, so the folder cannot be removed either and the system's
    // "Directory not empty" comes back. A config.ini alone is no obstacle, as the delete in
    // NewRenameExportDelete shows.
    write(mods / "Plume" / ".keep", "k");
    struct Case {
        // An initializer_list only points at its words. Because Case is an aggregate filled with
        // braces, the words live as long as the cases array; giving Case a constructor would end
        // them earlier.
        std::initializer_list<std::string> args;
        int exitCode;
        std::string err;
    };
    // An empty err means that the text is not compared, only the exit code; both such cases are
    // usage errors. "mods.txt" is an existing entry, yet the answer is about its characters, so
    // the name rule is applied before the look at the disk.
    const Case cases[] = {
        {{"rename", "Plume", "Other"}, 1, "Such mod name already exists!\n"},
        {{"rename", "Plume", "mods.txt"}, 1, "Only a-z, A-Z, 0-9 and _ symbols allowed\n"},
        {{"rename", "Plume", ""}, 1, "At least 1 symbol required\n"},
        {{"rename", "Ghost", "Wren"}, 1, "No such mod: Ghost (see 'rookvale-mods list')\n"},
        {{"delete", "Plume"}, 1, "The mod folder was not deleted: Directory not empty.\n"},
        {{"export", "Plume"}, 2, ""},
        {{"rename", "Plume", "Wren", "--force"}, 2, ""},
    };
    // All cases share one folder. That works because each of them is a refusal and leaves the two
    // mods as they were for the next.
    for (const Case& c : cases) {
        const ModsToolRun result = run(c.args);
        EXPECT_EQ(result.exitCode, c.exitCode) << *c.args.begin() << ' ' << result.err;
        if (!c.err.empty()) EXPECT_EQ(result.err, c.err);
    }
    EXPECT_TRUE(fs::is_directory(mods / "Plume"));
    EXPECT_EQ(read(mods / "Plume" / ".keep"), "k");
}

TEST_F(CliModsTest, ExportAndCheckNameWhatIsMissing) {
    fs::create_directories(mods / "Bare");
    fs::create_directories(root / "out");
    const ModsToolRun exported = run({"export", "Bare", (root / "out").string()});
    EXPECT_EQ(exported.exitCode, 1);
    EXPECT_NE(exported.err.find("Please fill out all the required fields"), std::string::npos);
    // The refusal comes before anything is copied, so not even an empty folder may appear in the
    // target.
    EXPECT_FALSE(fs::exists(root / "out" / "Bare"));

    // Each failing check in the user's words, never a control's name.
    const std::string sprites =
        "the Dead sprite (dead.png) is missing\n"
        "the Frozen sprite (frozen.png) is missing\n"
        "the Hit sprite (hit.png) is missing\n"
        "the Idle sprite (idle.png) is missing\n"
        "the Idle (Skull keeper) sprite (idle_sk.png) is missing\n"
        "the Jump (menu) sprite (jump.png) is missing\n"
        "the Jump (in game) sprite (jump_ingame.png) is missing\n"
        "the Menu sprite (menu.png) is missing\n"
        "the Slide sprite (slide.png) is missing\n"
        "the Slide (Skull keeper) sprite (slide_sk.png) is missing\n"
        "the Tournament sprite (tournament.png) is missing\n"
        "the Walk sprite (walk.png) is missing\n"
        "the Walk (Skull keeper) sprite (walk_sk.png) is missing\n";
    // Export asks only for the texts and reports on standard error. check below prints its
    // findings on standard output and adds the preview image and the sprites, which do not block
    // an export.
    EXPECT_EQ(exported.err,
              "description 1 is empty\nthe character name is empty\n"
              "Please fill out all the required fields\n");
    const ModsToolRun bare = run({"check", "Bare"});
    EXPECT_EQ(bare.exitCode, 1);
    EXPECT_EQ(
        bare.out,
        "the preview image (preview.png) is missing\ndescription 1 is empty\nthe character name is empty\n" + sprites);

    namedMod("Plume");
    // Three bytes: the file now exists, so "missing" gives way to the size rule, whose lower limit
    // is 16 bytes.
    write(mods / "Plume" / "preview.png", "png");
    const ModsToolRun checked = run({"check", "Plume"});
    EXPECT_EQ(checked.exitCode, 1);
    EXPECT_EQ(checked.out.find("textBox_"), std::string::npos) << checked.out;
    // What Steam would refuse is checked too, as the upload checks it.
    EXPECT_EQ(checked.out,
              sprites + "the preview image (preview.png): Steam accepts a preview image of 16 bytes to under 1 MB\n");
    // 129 one-byte letters are just one over the limit of 128 bytes.
    write(mods / "Plume" / "steam_metadata.ini", "[steamData]\r\ntitle=\"" + std::string(129, 't') + "\";\r\n");
    EXPECT_NE(
        run({"check", "Plume"})
            .out.find("the Workshop title: Steam accepts at most 128 bytes of UTF-8 (an accented letter takes 2)\n"),
        std::string::npos);
}

TEST_F(CliModsTest, TwentyNewStartedTogetherGetTwentyNamesAndLoseNoLine) {
    // A line from before the start: a process that wrote back a list it had read too early would
    // lose this line or another's.
    write(mods / "mods.txt", "keep\r\n");
    // Twenty processes started in one go; each leaves its output and exit code.
    const std::string out = shellWord((root / "new_").string());
    // The quoted prefix directly followed by $i.out forms one shell word, so run 3 writes
    // new_3.out and new_3.code. Each subshell goes to the background, and wait holds bash until
    // all twenty have ended and their files are complete.
    const std::string command = "for i in $(seq 20); do (" + shellWord(ROOKVALE_MODS_CLI) + " --mods-dir " +
                                shellWord(mods.string()) + " new >" + out + "$i.out 2>&1; echo $? >" + out +
                                "$i.code) & done; wait";
    // wait without operands gives 0 whatever the runs returned, so this only shows that bash ran;
    // the tool's own exit codes are read from the .code files. The command is quoted a second time
    // to pass through the shell of std::system as one word.
    ASSERT_EQ(std::system(("bash -c " + shellWord(command)).c_str()), 0);

    std::set<std::string> names{"keep"};
    for (int i = 1; i <= 20; ++i) {
        const std::string prefix = "new_" + std::to_string(i);
        const std::string printed = read(root / (prefix + ".out"));
        EXPECT_EQ(read(root / (prefix + ".code")), "0\n") << printed;
        const std::string name = printed.substr(0, printed.find('\n'));
        EXPECT_TRUE(fs::is_directory(mods / name)) << printed;
        names.insert(name);
    }
    // "keep" and twenty distinct new names; a name handed out twice would enter the set once and
    // give fewer.
    EXPECT_EQ(names.size(), 21u);  // no name given twice
    std::multiset<std::string> listed;
    const std::string list = read(mods / "mods.txt");
    // Takes only text that ends in CR LF. A cut-off last line is therefore left out and shows
    // below as a missing name.
    for (std::size_t start = 0, end; (end = list.find("\r\n", start)) != std::string::npos; start = end + 2)
        listed.insert(list.substr(start, end - start));
    EXPECT_EQ(listed, std::multiset<std::string>(names.begin(), names.end()));  // no line lost, none twice
}

TEST_F(CliModsTest, AListThatCannotBeUpdatedIsAFailure) {
    namedMod("Plume");
    write(mods / "mods.txt", "Plume\r\n");
    // The new list cannot be put in place: a folder holds the temporary name.
    fs::create_directories(mods / "mods_temp.txt" / "in_the_way");
    struct Case {
        std::initializer_list<std::string> args;
        const char* what;
    } const cases[] = {{{"new"}, "new"}, {{"rename", "Plume", "Wren"}, "rename"}, {{"save", "Plume"}, "save"}};
    for (const Case& c : cases) {
        const ModsToolRun result = run(c.args);
        EXPECT_EQ(result.exitCode, 1) << c.what;
        // Searched for instead of compared whole, so a command may print other messages around it.
        EXPECT_NE(result.err.find("Could not update mods.txt: Is a directory\n"), std::string::npos)
            << c.what << ": " << result.err;
    }
    // A folder and its line are renamed together or not at all: exit 1 means
    // that nothing was renamed.
    EXPECT_TRUE(fs::is_directory(mods / "Plume"));
    // The list is renamed before the folder, so a list that cannot be written stops the rename
    // while the folder still has its old name.
    EXPECT_FALSE(fs::exists(mods / "Wren"));
    EXPECT_EQ(read(mods / "mods.txt"), "Plume\r\n");
}

TEST_F(CliModsTest, FailuresCarryTheSystemsText) {
    namedMod("Plume");
    // write makes the folder out and puts a plain file where export needs a folder. A folder of
    // that name would bring the hint at --replace; a file gives the system's error text instead.
    write(root / "out" / "Plume", "a file in the way");
    const ModsToolRun exported = run({"export", "Plume", (root / "out").string()});
    EXPECT_EQ(exported.exitCode, 1);
    EXPECT_EQ(exported.err, "Mod export failed: File exists\n");
}

}  // namespace
}  // namespace rookvale::testing
