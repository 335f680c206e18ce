/*
 * Checks which characters a mod name may hold and what renaming a mod does to a real folder tree.
 * The first tests call plain functions for typed characters, pasted text and the sentence about
 * dropped characters. The rest go through renameMod, which has a registry rewrite mods.txt before
 * it renames the folder and has the rewrite undone if the folder step fails. Those tests make
 * either step fail, then compare the list, the folders and the caller's modName, which must still
 * agree with each other.
 */
#include "storage/naming.h"

#include <sstream>
#include <vector>

#include "tests/core/commands_fixture.h"

namespace rookvale {
namespace {

namespace fs = std::filesystem;

TEST(Naming, TypingFilterPassesOnlyNameCharactersAndBackspace) {
    for (char32_t c : {U'a', U'z', U'A', U'Z', U'0', U'9', U'_', U'\b'}) EXPECT_TRUE(passesTypingFilter(c)) << int(c);
    // The letter ranges are ASCII only: U+00E9 is an accented e, and U+0430 is a Cyrillic letter
    // that looks like a Latin a.
    for (char32_t c : {U' ', U'-', U'.', U'/', U'\\', U'\t', U'\x01', U'\x7f', U'\u00e9', U'\u0430', U'\r'})
        EXPECT_FALSE(passesTypingFilter(c)) << int(c);
}

TEST(Naming, PastedTextKeepsOnlyNameCharacters) {
    EXPECT_EQ(keepNamingCharacters("my mod-2"), "mymod2");
    // The two UTF-8 bytes of the ü both go, so no half character stays. Backspace, which the
    // typing filter passes, is dropped from pasted text.
    EXPECT_EQ(keepNamingCharacters("Pl\xc3\xbc"
                                   "me/../x\b"),
              "Plmex");  // "Plüme/../x" and a backspace
    EXPECT_EQ(keepNamingCharacters("Plume_2"), "Plume_2");
    EXPECT_EQ(keepNamingCharacters(" \t"), "");
}

TEST(Naming, DroppedCharactersAreNamedOnceEachInWords) {
    const std::string tail = " not allowed (only a-z, A-Z, 0-9 and _)";
    // Names follow the order of first appearance, and "is" turns into "are" from two names on. In
    // " /../é" the second slash and the second dot add nothing, and the two bytes of é count as
    // one character. CR and LF together give a single "line break".
    const struct {
        const char* dropped;
        std::string said;
    } cases[] = {
        {"-", "Mod name: \"-\" is" + tail},
        {" ", "Mod name: a blank is" + tail},
        {"  \t", "Mod name: a blank and a tab are" + tail},
        {" /../\xc3\xa9", "Mod name: a blank, \"/\", \".\" and \"\xc3\xa9\" are" + tail},
        {"\r\n\xc2\xa0\x01", "Mod name: a line break, a no-break space and U+0001 are" + tail},
    };
    for (const auto& c : cases) EXPECT_EQ(droppedCharacterText(c.dropped), c.said) << c.dropped;
}

class RenameTest : public testing::TempFolderTest {
protected:
    void SetUp() override {
        TempFolderTest::SetUp();
        mods = root / "mods";
        // No folder is made beforehand, so these calls rely on write creating the parent folders.
        write(mods / "temp_1700000000000" / "config.ini", "cfg");
        write(mods / "Other" / "config.ini", "other");
        write(mods / "notes", "a file");
        write(mods / "mods.txt", kList);
    }

    RenameResult rename(std::string& modName, const std::string& newName) {
        // A new registry for each call, so that nothing an earlier rename noted for its undo can
        // reach the next one.
        ModsTxtRegistry registry(mods, err);
        return renameMod(mods, modName, newName, registry);
    }

    static constexpr const char* kList = "Other\r\ntemp_1700000000000\r\n";
    fs::path mods;
    std::ostringstream err;
};

TEST_F(RenameTest, CasesOfLeavingTheNameBox) {
    struct Case {
        const char* newName;
        RenameOutcome outcome;
        std::string_view mark;
    };
    // The mod's own name is also an existing folder, yet it gives Unchanged and not FolderExists,
    // so that comparison has to win over the folder check.
    const Case unrenamed[] = {
        {"", RenameOutcome::Empty, "At least 1 symbol required"},
        {"Other", RenameOutcome::FolderExists, "Such mod name already exists!"},
        {"temp_1700000000000", RenameOutcome::Unchanged, ""},  // its own name typed back: no mark
        {"notes", RenameOutcome::NotAFolder, "Cannot save, choose another name!"},
        {"my mod", RenameOutcome::BadSymbols, "Only a-z, A-Z, 0-9 and _ symbols allowed"},
        {"../escape", RenameOutcome::BadSymbols, "Only a-z, A-Z, 0-9 and _ symbols allowed"},
    };
    for (const auto& c : unrenamed) {
        std::string modName = "temp_1700000000000";
        const auto result = rename(modName, c.newName);
        EXPECT_EQ(result.outcome, c.outcome) << c.newName;
        EXPECT_EQ(result.errorMark, c.mark) << c.newName;
        // A mark and a refusal go together: Unchanged has no mark and does not count as refused.
        EXPECT_EQ(result.refused(), !c.mark.empty()) << c.newName;
        EXPECT_EQ(modName, "temp_1700000000000") << c.newName;
        // No row may alter the tree, which is why one SetUp can serve them all.
        EXPECT_EQ(read(mods / "mods.txt"), kList) << c.newName;
        EXPECT_EQ(read(mods / "temp_1700000000000" / "config.ini"), "cfg");
    }
    EXPECT_EQ(read(mods / "notes"), "a file");
}

TEST_F(RenameTest, RenamesRegistryLineFolderAndModName) {
    std::string modName = "temp_1700000000000";
    const auto result = rename(modName, "Plume");
    EXPECT_TRUE(result.renamed());
    EXPECT_TRUE(result.errorMark.empty());
    EXPECT_EQ(modName, "Plume");
    EXPECT_EQ(read(mods / "Plume" / "config.ini"), "cfg");
    EXPECT_FALSE(fs::exists(mods / "temp_1700000000000"));
    EXPECT_EQ(read(mods / "mods.txt"), "Other\r\nPlume\r\n");
}

TEST_F(RenameTest, RefusedFolderRenamePutsBackExactlyTheLinesItChanged) {
    // A mod whose folder is gone (opened from a Workshop-only row): the file
    // system refuses the rename after mods.txt was rewritten. A line of the
    // new name that was there before keeps it.
    const std::string list = "Ghost\r\nPlume\r\nkeep\r\nGhost\r\n";
    write(mods / "mods.txt", list);
    std::string modName = "Ghost";
    // Plume is listed already, so the rewrite drops both Ghost lines and leaves Plume, keep. The
    // undo has to insert them again at positions 0 and 3 and leave the old Plume line alone.
    const auto result = rename(modName, "Plume");
    EXPECT_EQ(result.outcome, RenameOutcome::Refused);
    EXPECT_EQ(result.errorMark, "Cannot save, choose another name!");
    EXPECT_EQ(modName, "Ghost");
    EXPECT_EQ(read(mods / "mods.txt"), list);
    EXPECT_FALSE(fs::exists(mods / "Plume"));
}

TEST_F(RenameTest, AModsTxtThatCannotBeUpdatedKeepsTheFolderOnItsOldName) {
    // A folder in the list's place: the list cannot be read, so neither it
    // nor the folder changes; the game is never pointed at a missing folder.
    fs::remove(mods / "mods.txt");
    fs::create_directory(mods / "mods.txt");
    std::string modName = "temp_1700000000000";
    // Built here and not through the helper, because its result is read after the rename.
    ModsTxtRegistry registry(mods, err);
    const auto result = renameMod(mods, modName, "Plume", registry);
    EXPECT_EQ(result.outcome, RenameOutcome::Refused);
    EXPECT_EQ(result.errorMark, "Cannot save, choose another name!");
    EXPECT_FALSE(registry.result().updated());
    EXPECT_EQ(modName, "temp_1700000000000");
    EXPECT_EQ(read(mods / "temp_1700000000000" / "config.ini"), "cfg");
    EXPECT_FALSE(fs::exists(mods / "Plume"));
}

TEST_F(RenameTest, AFolderOfTheNewNameThatAppearsMeanwhileIsNeverReplaced) {
    // Another program makes the (empty) folder of the new name between the
    // look and the rename: the rename is refused and both folders stay.
    class Racing final : public ModRegistry {
    public:
        // Members are initialised in the order of their declaration, so list_ is built from mods
        // before mods_ moves it away. Declaring mods_ first would hand list_ a path already moved
        // from.
        Racing(fs::path mods, std::ostream& err) : list_(mods, err), mods_(std::move(mods)) {}
        bool rename(const std::string& oldName, const std::string& newName) override {
            // Runs after renameMod has looked for the new name and before it renames the folder.
            // The new folder is left empty on purpose: a POSIX rename silently replaces an empty
            // directory, so a plain rename would succeed here.
            fs::create_directory(mods_ / newName);
            return list_.rename(oldName, newName);
        }
        void undoRename() override { list_.undoRename(); }

    private:
        ModsTxtRegistry list_;
        fs::path mods_;
    } registry(mods, err);
    std::string modName = "temp_1700000000000";
    const auto result = renameMod(mods, modName, "Plume", registry);
    EXPECT_EQ(result.outcome, RenameOutcome::FolderExists);
    EXPECT_EQ(result.errorMark, "Such mod name already exists!");
    EXPECT_EQ(modName, "temp_1700000000000");
    EXPECT_EQ(read(mods / "temp_1700000000000" / "config.ini"), "cfg");
    EXPECT_TRUE(fs::is_directory(mods / "Plume"));
    EXPECT_TRUE(fs::is_empty(mods / "Plume"));
    // The list was already rewritten when the folder step was refused, so this text is back only
    // because undoRename reached list_.
    EXPECT_EQ(read(mods / "mods.txt"), kList);
}

}  // namespace
}  // namespace rookvale
