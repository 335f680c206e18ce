// The mod folder: creation, asset imports and the asset checks.
#include <gtest/gtest.h>

#include "storage/mod_folder.h"
#include "tests/core/commands_fixture.h"

namespace rookvale {
namespace {

using testing::TempFolderTest;
namespace fs = std::filesystem;

class ModFolder : public TempFolderTest {};

// For names listed in kAssets only, as the result is dereferenced without a check.
std::size_t asset(std::string_view name) { return *findAssetByFileName(name); }

TEST_F(ModFolder, CreationMakesEveryMissingParentAndKeepsWhatIsThere) {
    const fs::path folder = root / "Rookvale" / "mods" / "temp_123";
    EXPECT_TRUE(createModFolder(folder));
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_TRUE(fs::is_empty(folder));
    write(folder / "idle.png", "png");
    // A second call on an existing folder succeeds and leaves its files alone.
    EXPECT_TRUE(createModFolder(folder));
    EXPECT_EQ(read(folder / "idle.png"), "png");

    write(root / "afile", "x");
    // A file stands where a parent folder should go, so the path cannot be made.
    EXPECT_FALSE(createModFolder(root / "afile" / "mod"));
}

TEST_F(ModFolder, ImportCopiesUnderTheFixedNameReplacingTheOldFile) {
    const fs::path mod = root / "mod";
    fs::create_directory(mod);
    // The eight bytes of the PNG signature, which the import looks for; the rest need not be a
    // real image.
    const std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + "new image";
    // The source's own name, blank and upper-case extension do not matter: the asset index picks
    // the target name walk.png.
    write(root / "My Sprite.PNG", png);
    write(mod / "walk.png", "old image, longer than the new one");
    EXPECT_TRUE(importAssetFile(mod, asset("walk.png"), root / "My Sprite.PNG"));
    EXPECT_EQ(read(mod / "walk.png"), png);
    EXPECT_EQ(read(root / "My Sprite.PNG"), png);

    write(root / "s.ogg", "OggS sound");
    EXPECT_TRUE(importAssetFile(mod, asset("enter_through_door.ogg"), root / "s.ogg"));
    EXPECT_EQ(read(mod / "enter_through_door.ogg"), "OggS sound");

    // Failures: no source, no mod folder.
    EXPECT_FALSE(importAssetFile(mod, asset("dead.png"), root / "absent.png"));
    // The failed import leaves no empty dead.png behind, which findAssetFiles would count as
    // present.
    EXPECT_FALSE(fs::exists(mod / "dead.png"));
    EXPECT_FALSE(importAssetFile(root / "gone", asset("dead.png"), root / "My Sprite.PNG"));
}

TEST_F(ModFolder, ImportOverALinkReplacesTheLinkAndLeavesTheFileItLedTo) {
    // One sprite shared by two names (walk_sk.png a link to walk.png), and a
    // link to a file outside the mod: importing into the link's name gives
    // that name the new file; the file the link led to stays as it was.
    const fs::path mod = root / "mod";
    fs::create_directory(mod);
    const std::string png = std::string("\x89PNG\r\n\x1a\n", 8);
    write(mod / "walk.png", png + "walk");
    write(root / "shared.png", png + "shared");
    write(root / "new.png", png + "new");
    fs::create_symlink("walk.png", mod / "walk_sk.png");
    fs::create_symlink(root / "shared.png", mod / "idle.png");
    for (const char* name : {"walk_sk.png", "idle.png"}) {
        const ImportResult result = importAssetFile(mod, asset(name), root / "new.png");
        EXPECT_TRUE(result.imported()) << name << ": " << result.message;
        // symlink_status looks at the name itself, where status would follow the link.
        // writeFileAtomically does the opposite with a link inside its folder: it keeps the link
        // and changes the target.
        EXPECT_FALSE(fs::is_symlink(fs::symlink_status(mod / name))) << name;
        EXPECT_EQ(read(mod / name), png + "new") << name;
    }
    EXPECT_EQ(read(mod / "walk.png"), png + "walk");
    EXPECT_EQ(read(root / "shared.png"), png + "shared");
}

TEST_F(ModFolder, ImportChecksTheSourceByItsFirstBytes) {
    const fs::path mod = root / "mod";
    fs::create_directory(mod);
    write(mod / "hit.png", "kept");
    write(root / "notes.txt", "just text");
    write(root / "short.png", "\x89PN");
    write(root / "sound.ogg", "OggS\x00\x02");
    // The length is given because the text holds zero bytes, which would end a plain literal
    // early: 8 bytes of signature, 4 of chunk length and 4 of IHDR make 16.
    write(root / "image.png", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
    // Its name ends in .png and it exists, so the outcome is WrongType, where absent.png gives
    // SourceMissing.
    fs::create_directory(root / "folder.png");
    const std::string r = root.string();
    struct Case {
        const char* asset;
        const char* source;
        ImportOutcome outcome;
        std::string message;
    } const cases[] = {
        {"hit.png", "notes.txt", ImportOutcome::WrongType, r + "/notes.txt is not a PNG image"},
        {"hit.png", "short.png", ImportOutcome::WrongType, r + "/short.png is not a PNG image"},
        {"hit.png", "sound.ogg", ImportOutcome::WrongType, r + "/sound.ogg is not a PNG image"},
        {"hit.png", "folder.png", ImportOutcome::WrongType, r + "/folder.png is not a PNG image"},
        {"hit.png", "absent.png", ImportOutcome::SourceMissing, r + "/absent.png does not exist"},
        {"hit1.ogg", "image.png", ImportOutcome::WrongType, r + "/image.png is not an Ogg sound"},
        {"hit1.ogg", "absent.ogg", ImportOutcome::SourceMissing, r + "/absent.ogg does not exist"},
    };
    for (const Case& c : cases) {
        const ImportResult result = importAssetFile(mod, asset(c.asset), root / c.source);
        EXPECT_EQ(result.outcome, c.outcome) << c.source;
        EXPECT_EQ(result.message, c.message);
        EXPECT_TRUE(result.refused());
    }
    // The five imports into hit.png above were refused and its old content survives them: a
    // refusal must come before the target is touched.
    EXPECT_EQ(read(mod / "hit.png"), "kept");
    EXPECT_FALSE(fs::exists(mod / "hit1.ogg"));
    // The same two files that were refused under the other kind pass under their own, so the
    // refusals were about the type.
    EXPECT_TRUE(importAssetFile(mod, asset("hit1.ogg"), root / "sound.ogg"));
    EXPECT_TRUE(importAssetFile(mod, asset("hit.png"), root / "image.png"));
}

TEST_F(ModFolder, ChecksMatchNamesExactly) {
    const fs::path mod = root / "mod";
    for (const char* name :
         {"dead.png", "Idle.png", "walk.PNG", "hit1.ogg", "Hit2.ogg", "notes.txt", "preview.png.bak", "menu_ready.ogg"})
        write(mod / name, "x");
    const AssetPresence present = findAssetFiles(mod);
    for (std::size_t i = 0; i < kAssets.size(); ++i) {
        const auto name = kAssets[i].fileName;
        // Three of the eight files match. Idle.png, walk.PNG and Hit2.ogg differ in case,
        // preview.png.bak has a suffix too many and notes.txt is no asset. Going through the whole
        // table also catches a name wrongly reported as present.
        const bool expected = name == "dead.png" || name == "hit1.ogg" || name == "menu_ready.ogg";
        EXPECT_EQ(present[i], expected) << name;
    }
    // A missing folder is no error: it reads as a folder without a single asset.
    EXPECT_EQ(findAssetFiles(root / "gone"), AssetPresence{});
}

}  // namespace
}  // namespace rookvale
