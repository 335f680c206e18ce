#include <gtest/gtest.h>

#include <fstream>
#include <random>

#include "base/assets.h"
#include "editor/validation.h"

using namespace rookvale;
namespace fs = std::filesystem;

namespace {

class TempFolder : public ::testing::Test {
protected:
    fs::path dir;
    void SetUp() override {
        dir = fs::temp_directory_path() / ("rookvale_validation_" + std::to_string(std::random_device{}()));
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    void touch(std::string_view name) { std::ofstream(dir / name) << "x"; }
    void addAllImages() {
        for (std::size_t i = 0; i < kImageAssetCount; ++i) touch(kAssets[i].fileName);
    }
};

TextsToCheck complete() {
    TextsToCheck t;
    t.characterName = "Plume";
    t.descriptions = {"a", "", "", "", ""};
    return t;
}

std::vector<std::string> failingControls(const ValidationResult& r) {
    std::vector<std::string> names;
    for (const CheckResult& c : r.failures()) names.emplace_back(c.control);
    return names;
}

}  // namespace

using EditorValidation = TempFolder;

TEST_F(EditorValidation, EmptyFolderFailsPreviewTextsAndEverySpriteInOrder) {
    TextsToCheck texts;  // empty name and first description
    const ValidationResult r = checkUpload(dir, texts);
    ASSERT_EQ(r.checks.size(), 16u);
    const std::vector<std::string> expected = {"textBox_image_preview",     "textBox_character_description",
                                               "textBox_character_name",    "textBox_image_dead",
                                               "textBox_image_frozen",      "textBox_image_hit",
                                               "textBox_image_idle",        "textBox_image_idle_skull",
                                               "textBox_image_jump",        "textBox_image_jump_ingame",
                                               "textBox_image_menu",        "textBox_image_slide",
                                               "textBox_image_slide_skull", "textBox_image_tournament",
                                               "textBox_image_walk",        "textBox_image_walk_skull"};
    EXPECT_EQ(failingControls(r), expected);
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
    fs::create_directory(dir / "menu.png");
    const ValidationResult r = checkUpload(dir, complete());
    EXPECT_EQ(failingControls(r), std::vector<std::string>{"textBox_image_walk_skull"});
}

TEST_F(EditorValidation, MissingFolderFailsEveryFileCheck) {
    const ValidationResult r = checkUpload(dir / "absent", complete());
    EXPECT_EQ(r.failures().size(), 14u);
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
    EXPECT_EQ(failingControls(r), std::vector<std::string>{"textBox_character_name"});
}
