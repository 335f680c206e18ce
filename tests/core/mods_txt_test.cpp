// mods.txt: the three rewrites, byte for byte, and the cases where the old
// list must survive.
#include <gtest/gtest.h>

#include <sstream>

#include "storage/mods_txt.h"

#include <sys/stat.h>
#include "tests/core/commands_fixture.h"

namespace rookvale {
namespace {

using testing::TempFolderTest;
namespace fs = std::filesystem;

enum class Op { Create, Rename, Delete };

// One row of the table below. newName matters only to Rename and is "" elsewhere; after is a
// std::string so that a row can be put together, as in abc + "delta\r\n".
struct Case {
    const char* what;
    Op op;
    const char* before;  // nullptr: no mods.txt
    const char* name;
    const char* newName;
    std::string after;
};

class ModsTxt : public TempFolderTest {
protected:
    ModsTxtOutcome run(Op op, const char* name, const char* newName) {
        switch (op) {
            case Op::Create: return createInModsTxt(root, name, err);
            case Op::Rename: return renameInModsTxt(root, name, newName, err);
            case Op::Delete: return deleteInModsTxt(root, name, err);
        }
        // Each enumerator returns inside the switch, so only a value outside Op gets here. Without
        // this line such a value would run off the end of a function that must return something.
        return ModsTxtOutcome::NotWritten;
    }
    std::ostringstream err;
};

// Every rewrite ends each line with CR LF, even where no name changes: "alpha\nbeta\ngamma\n" with
// beta already listed still becomes abc. A name matches a whole line byte for byte, so "Beta" and
// "beta " are other names, and an operation on a name listed twice affects both lines.
TEST_F(ModsTxt, OperationsRewriteTheListByteForByte) {
    const std::string abc = "alpha\r\nbeta\r\ngamma\r\n";
    const Case cases[] = {
        {"listed name: unchanged", Op::Create, "alpha\r\nbeta\r\ngamma\r\n", "beta", "", abc},
        {"new name: added last", Op::Create, "alpha\r\nbeta\r\ngamma\r\n", "delta", "", abc + "delta\r\n"},
        {"empty file", Op::Create, "", "alpha", "", "alpha\r\n"},
        {"bare line feeds", Op::Create, "alpha\nbeta\ngamma\n", "beta", "", abc},
        {"no last line end", Op::Create, "alpha\r\nbeta\r\ngamma", "delta", "", abc + "delta\r\n"},
        {"case counts", Op::Create, "alpha\r\nBeta\r\n", "beta", "", "alpha\r\nBeta\r\nbeta\r\n"},
        {"no trimming", Op::Create, "beta \r\n", "beta", "", "beta \r\nbeta\r\n"},
        {"lone CR kept", Op::Create, "alpha\rbeta\r\n", "alpha", "", "alpha\rbeta\r\nalpha\r\n"},
        {"empty lines kept", Op::Create, "alpha\r\n\r\n\nbeta\r\n", "gamma", "", "alpha\r\n\r\n\r\nbeta\r\ngamma\r\n"},
        {"rename", Op::Rename, "alpha\r\nbeta\r\ngamma\r\n", "beta", "omega", "alpha\r\nomega\r\ngamma\r\n"},
        {"rename twice listed", Op::Rename, "beta\nalpha\nbeta", "beta", "omega", "omega\r\nalpha\r\nomega\r\n"},
        {"rename unlisted", Op::Rename, "alpha\nbeta \nBeta\n", "beta", "omega", "alpha\r\nbeta \r\nBeta\r\n"},
        {"rename onto a listed name", Op::Rename, "omega\nalpha\nbeta\n", "beta", "omega", "omega\r\nalpha\r\n"},
        {"delete", Op::Delete, "alpha\r\nbeta\r\n\r\ngamma\r\nbeta", "beta", "", "alpha\r\n\r\ngamma\r\n"},
        {"delete keeps near names", Op::Delete, "Beta\r\nbeta \r\nbeta\r\n", "beta", "", "Beta\r\nbeta \r\n"},
        // A byte-order mark (from an editor on Windows) is no part of the
        // first name, and stays where it is.
        {"mark: listed first name", Op::Create, "\uFEFFalpha\r\nbeta\r\n", "alpha", "", "\uFEFFalpha\r\nbeta\r\n"},
        {"mark: rename first", Op::Rename, "\uFEFFalpha\nbeta\n", "alpha", "omega", "\uFEFFomega\r\nbeta\r\n"},
        {"mark: delete first", Op::Delete, "\uFEFFalpha\r\nbeta\r\n", "alpha", "", "\uFEFFbeta\r\n"},
        {"mark: alone", Op::Create, "\uFEFF", "alpha", "", "\uFEFFalpha\r\n"},
        {"mark: only at the start", Op::Create, "alpha\r\n\uFEFFbeta\r\n", "beta", "",
         "alpha\r\n\uFEFFbeta\r\nbeta\r\n"},
        // The first mod of a fresh mods folder starts the list: the game reads it.
        {"missing: create", Op::Create, nullptr, "alpha", "", "alpha\r\n"},
        {"missing: rename", Op::Rename, nullptr, "alpha", "beta", ""},
        {"missing: delete", Op::Delete, nullptr, "alpha", "", ""},
    };
    for (const auto& c : cases) {
        // The row before left its list behind. It has to go, or a row with a null before would
        // find a file and get Rewritten instead of Created.
        fs::remove(root / "mods.txt");
        if (c.before) write(root / "mods.txt", c.before);
        // Drops what an earlier row wrote, so that one message fails its own row and not all the
        // rows after it.
        err.str("");
        const ModsTxtOutcome outcome = run(c.op, c.name, c.newName);
        EXPECT_EQ(read(root / "mods.txt"), c.after) << c.what;
        EXPECT_FALSE(fs::exists(root / "mods_temp.txt")) << c.what;
        // The outcome depends on whether a list was there, not on whether a name changed: creating
        // a listed name is Rewritten, and renaming or deleting without a list is Created, with
        // empty content.
        EXPECT_EQ(outcome, c.before ? ModsTxtOutcome::Rewritten : ModsTxtOutcome::Created) << c.what;
        // A list that is not there yet is no fault to report.
        EXPECT_EQ(err.str(), "") << c.what;
    }
}

TEST_F(ModsTxt, PuttingBackARenameRestoresOnlyTheLinesItChanged) {
    // Replaced lines get their name back; a line that read B before stays.
    write(root / "mods.txt", "A\r\nkeep\r\nA\r\n");
    std::vector<std::size_t> changed;
    // Starts as true so that the check for false below proves that the call sets it.
    bool dropped = true;
    ASSERT_EQ(renameInModsTxt(root, "A", "B", err, &changed, &dropped), ModsTxtOutcome::Rewritten);
    // Positions count from 0: in A, keep, A the replaced lines are 0 and 2.
    EXPECT_EQ(changed, (std::vector<std::size_t>{0, 2}));
    EXPECT_FALSE(dropped);
    EXPECT_EQ(read(root / "mods.txt"), "B\r\nkeep\r\nB\r\n");
    write(root / "mods.txt", "B\r\nkeep\r\nB\r\nB\r\n");  // a B listed meanwhile
    // Only positions 0 and 2 turn back into A. The B at position 3 is not in changed, so it stays
    // although it reads the same.
    EXPECT_EQ(putBackInModsTxt(root, changed, "A", "B", err, dropped), ModsTxtOutcome::Rewritten);
    EXPECT_EQ(read(root / "mods.txt"), "A\r\nkeep\r\nA\r\nB\r\n");

    // Onto a name listed already, A's lines went: they come back in place.
    write(root / "mods.txt", "A\r\nB\r\nkeep\r\nA\r\n");
    // The variables are used again, so dropped is false on entry and the call has to set it to
    // true.
    ASSERT_EQ(renameInModsTxt(root, "A", "B", err, &changed, &dropped), ModsTxtOutcome::Rewritten);
    EXPECT_TRUE(dropped);
    EXPECT_EQ(read(root / "mods.txt"), "B\r\nkeep\r\n");
    // With dropped true the lines are inserted, not overwritten: the B now at position 0 was
    // always a B and must not become A. A goes in at 0, giving A, B, keep, then at 3, giving A, B,
    // keep, A.
    EXPECT_EQ(putBackInModsTxt(root, changed, "A", "B", err, dropped), ModsTxtOutcome::Rewritten);
    EXPECT_EQ(read(root / "mods.txt"), "A\r\nB\r\nkeep\r\nA\r\n");
}

TEST_F(ModsTxt, TheMessageGoesToStandardErrorByDefault) {
    fs::create_directory(root / "mods.txt");  // there, but no list to read
    ::testing::internal::CaptureStderr();
    // Takes std::cerr instead of the fixture's err, so the text reaches the real standard error.
    // The capture has to start before this call to see it.
    EXPECT_EQ(createInModsTxt(root, "alpha", std::cerr), ModsTxtOutcome::NotRead);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Error: coudn't open file\n");
}

TEST_F(ModsTxt, AListThatCannotBeReadIsLeftAlone) {
    // A folder named mods.txt exists but cannot be read as a list.
    fs::create_directory(root / "mods.txt");
    // A file inside shows afterwards that the folder was neither emptied nor replaced.
    write(root / "mods.txt" / "keep", "x");
    EXPECT_EQ(createInModsTxt(root, "alpha", err), ModsTxtOutcome::NotRead);
    EXPECT_EQ(err.str(), "Error: coudn't open file\n");
    EXPECT_EQ(read(root / "mods.txt" / "keep"), "x");
}

TEST_F(ModsTxt, APipeNamedModsTxtIsNotReadAndStays) {
    // Reading a pipe without a writer would block the editor for good.
    ASSERT_EQ(::mkfifo((root / "mods.txt").c_str(), 0644), 0);
    EXPECT_EQ(createInModsTxt(root, "alpha", err), ModsTxtOutcome::NotRead);
    EXPECT_EQ(err.str(), "Error: coudn't open file\n");
    EXPECT_TRUE(fs::is_fifo(root / "mods.txt"));
}

TEST_F(ModsTxt, AListThatCannotBeWrittenIsLeftAlone) {
    write(root / "mods.txt", "alpha\nbeta\n");
    // mods_temp.txt cannot be put in place: a folder holds its name.
    fs::create_directories(root / "mods_temp.txt" / "inside");
    // The folder at mods_temp.txt is not empty, so a plain remove cannot clear it out of the way.
    EXPECT_EQ(deleteInModsTxt(root, "alpha", err), ModsTxtOutcome::NotWritten);
    // The bare line feeds prove that nothing was rewritten, since a rewrite would have turned them
    // into CR LF.
    EXPECT_EQ(read(root / "mods.txt"), "alpha\nbeta\n");
    // Unlike a list that cannot be read, a failed write puts nothing in the stream; the caller
    // learns of it from the outcome.
    EXPECT_EQ(err.str(), "");
}

TEST_F(ModsTxt, TheListKeepsItsPermissionsAndAReadOnlyListStays) {
    write(root / "mods.txt", "alpha\r\n");
    // Mode 0640, which differs from the 0644 a new file gets under the common umask of 022, so a
    // list replaced by a new file with default permissions would show.
    fs::permissions(root / "mods.txt", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(createInModsTxt(root, "beta", err), ModsTxtOutcome::Rewritten);
    EXPECT_EQ(read(root / "mods.txt"), "alpha\r\nbeta\r\n");
    EXPECT_EQ(fs::status(root / "mods.txt").permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

    // Replacing a file by a rename needs write access to its folder only, so the list's own
    // read-only mode has to be respected for the delete to be refused.
    fs::permissions(root / "mods.txt", fs::perms::owner_read | fs::perms::group_read);
    // Kept as a ModsTxtResult because the outcome alone does not carry the system's reason, which
    // modsTxtFailureText adds to its message.
    const ModsTxtResult refused = deleteInModsTxt(root, "alpha", err);
    EXPECT_EQ(refused, ModsTxtOutcome::NotWritten);
    EXPECT_EQ(modsTxtFailureText(refused), "Could not update mods.txt: Permission denied");
    EXPECT_EQ(read(root / "mods.txt"), "alpha\r\nbeta\r\n");
}

TEST_F(ModsTxt, WithoutAModsFolderNothingIsCreated) {
    // A missing list in an existing folder is created, but a missing folder is a failed write: the
    // call must not make the folder itself.
    EXPECT_EQ(createInModsTxt(root / "missing", "alpha", err), ModsTxtOutcome::NotWritten);
    EXPECT_FALSE(fs::exists(root / "missing"));
}

}  // namespace
}  // namespace rookvale
