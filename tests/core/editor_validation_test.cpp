/*
 * Runs the upload and export checks on a throwaway folder of dummy files and on texts held in
 * memory. The fixture makes the folder before a test and removes it afterwards; the test fills it,
 * changes a few entries and hands it to checkUpload with a set of texts. The result is then
 * reduced to the names of its failing fields, so that one comparison covers both which checks
 * failed and in what order. The text-only tests call checkExport and need no folder.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <random>

#include "base/assets.h"
#include "editor/validation.h"
#include "storage/mod_folder.h"

using namespace rookvale;
namespace fs = std::filesystem;

namespace {

class TempFolder : public ::testing::Test {
protected:
    fs::path dir;
    void SetUp() override {
        // The random number keeps runs side by side apart: create_directories accepts a folder
        // that already exists, so a shared name would let one run's files count in another.
        dir = fs::temp_directory_path() / ("rookvale_validation_" + std::to_string(std::random_device{}()));
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    // One byte is enough, since these checks go by the name and not by image content. The unnamed
    // stream closes at the end of the statement, so the file is complete before the next step.
    void touch(std::string_view name) { std::ofstream(dir / name) << "x"; }
    void addAllImages() {
        // Relies on the images coming first in kAssets; entries from kImageAssetCount on are not
        // made.
        for (std::size_t i = 0; i < kImageAssetCount; ++i) touch(kAssets[i].fileName);
    }
};

TextsToCheck complete() {
    TextsToCheck t;
    t.characterName = "Plume";
    // Only the first of the five slots has text. That passes because descriptionCount, left at its
    // default, covers just that slot; a test that raises it to 2 gets a failure for the second.
    t.descriptions = {"a", "", "", "", ""};
    return t;
}

// The failing checks' fields: an asset by its file name.
std::vector<std::string> failingFields(const ValidationResult& r) {
    std::vector<std::string> names;
    for (const CheckResult& c : r.failures()) {
        switch (c.field) {
            case Field::Asset: names.emplace_back(kAssets[c.asset].fileName); break;
            case Field::Descriptions: names.emplace_back("descriptions"); break;
            case Field::CharacterName: names.emplace_back("name"); break;
            // A field outside the three cases shows up as a mismatch instead of dropping out of
            // the list.
            default: names.emplace_back("?"); break;
        }
    }
    return names;
}

}  // namespace

using EditorValidation = TempFolder;

TEST_F(EditorValidation, EmptyFolderFailsPreviewTextsAndEverySpriteInOrder) {
    TextsToCheck texts;  // empty name and first description
    const ValidationResult r = checkUpload(dir, texts);
    // 14 images and 2 texts: the preview, the two texts, then 13 sprites.
    ASSERT_EQ(r.checks.size(), 16u);
    const std::vector<std::string> expected = {"preview.png",  "descriptions",    "name",     "dead.png",
                                               "frozen.png",   "hit.png",         "idle.png", "idle_sk.png",
                                               "jump.png",     "jump_ingame.png", "menu.png", "slide.png",
                                               "slide_sk.png", "tournament.png",  "walk.png", "walk_sk.png"};
    EXPECT_EQ(failingFields(r), expected);
    EXPECT_EQ(r.checks[0].message, "Missing required image");
    EXPECT_EQ(r.checks[1].message, "At least 1 symbol required");
    EXPECT_EQ(r.checks[2].message, "At least 1 symbol required");
    EXPECT_EQ(r.firstEmptyDescription, 0);
    EXPECT_TRUE(r.hasErrors());
}

TEST_F(EditorValidation, CompleteFolderPassesAndSoundsAreNotRequired) {
    addAllImages();
    const ValidationResult r = checkUpload(dir, complete());
    EXPECT_FALSE(r.hasErrors());
    EXPECT_FALSE(r.firstEmptyDescription.has_value());
}

TEST_F(EditorValidation, FileNamesMatchExactlyAndFoldersCount) {
    addAllImages();
    fs::remove(dir / "walk_sk.png");
    touch("Walk_sk.png");
    fs::remove(dir / "menu.png");
    // A folder named menu.png passes as present, while Walk_sk.png does not stand in for
    // walk_sk.png.
    fs::create_directory(dir / "menu.png");
    const ValidationResult r = checkUpload(dir, complete());
    EXPECT_EQ(failingFields(r), std::vector<std::string>{"walk_sk.png"});
}

TEST_F(EditorValidation, ASpriteThatIsALinkIsMissingForTheUpload) {
    // The Workshop item's content (as an export) leaves links out: an upload
    // would go without that sprite, so the check says it is missing.
    addAllImages();
    fs::remove(dir / "walk_sk.png");
    fs::create_symlink("walk.png", dir / "walk_sk.png");
    fs::remove(dir / "idle.png");
    // One link is relative and one absolute, and both lead to a file that exists, so being a link
    // is the sole reason for the failure.
    fs::create_symlink(dir / "walk.png", dir / "idle.png");
    const ValidationResult r = checkUpload(dir, complete());
    EXPECT_EQ(failingFields(r), (std::vector<std::string>{"idle.png", "walk_sk.png"}));
    EXPECT_TRUE(findAssetFiles(dir)[*findAssetByFileName("walk_sk.png")]);  // still shown as there
}

TEST_F(EditorValidation, MissingFolderFailsEveryFileCheck) {
    const ValidationResult r = checkUpload(dir / "absent", complete());
    EXPECT_EQ(r.failures().size(), 14u);
}

// The details of the box "Missing required fields": each missing field
// and the page it is on, in the checks' order.
TEST_F(EditorValidation, MissingFieldsDetailsNameEachFieldAndItsPage) {
    addAllImages();
    std::filesystem::remove(dir / "preview.png");
    std::filesystem::remove(dir / "walk_sk.png");
    TextsToCheck texts = complete();
    texts.descriptionCount = 2;  // the second is empty
    texts.characterName.clear();
    // The text counts descriptions from 1, so index 1 is reported as description 2.
    EXPECT_EQ(missingFieldsDetails(checkUpload(dir, texts)),
              "Steam page: the preview image (preview.png) is missing\n"
              "Configuration page: description 2 is empty\n"
              "Configuration page: the character name is empty\n"
              "Sprites page: the Walk (Skull keeper) sprite (walk_sk.png) is missing");
    addAllImages();
    EXPECT_EQ(missingFieldsDetails(checkUpload(dir, complete())), "");
    EXPECT_EQ(fieldPage(Field::Asset, *findAssetByFileName("die.ogg")), AssetPage::Sounds);
    EXPECT_EQ(fieldPage(Field::ChangeNotes), AssetPage::Steam);
}

TEST(EditorTextChecks, FirstEmptyListedDescriptionIsFoundAndLaterOnesIgnored) {
    struct Case {
        std::array<std::string, 5> slots;
        int count;
        std::optional<int> first;
    };
    const Case cases[] = {
        {{"a", "", "c", "", ""}, 3, 1},
        {{"a", "b", "", "", ""}, 2, std::nullopt},  // slots above the count are never tested
        {{"", "", "", "", ""}, 1, 0},
        {{" ", "x", "y", "z", ""}, 5, 4},  // a single blank counts as text
    };
    for (const Case& c : cases) {
        TextsToCheck t;
        t.characterName = "n";
        t.descriptions = c.slots;
        t.descriptionCount = c.count;
        EXPECT_EQ(firstEmptyDescription(t), c.first);
        // The name is filled in, so an error here can come from the descriptions alone.
        EXPECT_EQ(checkExport(t).hasErrors(), c.first.has_value());
    }
}

TEST(EditorTextChecks, ExportChecksOnlyDescriptionsAndName) {
    TextsToCheck t = complete();
    t.characterName = " ";
    ValidationResult r = checkExport(t);
    ASSERT_EQ(r.checks.size(), 2u);
    EXPECT_FALSE(r.hasErrors());
    t.characterName.clear();
    r = checkExport(t);
    EXPECT_EQ(failingFields(r), std::vector<std::string>{"name"});
}
