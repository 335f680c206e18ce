#include "storage/export.h"

#include "tests/core/commands_fixture.h"

namespace rookvale {
namespace {

namespace fs = std::filesystem;

class ExportTest : public testing::TempFolderTest {
protected:
    void SetUp() override {
        TempFolderTest::SetUp();
        mod = root / "mods" / "Plume";
        write(mod / "config.ini", "des_name_en=\"Plume\"\r\n");
        write(mod / "idle.png", "png");
        write(mod / ".notes", "hidden");
        write(mod / "extra" / "deep.txt", "deep");
        out = root / "out";
        fs::create_directories(out);
    }
    AskReplace answer(bool yes) {
        return [this, yes](const fs::path& existing) {
            asked.push_back(existing);
            return yes;
        };
    }

    fs::path mod, out;
    std::vector<fs::path> asked;
};

TEST_F(ExportTest, CopiesTheWholeFolderUnderItsName) {
    EXPECT_EQ(exportModFolder(mod, out, answer(false)), 0);
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(read(out / "Plume" / "config.ini"), "des_name_en=\"Plume\"\r\n");
    EXPECT_EQ(read(out / "Plume" / "idle.png"), "png");
    EXPECT_EQ(read(out / "Plume" / ".notes"), "hidden");
    EXPECT_EQ(read(out / "Plume" / "extra" / "deep.txt"), "deep");
}

TEST_F(ExportTest, AsksBeforeReplacingAndNoEndsAsFailed) {
    write(out / "Plume" / "idle.png", "old");
    write(out / "Plume" / "mine.txt", "user's");

    EXPECT_EQ(exportModFolder(mod, out, answer(false)), kExportCancelled);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], out / "Plume");
    EXPECT_EQ(read(out / "Plume" / "idle.png"), "old");
    EXPECT_FALSE(fs::exists(out / "Plume" / "config.ini"));

    EXPECT_EQ(exportModFolder(mod, out, answer(true)), 0);
    EXPECT_EQ(read(out / "Plume" / "idle.png"), "png");
    EXPECT_EQ(read(out / "Plume" / "mine.txt"), "user's");
}

TEST_F(ExportTest, LinksAreNeitherFollowedNorWrittenThrough) {
    write(root / "secret" / "key.txt", "secret");
    write(root / "victim.txt", "untouched");
    fs::create_directory_symlink(root / "secret", mod / "linked_folder");
    // The target holds a link where the mod has a file: the copy must not
    // write into the link's target.
    fs::create_directories(out / "Plume");
    fs::create_symlink(root / "victim.txt", out / "Plume" / "idle.png");

    EXPECT_EQ(exportModFolder(mod, out, answer(true)), 0);
    EXPECT_FALSE(fs::exists(fs::symlink_status(out / "Plume" / "linked_folder")));
    EXPECT_FALSE(fs::is_symlink(fs::symlink_status(out / "Plume" / "idle.png")));
    EXPECT_EQ(read(out / "Plume" / "idle.png"), "png");
    EXPECT_EQ(read(root / "victim.txt"), "untouched");
}

TEST_F(ExportTest, RefusesImpossibleTargets) {
    EXPECT_EQ(exportModFolder(mod, mod / "extra", answer(true)), kExportIntoItself);
    EXPECT_EQ(read(mod / "extra" / "deep.txt"), "deep");
    EXPECT_FALSE(fs::exists(mod / "extra" / "Plume"));
    EXPECT_NE(exportModFolder(root / "mods" / "Missing", out, answer(true)), 0);
    EXPECT_NE(exportModFolder(mod, root / "no_such_folder", answer(true)), 0);
    write(out / "Plume", "a file in the way");
    EXPECT_NE(exportModFolder(mod, out, answer(true)), 0);
    EXPECT_EQ(read(out / "Plume"), "a file in the way");
}

}  // namespace
}  // namespace rookvale
