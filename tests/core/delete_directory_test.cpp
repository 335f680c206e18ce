#include "storage/delete_directory.h"

#include "tests/core/commands_fixture.h"

namespace rookvale {
namespace {

using DeleteDirectoryTest = testing::TempFolderTest;
using testing::asOrdinaryUser;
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

TEST_F(DeleteDirectoryTest, ReadOnlyFoldersLoseTheirEntriesForAnOrdinaryUser) {
    const fs::path mod = root / "Plume";
    write(mod / "config.ini", "x");
    write(mod / "sprites" / "idle.png", "png");
    const auto readOnly = fs::perms::owner_read | fs::perms::owner_exec;
    fs::permissions(mod / "sprites", readOnly);
    fs::permissions(mod, readOnly);

    EXPECT_EQ(asOrdinaryUser(root, [&] { return deleteDirectory(mod); }), 0);
    EXPECT_FALSE(fs::exists(mod));
}

TEST_F(DeleteDirectoryTest, MissingFolderCountsAsGone) { EXPECT_EQ(deleteDirectory(root / "nothing_here"), 0); }

TEST_F(DeleteDirectoryTest, SomethingThatCannotBeListedIsAFailureAndStays) {
    // A file where the mod folder should be: its listing cannot start, yet
    // the entry is still there.
    write(root / "NotAFolder", "x");
    EXPECT_EQ(deleteDirectory(root / "NotAFolder"), 3);  // path not found, as for a folder path through a file
    EXPECT_TRUE(fs::exists(root / "NotAFolder"));

    // A folder of another owner that the ordinary user may not list: access
    // denied (root may list anything, so this half needs root to set it up).
    if (::geteuid() != 0) return;
    const fs::path locked = root / "Locked";
    write(locked / "config.ini", "x");
    fs::permissions(locked, fs::perms::owner_all);
    fs::permissions(root, fs::perms::all);
    fs::create_directory(root / "home");
    EXPECT_EQ(asOrdinaryUser(root / "home", [&] { return deleteDirectory(locked); }), 5);
    EXPECT_TRUE(fs::exists(locked / "config.ini"));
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

TEST_F(DeleteDirectoryTest, LeftoversOfAnInterruptedSaveNeverBlockTheDeletion) {
    const fs::path mod = root / "Plume";
    write(mod / "config.ini", "x");
    write(mod / ".config.ini.tmp4242_0_17", "cut");
    write(mod / ".steam_metadata.ini.tmp4242_1_18", "");
    write(mod / "sprites" / ".idle.png.tmp99_0_1", "png");
    EXPECT_EQ(deleteDirectory(mod), 0);
    EXPECT_FALSE(fs::exists(mod));
}

TEST_F(DeleteDirectoryTest, WhatIsNotRemovedKeepsItsPermissions) {
    // A file in the folder's place is not touched at all.
    write(root / "NotAFolder", "x");
    fs::permissions(root / "NotAFolder", fs::perms::owner_read);
    EXPECT_NE(deleteDirectory(root / "NotAFolder"), 0);
    EXPECT_EQ(fs::status(root / "NotAFolder").permissions(), fs::perms::owner_read);

    // A read-only folder that stays (a dot-named entry of the user's) gets
    // its permissions back.
    const fs::path mod = root / "Plume";
    write(mod / ".keep", "k");
    const auto readOnly = fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read;
    fs::permissions(mod, readOnly);
    EXPECT_EQ(deleteDirectory(mod), 145);
    EXPECT_EQ(fs::status(mod).permissions(), readOnly);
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
