// The mod folder: creation, asset imports and the asset checks.
#include <gtest/gtest.h>

#include "storage/mod_folder.h"
#include "tests/core/commands_fixture.h"

namespace rookvale {
namespace {

using testing::TempFolderTest;
namespace fs = std::filesystem;

class ModFolder : public TempFolderTest {};

std::size_t asset(std::string_view name) { return *findAssetByFileName(name); }

TEST_F(ModFolder, CreationMakesEveryMissingParentAndKeepsWhatIsThere) {
    const fs::path folder = root / "Rookvale" / "mods" / "temp_123";
    EXPECT_TRUE(createModFolder(folder));
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_TRUE(fs::is_empty(folder));
    write(folder / "idle.png", "png");
    EXPECT_TRUE(createModFolder(folder));
    EXPECT_EQ(read(folder / "idle.png"), "png");

    write(root / "afile", "x");
    EXPECT_FALSE(createModFolder(root / "afile" / "mod"));
}

TEST_F(ModFolder, ImportCopiesUnderTheFixedNameReplacingTheOldFile) {
    const fs::path mod = root / "mod";
    fs::create_directory(mod);
    write(root / "My Sprite.PNG", "new image");
    write(mod / "walk.png", "old image, longer than the new one");
    EXPECT_TRUE(importAssetFile(mod, asset("walk.png"), root / "My Sprite.PNG"));
    EXPECT_EQ(read(mod / "walk.png"), "new image");
    EXPECT_EQ(read(root / "My Sprite.PNG"), "new image");

    write(root / "s.ogg", "sound");
    EXPECT_TRUE(importAssetFile(mod, asset("enter_through_door.ogg"), root / "s.ogg"));
    EXPECT_EQ(read(mod / "enter_through_door.ogg"), "sound");

    // Failures: no source, no mod folder.
    EXPECT_FALSE(importAssetFile(mod, asset("dead.png"), root / "absent.png"));
    EXPECT_FALSE(fs::exists(mod / "dead.png"));
    EXPECT_FALSE(importAssetFile(root / "gone", asset("dead.png"), root / "My Sprite.PNG"));
}

TEST_F(ModFolder, ChecksMatchNamesExactly) {
    const fs::path mod = root / "mod";
    for (const char* name : {"dead.png", "Idle.png", "walk.PNG", "hit1.ogg", "Hit2.ogg", "notes.txt",
                             "preview.png.bak", "menu_ready.ogg"})
        write(mod / name, "x");
    const AssetPresence present = findAssetFiles(mod);
    for (std::size_t i = 0; i < kAssets.size(); ++i) {
        const auto name = kAssets[i].fileName;
        const bool expected = name == "dead.png" || name == "hit1.ogg" || name == "menu_ready.ogg";
        EXPECT_EQ(present[i], expected) << name;
    }
    EXPECT_EQ(findAssetFiles(root / "gone"), AssetPresence{});
}

}  // namespace
}  // namespace rookvale
