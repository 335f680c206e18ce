// File-system stand-ins: listing and the atomic write.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <vector>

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
        // A link to a folder is reported as a link and not as a folder, so the entry "link"
        // expects false here and true below.
        EXPECT_EQ(e.isDirectory, e.name == "folder") << e.name;
        EXPECT_EQ(e.isSymlink, e.name == "link") << e.name;
    }
    EXPECT_EQ(names, (std::set<std::string>{"folder", "file.txt", "link"}));
    EXPECT_FALSE(listDirectory(root / "missing").has_value());
}

TEST_F(TempFolderTest, NamesOnlyListingGivesTheSameNames) {
    fs::create_directories(root / "folder");
    write(root / "file.txt", "x");
    fs::create_directory_symlink(root / "folder", root / "link");
    const auto names = platform::listDirectoryNames(root);
    ASSERT_TRUE(names.has_value());
    const auto entries = listDirectory(root);
    ASSERT_TRUE(entries.has_value());
    std::vector<std::string> listed;
    for (const auto& e : *entries) listed.push_back(e.name);
    EXPECT_EQ(*names, listed);  // the same entries, in the same order
    EXPECT_FALSE(platform::listDirectoryNames(root / "missing").has_value());
}

// Where the file system gives an entry's kind in the listing it is taken as
// it is; where it leaves it open (DT_UNKNOWN) the entry is looked at, a link
// as the link itself.
TEST_F(TempFolderTest, EntryKindTakesTheListedTypeAndLooksOnlyWhenItIsUnknown) {
    fs::create_directories(root / "folder");
    write(root / "file", "x");
    fs::create_directory_symlink(root / "folder", root / "link_to_folder");
    fs::create_symlink(root / "file", root / "link_to_file");
    fs::create_symlink(root / "gone", root / "dangling");
    const int folderFd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(folderFd, 0);
    struct Case {
        const char* name;
        unsigned char listed;
        bool isDirectory;
        bool isSymlink;
    };
    const Case cases[] = {
        // Unknown: looked up.
        {"folder", DT_UNKNOWN, true, false},
        {"file", DT_UNKNOWN, false, false},
        {"link_to_folder", DT_UNKNOWN, false, true},
        {"link_to_file", DT_UNKNOWN, false, true},
        {"dangling", DT_UNKNOWN, false, true},
        {"missing", DT_UNKNOWN, false, false},
        // Known: as listed, without a look at the entry (which says otherwise here).
        {"missing", DT_DIR, true, false},
        {"folder", DT_REG, false, false},
        {"file", DT_LNK, false, true},
    };
    // "missing" with an unknown type ends as neither folder nor link, yet listed as DT_DIR it
    // comes back as a folder: proof that a known type is not checked on disk. The expectations do
    // not end the test on failure, so the descriptor is closed after the loop.
    for (const Case& c : cases) {
        const platform::EntryKind kind = platform::entryKind(folderFd, c.name, c.listed);
        EXPECT_EQ(kind.isDirectory, c.isDirectory) << c.name << " listed as " << int(c.listed);
        EXPECT_EQ(kind.isSymlink, c.isSymlink) << c.name << " listed as " << int(c.listed);
    }
    ::close(folderFd);
}

TEST_F(TempFolderTest, AtomicWriteReplacesTheWholeFileAndLeavesNoTemporary) {
    const fs::path file = root / "config.ini";
    // Longer than the new text, so a write over it without cutting the file would leave a tail
    // behind.
    write(file, "old content that is longer");
    EXPECT_EQ(writeFileAtomically(file, "new\r\n"), error::kSuccess);
    EXPECT_EQ(read(file), "new\r\n");
    // Counts the entries in the folder, hidden ones included: 1 is config.ini alone, so no
    // temporary remains.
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
    // "plain" is a file, so the path below it cannot exist; the code is that of a missing path,
    // not of denied access.
    EXPECT_EQ(writeFileAtomically(root / "plain" / "x.ini", "new"), error::kPathNotFound);
    EXPECT_EQ(read(root / "plain"), "keep");
}

TEST_F(TempFolderTest, AtomicWriteInReadOnlyFolderRewritesAWritableFileInPlaceAndKeepsAReadOnlyOne) {
    // As an ordinary user: folder permissions do not stop root.
    const fs::path file = root / "config.ini";
    const fs::path locked = root / "steam_metadata.ini";
    write(file, "old content, longer than the new one");
    write(locked, "kept");
    fs::permissions(locked, fs::perms::owner_read);
    EXPECT_EQ(asOrdinaryUser(root,
                             [&] {
                                 // Without write permission on the folder no temporary can be
                                 // created or renamed in it, but a file in it can still be opened
                                 // for writing if its own mode allows. That is why config.ini is
                                 // rewritten in place and the read-only file is refused.
                                 fs::permissions(root, fs::perms::owner_read | fs::perms::owner_exec);
                                 const auto written = writeFileAtomically(file, "new");
                                 const auto refused = writeFileAtomically(locked, "new");
                                 // Gives the folder its permissions back before the lambda ends,
                                 // so that later steps can change its entries again.
                                 fs::permissions(root, fs::perms::owner_all);
                                 // Folds both outcomes into one number, 0 when both are as
                                 // expected, because the helper hands back a single int.
                                 return written == error::kSuccess && refused == error::kAccessDenied ? 0 : 1;
                             }),
              0);
    EXPECT_EQ(read(file), "new");
    EXPECT_EQ(read(locked), "kept");
    EXPECT_EQ(std::distance(fs::directory_iterator(root), fs::directory_iterator()), 2);
}

TEST_F(TempFolderTest, AtomicWriteKeepsTheModeOwnerAndGroup) {
    for (const auto mode : {0600, 0640, 0664, 0755}) {
        const fs::path file = root / "config.ini";
        write(file, "old");
        ASSERT_EQ(::chmod(file.c_str(), static_cast<mode_t>(mode)), 0);
        // Giving a file to another owner takes root, so an ordinary run checks the mode alone.
        if (::geteuid() == 0) ASSERT_EQ(::chown(file.c_str(), 65534, 65534), 0);
        ASSERT_EQ(writeFileAtomically(file, "new"), error::kSuccess);
        struct stat info {};
        ASSERT_EQ(::stat(file.c_str(), &info), 0);
        // The mask drops the file type bits that st_mode also carries; the stream prints the mode
        // in octal to match the list above.
        EXPECT_EQ(info.st_mode & 07777, static_cast<mode_t>(mode)) << std::oct << mode;
        if (::geteuid() == 0) EXPECT_EQ(info.st_uid, 65534u);
        if (::geteuid() == 0) EXPECT_EQ(info.st_gid, 65534u);
        EXPECT_EQ(read(file), "new");
    }
}

TEST_F(TempFolderTest, AFileThatMayNotBeWrittenStaysAsItIs) {
    // Read-only for everybody: left alone even by root.
    const fs::path readOnly = root / "config.ini";
    write(readOnly, "protected");
    fs::permissions(readOnly, fs::perms::owner_read | fs::perms::group_read);
    // The system would let root write here, and a rename needs only the folder's permission, so
    // this refusal has to come from looking at the file's own mode.
    EXPECT_EQ(writeFileAtomically(readOnly, "new"), error::kAccessDenied);
    EXPECT_EQ(read(readOnly), "protected");
    EXPECT_EQ(fs::status(readOnly).permissions(), fs::perms::owner_read | fs::perms::group_read);

    // Writable by its owner (root) only, saved by another user who may write
    // the folder.
    if (::geteuid() != 0) return;
    // Lets the other user pass through root to reach home.
    fs::permissions(root, fs::perms::all);
    const fs::path home = root / "home";
    const fs::path foreign = home / "steam_metadata.ini";
    write(foreign, "root's");
    fs::permissions(foreign, fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
    // Handing over home after the file was written leaves a root-owned file in a folder the other
    // user may change. A rename there would succeed, so the writer has to check the right to write
    // the file itself.
    ASSERT_EQ(::chown(home.c_str(), 65534, 65534), 0);
    fs::create_directory(root / "nobody");
    EXPECT_EQ(asOrdinaryUser(root / "nobody", [&] { return static_cast<int>(writeFileAtomically(foreign, "new")); }),
              static_cast<int>(error::kAccessDenied));
    EXPECT_EQ(read(foreign), "root's");
    EXPECT_EQ(std::distance(fs::directory_iterator(home), fs::directory_iterator()), 1);
}

TEST_F(TempFolderTest, LinksAreWrittenThroughOnlyInsideTheirFolder) {
    const fs::path mod = root / "mods" / "Plume";
    write(mod / "real_config.ini", "old");
    write(root / "outside.ini", "outside");
    fs::create_symlink("real_config.ini", mod / "config.ini");
    // From root/mods/Plume two steps up is root, so this leads to root/outside.ini, outside the
    // link's own folder.
    fs::create_symlink("../../outside.ini", mod / "steam_metadata.ini");
    fs::create_symlink("nothing_there.ini", mod / "dangling.ini");

    EXPECT_EQ(writeFileAtomically(mod / "config.ini", "new"), error::kSuccess);
    // The save goes to the link's target: config.ini stays a link and real_config.ini takes the
    // text. Renaming onto the link's name would have replaced the link by a plain file.
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(mod / "config.ini")));
    EXPECT_EQ(read(mod / "real_config.ini"), "new");

    EXPECT_EQ(writeFileAtomically(mod / "steam_metadata.ini", "new"), error::kAccessDenied);
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(mod / "steam_metadata.ini")));
    EXPECT_EQ(read(root / "outside.ini"), "outside");

    // The target would lie inside the folder, but a link to nothing is refused too, and no file is
    // created through it.
    EXPECT_EQ(writeFileAtomically(mod / "dangling.ini", "new"), error::kAccessDenied);
    EXPECT_FALSE(fs::exists(mod / "nothing_there.ini"));
}

TEST_F(TempFolderTest, TheNextSaveRemovesTheLeftoversOfKilledWritersOnly) {
    const fs::path file = root / "config.ini";
    write(file, "old");
    const std::string dead = ".config.ini.tmp2147480000_3_123";  // no such process
    // The number after .tmp is the writer's process ID. The parent process is running during this
    // test, so its file counts as a save still under way and must stay.
    const std::string running = ".config.ini.tmp" + std::to_string(::getppid()) + "_0_42";
    write(root / dead, "cut");
    write(root / running, "in progress");
    // The same dead process, but the name belongs to steam_metadata.ini; a save clears the
    // leftovers of its own file only.
    write(root / ".steam_metadata.ini.tmp2147480000_0_1", "another file's");

    ASSERT_EQ(writeFileAtomically(file, "new"), error::kSuccess);
    EXPECT_FALSE(fs::exists(root / dead));
    EXPECT_TRUE(fs::exists(root / running));
    EXPECT_TRUE(fs::exists(root / ".steam_metadata.ini.tmp2147480000_0_1"));
}

TEST(SaveLeftovers, AreRecognisedByTheirWholeName) {
    // A leftover is a dot, the file's name, .tmp and three numbers joined by underscores, with
    // nothing after them. So .config.ini.tmp1234_0_5x fails on its last letter,
    // .config.ini.tmp12_34 has one number too few and .tmp1234_0_5 lacks the file's name.
    struct Case {
        const char* name;
        bool leftover;
    } const cases[] = {
        {".config.ini.tmp1234_0_56789", true},
        {".mods_temp.txt.tmp1_22_333", true},
        {".config.ini.tmp1234_0_", false},
        {".config.ini.tmp1234_0_5x", false},
        {"config.ini.tmp1234_0_5", false},
        {".tmp1234_0_5", false},
        {".keep", false},
        {".config.ini.tmp", false},
        {".git", false},
        {".config.ini.tmp12_34", false},
    };
    for (const Case& c : cases) EXPECT_EQ(platform::isSaveLeftover(c.name), c.leftover) << c.name;
}

platform::CopyOptions copyOptions(platform::CopyTarget target, bool followLinks = true) {
    platform::CopyOptions options;
    options.target = target;
    options.followLinks = followLinks;
    return options;
}

TEST_F(TempFolderTest, CopyFileKeepsAnExistingTargetUnlessAskedToReplaceIt) {
    using platform::CopyTarget;
    write(root / "from.png", "image");
    write(root / "to.png", "older");
    // With create an existing target is an error; the call without options below replaces it, so
    // replacing is the default.
    EXPECT_EQ(platform::copyFile(root / "from.png", root / "to.png", copyOptions(CopyTarget::create)).code,
              error::kFileExists);
    EXPECT_EQ(read(root / "to.png"), "older");
    EXPECT_EQ(platform::copyFile(root / "from.png", root / "to.png").code, error::kSuccess);
    EXPECT_EQ(read(root / "to.png"), "image");
    EXPECT_EQ(platform::copyFile(root / "from.png", root / "new.png", copyOptions(CopyTarget::create)).code,
              error::kSuccess);
    EXPECT_EQ(read(root / "new.png"), "image");
    EXPECT_EQ(platform::copyFile(root / "missing.png", root / "x.png").code, error::kFileNotFound);
    EXPECT_FALSE(fs::exists(root / "x.png"));
}

// The one copy's ends: what it takes as a source, where it refuses to
// write, and a copy of several pieces reported on or stopped on the way.
TEST_F(TempFolderTest, CopyFileTakesRegularFilesOnlyAndWritesOnlyWhereItMay) {
    using platform::CopyTarget;
    // Comes to 3145735 bytes; the 7 extra bytes keep the size from being a whole number of
    // mebibytes, so a short last piece is covered too.
    const std::string big(3 * 1024 * 1024 + 7, 'b');  // several pieces of the default size
    write(root / "big.bin", big);
    write(root / "outside.txt", "outside");
    fs::create_symlink(root / "big.bin", root / "link.bin");
    fs::create_directory(root / "folder");
    // A pipe with no writer blocks an ordinary open for reading, so a copy that did not guard
    // against this would hang here instead of returning kAccessDenied.
    ASSERT_EQ(::mkfifo((root / "pipe").c_str(), 0600), 0);
    fs::create_symlink(root / "outside.txt", root / "staged-link");
    write(root / "taken", "taken");

    struct Case {
        const char* what;
        fs::path from;
        fs::path to;
        CopyTarget target;
        bool followLinks;
        std::uint32_t code;
        // Tells on which side a failure arose: true for the source, false for the target. It is
        // compared for failed copies only.
        bool reading;
        std::optional<std::string> copy;  // what `to` holds afterwards; nothing: no file
    } const cases[] = {
        {"a link followed", root / "link.bin", root / "a", CopyTarget::replace, true, error::kSuccess, false, big},
        {"a link refused", root / "link.bin", root / "b", CopyTarget::replace, false, error::kPathNotFound, true, {}},
        {"a folder", root / "folder", root / "c", CopyTarget::replace, true, error::kAccessDenied, true, {}},
        {"a pipe, without waiting",
         root / "pipe",
         root / "d",
         CopyTarget::replace,
         true,
         error::kAccessDenied,
         true,
         {}},
        {"staged over a link", root / "big.bin", root / "staged-link", CopyTarget::staged, true, error::kAlreadyExists,
         false, "outside"},
        {"staged over a file", root / "big.bin", root / "taken", CopyTarget::staged, true, error::kAlreadyExists, false,
         "taken"},
        {"staged", root / "big.bin", root / "e", CopyTarget::staged, false, error::kSuccess, false, big},
        {"into no folder",
         root / "big.bin",
         root / "none" / "f",
         CopyTarget::replace,
         true,
         error::kPathNotFound,
         false,
         {}},
    };
    for (const Case& c : cases) {
        const platform::CopyResult result = platform::copyFile(c.from, c.to, copyOptions(c.target, c.followLinks));
        EXPECT_EQ(result.code, c.code) << c.what;
        if (!result.ok()) {
            EXPECT_EQ(result.reading, c.reading) << c.what;
        }
        // is_regular_file follows links, so the staged-link case reads outside.txt through the
        // link and expects its old text; a target that was not created gives nullopt.
        EXPECT_EQ(fs::is_regular_file(c.to) ? std::optional(read(c.to)) : std::nullopt, c.copy) << c.what;
    }
    EXPECT_EQ(read(root / "outside.txt"), "outside");

    // Told after each piece, up to the whole size; stopped on the way.
    std::vector<std::uint64_t> told;
    platform::CopyOptions reporting;
    // Receives the bytes copied so far, not the size of the piece; returning true lets the copy go
    // on, false stops it.
    reporting.progress = [&](std::uint64_t copied) {
        told.push_back(copied);
        return true;
    };
    ASSERT_TRUE(platform::copyFile(root / "big.bin", root / "told", reporting).ok());
    // Pieces of 1 MiB would give reports at 1048576, 2097152, 3145728 and 3145735, which makes 4;
    // smaller pieces give more.
    ASSERT_GE(told.size(), 4u);
    EXPECT_TRUE(std::is_sorted(told.begin(), told.end()));
    EXPECT_EQ(told.back(), big.size());
    platform::CopyOptions stopped = copyOptions(CopyTarget::create);
    stopped.progress = [](std::uint64_t) { return false; };
    EXPECT_EQ(platform::copyFile(root / "big.bin", root / "stopped", stopped).code, error::kCancelled);
    // The stop comes after a first piece was copied, so the part already written has to be removed
    // again.
    EXPECT_FALSE(fs::exists(root / "stopped"));
}

}  // namespace
}  // namespace rookvale::testing
