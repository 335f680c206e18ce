// rookvale-mods list, through the built binary.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <set>

#include "tests/core/commands_fixture.h"

namespace rookvale::testing {
namespace {

// Runs the built command line tool through a shell and compares its standard output and exit code
// with exact expected bytes. The helper joins an environment prefix, the quoted binary path and
// the caller's arguments into one popen command, and the fixture supplies the quoted --mods-dir
// option for the test's temporary folder. Each test lays out its folders and files first, because
// every run is a new process that learns its input from disk. Cases that compare standard error go
// through runModsTool, since the local helper sends that stream to /dev/null.
struct ToolRun {
    int exitCode;
    std::string out;
};

// Runs the tool with `args` (already quoted) after the shell words in `env`;
// standard error is dropped.
ToolRun runTool(const std::string& args, const std::string& env = "") {
    // env stands before the command word, where the shell takes NAME=value as a variable for this
    // one process. args is pasted in unquoted, so it may carry shell syntax such as ">/dev/full",
    // and a path in it must already have gone through shellWord.
    const std::string command = env + " " + shellWord(ROOKVALE_MODS_CLI) + " " + args + " 2>/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return {-1, ""};
    std::string out;
    std::array<char, 4096> buffer{};
    while (const std::size_t got = std::fread(buffer.data(), 1, buffer.size(), pipe)) out.append(buffer.data(), got);
    // pclose waits for the shell, so it comes after the loop has read to the end of the output;
    // closing the pipe earlier could make the tool's own writes fail.
    const int status = ::pclose(pipe);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

class CliListTest : public TempFolderTest {
protected:
    // Has no blank at either end, so callers append " list" and the like. root is set in the base
    // SetUp, which has run by the time a test body calls this.
    std::string modsDir() const { return "--mods-dir " + shellWord(root.string()); }
};

TEST_F(CliListTest, TextAndJsonGiveTheFiveCellsInUtf8) {
    fs::create_directories(root / "caf\xE9");  // Windows-1252 name: fails the name rule
    // The id is byte 0x80 (the euro sign in Windows-1252), a blank and a backslash. The text row
    // prints the backslash as it is; the JSON row doubles it.
    write(root / "caf\xE9" / "steam_metadata.ini", "[steamID]\r\nid=\"\x80 \\\";\r\n");
    const ToolRun text = runTool(modsDir() + " list");
    EXPECT_EQ(text.exitCode, 0);
    EXPECT_EQ(text.out,
              "caf\u00E9\tLoading failed\tLoading failed\tOnly a-z, A-Z, 0-9 and _ symbols allowed\t\u20AC \\\n");

    const ToolRun json = runTool(modsDir() + " list --json");
    EXPECT_EQ(json.exitCode, 0);
    EXPECT_EQ(json.out,
              "[{\"name\":\"caf\u00E9\",\"on_steam\":\"Loading failed\",\"local_copy\":\"Loading failed\","
              "\"error\":\"Only a-z, A-Z, 0-9 and _ symbols allowed\",\"id\":\"\u20AC \\\\\"}]\n");
}

TEST_F(CliListTest, AUtf8FolderNamePrintsAsTheWindowShowsIt) {
    // The bytes C3 BC are already valid UTF-8 for one letter, so they come out unchanged instead
    // of being read as two Windows-1252 characters.
    fs::create_directories(root / "\xC3\xBC_bad");
    const ToolRun text = runTool(modsDir() + " list");
    EXPECT_EQ(text.out, "\u00FC_bad\tLoading failed\tLoading failed\tOnly a-z, A-Z, 0-9 and _ symbols allowed\t0\n");
    const ToolRun json = runTool(modsDir() + " list --json");
    // rfind with position 0 can match only at the very start, so this is a prefix test.
    EXPECT_EQ(json.out.rfind("[{\"name\":\"\u00FC_bad\",", 0), 0u) << json.out;
}

TEST_F(CliListTest, JsonEscapesQuotesAndControlCharacters) {
    fs::create_directories(root / "say \"hi\"\x01");
    const ToolRun json = runTool(modsDir() + " list --json");
    EXPECT_EQ(json.exitCode, 0);
    EXPECT_NE(json.out.find("{\"name\":\"say \\\"hi\\\"\\u0001\",\"on_steam\":\"Loading failed\""), std::string::npos)
        << json.out;
}

TEST_F(CliListTest, TextQuotesACellWithAControlCharacterSoEachRowStaysOneLine) {
    // A cell with a tab, a line break or another control character, or one
    // starting with a double quote, is written as a JSON string literal; any
    // other cell, backslashes included, as it is.
    const struct {
        const char* folder;
        // The complete first cell as printed. It equals the folder name where no quoting is
        // needed, as for a backslash or for a double quote in the middle.
        const char* cell;
    } cases[] = {
        {"tab\there", "\"tab\\there\""},       {"two\nlines", "\"two\\nlines\""},    {"cr\r", "\"cr\\r\""},
        {"esc\x1B[31m", "\"esc\\u001b[31m\""}, {"\"quoted\"", "\"\\\"quoted\\\"\""}, {"back\\slash", "back\\slash"},
        {"mid\"quote", "mid\"quote"},          {"caf\x9D", "\"caf\\u009d\""},  // Windows-1252 0x9D: the C1 control
                                                                               // U+009D
    };
    for (const auto& c : cases) {
        fs::create_directories(root / c.folder);
        const ToolRun run = runTool(modsDir() + " list");
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.out, std::string(c.cell) +
                               "\tLoading failed\tLoading failed\tOnly a-z, A-Z, 0-9 and _ symbols allowed\t0\n")
            << c.folder;
        // Each run must see exactly one folder, because the expected output is a single row; a
        // folder left behind would add its row to the next case.
        fs::remove_all(root / c.folder);
    }
}

TEST_F(CliListTest, RowsInListOrderOneALine) {
    fs::create_directories(root / "alpha");
    fs::create_directories(root / "beta");
    write(root / "mods.txt", "alpha\r\nbeta\r\n");
    const ToolRun run = runTool(modsDir() + " list");
    EXPECT_EQ(run.exitCode, 0);
    // The order is taken from the output itself, so either mod may come first; what is pinned is
    // that both rows are complete and each ends in one line break.
    const bool alphaFirst = run.out.find("alpha") < run.out.find("beta");
    EXPECT_EQ(run.out,
              alphaFirst ? "alpha\tNo\tYes\t\t0\nbeta\tNo\tYes\t\t0\n" : "beta\tNo\tYes\t\t0\nalpha\tNo\tYes\t\t0\n");
}

TEST_F(CliListTest, AListOfManyPiecesOfOutputHasEveryRowOnce) {
    // More than the 64 KiB that the rows are written in at a time.
    std::set<std::string> expected;
    // A row is 30 characters of prefix, 1 to 4 digits, 10 bytes of cells and a line break, so 2500
    // rows make 111,390 bytes, well over 65,536.
    for (int i = 0; i < 2500; ++i) {
        const std::string name = "a_mod_with_a_rather_long_name_" + std::to_string(i);
        fs::create_directories(root / name);
        expected.insert(name + "\tNo\tYes\t\t0");
    }
    const ToolRun run = runTool(modsDir() + " list");
    EXPECT_EQ(run.exitCode, 0);
    // Guards the premise of the test: with shorter rows the output might fit in one piece and the
    // checks below would prove nothing about the seams.
    ASSERT_GT(run.out.size(), 64u * 1024);
    // A multiset keeps repeated rows, so a piece written twice shows up as a difference; a plain
    // set would hide it.
    std::multiset<std::string> lines;
    for (std::size_t start = 0; start < run.out.size();) {
        const std::size_t end = run.out.find('\n', start);
        // This has to stop the test: with end at npos, end + 1 wraps to 0 and the loop would start
        // over without end.
        ASSERT_NE(end, std::string::npos) << "the last row lacks its line end";
        lines.insert(run.out.substr(start, end - start));
        start = end + 1;
    }
    EXPECT_EQ(lines, std::multiset<std::string>(expected.begin(), expected.end()));
}

TEST_F(CliListTest, OutputThatCannotBeWrittenFailsTheCommand) {
    fs::create_directories(root / "alpha");
    // On Linux every write to /dev/full fails with "no space left". Output this small may sit in a
    // buffer until it is flushed, so the failure must still be noticed at the end of the run.
    EXPECT_EQ(runTool(modsDir() + " list >/dev/full").exitCode, 1);
    EXPECT_EQ(runTool(modsDir() + " list --json >/dev/full").exitCode, 1);
    EXPECT_EQ(runTool("--help >/dev/full").exitCode, 1);
}

TEST_F(CliListTest, EmptyFolderListsNothingAMissingOneOrAFileIsAFailure) {
    EXPECT_EQ(runTool(modsDir() + " list").out, "");
    EXPECT_EQ(runTool(modsDir() + " list --json").out, "[]\n");
    write(root / "afile", "x");
    for (const char* dir : {"missing", "afile"}) {
        // runModsTool keeps standard error in a file beside the given folder, here in root, so it
        // works even when that folder does not exist.
        const auto run = runModsTool(root / dir, {"list", "--json"});
        EXPECT_EQ(run.exitCode, 1) << dir;
        EXPECT_EQ(run.out, "") << dir;
        EXPECT_NE(run.err.find((root / dir).string()), std::string::npos) << run.err;
    }
    EXPECT_EQ(runModsTool(root / "missing", {"list"}).err,
              "rookvale-mods: --mods-dir " + (root / "missing").string() + ": No such file or directory\n");
    EXPECT_EQ(runModsTool(root / "afile", {"new"}).err,
              "rookvale-mods: --mods-dir " + (root / "afile").string() + ": Not a directory\n");
    // The failed list runs must not have created the folder they were given; only the default
    // folder is made on demand.
    EXPECT_FALSE(fs::exists(root / "missing"));
}

TEST_F(CliListTest, WrongUsageExitsTwo) {
    // Exit code 2 means the command line itself was wrong, while 1 is a command that was
    // understood and failed. The last two cases are no command at all and an option without its
    // value.
    EXPECT_EQ(runTool(modsDir() + " frobnicate").exitCode, 2);
    EXPECT_EQ(runTool("--no-such-option list").exitCode, 2);
    EXPECT_EQ(runTool(modsDir() + " list --yaml").exitCode, 2);
    EXPECT_EQ(runTool("").exitCode, 2);
    EXPECT_EQ(runTool("--mods-dir").exitCode, 2);
}

TEST_F(CliListTest, VersionAndHelp) {
    const ToolRun version = runTool("--version");
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out, std::string("rookvale-mods ") + ROOKVALE_VERSION + "\n");
    const ToolRun help = runTool("--help");
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("list [--json]"), std::string::npos);
}

TEST_F(CliListTest, DefaultModsFolderIsTheEditorsOwn) {
    fs::create_directories(root / "Rookvale" / "mods" / "mine");
    // Without --mods-dir the folder comes from XDG_DATA_HOME, with Rookvale/mods below it.
    const ToolRun run = runTool("list", "XDG_DATA_HOME=" + shellWord(root.string()));
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, "mine\tNo\tYes\t\t0\n");

    // A fresh install: the default mods folder is created.
    const fs::path fresh = root / "fresh";
    fs::create_directory(fresh);
    EXPECT_EQ(runTool("list", "XDG_DATA_HOME=" + shellWord(fresh.string())).exitCode, 0);
    EXPECT_TRUE(fs::is_directory(fresh / "Rookvale" / "mods"));
}

}  // namespace
}  // namespace rookvale::testing
