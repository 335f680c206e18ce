// rookvale-mods list, upload and delete against a real rookvale-workshop.
#include <gtest/gtest.h>

#include "app/use_cases.h"
#include "tests/core/publishing_support.h"

namespace rookvale::testing {
namespace {

// Runs the rookvale-mods tool on a scratch mods folder and checks the exit code, the two output
// streams, the files and the Workshop service's store. A typical test starts the service, fills a
// mod folder with makeCompleteMod, runs the tool and compares the result with storedItem or store.
// What one run leaves in the folder and the store is what the next run finds, so the steps inside
// a test depend on their order. Tests that need the Steam library pick it with useBackEnd before
// startService; tests of an absent Steam do not start the service. The exit code is 0 for success,
// 1 for a refusal or failure and 2 for wrong usage.
class PublishingCli : public PublishingTest {
protected:
    void SetUp() override {
        // GoogleTest does not chain SetUp overrides: without this call the inherited set-up would
        // be skipped.
        PublishingTest::SetUp();
        mods = root / "mods";
        fs::create_directories(mods);
    }
    // A folder below root, not root itself, so that tests can put things beside it and notice a
    // name such as "../x" escaping from it.
    fs::path mods;
};

// Four uploads of one folder, after which the stored visibility reads 2, 1, 0 and 0 in turn:
// hidden, friends-only, public, and public again because nothing was chosen.
TEST_F(PublishingCli, UploadCreatesThenUpdatesTheSameItemWithTheChosenVisibility) {
    startService();
    const fs::path folder = makeCompleteMod(mods, "Rook");
    const ModsToolRun first = runModsTool(mods, {"upload", "Rook"});
    EXPECT_EQ(first.exitCode, 0) << first.err;
    EXPECT_EQ(first.out, "Successfully uploaded mod to Steam\n");
    const PublishedFileId_t id = onlyItemId();
    // onlyItemId gives 0 for an empty store and also for two items, so this proves that exactly
    // one was created.
    ASSERT_GT(id, 0u);
    // The ID written into the folder is what lets the next upload find its item again.
    EXPECT_EQ(readWorkshopId(folder).id, id);
    EXPECT_EQ(storedItem(id)["visibility"], 2);  // hidden by default

    const ModsToolRun second = runModsTool(mods, {"upload", "Rook", "--visibility", "friends-only"});
    EXPECT_EQ(second.exitCode, 0) << second.err;
    // A second item would turn this into 0, so equality means the item was updated.
    EXPECT_EQ(onlyItemId(), id);
    EXPECT_EQ(storedItem(id)["visibility"], 1);
    // The option also takes its value joined by "=", not only as the following argument.
    EXPECT_EQ(runModsTool(mods, {"upload", "Rook", "--visibility=public"}).exitCode, 0);
    EXPECT_EQ(storedItem(id)["visibility"], 0);
    // A plain re-upload keeps the public item public.
    EXPECT_EQ(runModsTool(mods, {"upload", "Rook"}).exitCode, 0);
    EXPECT_EQ(storedItem(id)["visibility"], 0);
    // Each of the four submissions adds one entry to the item's notes, even when its text is
    // empty.
    EXPECT_EQ(storedItem(id)["change_notes"].size(), 4u);
}

// The tool has only the file's "Kraków ?" to go by, yet it must send the Workshop's "Kraków ł".
TEST_F(PublishingCli, UploadOverSteamKeepsTheWorkshopsTextsThatTheFilesHoldNarrowed) {
    useBackEnd(BackEnd::Steam021);
    startService();
    const fs::path folder = makeCompleteMod(mods, "Rook");
    // The first upload, from the editor, sent a title Windows-1252 cannot hold.
    app::EditedMod mod{mods, "Rook", std::nullopt};
    ModSettings settings = loadModSettings(folder).settings;
    settings.title = "Kraków ł";
    QuietFrontEnd quiet;
    // Goes through the use case and not the tool: the tool takes its texts from the files, which
    // cannot hold this title.
    ASSERT_TRUE(app::uploadMod(steam(), mod, settings, {0, /*modEdit=*/false, 0}, quiet).ok());
    // "ó" exists in Windows-1252 and survives; "ł" does not and becomes "?".
    ASSERT_EQ(loadModSettings(folder).settings.title, "Kraków ?");
    fs::remove(steamLog());

    const ModsToolRun run = runModsTool(mods, {"upload", "Rook"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const std::string log = read(steamLog());
    EXPECT_NE(log.find("SetItemTitle("), std::string::npos) << log;
    // The closing quote and bracket are part of the pattern, so a title with more text after it
    // would not match.
    EXPECT_NE(log.find(", \"Kraków ł\")"), std::string::npos) << log;
    // The first upload's log was removed, so this search covers just the tool's own calls.
    EXPECT_EQ(log.find("Kraków ?"), std::string::npos) << log;
}

// An unreadable ID must stop the upload: taken as 0, it would lead to a second item for the same
// mod.
TEST_F(PublishingCli, AFailedSaveIsNeverFollowedByAnUpload) {
    startService();
    const fs::path folder = makeCompleteMod(mods, "Rook");
    // The mod needs an item first; only then can a lost ID show up as a duplicate.
    ASSERT_EQ(runModsTool(mods, {"upload", "Rook"}).exitCode, 0);
    // The whole list is kept, notes included, so the comparison at the end rules out a new item as
    // well as an update of the old one.
    const nlohmann::json before = store()["items"];
    // steam_metadata.ini cannot be read: its ID would be taken as 0.
    fs::remove(folder / "steam_metadata.ini");
    // A directory in the file's place cannot be read as a file, even by a user whom permission
    // bits would not stop.
    fs::create_directory(folder / "steam_metadata.ini");
    const ModsToolRun run = runModsTool(mods, {"upload", "Rook"});
    EXPECT_EQ(run.exitCode, 1);
    // Nothing on standard output: the run ends before there is any upload status to print.
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("steam_metadata.ini"), std::string::npos) << run.err;
    EXPECT_EQ(store()["items"], before);
}

// The item is created, but its ID cannot be stored. The tool reports failure and prints the ID, as
// the folder has no record of it.
TEST_F(PublishingCli, UploadFailsAndPrintsTheIdWhenTheNewItemsIdCannotBeWritten) {
    useBackEnd(BackEnd::Steam021);
    startService();
    const fs::path folder = makeCompleteMod(mods, "Rook");
    ::setenv("ROOKVALE_FAKE_STEAM_BLOCK_AFTER_CREATE", (folder / "steam_metadata.ini").c_str(), 1);
    const ModsToolRun run = runModsTool(mods, {"upload", "Rook"});
    // Taken from the store, because steam_metadata.ini is blocked and cannot tell it.
    const PublishedFileId_t id = onlyItemId();
    ASSERT_GT(id, 0u);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "Uploaded mod to Steam, but its Workshop item ID was not saved\nWorkshop item ID: " +
                           std::to_string(id) + "\n");
    EXPECT_NE(run.err.find("could not be written into " + (folder / "steam_metadata.ini").string()), std::string::npos)
        << run.err;
}

// A refused setter ends the upload after the item was created but before anything is submitted.
TEST_F(PublishingCli, UploadFailsNamingTheFieldWhenSteamRefusesASetter) {
    useBackEnd(BackEnd::Steam021);
    startService();
    makeCompleteMod(mods, "Rook");
    ::setenv("ROOKVALE_FAKE_STEAM_REFUSE", "SetItemPreview", 1);
    const ModsToolRun run = runModsTool(mods, {"upload", "Rook"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "Uploading mod to Steam failed\n");
    EXPECT_NE(run.err.find("Steam refused the item's preview image (preview.png)"), std::string::npos) << run.err;
    // The item stays in the store, and "ready" is false because no submission reached it.
    EXPECT_EQ(storedItem(onlyItemId())["ready"], false);
}

// The tool does not replace a vanished item by itself: it refuses, names the command to use, and
// creates a new item only when given --as-new.
TEST_F(PublishingCli, AModWhoseItemIsGoneIsPublishedAnewOnlyWithAsNew) {
    startService();
    const fs::path folder = makeCompleteMod(mods, "Rook");
    ASSERT_EQ(runModsTool(mods, {"upload", "Rook"}).exitCode, 0);
    const PublishedFileId_t old = onlyItemId();
    // Deleted behind the tool's back, so steam_metadata.ini still holds the old ID.
    ASSERT_EQ(deleteItem(old), k_EResultOK);

    const ModsToolRun plain = runModsTool(mods, {"upload", "Rook"});
    EXPECT_EQ(plain.exitCode, 1);
    EXPECT_NE(plain.err.find("no longer exists"), std::string::npos) << plain.err;
    // The message holds the complete command with the mod's name, ready to be typed.
    EXPECT_NE(plain.err.find("rookvale-mods upload Rook --as-new"), std::string::npos) << plain.err;
    EXPECT_TRUE(store()["items"].empty());

    const ModsToolRun asNew = runModsTool(mods, {"upload", "Rook", "--as-new"});
    EXPECT_EQ(asNew.exitCode, 0) << asNew.err;
    const PublishedFileId_t now = onlyItemId();
    // Also fails on 0, so it proves both a single item and an ID later than the deleted one.
    EXPECT_GT(now, old);
    // The new ID has replaced the old one in the folder; with the old one kept, the next upload
    // would be refused again.
    EXPECT_EQ(readWorkshopId(folder).id, now);
}

// A pending agreement is no failure: the upload still exits with 0 and only adds a notice.
TEST_F(PublishingCli, TheLegalAgreementsAddressGoesToStandardError) {
    startService({"--legal-agreement"});
    makeCompleteMod(mods, "Rook");
    const ModsToolRun run = runModsTool(mods, {"upload", "Rook"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find("https://steamcommunity.com/sharedfiles/workshoplegalagreement"), std::string::npos)
        << run.err;
}

// With its folder gone, the mod exists only as a Workshop row. show reads that row without
// touching the disk, while import and set first create the folder from it.
TEST_F(PublishingCli, AWorkshopOnlyRowIsShownAndAdoptedWithTheWorkshopsTexts) {
    startService();
    makeCompleteMod(mods, "Ghost");
    // Long enough that a description cut at 255 bytes would be noticed below.
    const std::string description(300, 'd');
    // The quotes in the title have to survive the INI file, the upload and the later adoption.
    ASSERT_EQ(runModsTool(mods, {"set", "Ghost", "title=The \"Great\" Hero", "description=" + description}).exitCode,
              0);
    ASSERT_EQ(runModsTool(mods, {"upload", "Ghost", "--visibility", "public"}).exitCode, 0);
    const PublishedFileId_t id = onlyItemId();
    EXPECT_EQ(storedItem(id)["title"], "The \"Great\" Hero");
    fs::remove_all(mods / "Ghost");
    // Emptied so that the "Ghost" looked for after the import can only have been added by it.
    write(mods / "mods.txt", "");

    // show, by name and by "#ID": the row's ID and the Workshop's texts.
    for (const std::string name : {std::string("Ghost"), "#" + std::to_string(id)}) {
        const ModsToolRun show = runModsTool(mods, {"show", name, "--json"});
        ASSERT_EQ(show.exitCode, 0) << show.err;
        const nlohmann::json shown = nlohmann::json::parse(show.out);
        // The JSON holds the ID as text, hence the conversion.
        EXPECT_EQ(shown["id"], std::to_string(id));
        EXPECT_EQ(shown["title"], "The \"Great\" Hero");
        EXPECT_EQ(shown["description"], description);
    }
    EXPECT_FALSE(fs::exists(mods / "Ghost"));  // show writes nothing

    // import adopts the row as the editor does: the folder keeps the item.
    const fs::path idle = root / "idle.png";
    // The eight-byte PNG signature and 24 filler bytes, 32 in all: it begins like a PNG but holds
    // no picture, so the import cannot depend on decoding one.
    const std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + std::string(24, 'i');
    write(idle, png);
    const ModsToolRun imported = runModsTool(mods, {"import", "Ghost", "idle.png", idle.string()});
    ASSERT_EQ(imported.exitCode, 0) << imported.err;
    EXPECT_EQ(read(mods / "Ghost" / "idle.png"), png);
    // With the ID in the new folder the next upload can update this item and need not create
    // another.
    EXPECT_EQ(readWorkshopId(mods / "Ghost").id, id);
    EXPECT_EQ(readSteamMetadataText(mods / "Ghost" / "steam_metadata.ini", "steamData", "title"), "The \"Great\" Hero");
    EXPECT_NE(read(mods / "mods.txt").find("Ghost"), std::string::npos);

    // set does the same for a row whose folder is gone again.
    fs::remove_all(mods / "Ghost");
    ASSERT_EQ(runModsTool(mods, {"set", "Ghost", "des_name_en=Ghost knight"}).exitCode, 0);
    EXPECT_EQ(readWorkshopId(mods / "Ghost").id, id);
    // The command set only des_name_en, so this text can only have come from the Workshop.
    EXPECT_EQ(readSteamMetadataText(mods / "Ghost" / "steam_metadata.ini", "steamData", "description"), description);
    EXPECT_NE(read(mods / "Ghost" / "config.ini").find("Ghost knight"), std::string::npos);
}

// A mod with a Workshop item is not deleted by halves unasked: without Steam the command refuses
// until --local-only is given.
TEST_F(PublishingCli, DeletingAnItemWhileSteamIsAwayTakesLocalOnly) {
    const fs::path folder = makeCompleteMod(mods, "Rook");
    // Written by hand, since no service runs here that could give the mod an ID.
    write(folder / "steam_metadata.ini", steamMetadataBytes(1234567890, ModSettings{}));
    write(mods / "mods.txt", "Rook\r\n");
    const ModsToolRun refused = runModsTool(mods, {"delete", "Rook"});
    EXPECT_EQ(refused.exitCode, 1);
    // Compared whole: the refusal has to name the item that would stay and the option that allows
    // it.
    EXPECT_EQ(refused.err,
              "Steam is not running: only the local copy will be deleted, and the Workshop item 1234567890 will "
              "stay.\nUse --local-only to delete only the local copy.\n");
    EXPECT_TRUE(fs::exists(folder / "config.ini"));  // nothing deleted
    EXPECT_EQ(read(mods / "mods.txt"), "Rook\r\n");

    const ModsToolRun localOnly = runModsTool(mods, {"delete", "Rook", "--local-only"});
    EXPECT_EQ(localOnly.exitCode, 0) << localOnly.err;
    EXPECT_EQ(localOnly.err,
              "The mod folder was deleted.\nThe Workshop item 1234567890 was kept, as chosen: Steam is "
              "not running.\n");
    EXPECT_FALSE(fs::exists(folder));
    // The file itself remains, empty, once its only line is taken out.
    EXPECT_EQ(read(mods / "mods.txt"), "");
}

// The two halves of a deletion can end differently. The exit code is 1 for the folder, while the
// text still says that the item is gone for good.
TEST_F(PublishingCli, ADeleteBlockedByADotFileSaysTheItemIsGone) {
    startService();
    const fs::path folder = makeCompleteMod(mods, "Rook");
    ASSERT_EQ(runModsTool(mods, {"upload", "Rook"}).exitCode, 0);
    const PublishedFileId_t id = onlyItemId();
    // A file that is not the mod's is left alone, which keeps the folder from being removed.
    write(folder / ".keep", "k");
    write(mods / "mods.txt", "Rook\r\n");
    const ModsToolRun run = runModsTool(mods, {"delete", "Rook"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "The mod folder was not deleted: Directory not empty.\nThe Workshop item " + std::to_string(id) +
                           " was deleted: it is gone from the Workshop for every subscriber.\n");
    EXPECT_EQ(read(folder / ".keep"), "k");
    // The line stays because the folder does.
    EXPECT_EQ(read(mods / "mods.txt"), "Rook\r\n");
    EXPECT_TRUE(store()["items"].empty());
}

TEST_F(PublishingCli, ListSaysWhenSteamIsAwayAndWhatToDo) {
    makeCompleteMod(mods, "Rook");
    const ModsToolRun run = runModsTool(mods, {"list"});
    EXPECT_EQ(run.exitCode, 0);
    // Tab-separated cells: name, on Steam, local copy, error, item ID. The error is empty, hence
    // two tabs in a row, and 0 means no item.
    EXPECT_EQ(run.out, "Rook\tNo\tYes\t\t0\n");
    // The reason Steam cannot be used, then that "On Steam" is not known.
    EXPECT_EQ(run.err.rfind("Steam is not answering: ", 0), 0u) << run.err;
    EXPECT_NE(run.err.find("local Workshop service does not answer"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("the \"On Steam\" cells say \"No\" only for want of an answer"), std::string::npos)
        << run.err;
}

// Steam is there but refuses the query. The local rows are still printed and the exit code stays
// 0; only standard error tells the difference.
TEST_F(PublishingCli, AFailedListingIsSaidOnStandardError) {
    // Result 15 is "access denied", which for a query is worded as not being allowed.
    startService({"--fail", "query=15"});
    makeCompleteMod(mods, "Rook");
    const ModsToolRun run = runModsTool(mods, {"list"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, "Rook\tNo\tYes\t\t0\n");
    EXPECT_NE(run.err.find("Workshop items could not be loaded: Steam did not allow the query of your Workshop items."),
              std::string::npos)
        << run.err;
}

// Three failures met in turn on one folder: no Steam, a refused submission and a missing sprite.
TEST_F(PublishingCli, UploadFailuresExitOneWithTheirReason) {
    const fs::path folder = makeCompleteMod(mods, "Rook");
    const ModsToolRun absent = runModsTool(mods, {"upload", "Rook"});
    EXPECT_EQ(absent.exitCode, 1);
    EXPECT_EQ(absent.out, "");
    EXPECT_NE(absent.err.find("Cannot upload, make sure Steam client is running."), std::string::npos);
    // Steam is looked for before anything is saved, so the failed run leaves no metadata file.
    EXPECT_FALSE(fs::exists(folder / "steam_metadata.ini"));

    startService({"--fail", "submit=15"});
    const ModsToolRun refused = runModsTool(mods, {"upload", "Rook"});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(refused.out, "Uploading mod to Steam failed\n");
    EXPECT_NE(refused.err.find("Uploading mod to Steam failed: The Workshop item belongs to another Steam account."),
              std::string::npos)
        << refused.err;

    // The service still runs and refuses submissions, so the different reason below shows that the
    // files are checked before anything is submitted.
    fs::remove(folder / "idle.png");
    const ModsToolRun missing = runModsTool(mods, {"upload", "Rook"});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.err.find("the Idle sprite (idle.png) is missing\n"), std::string::npos) << missing.err;
}

TEST_F(PublishingCli, TimeoutBoundsASilentCall) {
    startService({"--silent", "create"});
    makeCompleteMod(mods, "Rook");
    // The creation is not answered at all, so the run can only end through the 0.5 s limit.
    const ModsToolRun run = runModsTool(mods, {"--timeout", "0.5", "upload", "Rook"});
    EXPECT_EQ(run.exitCode, 1);
    // The words differ from those after a refused submission ("Uploading mod to Steam failed"):
    // here the creation itself was lost.
    EXPECT_EQ(run.out, "Uploading to Steam failed\n");
    EXPECT_NE(run.err.find("Steam stopped answering (nothing heard for 0.5 s)."), std::string::npos) << run.err;
}

TEST_F(PublishingCli, WrongVisibilityOrTimeoutIsWrongUsage) {
    makeCompleteMod(mods, "Rook");
    // The element type is spelled out because auto cannot deduce one from nested braces. The cases
    // are an unknown word, a missing value, a non-number, zero and an option at the very end.
    for (const auto& args : {std::initializer_list<std::string>{"upload", "Rook", "--visibility", "secret"},
                             std::initializer_list<std::string>{"upload", "Rook", "--visibility"},
                             std::initializer_list<std::string>{"--timeout", "soon", "list"},
                             std::initializer_list<std::string>{"--timeout", "0", "list"},
                             std::initializer_list<std::string>{"--timeout"}}) {
        const ModsToolRun run = runModsTool(mods, args);
        // Code 2 and not 1, although no service runs: the arguments are judged before Steam
        // matters.
        EXPECT_EQ(run.exitCode, 2) << run.err;
    }
}

TEST_F(PublishingCli, ListAddsTheWorkshopListingAndDeleteRemovesTheItem) {
    startService();
    makeCompleteMod(mods, "Rook");
    ASSERT_EQ(runModsTool(mods, {"upload", "Rook"}).exitCode, 0);
    // Read now, while this is the only item: after the next upload onlyItemId would give 0, which
    // is why Ghost's ID comes from its folder.
    const PublishedFileId_t rookId = onlyItemId();
    // A second item whose folder is gone: a Workshop-only row.
    makeCompleteMod(mods, "Ghost");
    ASSERT_EQ(runModsTool(mods, {"upload", "Ghost"}).exitCode, 0);
    const PublishedFileId_t ghostId = readWorkshopId(mods / "Ghost").id;
    fs::remove_all(mods / "Ghost");

    const ModsToolRun list = runModsTool(mods, {"list"});
    EXPECT_EQ(list.exitCode, 0);
    // The local row comes first and the Workshop-only row after it, with "No" for its local copy.
    EXPECT_EQ(list.out, "Rook\tYes\tYes\t\t" + std::to_string(rookId) + "\n" + "Ghost\tYes\tNo\t\t" +
                            std::to_string(ghostId) + "\n");

    const ModsToolRun deleted = runModsTool(mods, {"delete", "Ghost"});
    EXPECT_EQ(deleted.exitCode, 0) << deleted.err;
    // storedItem gives null for an item that is not in the store.
    EXPECT_TRUE(storedItem(ghostId).is_null());
    EXPECT_FALSE(storedItem(rookId).is_null());
}

TEST_F(PublishingCli, WorkshopNamesThatAreNoModNamesAreNeverOpenedButCanBeDeleted) {
    startService();
    // An item whose metadata is a path: uploaded by hand, then its folder removed.
    const fs::path folder = makeCompleteMod(root / "elsewhere", "x");
    CGameManager upload(steam());
    fillUpload(upload, folder);
    // Has to follow fillUpload, which sets the metadata to the folder's name, and precede
    // CreateItem.
    upload.metadata = "../x";
    upload.CreateItem();
    waitFor(upload);
    ASSERT_EQ(upload.statusMessage, "Successfully uploaded mod to Steam");
    const PublishedFileId_t id = onlyItemId();

    const ModsToolRun show = runModsTool(mods, {"show", "../x"});
    EXPECT_EQ(show.exitCode, 1);
    EXPECT_NE(show.err.find("cannot be opened for editing"), std::string::npos) << show.err;
    // The refusal names the command that still reaches the row.
    EXPECT_NE(show.err.find("\"rookvale-mods delete #" + std::to_string(id) + "\" can still remove it"),
              std::string::npos)
        << show.err;
    EXPECT_EQ(runModsTool(mods, {"save", "../x"}).exitCode, 1);
    // The place that "../x" means when taken from the mods folder.
    EXPECT_FALSE(fs::exists(root / "x" / "config.ini"));
    EXPECT_FALSE(fs::exists(mods / "mods.txt"));

    // The name serves here only to find the row; it is not used as a path.
    EXPECT_EQ(runModsTool(mods, {"delete", "../x"}).exitCode, 0);
    EXPECT_TRUE(storedItem(id).is_null());
}

// A Workshop-only row whose name a local mod took since: no command on '#Y'
// reads or writes the local mod, and the item comes home under a free name.
TEST_F(PublishingCli, AWorkshopOnlyRowWhoseNameIsTakenActsOnItsOwnItemOrNotAtAll) {
    startService();
    // Two rounds: the local Dup holds no item, then an item of its own. The refusal is the same,
    // its reason is worded differently.
    for (const bool localHasItem : {false, true}) {
        // Only the folder starts afresh. The store keeps the first round's items, some also named
        // Dup, so the commands address their row by ID.
        fs::remove_all(mods);
        fs::create_directories(mods);
        makeCompleteMod(mods, "Dup");
        ASSERT_EQ(runModsTool(mods, {"set", "Dup", "title=Published"}).exitCode, 0);
        ASSERT_EQ(runModsTool(mods, {"upload", "Dup"}).exitCode, 0);
        // Must be read before the folder goes: afterwards several items may share the name.
        const PublishedFileId_t y = readWorkshopId(mods / "Dup").id;
        fs::remove_all(mods / "Dup");
        makeCompleteMod(mods, "Dup");
        if (localHasItem) ASSERT_EQ(runModsTool(mods, {"upload", "Dup"}).exitCode, 0);
        const PublishedFileId_t x = readWorkshopId(mods / "Dup").id;
        const std::string config = read(mods / "Dup" / "config.ini");
        const std::string metadata = localHasItem ? read(mods / "Dup" / "steam_metadata.ini") : "";
        const std::string listed = read(mods / "mods.txt");
        const nlohmann::json items = store()["items"];
        // The "#ID" form picks one item where the name alone would mean the local mod.
        const std::string row = "#" + std::to_string(y);
        const std::string why = localHasItem ? "The local mod Dup holds another Workshop item (" + std::to_string(x) +
                                                   "); this row is the Workshop item " + std::to_string(y) + ".\n"
                                             : "The local mod Dup holds no Workshop item; this row is the Workshop "
                                               "item " +
                                                   std::to_string(y) + ".\n";

        const fs::path idle = root / "idle.png";
        // A usable image, and an existing export folder below, so that the refusals can only be
        // due to the row.
        write(idle, std::string("\x89PNG\r\n\x1a\n", 8) + std::string(24, 'i'));
        fs::create_directories(root / "out");
        for (const auto& args : {std::vector<std::string>{"upload", row},
                                 {"save", row},
                                 {"set", row, "hp=7"},
                                 {"import", row, "idle.png", idle.string()},
                                 {"check", row},
                                 {"rename", row, "Renamed"},
                                 {"export", row, (root / "out").string()}}) {
            const ModsToolRun run = runModsTool(mods, args);
            EXPECT_EQ(run.exitCode, 1) << args[0];
            // The whole of standard error is compared, so the seven commands share one refusal and
            // print nothing besides.
            EXPECT_EQ(run.err,
                      why + "To download it under a free name: rookvale-mods download '" + row + "' --as Dup_2\n")
                << args[0];
        }
        EXPECT_FALSE(fs::exists(mods / "Renamed"));
        EXPECT_FALSE(fs::exists(root / "out" / "Dup"));
        EXPECT_EQ(read(mods / "Dup" / "config.ini"), config);
        if (localHasItem) EXPECT_EQ(read(mods / "Dup" / "steam_metadata.ini"), metadata);
        // No metadata file may appear in a mod that had none, nor vanish from one that had it.
        EXPECT_EQ(fs::exists(mods / "Dup" / "steam_metadata.ini"), localHasItem);
        EXPECT_EQ(read(mods / "mods.txt"), listed);
        EXPECT_EQ(store()["items"], items);

        // show gives the Workshop's row, none of the local mod's files.
        const ModsToolRun show = runModsTool(mods, {"show", row, "--json"});
        ASSERT_EQ(show.exitCode, 0) << show.err;
        const nlohmann::json shown = nlohmann::json::parse(show.out);
        EXPECT_EQ(shown["id"], std::to_string(y));
        // The local mod's title is "Dup title", so "Published" can only come from the Workshop.
        EXPECT_EQ(shown["title"], "Published");
        EXPECT_EQ(shown["des_name_en"], "");
        // The local Dup does have a preview.png; false shows that its folder was not looked at.
        EXPECT_EQ(shown["assets"]["preview.png"], false);

        // The item comes home under a free name, never over the local mod.
        const ModsToolRun taken = runModsTool(mods, {"download", row});
        EXPECT_EQ(taken.exitCode, 1);
        EXPECT_NE(taken.err.find("--as Dup_2"), std::string::npos) << taken.err;
        // A name that is no mod name is wrong usage, hence 2 and not 1.
        EXPECT_EQ(runModsTool(mods, {"download", row, "--as", "../x"}).exitCode, 2);
        const ModsToolRun home = runModsTool(mods, {"download", row, "--as", "Dup_2"});
        ASSERT_EQ(home.exitCode, 0) << home.err;
        EXPECT_EQ(home.out, (mods / "Dup_2").string() + "\n");
        EXPECT_EQ(readWorkshopId(mods / "Dup_2").id, y);
        EXPECT_EQ(read(mods / "Dup" / "config.ini"), config);
    }
}

// A command refused on a Workshop-only row leaves no folder and no mods.txt line.
TEST_F(PublishingCli, ARefusedCommandOnAWorkshopOnlyRowLeavesNothing) {
    // Both commands fail for want of a file: upload finds no sprites, import no source image. An
    // adoption begun for them must not be left behind.
    startService();
    makeCompleteMod(mods, "Ghost");
    ASSERT_EQ(runModsTool(mods, {"upload", "Ghost"}).exitCode, 0);
    const std::string row = "#" + std::to_string(onlyItemId());
    fs::remove_all(mods / "Ghost");
    write(mods / "mods.txt", "");
    for (const auto& args :
         {std::vector<std::string>{"upload", row}, {"import", row, "idle.png", (root / "nonexistent.png").string()}}) {
        const ModsToolRun run = runModsTool(mods, args);
        EXPECT_EQ(run.exitCode, 1) << args[0];
        EXPECT_FALSE(fs::exists(mods / "Ghost")) << args[0];
        EXPECT_EQ(read(mods / "mods.txt"), "") << args[0];
    }
}

// The notes that went with an upload are emptied, so they are sent once.
TEST_F(PublishingCli, ChangeNotesAreSentOnceAndEmptied) {
    startService();
    const fs::path folder = makeCompleteMod(mods, "Rook");
    ASSERT_EQ(runModsTool(mods, {"set", "Rook", "changeNotes=NotesX1"}).exitCode, 0);
    const ModsToolRun first = runModsTool(mods, {"upload", "Rook"});
    ASSERT_EQ(first.exitCode, 0) << first.err;
    EXPECT_NE(first.err.find("Change notes sent; emptied for the next upload.\n"), std::string::npos) << first.err;
    EXPECT_EQ(readSteamMetadataText(folder / "steam_metadata.ini", "steamData", "changeNotes"), "");
    const ModsToolRun second = runModsTool(mods, {"upload", "Rook"});
    ASSERT_EQ(second.exitCode, 0) << second.err;
    EXPECT_EQ(second.err.find("Change notes sent"), std::string::npos) << second.err;
    // The second upload sends an empty note, which is recorded too. The brackets keep the macro
    // from splitting the list at its comma.
    EXPECT_EQ(storedItem(onlyItemId())["change_notes"], (nlohmann::json{"NotesX1", ""}));
}

// A second mod renamed onto a name that mods.txt still lists is listed once.
TEST_F(PublishingCli, RenamingOntoAListedNameListsItOnce) {
    makeCompleteMod(mods, "temp_1");
    // Dup is listed although it has no folder, so the rename is allowed and must reuse that line.
    write(mods / "mods.txt", "Dup\r\ntemp_1\r\n");
    const ModsToolRun run = runModsTool(mods, {"rename", "temp_1", "Dup"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // The old name's line is gone and the new name was not added a second time.
    EXPECT_EQ(read(mods / "mods.txt"), "Dup\r\n");
}

}  // namespace
}  // namespace rookvale::testing
