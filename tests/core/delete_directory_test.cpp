#include "storage/delete_directory.h"

#include "tests/core/commands_fixture.h"

namespace rookvale {
namespace {

using DeleteDirectoryTest = testing::TempFolderTest;
namespace fs = std::filesystem;

TEST_F(DeleteDirectoryTest, RemovesNestedFoldersAndReadOnlyFiles) {
    const fs::path mod = root / "mods" / "Plume";
    write(mod / "config.ini", "x");
    write(mod / "sprites" / "deep" / "idle.png", "png");
    write(mod / "locked.ogg", "ogg");
    fs::permissions(mod / "locked.ogg", fs::perms::owner_read | fs::perms::group_read);
    fs::permissions(mod / "sprites" / "deep", fs::perms::owner_read | fs::perms::owner_exec);

    EXPECT_EQ(deleteDirectory(mod), 0);
    EXPECT_FALSE(fs::exists(mod));
    EXPECT_TRUE(fs::exists(root / "mods"));
}

TEST_F(DeleteDirectoryTest, MissingFolderCountsAsGone) {
    EXPECT_EQ(deleteDirectory(root / "nothing_here"), 0);
}

TEST_F(DeleteDirectoryTest, DotNamedEntriesStayAndTheFolderWith145) {
    const fs::path mod = root / "Plume";
    write(mod / ".keep", "k");
    write(mod / "idle.png", "png");
    EXPECT_EQ(deleteDirectory(mod), 145);
    EXPECT_TRUE(fs::exists(mod / ".keep"));
    EXPECT_FALSE(fs::exists(mod / "idle.png"));

    // A dot-named folder is not entered either.
    const fs::path other = root / "Other";
    write(other / ".git" / "HEAD", "ref");
    EXPECT_EQ(deleteDirectory(other), 145);
    EXPECT_EQ(read(other / ".git" / "HEAD"), "ref");
}

TEST_F(DeleteDirectoryTest, LinksAreRemovedAsLinksAndNeverFollowed) {
    const fs::path outside = root / "outside";
    write(outside / "precious.txt", "keep me");
    write(outside / "sub" / "more.txt", "and me");
    write(root / "lone.txt", "me too");

    const fs::path mod = root / "mods" / "Plume";
    write(mod / "idle.png", "png");
    fs::create_directory_symlink(outside, mod / "linked_folder");
    fs::create_symlink(root / "lone.txt", mod / "linked_file");
    fs::create_directory_symlink(outside, root / "mods" / "LinkedMod");

    EXPECT_EQ(deleteDirectory(mod), 0);
    EXPECT_FALSE(fs::exists(fs::symlink_status(mod)));
    EXPECT_EQ(deleteDirectory(root / "mods" / "LinkedMod"), 0);
    EXPECT_FALSE(fs::exists(fs::symlink_status(root / "mods" / "LinkedMod")));

    EXPECT_EQ(read(outside / "precious.txt"), "keep me");
    EXPECT_EQ(read(outside / "sub" / "more.txt"), "and me");
    EXPECT_EQ(read(root / "lone.txt"), "me too");
}

}  // namespace
}  // namespace rookvale
