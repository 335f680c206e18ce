// The reader of Steam's libraryfolders.vdf and app manifests: both formats
// of the library list, and damaged or hostile text.
#include "locate/vdf.h"

#include <gtest/gtest.h>

#include "tests/core/commands_fixture.h"

namespace rookvale::testing {
namespace {

using locate::parseVdf;
using locate::readVdfFile;

// One text holds the forms that the reader must accept: objects inside objects, a comment, escaped
// quotes and backslashes, a platform condition and words without quotes.
TEST(VdfTest, ReadsNestedObjectsCommentsEscapesAndKeysOfAnyCase) {
    const auto reading = parseVdf(
        "\"LibraryFolders\"   // written by Steam\n"
        "{\n"
        "\t\"0\"\n\t{\n\t\t\"path\"\t\t\"C:\\\\Program Files (x86)\\\\Steam\"\n"
        "\t\t\"label\"\t\t\"say \\\"hi\\\"\"\n"
        "\t\t\"apps\"\t{ \"2450001\" \"5537243136\" }\n\t}\n"
        "\t\"1\"\t\t\"/mnt/games\" [$LINUX]\n"
        "\tbare\tword\n"
        "}\n");
    ASSERT_TRUE(reading.root) << reading.error;
    // The file spells the key "LibraryFolders", so finding it shows that letter case is ignored.
    const locate::VdfNode* folders = reading.root->child("libraryfolders");
    ASSERT_NE(folders, nullptr);
    ASSERT_TRUE(folders->isObject);
    // The three children are "0", "1" and "bare"; neither the comment nor the [$LINUX] condition
    // counts as an entry.
    ASSERT_EQ(folders->children.size(), 3u);
    const locate::VdfNode& first = folders->children[0];
    // The text holds two backslashes at each separator, and the reader turns each pair into one.
    EXPECT_EQ(first.text("PATH"), "C:\\Program Files (x86)\\Steam");
    EXPECT_EQ(first.text("label"), "say \"hi\"");
    ASSERT_NE(first.child("apps"), nullptr);
    EXPECT_EQ(first.child("apps")->text("2450001"), "5537243136");
    EXPECT_EQ(first.text("apps"), "");  // an object has no text
    EXPECT_EQ(folders->text("1"), "/mnt/games");
    EXPECT_EQ(folders->text("bare"), "word");
}

// The tests that need files have a suite of their own, because GoogleTest does not let TEST and
// TEST_F share a suite name.
class VdfFileTest : public TempFolderTest {};

TEST_F(VdfFileTest, FilesToIncludeAreNeverRead) {
    write(root / "other.vdf", "\"secret\" \"leaked\"\n");
    // Tries a relative #include, a #base with a full path and an #include inside an object, all
    // pointing at a file that exists, so a reader that followed them would succeed.
    write(root / "main.vdf", "#include \"other.vdf\"\n#base \"" + (root / "other.vdf").string() +
                                 "\"\n\"AppState\" { #include \"other.vdf\" \"appid\" \"2450001\" }\n");
    const auto reading = readVdfFile(root / "main.vdf");
    ASSERT_TRUE(reading.root) << reading.error;
    // One child means that neither the directives nor the "secret" entry reached the tree.
    ASSERT_EQ(reading.root->children.size(), 1u);
    const locate::VdfNode& state = reading.root->children[0];
    EXPECT_EQ(state.key, "AppState");
    ASSERT_EQ(state.children.size(), 1u);
    EXPECT_EQ(state.text("appid"), "2450001");
}

// Damaged text gives an error that names the line and the fault.
TEST(VdfTest, DamagedTextGivesAClearErrorWithItsLine) {
    // There is no key before the first brace, so this text fails there and its depth plays no
    // part.
    const std::string deep = std::string(200, '{');
    std::string nested;
    for (int i = 0; i < 200; ++i) nested += "\"k\" {\n";
    struct Case {
        std::string text;
        std::string error;
    };
    const Case cases[] = {
        {"\"libraryfolders\"\n{\n\t\"path\"\t\"/home/u\n}\n", "line 3: unterminated quoted text"},
        {"\"a\" { \"b\" \"c\"\n", "line 2: missing \"}\" at the end"},
        {"\"a\" \"b\"\n}\n", "line 2: \"}\" without \"{\""},
        {"\"a\" { \"b\" }", "line 1: the key \"b\" has no value"},
        {"\"lonely\"", "line 1: the key \"lonely\" has no value"},
        {deep, "line 1: \"{\" where a key was expected"},
        {nested, "line 64: nested deeper than 64 levels"},
        {"\"a\" \"ends in a backslash\\", "line 1: unterminated quoted text"},
    };
    for (const Case& c : cases) {
        const auto reading = parseVdf(c.text);
        // An error comes without a tree, so a caller cannot go on with half a file.
        EXPECT_FALSE(reading.root) << c.text;
        EXPECT_EQ(reading.error, c.error) << c.text;
    }
    // Every prefix of a valid file and bytes of any value end in a result or
    // an error, never a crash.
    const std::string valid = "\"a\" { \"b\" \"c\\\"d\" // x\n \"e\" { } }";
    // The lengths run from empty to complete, so the text is also cut inside a quote, after a
    // backslash and within the comment.
    for (std::size_t n = 0; n <= valid.size(); ++n) (void)parseVdf(valid.substr(0, n));
    std::string noise;
    // 7919 is odd, so each run of 256 steps yields every byte value once, in the same order on
    // each run of the test.
    for (int i = 0; i < 4096; ++i) noise += char((i * 7919) % 256);
    (void)parseVdf(noise);
}

TEST_F(VdfFileTest, AHugeFileOrOneThatIsNoFileIsRefusedUnread) {
    write(root / "huge.vdf", "");
    // One byte over the limit, which is the smallest size that must be refused.
    fs::resize_file(root / "huge.vdf", locate::kVdfMaxBytes + 1);
    EXPECT_EQ(readVdfFile(root / "huge.vdf").error, "larger than 16 MiB");
    fs::create_directory(root / "folder.vdf");
    EXPECT_EQ(readVdfFile(root / "folder.vdf").error, "not a regular file");
    EXPECT_EQ(readVdfFile(root / "missing.vdf").error, "No such file or directory");
}

}  // namespace
}  // namespace rookvale::testing
