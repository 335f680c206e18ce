// rookvale-mods list, upload and delete against a real rookvale-workshop.
#include <gtest/gtest.h>

#include "tests/core/publishing_support.h"

namespace rookvale::testing {
namespace {

class PublishingCli : public PublishingTest {
protected:
    void SetUp() override {
        PublishingTest::SetUp();
        mods = root / "mods";
        fs::create_directories(mods);
    }
    fs::path mods;
};

TEST_F(PublishingCli, UploadCreatesThenUpdatesTheSameItemWithTheChosenVisibility) {
    startService();
    const fs::path folder = makeCompleteMod(mods, "Rook");
    const ModsToolRun first = runModsTool(mods, {"upload", "Rook"});
    EXPECT_EQ(first.exitCode, 0) << first.err;
    EXPECT_EQ(first.out, "Successfully uploaded mod to Steam\n");
    const PublishedFileId_t id = onlyItemId();
    ASSERT_GT(id, 0u);
    EXPECT_EQ(readWorkshopId(folder).id, id);
    EXPECT_EQ(storedItem(id)["visibility"], 2);  // hidden by default

    const ModsToolRun second = runModsTool(mods, {"upload", "Rook", "--visibility", "friends-only"});
    EXPECT_EQ(second.exitCode, 0) << second.err;
    EXPECT_EQ(onlyItemId(), id);
    EXPECT_EQ(storedItem(id)["visibility"], 1);
    EXPECT_EQ(runModsTool(mods, {"upload", "Rook", "--visibility=public"}).exitCode, 0);
    EXPECT_EQ(storedItem(id)["visibility"], 0);
}

TEST_F(PublishingCli, UploadFailuresExitOneWithTheirReason) {
    const fs::path folder = makeCompleteMod(mods, "Rook");
    const ModsToolRun absent = runModsTool(mods, {"upload", "Rook"});
    EXPECT_EQ(absent.exitCode, 1);
    EXPECT_EQ(absent.out, "");
    EXPECT_NE(absent.err.find("Cannot upload, make sure Steam client is running."), std::string::npos);
    EXPECT_FALSE(fs::exists(folder / "steam_metadata.ini"));

    startService({"--fail", "submit=15"});
    const ModsToolRun refused = runModsTool(mods, {"upload", "Rook"});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(refused.out, "Uploading mod to Steam failed\n");
    EXPECT_NE(refused.err.find("Uploading mod to Steam failed: The Workshop item belongs to another Steam account."),
              std::string::npos)
        << refused.err;

    fs::remove(folder / "idle.png");
    const ModsToolRun missing = runModsTool(mods, {"upload", "Rook"});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.err.find("textBox_image_idle: Missing required image"), std::string::npos) << missing.err;
}

TEST_F(PublishingCli, TimeoutBoundsASilentCall) {
    startService({"--silent", "create"});
    makeCompleteMod(mods, "Rook");
    const ModsToolRun run = runModsTool(mods, {"--timeout", "0.5", "upload", "Rook"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "Uploading to Steam failed\n");
    EXPECT_NE(run.err.find("Steam stopped answering (nothing heard for 0.5 s)."), std::string::npos) << run.err;
}

TEST_F(PublishingCli, WrongVisibilityOrTimeoutIsWrongUsage) {
    makeCompleteMod(mods, "Rook");
    for (const auto& args : {std::initializer_list<std::string>{"upload", "Rook", "--visibility", "secret"},
                             std::initializer_list<std::string>{"upload", "Rook", "--visibility"},
                             std::initializer_list<std::string>{"--timeout", "soon", "list"},
                             std::initializer_list<std::string>{"--timeout", "0", "list"},
                             std::initializer_list<std::string>{"--timeout"}}) {
        const ModsToolRun run = runModsTool(mods, args);
        EXPECT_EQ(run.exitCode, 2) << run.err;
    }
}

TEST_F(PublishingCli, ListAddsTheWorkshopListingAndDeleteRemovesTheItem) {
    startService();
    makeCompleteMod(mods, "Rook");
    ASSERT_EQ(runModsTool(mods, {"upload", "Rook"}).exitCode, 0);
    const PublishedFileId_t rookId = onlyItemId();
    // A second item whose folder is gone: a Workshop-only row.
    makeCompleteMod(mods, "Ghost");
    ASSERT_EQ(runModsTool(mods, {"upload", "Ghost"}).exitCode, 0);
    const PublishedFileId_t ghostId = readWorkshopId(mods / "Ghost").id;
    fs::remove_all(mods / "Ghost");

    const ModsToolRun list = runModsTool(mods, {"list"});
    EXPECT_EQ(list.exitCode, 0);
    EXPECT_EQ(list.out, "Rook\tYes\tYes\t\t" + std::to_string(rookId) + "\n" + "Ghost\tYes\tNo\t\t" +
                            std::to_string(ghostId) + "\n");

    const ModsToolRun deleted = runModsTool(mods, {"delete", "Ghost"});
    EXPECT_EQ(deleted.exitCode, 0) << deleted.err;
    EXPECT_TRUE(storedItem(ghostId).is_null());
    EXPECT_FALSE(storedItem(rookId).is_null());
}

TEST_F(PublishingCli, WorkshopNamesThatAreNoModNamesAreNeverOpenedButCanBeDeleted) {
    startService();
    // An item whose metadata is a path: uploaded by hand, then its folder removed.
    const fs::path folder = makeCompleteMod(root / "elsewhere", "x");
    CGameManager upload;
    fillUpload(upload, folder);
    upload.metadata = "../x";
    upload.CreateItem();
    waitFor(upload);
    ASSERT_EQ(upload.statusMessage, "Successfully uploaded mod to Steam");
    const PublishedFileId_t id = onlyItemId();

    const ModsToolRun show = runModsTool(mods, {"show", "../x"});
    EXPECT_EQ(show.exitCode, 1);
    EXPECT_NE(show.err.find("cannot be opened for editing"), std::string::npos) << show.err;
    EXPECT_EQ(runModsTool(mods, {"save", "../x"}).exitCode, 1);
    EXPECT_FALSE(fs::exists(root / "x" / "config.ini"));
    EXPECT_FALSE(fs::exists(mods / "mods.txt"));

    EXPECT_EQ(runModsTool(mods, {"delete", "../x"}).exitCode, 0);
    EXPECT_TRUE(storedItem(id).is_null());
}

}  // namespace
}  // namespace rookvale::testing
