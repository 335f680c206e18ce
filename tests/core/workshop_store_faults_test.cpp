// The Workshop service keeps its store under faults: a database that is
// gone, folders no record names, a second service on the same store, a
// disk that fills up for a moment, an index file cut short, and content
// folders and previews changed while a submission copies them.
#include <unistd.h>

#include <fstream>

#include "workshop_fixture.h"
#include "workshop_raw_client.h"

namespace rookvale::testing {
namespace {

using json = nlohmann::json;

// Opens the folder through an error code, so a missing folder gives the same empty list as an
// empty one. Directory order is unspecified; the sort lets tests compare two listings with ==.
std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class WorkshopStoreFaults : public WorkshopTest {
protected:
    // A store with one ready item; the name of its folder under items/.
    std::string storeWithOneItem(PublishedFileId_t& item) {
        // The item is submitted and the service stopped again, so the caller may change the store
        // on disk with nobody running on it. The EXPECTs here do not end the calling test; an
        // empty return value, given unless items/ holds exactly one folder, is what callers assert
        // on.
        startService();
        item = createItem();
        EXPECT_EQ(submit(item, fullUpdate()), k_EResultOK);
        SteamAPI_Shutdown();
        EXPECT_EQ(service().stop(), 0);
        const auto names = namesIn(service().storeFolder() / "items");
        return names.size() == 1 ? names[0] : std::string();
    }
    fs::path items() { return service().storeFolder() / "items"; }
    // A file of an item's content as the store holds it.
    std::string storedFile(PublishedFileId_t item, const std::string& path) {
        // Folders are named by item ID, a dot and a generation. The dot belongs to the prefix:
        // without it item 12 would also match "123.1".
        for (const std::string& folder : namesIn(items()))
            if (folder.starts_with(std::to_string(item) + ".")) return read(items() / folder / "content" / path);
        return {};
    }
    fs::path setAside() { return service().storeFolder() / "set-aside"; }
};

// --- what the store cannot account for ------------------------------------------

TEST_F(WorkshopStoreFaults, AStoreWithoutItsDatabaseIsRefusedUntilToldToStartAfreshAndNoFolderIsDeleted) {
    PublishedFileId_t item = 0;
    const std::string folder = storeWithOneItem(item);
    ASSERT_FALSE(folder.empty());
    // The side files go with the database, so that nothing is left to recover records from.
    // fs::remove only returns false for a file that is not there, so it does not matter which of
    // them exist.
    for (const char* file : {"items.sqlite", "items.sqlite-journal", "items.sqlite-wal", "items.sqlite-shm"})
        fs::remove(service().storeFolder() / file);

    // The refusal has to be of use to a person: the message must name the folder at stake and the
    // switch that gets past it, and items/ must look as it did before.
    EXPECT_FALSE(service().start()) << "a store that lost its records started as if empty";
    const std::string said = service().errorsSaid();
    EXPECT_NE(said.find(folder), std::string::npos) << said;
    EXPECT_NE(said.find("--start-afresh"), std::string::npos) << said;
    EXPECT_EQ(namesIn(items()), std::vector<std::string>{folder}) << "the item's files were touched";

    // With the switch the same store starts empty, but the old folder has moved to set-aside/
    // under its old name with its content readable. The item made at the end shows that the fresh
    // database takes records.
    ASSERT_NO_FATAL_FAILURE(startService({"--start-afresh"}));
    EXPECT_TRUE(store()["items"].empty());
    EXPECT_TRUE(namesIn(items()).empty());
    EXPECT_EQ(read(setAside() / folder / "content" / "config.ini"), "[character]\r\n") << "the files were not kept";
    EXPECT_NE(createItem(), 0u);
}

TEST_F(WorkshopStoreFaults, AnItemFolderNoRecordAccountsForIsMovedAsideAndSaid) {
    struct Case {
        const char* what;
        // Empty means that the name depends on the item's ID, which is known only after the store
        // has been made inside the loop.
        std::string name;  // a folder the records do not account for
    };
    const Case cases[] = {
        {"an item the records do not know", "3999999999.1"},
        {"a generation the store never handed out", ""},  // filled in below: the item's own ID
    };
    // Each round builds a store of its own and removes it at the end, so the second round finds no
    // records and no set-aside/ folder of the first.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PublishedFileId_t item = 0;
        const std::string kept = storeWithOneItem(item);
        ASSERT_FALSE(kept.empty());
        // For an item with ID 12 this gives "12.999999": a known item, but a generation that its
        // record does not name. Matching by item ID alone would wrongly keep that folder.
        const std::string name = c.name.empty() ? std::to_string(item) + ".999999" : c.name;
        write(items() / name / "content" / "mine.txt", "not a leftover");

        ASSERT_NO_FATAL_FAILURE(startService());
        // Only the unaccounted folder may move. The recorded one stays in place, and its item must
        // still be ready after the restart.
        EXPECT_EQ(namesIn(items()), std::vector<std::string>{kept});
        EXPECT_EQ(read(setAside() / name / "content" / "mine.txt"), "not a leftover");
        EXPECT_NE(service().errorsSaid().find(name), std::string::npos) << "nobody was told";
        EXPECT_EQ(storedItem(item)["ready"], true);
        SteamAPI_Shutdown();
        ASSERT_EQ(service().stop(), 0);
        fs::remove_all(service().storeFolder());
    }
}

// --- one service per store ------------------------------------------------------

TEST_F(WorkshopStoreFaults, ASecondServiceOnTheSameStoreIsRefusedBeforeItTouchesAnything) {
    Completed<SubmitItemUpdateResult_t> submitted;
    // The first service is still in the middle of this submission while the others try to start.
    // Its one entry in tmp/ is the evidence: a second service that tidied the store before
    // checking for an owner would remove it.
    ASSERT_NO_FATAL_FAILURE(startLongSubmission(submitted));
    const auto staged = namesIn(service().storeFolder() / "tmp");
    ASSERT_EQ(staged.size(), 1u);

    struct Case {
        const char* what;
        fs::path folder;  // the second service's runtime folder (its socket) is below it
    };
    // Both cases name the same store with --store and differ only in the runtime folder, so the
    // refusal has to hold whether or not the sockets differ as well.
    const Case cases[] = {{"on another socket", root / "second"}, {"on the same socket", root / "workshop"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WorkshopServiceProcess second(c.folder);
        EXPECT_FALSE(second.start({"--store", service().storeFolder().string()}));
        EXPECT_NE(second.error.find("exit 1"), std::string::npos) << second.error;
        EXPECT_EQ(namesIn(service().storeFolder() / "tmp"), staged) << "the running submission's files were touched";
    }
    // The first service must finish as if nothing had happened: the submission succeeds and
    // exactly one item folder results.
    await(submitted);
    EXPECT_EQ(submitted.record.m_eResult, k_EResultOK);
    EXPECT_EQ(namesIn(items()).size(), 1u);
}

// --- a disk that fails for a moment -------------------------------------------------

TEST_F(WorkshopStoreFaults, AfterTheDiskFilledUpMidSubmissionTheSameItemIsSubmittedAgainWithoutARestart) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to mount a small file system";
    // Mounted over the store folder before the service starts, so that everything the store writes
    // counts against the 8 MB.
    const SmallFileSystem disk(service().storeFolder(), "8m");
    if (!disk.mounted()) GTEST_SKIP() << "cannot mount a small file system here";
    // The pause stretches the copy, which gives the polling below time to see the preview stage
    // and fill the disk before the record is written.
    startService({"--copy-pause-ms", "400"});
    const PublishedFileId_t item = createItem();
    ASSERT_EQ(submit(item, fullUpdate()), k_EResultOK);

    // The disk fills while the preview is copied: the files are staged, the
    // record cannot be written.
    UGCUpdateHandle_t update = 0;
    Completed<SubmitItemUpdateResult_t> submitted;
    submitted.bind(startSubmit(item, fullUpdate("Full"), &update));
    // Compares with >= because the status may already have moved past the preview between two
    // polls; waiting for equality could then run into the time limit.
    ASSERT_TRUE(runUntil([&] {
        return SteamUGC()->GetItemUpdateProgress(update, nullptr, nullptr) >= k_EItemUpdateStatusUploadingPreview;
    }));
    disk.fill();
    await(submitted);
    EXPECT_NE(submitted.record.m_eResult, k_EResultOK);
    EXPECT_TRUE(namesIn(service().storeFolder() / "tmp").empty()) << "the failed submission's files stay";

    disk.free();
    // Two submissions, not one: the first shows that the service recovered, the second that the
    // first left nothing behind that blocks its successor. Three successful submissions in all
    // must still leave a single folder in items/.
    for (const char* title : {"Again", "Once more"}) {
        SCOPED_TRACE(title);
        EXPECT_EQ(submit(item, fullUpdate(title)), k_EResultOK);
        EXPECT_EQ(storedItem(item)["title"], title);
    }
    EXPECT_EQ(namesIn(items()).size(), 1u);
    EXPECT_TRUE(namesIn(service().storeFolder() / "tmp").empty());
}

TEST_F(WorkshopStoreFaults, AnotherProgramCuttingTheStoresFilesShortDoesNotKillTheService) {
    // The loop below picks names starting with "items.sqlite-". The dash matters: it leaves
    // items.sqlite itself alone and cuts only the files beside it. If SQLite has one of them
    // mapped into memory, touching a page past the new end raises SIGBUS, which would end the
    // process instead of returning an error.
    startService();
    const PublishedFileId_t item = createItem();
    ASSERT_EQ(submit(item, fullUpdate()), k_EResultOK);
    // What another program (a backup, a cleaner) may do to the files beside
    // the database while the service runs.
    for (const auto& entry : fs::directory_iterator(service().storeFolder()))
        if (entry.path().filename().string().starts_with("items.sqlite-")) fs::resize_file(entry.path(), 0);
    EXPECT_EQ(submit(item, fullUpdate("After")), k_EResultOK);
    // Signal 0 delivers nothing and only asks whether the process exists. The stop() below adds
    // that it also ends normally.
    EXPECT_EQ(::kill(service().pid(), 0), 0);
    EXPECT_EQ(storedItem(item)["title"], "After");
    EXPECT_EQ(service().stop(), 0);
}

// --- what the copy takes --------------------------------------------------------

TEST_F(WorkshopStoreFaults, WhatChangesWhileASubmissionCopiesIsNeverStoredFromOutsideOrOutOfLimits) {
    struct Case {
        const char* what;
        // Changes the content folder or the preview once the copy is under way.
        std::function<void(const fs::path& content, const fs::path& preview, const fs::path& outside)> change;
    };
    const Case cases[] = {
        {"a subfolder exchanged for a link",
         [this](const fs::path& content, const fs::path&, const fs::path& outside) {
             fs::rename(content / "sub", root / "moved");
             // The link leads to a folder that also holds an own.txt, so opening "sub/own.txt" by
             // path still succeeds but reads "secret".
             fs::create_directory_symlink(outside, content / "sub");
         }},
        {"a subfolder exchanged for another folder",
         [this](const fs::path& content, const fs::path&, const fs::path& outside) {
             // The same exchange without any link, so refusing symbolic links alone does not pass
             // this case. fs::copy without options copies just the files directly in the folder,
             // which is all that outside/ has.
             fs::rename(content / "sub", root / "moved");
             fs::copy(outside, content / "sub");
         }},
        {"the preview grown to 3 MB",
         [](const fs::path&, const fs::path& preview, const fs::path&) {
             // Truncates and rewrites the file in place, so a copy that already holds it open
             // meets the new size too. A size checked before the copy therefore proves nothing
             // about what is stored.
             std::ofstream(preview, std::ios::binary | std::ios::trunc) << std::string(3 * 1024 * 1024, 'p');
         }},
        {"the preview cut to 10 bytes",
         [](const fs::path&, const fs::path& preview, const fs::path&) {
             std::ofstream(preview, std::ios::binary | std::ios::trunc) << std::string(10, 'p');
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Named as the content's own file too, so that a copy by path takes it.
        std::map<std::string, std::string> outsideFiles{{"own.txt", "secret"}};
        // Six names contain "secret" and show up in the list of stored files. The seventh,
        // own.txt, can be told only by its content, which is why the test checks both names and
        // text.
        for (int i = 0; i < 6; ++i) outsideFiles["secret" + std::to_string(i)] = "secret";
        const fs::path outside = makeFolder("outside", outsideFiles);
        const fs::path content =
            makeFolder("changing", {{"a.bin", std::string(16 * 1024 * 1024, 'a')}, {"sub/own.txt", "own"}});
        const fs::path preview = makePreview(64);
        startService({"--copy-pause-ms", "300"});
        const PublishedFileId_t item = createItem();
        ItemUpdate u = fullUpdate();
        u.content = content.string();
        u.preview = preview.string();
        Completed<SubmitItemUpdateResult_t> submitted;
        ASSERT_NO_FATAL_FAILURE(startSubmitUntilCopying(item, u, submitted));
        c.change(content, preview, outside);
        await(submitted);

        const json stored = storedItem(item);
        for (const auto& file : stored["content"]) EXPECT_EQ(file.get<std::string>().find("secret"), std::string::npos);
        // Either outcome is accepted as long as it is whole: success with exactly the folder's own
        // files and a preview within limits, or failure with the new item still not ready.
        if (submitted.record.m_eResult == k_EResultOK) {
            EXPECT_EQ(stored["content"], json::array({"a.bin", "sub/own.txt"}));
            EXPECT_EQ(storedFile(item, "sub/own.txt"), "own");
            EXPECT_GE(stored["preview_bytes"], k_cubPreviewFileMin);
            EXPECT_LT(stored["preview_bytes"], k_cubPreviewFileMax);
        } else {
            EXPECT_EQ(stored["ready"], false);
        }
        // Picks the two folder cases by the wording of their description, so rewording "subfolder"
        // there would silently drop this stricter check.
        if (std::string(c.what).find("subfolder") != std::string::npos) {
            EXPECT_EQ(submitted.record.m_eResult, k_EResultFail) << "a folder exchanged mid-copy was taken";
        }
        EXPECT_TRUE(namesIn(service().storeFolder() / "tmp").empty());
        SteamAPI_Shutdown();
        ASSERT_EQ(service().stop(), 0);
        // The next round creates the same names again, and renaming onto a leftover non-empty
        // "moved" would fail. remove_all accepts paths that do not exist, as "moved" does not in
        // the preview cases.
        for (const fs::path& gone : {outside, content, root / "moved", service().storeFolder()}) fs::remove_all(gone);
    }
}

}  // namespace
}  // namespace rookvale::testing
