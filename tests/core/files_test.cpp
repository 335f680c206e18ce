// File-system stand-ins: listing and the atomic write.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <set>

#include "platform/files.h"
#include "tests/core/commands_fixture.h"

namespace rookvale::testing {
namespace {

using platform::listDirectory;
using platform::writeFileAtomically;
namespace error = platform::error;

TEST_F(TempFolderTest, ListingGivesEveryEntryButDotsAndTellsFoldersAndLinks) {
    fs::create_directories(root / "folder");
    write(root / "file.txt", "x");
    fs::create_directory_symlink(root / "folder", root / "link");
    const auto entries = listDirectory(root);
    ASSERT_TRUE(entries.has_value());
    std::set<std::string> names;
    for (const auto& e : *entries) {
        names.insert(e.name);
        EXPECT_EQ(e.isDirectory, e.name == "folder") << e.name;
        EXPECT_EQ(e.isSymlink, e.name == "link") << e.name;
    }
    EXPECT_EQ(names, (std::set<std::string>{"folder", "file.txt", "link"}));
    EXPECT_FALSE(listDirectory(root / "missing").has_value());
}

TEST_F(TempFolderTest, AtomicWriteReplacesTheWholeFileAndLeavesNoTemporary) {
    const fs::path file = root / "config.ini";
    write(file, "old content that is longer");
    EXPECT_EQ(writeFileAtomically(file, "new\r\n"), error::kSuccess);
    EXPECT_EQ(read(file), "new\r\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(root), fs::directory_iterator()), 1);
}

TEST_F(TempFolderTest, FailedAtomicWriteLeavesTheOldFile) {
    // A folder in the way of the rename: the write itself succeeds, the swap fails.
    const fs::path blocked = root / "steam_metadata.ini";
    fs::create_directories(blocked / "inside");
    EXPECT_NE(writeFileAtomically(blocked, "new"), error::kSuccess);
    EXPECT_TRUE(fs::is_directory(blocked / "inside"));
    EXPECT_EQ(std::distance(fs::directory_iterator(root), fs::directory_iterator()), 1);  // no leftover

    // The parent is a file: nothing can be created.
    write(root / "plain", "keep");
    EXPECT_EQ(writeFileAtomically(root / "plain" / "x.ini", "new"), error::kPathNotFound);
    EXPECT_EQ(read(root / "plain"), "keep");
}

TEST_F(TempFolderTest, AtomicWriteInReadOnlyFolderKeepsTheOldFile) {
    // As an ordinary user: folder permissions do not stop root.
    const fs::path file = root / "config.ini";
    write(file, "old");
    EXPECT_EQ(asOrdinaryUser(root, [&] {
                  fs::permissions(root, fs::perms::owner_read | fs::perms::owner_exec);
                  const auto code = static_cast<int>(writeFileAtomically(file, "new"));
                  fs::permissions(root, fs::perms::owner_all);
                  return code;
              }),
              static_cast<int>(error::kAccessDenied));
    EXPECT_EQ(read(file), "old");
}

TEST_F(TempFolderTest, CopyFileKeepsAnExistingTargetUnlessAskedToReplaceIt) {
    write(root / "from.png", "image");
    write(root / "to.png", "older");
    EXPECT_EQ(platform::copyFile(root / "from.png", root / "to.png", false), error::kFileExists);
    EXPECT_EQ(read(root / "to.png"), "older");
    EXPECT_EQ(platform::copyFile(root / "from.png", root / "to.png", true), error::kSuccess);
    EXPECT_EQ(read(root / "to.png"), "image");
    EXPECT_EQ(platform::copyFile(root / "from.png", root / "new.png", false), error::kSuccess);
    EXPECT_EQ(read(root / "new.png"), "image");
    EXPECT_EQ(platform::copyFile(root / "missing.png", root / "x.png", true), error::kFileNotFound);
    EXPECT_FALSE(fs::exists(root / "x.png"));
}

}  // namespace
}  // namespace rookvale::testing
