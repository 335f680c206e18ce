// rookvale-mods show, set, save and import, through the built binary.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "tests/core/commands_fixture.h"

namespace rookvale::testing {
namespace {

// Checks the commands that read and write one mod's settings by running the tool and then reading
// the files and messages it leaves. SetUp provides a single listed mod, plume, without any
// settings files, and a test adds what it needs. Every run sends its two streams to files in the
// temporary root and loads them into out and err, so these fields describe the latest run only. A
// later command sees an earlier one's work solely through the files on disk, which is how several
// tests prove that values survive saving and loading.
class ConfigCli : public TempFolderTest {
protected:
    void SetUp() override {
        TempFolderTest::SetUp();
        mods = root / "mods";
        fs::create_directories(mods / "plume");
        write(mods / "mods.txt", "plume\r\n");
    }

    // Runs the tool on `mods` with `args` (single-quoted words); keeps its
    // output in `out` and `err` and returns its exit code.
    int tool(const std::string& args) {
        const fs::path outFile = root / "out.txt", errFile = root / "err.txt";
        // args goes in as raw shell text, so the shell splits it at blanks and strips its quotes;
        // a value with a blank or a line break needs single quotes of its own.
        const std::string command = "'" + program + "' --mods-dir '" + mods.string() + "' " + args + " >'" +
                                    outFile.string() + "' 2>'" + errFile.string() + "'";
        const int status = std::system(command.c_str());
        // std::system has returned, so both files are complete. These assignments change the
        // current process only: after a call inside a forked child, the parent has to read the
        // files again.
        out = read(outFile);
        err = read(errFile);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // Gives an empty string when the file does not exist, since read does not report a failed
    // open.
    std::string config() const { return read(mods / "plume" / "config.ini"); }

    fs::path mods;
    std::string out, err;
    // The path that tool runs; a test may point it at another copy of the binary before calling
    // tool.
    std::string program = ROOKVALE_MODS_CLI;
};

TEST_F(ConfigCli, SetAppliesTheEditorsRulesThenSavesAsTheEditorDoes) {
    write(mods / "plume" / "steam_metadata.ini", "[steamID]\r\nid=\"1234567890123\";\r\n");
    // Values out of range are cut to their limit and the command still succeeds: mp_speed 2
    // becomes 1.5. In the file mp_range keeps six significant digits, 1.23457, and the weapon name
    // turns into its number, 2.
    ASSERT_EQ(tool("set plume hp=9 hp_max=5 mp_speed=2 mp_range=1.23456789 weapon=Shotgun ability=7 "
                   "des_en_2=third 'des_name_en=Captain Plume' author=Me"),
              0)
        << err;
    // The searched texts begin with a line break, so a key matches only at the start of a line and
    // "hp" cannot be found inside a longer key.
    const std::string ini = config();
    // Max HP first, whatever the order given: HP 9 meets the max HP of 5.
    for (const char* line :
         {"\r\nhp=\"5\" ; ", "\r\nhp_max=\"5\" ; ", "\r\nmp_speed=\"1.5\" ; ", "\r\nmp_range=\"1.23457\" ; ",
          "\r\nweapon=\"2\" ; ", "\r\nability=\"7\" ; ", "\r\ndes_en_0=\"\"\r\ndes_en_2=\"third\"\r\n\r\n",
          "\r\ndes_name_en=\"Captain Plume\"\r\n", "; Created by Me\r\n"})
        EXPECT_NE(ini.find(line), std::string::npos) << line;
    // The Workshop item ID stays.
    EXPECT_NE(read(mods / "plume" / "steam_metadata.ini").find("id=\"1234567890123\";\r\n"), std::string::npos);
}

TEST_F(ConfigCli, ADescriptionSetBehindAnEmptyOneStaysThroughLaterSets) {
    ASSERT_EQ(tool("set plume des_en_0=first des_en_3=fourth"), 0) << err;
    // Sets an unrelated key, which makes a new process load the whole file and write it again; the
    // same goes for the save after it.
    ASSERT_EQ(tool("set plume hp=2"), 0) << err;
    ASSERT_EQ(tool("save plume"), 0) << err;
    // The empty slots 1 and 2 are not written, and the fourth text keeps its number 3. Renumbering
    // it to 1 on any of the rewrites would move the description.
    EXPECT_NE(config().find("\r\ndes_en_0=\"first\"\r\ndes_en_3=\"fourth\"\r\n\r\n"), std::string::npos) << config();
}

TEST_F(ConfigCli, ALineBreakInATextNeverBecomesFileStructure) {
    // The \n are real line breaks by the time the shell sees them. Written to the file unchanged,
    // "[stats]" and "hp_max=20" would stand on lines of their own and be read back as settings.
    ASSERT_EQ(tool("set plume hp_max=5 hp=5 'author=Me\n[stats]\nhp_max=20\nhp=20\nweapon=14' "
                   "'description=Two lines\n[credits]\nauthor=Evil'"),
              0)
        << err;
    // A second process reads the file from disk, so this shows what was really stored: hp stays 5,
    // weapon stays 0, and both texts come back with their line breaks.
    ASSERT_EQ(tool("show plume --json"), 0) << err;
    for (const char* part :
         {"\"hp\":5", "\"hp_max\":5", "\"weapon\":0", "\"author\":\"Me\\n[stats]\\nhp_max=20\\nhp=20\\nweapon=14\"",
          "\"description\":\"Two lines\\n[credits]\\nauthor=Evil\""})
        EXPECT_NE(out.find(part), std::string::npos) << part << "\n" << out;
}

TEST_F(ConfigCli, SetSaysWhichCharactersWillBeSavedAsQuestionMarks) {
    // The file is written in Windows-1252. The six Cyrillic letters and the emoji have no place in
    // it, while the accented e and the euro sign do.
    ASSERT_EQ(tool("set plume 'des_name_en=\xD0\x94\xD1\x80\xD0\xB0\xD0\xBA\xD0\xBE\xD0\xBD' "
                   "'des_en_1=Fire \xF0\x9F\x94\xA5 and Caf\xC3\xA9 \xE2\x82\xAC' author=Plain"),
              0)
        << err;
    // One line for each key that loses characters; author has none and is not named. This is a
    // warning, so the command still succeeds and saves.
    EXPECT_EQ(err,
              "des_name_en: These characters will be saved as \"?\": \xD0\x94 \xD1\x80 \xD0\xB0 \xD0\xBA \xD0\xBE "
              "\xD0\xBD\n"
              "des_en_1: These characters will be saved as \"?\": \xF0\x9F\x94\xA5\n");
    // One question mark for each character and not for each byte: six letters of two bytes give
    // six marks, and the four-byte emoji below gives one.
    EXPECT_NE(config().find("\r\ndes_name_en=\"??????\"\r\n"), std::string::npos);
    EXPECT_NE(config().find("\r\ndes_en_1=\"Fire ? and Caf\xE9 \x80\"\r\n"), std::string::npos);
}

TEST_F(ConfigCli, WrongKeysAndValuesAreUsageErrorsThatChangeNothing) {
    // Much shorter than what the tool itself saves, so any rewrite would show, even one that kept
    // hp at 2.
    write(mods / "plume" / "config.ini", "[stats]\r\nhp=\"2\"\r\n");
    // In the first case hp=3 is fine and stands before the unknown key, yet it must not be saved:
    // all pairs are checked before anything is written. 47 is one above the highest weapon number.
    for (const char* args : {"set plume hp=3 bogus=1", "set plume hp=abc", "set plume mp_coins=1e3",
                             "set plume weapon=47", "set plume weapon=Spoon", "set plume numeric_hp=3", "set plume hp",
                             "set plume", "import plume Idle.png /dev/null"}) {
        EXPECT_EQ(tool(args), 2) << args;
        EXPECT_NE(err, "") << args;
        EXPECT_EQ(config(), "[stats]\r\nhp=\"2\"\r\n") << args;
    }
    // A well-formed command for a mod that is not there is a failure with exit code 1, not a usage
    // error.
    EXPECT_EQ(tool("set nobody hp=3"), 1);
    EXPECT_EQ(err, "No such mod: nobody (see 'rookvale-mods list')\n");
    // A refused value comes with the values the key takes.
    EXPECT_EQ(tool("set plume mp_speed=fast"), 2);
    EXPECT_EQ(err, "rookvale-mods: set: 'fast' is no value for mp_speed (a number from 0.1 to 1.5)\n");
    EXPECT_EQ(tool("set plume ability=Wings"), 2);
    EXPECT_EQ(err,
              "rookvale-mods: set: 'Wings' is no value for ability (0 to 8, or one of: Feather, Bubble, "
              "Propeller, Icicle, Teleporter, Nails, Teddy, Egg Bomb, Iron Wings)\n");
}

TEST_F(ConfigCli, SetReadsNumbersAsTheEditorsFieldsTakeThem) {
    // Either separator, as typed into the window's field; two of them are no number.
    ASSERT_EQ(tool("set plume mp_reload=1,25 'mp_coins= 0,5 '"), 0) << err;
    EXPECT_NE(config().find("\r\nmp_reload=\"1.25\" ; "), std::string::npos) << config();
    EXPECT_NE(config().find("\r\nmp_coins=\"0.5\" ; "), std::string::npos) << config();
    EXPECT_EQ(tool("set plume mp_coins=1,2,5"), 2);
    // The refused value left the 0.5 of the earlier call in place.
    EXPECT_NE(config().find("\r\nmp_coins=\"0.5\" ; "), std::string::npos) << config();
}

TEST_F(ConfigCli, ShowJsonGivesTheExactHeldValues) {
    // Values that need treatment on loading: without hp_max the maximum is 3, so hp 4 is shown as
    // 3; weapon 99 falls to 46, the highest number; and the absent des_en_1 becomes an empty text
    // between its neighbours.
    write(mods / "plume" / "config.ini",
          "[info]\r\ndes_en_0=\"first\"\r\ndes_en_2=\"third\"\r\ndes_name_en=\"Caf\xE9\"\r\n"
          "[stats]\r\nhp=\"4\"\r\nweapon=\"99\"\r\n"
          "[modifiers]\r\nmp_coins=\"0.555\"\r\nmp_range=\"1.23456789\"\r\nmp_reload=\"0.3\"\r\n");
    write(mods / "plume" / "idle.png", "x");
    // Differs from the asset name only in its capital letter, and so does not count: dead.png is
    // reported as false.
    write(mods / "plume" / "Dead.png", "x");
    ASSERT_EQ(tool("show plume --json"), 0) << err;
    // mp_range is shown with six decimals, 1.234568, finer than the 1.23457 that a save puts into
    // the file.
    for (const char* part : {"\"mod_name\":\"plume\"", "\"id\":\"0\"", "\"des_name_en\":\"Caf\xC3\xA9\"",
                             "\"descriptions\":[\"first\",\"\",\"third\"]", "\"hp\":3", "\"hp_max\":3", "\"weapon\":46",
                             "\"mp_coins\":0.555", "\"mp_range\":1.234568", "\"mp_reload\":0.3", "\"idle.png\":true",
                             "\"dead.png\":false"})
        EXPECT_NE(out.find(part), std::string::npos) << part << "\n" << out;

    ASSERT_EQ(tool("show plume"), 0);
    EXPECT_NE(out.find("\nmp_range: 1.234568\n"), std::string::npos) << out;
}

TEST_F(ConfigCli, ShowTextQuotesAValueWithAControlCharacter) {
    // Holds a real tab and a real escape byte. Printed raw, the escape sequence would recolour the
    // reader's terminal, so show writes such a value as a quoted JSON string.
    ASSERT_EQ(tool("set plume 'author=Tab\tand' 'title=Red \x1B[31m'"), 0) << err;
    ASSERT_EQ(tool("show plume"), 0) << err;
    EXPECT_NE(out.find("\nauthor: \"Tab\\tand\"\n"), std::string::npos) << out;
    EXPECT_NE(out.find("\ntitle: \"Red \\u001b[31m\"\n"), std::string::npos) << out;
    // An empty value is no reason for quotes: the line ends right after the colon and the blank.
    EXPECT_NE(out.find("\ndescription: \n"), std::string::npos) << out;
}

TEST_F(ConfigCli, SaveWritesBothFilesAndReportsAFailure) {
    // Takes plume off the list while its folder stays, so that the save has a line to add.
    write(mods / "mods.txt", "other\r\n");
    ASSERT_EQ(tool("save plume"), 0) << err;
    // There was no settings file before, so save writes the default values.
    EXPECT_NE(config().find("\r\nmp_coins=\"1\" ; "), std::string::npos);
    EXPECT_NE(read(mods / "plume" / "steam_metadata.ini").find("id=\"0\";"), std::string::npos);
    // As when the mod is opened in the editor, mods.txt now lists it.
    EXPECT_EQ(read(mods / "mods.txt"), "other\r\nplume\r\n");

    // A folder in config.ini's place can be neither read nor replaced.
    fs::remove(mods / "plume" / "config.ini");
    fs::create_directory(mods / "plume" / "config.ini");
    EXPECT_EQ(tool("save plume"), 1);
    EXPECT_EQ(err, "Cannot read config.ini. Default values are shown in its place, and saving will not replace it.\n");
}

TEST_F(ConfigCli, ASettingsFileThatCannotBeReadIsNeverReplaced) {
    const std::string held = "[stats]\r\nhp=\"9\"\r\nhp_max=\"9\"\r\n";
    write(mods / "plume" / "config.ini", held);
    // Takes away even the owner's read permission, so the tool finds a file that exists but cannot
    // be opened.
    fs::permissions(mods / "plume" / "config.ini", fs::perms::none);
    // The ordinary user runs a copy of the tool in the test's folder, which it
    // is handed: the build may lie where it cannot go (a checkout in a
    // private home or temporary folder).
    const fs::path copy = root / "bin" / "rookvale-mods";
    fs::create_directories(copy.parent_path());
    fs::copy_file(ROOKVALE_MODS_CLI, copy);
    // When the tests run as root, this call also hands the whole temporary folder to the ordinary
    // user, the copied tool and the locked file included. It therefore comes after they have been
    // put in place.
    if (asOrdinaryUser(root, [&] { return ::access(copy.c_str(), X_OK) == 0 ? 0 : 1; }) != 0)
        GTEST_SKIP() << "another user cannot reach " << root << " to run the tool";
    program = copy.string();
    for (const char* command : {"save plume", "set plume author=Me", "show plume", "check plume"}) {
        // As an ordinary user, whom the file's permissions stop.
        EXPECT_EQ(asOrdinaryUser(root, [&] { return tool(command); }), 1) << command;
        err = read(root / "err.txt");  // written by the ordinary user's run
        out = read(root / "out.txt");
        EXPECT_EQ(err,
                  "Cannot read config.ini. Default values are shown in its place, and saving will not "
                  "replace it.\n")
            << command;
        // Not even show prints the default values as if they were the mod's own.
        EXPECT_EQ(out, "") << command;
        // Opened for a moment so that config can compare the content, then locked again for the
        // next command.
        fs::permissions(mods / "plume" / "config.ini", fs::perms::owner_read);
        EXPECT_EQ(config(), held) << command;
        fs::permissions(mods / "plume" / "config.ini", fs::perms::none);
    }
}

TEST_F(ConfigCli, ImportCopiesUnderTheAssetsName) {
    // Only the first eight bytes, the PNG signature, are genuine. The import still succeeds, so
    // the check looks at the start of the file and does not decode the image.
    write(root / "My Walk.png", std::string("\x89PNG\r\n\x1a\n", 8) + "walk sheet");
    write(mods / "plume" / "walk.png", "old");
    EXPECT_EQ(tool("import plume walk.png '" + (root / "My Walk.png").string() + "'"), 0) << err;
    // The source's own name is dropped, and the old walk.png is replaced without any further
    // option.
    EXPECT_EQ(read(mods / "plume" / "walk.png"), read(root / "My Walk.png"));
    EXPECT_EQ(tool("import plume dead.png '" + (root / "missing.png").string() + "'"), 1);
    EXPECT_EQ(err, (root / "missing.png").string() + " does not exist\n");
    write(root / "notes.txt", "a text file");
    EXPECT_EQ(tool("import plume hit.png '" + (root / "notes.txt").string() + "'"), 1);
    EXPECT_EQ(err, (root / "notes.txt").string() + " is not a PNG image\n");
    EXPECT_EQ(tool("import plume die.ogg '" + (root / "My Walk.png").string() + "'"), 1);
    EXPECT_EQ(err, (root / "My Walk.png").string() + " is not an Ogg sound\n");
    // The refusals came before any copying, so no file with the asset's name was left behind.
    EXPECT_FALSE(fs::exists(mods / "plume" / "hit.png"));
    EXPECT_FALSE(fs::exists(mods / "plume" / "die.ogg"));
}

TEST_F(ConfigCli, SetSaysWhenAValueWasBroughtIntoRange) {
    ASSERT_EQ(tool("set plume hp_max=3 hp=5 mp_speed=1.234 mp_coins=1.5 mp_reload=99"), 0) << err;
    // Only changed values are reported: 1.234 and 1.5 lie within their ranges and bring no line.
    // hp is measured against the hp_max of the same command, so 5 becomes 3.
    EXPECT_EQ(err,
              "rookvale-mods: set: HP: 5 is above 3; set to 3, the Max HP\n"
              "rookvale-mods: set: Weapon reload and fire rate: 99 is above 10.00; set to 10.00\n");
    EXPECT_NE(config().find("\r\nhp=\"3\" ; "), std::string::npos);
}

TEST_F(ConfigCli, SetTakesMaxHpBeforeHpWhateverTheirOrder) {
    // Applied from left to right, hp=8 would meet the default maximum of 3 and be cut. The empty
    // standard error shows that the maximum of 10 was already in force.
    ASSERT_EQ(tool("set plume hp=8 hp_max=10"), 0) << err;
    EXPECT_EQ(err, "");
    EXPECT_NE(config().find("\r\nhp=\"8\" ; "), std::string::npos) << config();
    EXPECT_NE(config().find("\r\nhp_max=\"10\" ; "), std::string::npos) << config();
}

TEST_F(ConfigCli, HelpForEveryCommandAndTheKeysOfSet) {
    for (const char* command :
         {"list", "new", "show", "set", "save", "import", "check", "rename", "export", "delete"}) {
        // set and save are run without the arguments they otherwise need, so --help has to be
        // handled before those are checked.
        EXPECT_EQ(tool(std::string(command) + " --help"), 0) << command;
        EXPECT_EQ(out.rfind(std::string("Usage: rookvale-mods [--mods-dir DIR] ") + command, 0), 0u) << out;
    }
    EXPECT_FALSE(fs::exists(mods / "plume" / "config.ini"));  // help runs nothing
    ASSERT_EQ(tool("--help"), 0);
    // The leading blank makes each key match only where a word begins, not inside a longer key.
    for (const char* key : {"des_name_en", "des_en_4", "hp_max", "weapon", "mp_ability_cooldown", "add_inv_time",
                            "changeNotes", "description_optional"})
        EXPECT_NE(out.find(std::string(" ") + key), std::string::npos) << key;
}

TEST_F(ConfigCli, HelpCommandExplainsOptionsAndEveryKeyOfSet) {
    ASSERT_EQ(tool("help set"), 0) << err;
    EXPECT_EQ(out.rfind("Usage: rookvale-mods [--mods-dir DIR] set NAME KEY=VALUE...", 0), 0u) << out;
    // The ranges in the help agree with what set enforces elsewhere in these tests, such as the
    // upper limit of 1.5 for mp_speed; changing a limit means changing both.
    EXPECT_NE(out.find("  mp_speed              Character speed: a number from 0.1 to 1.5\n"), std::string::npos)
        << out;
    EXPECT_NE(out.find("  hp_max                Max HP: a number from 1 to 20\n"), std::string::npos) << out;
    EXPECT_NE(out.find("  weapon                Weapon: 0 to 46, or one of: Pistol, Double Pistol,"),
              std::string::npos);
    ASSERT_EQ(tool("help delete"), 0);
    EXPECT_NE(out.find("--local-only"), std::string::npos) << out;
    EXPECT_EQ(tool("help frobnicate"), 2);
}

TEST_F(ConfigCli, AnUnknownCommandGetsTheNearestOne) {
    // "lst" is one letter short of "list" and gets a suggestion. "frobnicate" resembles no
    // command, so its message must not offer one.
    EXPECT_EQ(tool("lst"), 2);
    EXPECT_EQ(err, "rookvale-mods: unknown command 'lst'; did you mean 'list'?\nTry 'rookvale-mods --help'.\n");
    EXPECT_EQ(tool("frobnicate"), 2);
    EXPECT_EQ(err, "rookvale-mods: unknown command 'frobnicate'\nTry 'rookvale-mods --help'.\n");
}

TEST_F(ConfigCli, ANameDifferingOnlyInLetterCaseGetsDidYouMean) {
    // The name is not silently corrected: the command fails and only suggests the existing
    // spelling. A name that differs in more than letter case gets no second line.
    EXPECT_EQ(tool("show Plume"), 1);
    EXPECT_EQ(err, "No such mod: Plume (see 'rookvale-mods list')\nDid you mean plume?\n");
    EXPECT_EQ(tool("show Wren"), 1);
    EXPECT_EQ(err, "No such mod: Wren (see 'rookvale-mods list')\n");
}

}  // namespace
}  // namespace rookvale::testing
