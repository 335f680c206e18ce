/*
 * Exports mod folders into temporary destinations and looks at what is left on disk.
 * exportModFolder takes the mod, the destination, a question asked before an existing folder is
 * written into, and optionally some given files; it returns a code, 0 for success, and the links
 * it left out. The cases cover plain copies, refused targets, links, leftovers of saves, and
 * failures that must leave the destination as it was. The fixture builds the same small mod,
 * Plume, for each test.
 */
#include "storage/export.h"

#include <algorithm>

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
        // The destination must exist, as exportModFolder fails on a missing one; Plume inside it
        // is left for the export to create.
        fs::create_directories(out);
    }
    // Returns a callback that records the path it is asked about and gives the fixed answer. It
    // holds this, so it must not outlive the fixture, and asked grows across the exports of one
    // test.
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
    // Answering no would cancel, so success shows that nothing is asked while the target does not
    // exist yet.
    EXPECT_EQ(exportModFolder(mod, out, answer(false)).code, 0);
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(read(out / "Plume" / "config.ini"), "des_name_en=\"Plume\"\r\n");
    EXPECT_EQ(read(out / "Plume" / "idle.png"), "png");
    EXPECT_EQ(read(out / "Plume" / ".notes"), "hidden");
    EXPECT_EQ(read(out / "Plume" / "extra" / "deep.txt"), "deep");
}

TEST_F(ExportTest, AsksBeforeReplacingAndNoEndsAsFailed) {
    write(out / "Plume" / "idle.png", "old");
    write(out / "Plume" / "mine.txt", "user's");

    EXPECT_EQ(exportModFolder(mod, out, answer(false)).code, kExportCancelled);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], out / "Plume");
    EXPECT_EQ(read(out / "Plume" / "idle.png"), "old");
    EXPECT_FALSE(fs::exists(out / "Plume" / "config.ini"));

    // Yes merges into the existing folder: idle.png is replaced, while mine.txt, which the mod
    // lacks, stays.
    EXPECT_EQ(exportModFolder(mod, out, answer(true)).code, 0);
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

    EXPECT_EQ(exportModFolder(mod, out, answer(true)).code, 0);
    // symlink_status examines the entry itself; a plain exists would follow a link and miss one
    // whose target is gone.
    EXPECT_FALSE(fs::exists(fs::symlink_status(out / "Plume" / "linked_folder")));
    EXPECT_FALSE(fs::is_symlink(fs::symlink_status(out / "Plume" / "idle.png")));
    EXPECT_EQ(read(out / "Plume" / "idle.png"), "png");
    EXPECT_EQ(read(root / "victim.txt"), "untouched");
}

TEST_F(ExportTest, RefusesImpossibleTargets) {
    EXPECT_EQ(exportModFolder(mod, mod / "extra", answer(true)).code, kExportIntoItself);
    EXPECT_EQ(read(mod / "extra" / "deep.txt"), "deep");
    EXPECT_FALSE(fs::exists(mod / "extra" / "Plume"));
    EXPECT_NE(exportModFolder(root / "mods" / "Missing", out, answer(true)).code, 0);
    EXPECT_NE(exportModFolder(mod, root / "no_such_folder", answer(true)).code, 0);
    // Works only because the refusals above created no Plume folder in out.
    write(out / "Plume", "a file in the way");
    EXPECT_NE(exportModFolder(mod, out, answer(true)).code, 0);
    EXPECT_EQ(read(out / "Plume"), "a file in the way");
}

TEST_F(ExportTest, NeverWritesIntoTheModsFolderTheModOrAFolderHoldingThem) {
    // A mod named "mods" exported into the folder that holds the mods folder
    // would land on the mods folder itself.
    const fs::path rookvale = root / "Rookvale";
    const fs::path mods = rookvale / "mods";
    write(mods / "mods.txt", "mods\r\nPlume\r\n");
    write(mods / "mods" / "config.ini", "the mod called mods");
    write(mods / "Plume" / "idle.png", "png");
    write(mods / "Rookvale" / "idle.png", "png");
    // Cases turn on where the copy would land, destination plus mod folder name: the mod Rookvale
    // sent into root would land on root/Rookvale, which holds the mods folder. The trailing
    // separator leaves the path's last component empty, which must not hide the match.
    struct Case {
        const char* what;
        fs::path modFolder, destination;
    } const cases[] = {
        {"onto the mods folder", mods / "mods", rookvale},
        {"into the mods folder", mods / "Plume", mods},
        {"into another mod", mods / "Plume", mods / "mods"},
        {"into the mod itself", mods / "Plume", mods / "Plume"},
        {"through a trailing separator", mods / "mods", rookvale / ""},
        {"onto a folder holding the mods folder", mods / "Rookvale", root},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(exportModFolder(c.modFolder, c.destination, answer(true)).code, kExportIntoItself) << c.what;
    }
    EXPECT_EQ(read(mods / "mods.txt"), "mods\r\nPlume\r\n");
    EXPECT_FALSE(fs::exists(mods / "config.ini"));
    EXPECT_FALSE(fs::exists(mods / "Plume" / "Plume"));
    EXPECT_FALSE(fs::exists(mods / "mods" / "Plume"));
    EXPECT_FALSE(fs::exists(rookvale / "idle.png"));
    // The name mods is no obstacle by itself; away from the mods folder the same mod exports.
    EXPECT_EQ(exportModFolder(mods / "mods", out, answer(true)).code, 0);
    EXPECT_EQ(read(out / "mods" / "config.ini"), "the mod called mods");
}

TEST_F(ExportTest, LeftoversOfAnInterruptedSaveAreNotCopiedAndLinksAreNamed) {
    // A leading dot alone does not mark a leftover, since .notes is still copied; these names also
    // carry .tmp and numbers after the file's name.
    write(mod / ".config.ini.tmp4242_0_17", "cut");
    write(mod / "extra" / ".deep.txt.tmp4242_1_18", "cut");
    fs::create_symlink(mod / "idle.png", mod / "extra" / "linked.png");
    const ExportResult result = exportModFolder(mod, out, answer(true));
    EXPECT_EQ(result.code, 0);
    EXPECT_FALSE(fs::exists(out / "Plume" / ".config.ini.tmp4242_0_17"));
    EXPECT_FALSE(fs::exists(out / "Plume" / "extra" / ".deep.txt.tmp4242_1_18"));
    EXPECT_EQ(read(out / "Plume" / ".notes"), "hidden");
    // The exact match also shows that skipped leftovers are not reported, and that a link is left
    // out even when it points inside the mod.
    EXPECT_EQ(result.leftOut, std::vector<std::string>{"extra/linked.png"});
    EXPECT_EQ(exportLeftOutText(result), "Not exported (links are not copied): extra/linked.png");
}

// Every entry under `folder`, relative to it, sorted.
std::vector<std::string> entriesUnder(const fs::path& folder) {
    std::vector<std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        entries.push_back(fs::relative(entry.path(), folder).string());
    // The iterator's order is unspecified, so sort to compare with a literal list. Hidden entries
    // are included, so a stray kept copy shows up under whatever name it has.
    std::sort(entries.begin(), entries.end());
    return entries;
}

TEST_F(ExportTest, AFailedExportRemovesWhatItCreated) {
    // Into an existing folder: the files it brought are gone again, the
    // folder's own files stay.
    write(out / "Plume" / "mine.txt", "user's");
    // The mod has a file at extra/deep.txt, so this non-empty folder blocks it and the export
    // fails. The listing must then lack config.ini, idle.png and .notes, copied or not.
    fs::create_directories(out / "Plume" / "extra" / "deep.txt" / "in_the_way");
    EXPECT_EQ(exportModFolder(mod, out, answer(true)).code, 183);
    EXPECT_EQ(entriesUnder(out), (std::vector<std::string>{"Plume", "Plume/extra", "Plume/extra/deep.txt",
                                                           "Plume/extra/deep.txt/in_the_way", "Plume/mine.txt"}));

    // A new folder: nothing of it stays (the ordinary user cannot read one file).
    write(mod / "extra" / "secret.txt", "x");
    fs::permissions(mod / "extra" / "secret.txt", fs::perms::none);
    // Clears the folder that blocked the first export, so the unreadable file is what fails and
    // Plume is new again.
    fs::remove_all(out / "Plume");
    // File permissions do not stop a privileged user from reading, so the export runs as an
    // ordinary one. Code 5 is the one worded "Permission denied" below.
    EXPECT_EQ(testing::asOrdinaryUser(root, [&] { return exportModFolder(mod, out, answer(true)).code; }), 5);
    EXPECT_FALSE(fs::exists(out / "Plume"));
}

TEST_F(ExportTest, AFailedExportPutsBackTheFilesItReplaced) {
    // An earlier export with older files; the given settings file, placed
    // last, finds a folder in its way, after everything else was replaced.
    write(out / "Plume" / "idle.png", "old png");
    write(out / "Plume" / ".notes", "old notes");
    write(out / "Plume" / "extra" / "deep.txt", "old deep");
    write(out / "Plume" / "mine.txt", "user's");
    fs::create_directories(out / "Plume" / "settings.ini" / "in_the_way");
    // The fourth argument lists files as name and content. Deleting what was written would not be
    // enough here: the old contents must come back.
    EXPECT_EQ(exportModFolder(mod, out, answer(true), {{"settings.ini", "current"}}).code, 183);

    EXPECT_EQ(read(out / "Plume" / "idle.png"), "old png");
    EXPECT_EQ(read(out / "Plume" / ".notes"), "old notes");
    EXPECT_EQ(read(out / "Plume" / "extra" / "deep.txt"), "old deep");
    EXPECT_EQ(read(out / "Plume" / "mine.txt"), "user's");
    // config.ini was new: gone again; no kept copy stays behind.
    EXPECT_EQ(entriesUnder(out), (std::vector<std::string>{"Plume", "Plume/.notes", "Plume/extra",
                                                           "Plume/extra/deep.txt", "Plume/idle.png", "Plume/mine.txt",
                                                           "Plume/settings.ini", "Plume/settings.ini/in_the_way"}));
}

TEST_F(ExportTest, ASuccessfulExportKeepsNoCopyOfWhatItReplaced) {
    write(out / "Plume" / "idle.png", "old png");
    write(out / "Plume" / "extra" / "deep.txt", "old deep");
    EXPECT_EQ(exportModFolder(mod, out, answer(true)).code, 0);
    EXPECT_EQ(read(out / "Plume" / "idle.png"), "png");
    EXPECT_EQ(read(out / "Plume" / "extra" / "deep.txt"), "deep");
    EXPECT_EQ(entriesUnder(out), (std::vector<std::string>{"Plume", "Plume/.notes", "Plume/config.ini", "Plume/extra",
                                                           "Plume/extra/deep.txt", "Plume/idle.png"}));
}

TEST_F(ExportTest, GivenFilesReplaceTheModsOwnInTheCopyOnly) {
    // The mod has a config.ini but no steam_metadata.ini, so one given file overrides and the
    // other adds; neither may touch the mod's own folder.
    const ExportResult result =
        exportModFolder(mod, out, answer(true), {{"config.ini", "current values"}, {"steam_metadata.ini", "meta"}});
    EXPECT_EQ(result.code, 0);
    EXPECT_EQ(read(out / "Plume" / "config.ini"), "current values");
    EXPECT_EQ(read(out / "Plume" / "steam_metadata.ini"), "meta");
    EXPECT_EQ(read(mod / "config.ini"), "des_name_en=\"Plume\"\r\n");
    EXPECT_FALSE(fs::exists(mod / "steam_metadata.ini"));
}

TEST(ExportTexts, CarryTheSystemsReason) {
    // System codes get the system's wording; kExportIntoItself is the export's own code and has
    // its own sentence.
    EXPECT_EQ(exportFailureText(112), "Mod export failed: No space left on device");
    EXPECT_EQ(exportFailureText(5), "Mod export failed: Permission denied");
    EXPECT_EQ(exportFailureText(kExportIntoItself),
              "Mod export failed: the copy would land in the mods folder or in the mod itself");
}

}  // namespace
}  // namespace rookvale
