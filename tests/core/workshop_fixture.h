#pragma once
// A real rookvale-workshop on a private socket for each test, and the Steam
// calls of the editor driven to completion against it.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/statvfs.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands_fixture.h"
#include "steam/connection.h"
#include "workshop_service_process.h"

namespace rookvale::testing {

using namespace std::chrono_literals;

inline constexpr AppId_t kTestApp = steam::kConsumerAppId;
inline constexpr AppId_t kTestCreatorApp = steam::kCreatorAppId;

// The back ends behind the Steam calls: the local service's client, and real
// Steam's flat interface through the fake libsteam_api.so of each generation
// (tests/fake_steam/), which forwards to the same service.
enum class BackEnd { LocalService, Steam017, Steam018, Steam021 };

inline const char* fakeSteamLibrary(BackEnd backEnd) {
    switch (backEnd) {
        case BackEnd::Steam017: return ROOKVALE_FAKE_STEAM_017;
        case BackEnd::Steam018: return ROOKVALE_FAKE_STEAM_018;
        case BackEnd::Steam021: return ROOKVALE_FAKE_STEAM_021;
        case BackEnd::LocalService: break;
    }
    return nullptr;
}

inline std::string backEndName(const ::testing::TestParamInfo<BackEnd>& info) {
    switch (info.param) {
        case BackEnd::Steam017: return "SteamLibraryUgc017";
        case BackEnd::Steam018: return "SteamLibraryUgc018";
        case BackEnd::Steam021: return "SteamLibraryUgc021";
        case BackEnd::LocalService: break;
    }
    return "LocalService";
}

// The variables that choose and steer a Steam library; a test sets them
// for itself only.
inline constexpr const char* kSteamVariables[] = {"ROOKVALE_STEAM_API_LIBRARY",
                                                  "ROOKVALE_FAKE_STEAM_LOG",
                                                  "ROOKVALE_FAKE_STEAM_TEXTS",
                                                  "ROOKVALE_FAKE_STEAM_FAULT",
                                                  "ROOKVALE_FAKE_STEAM_CLIENT_LACKS",
                                                  "ROOKVALE_FAKE_STEAM_REFUSE",
                                                  "ROOKVALE_FAKE_STEAM_BLOCK_AFTER_CREATE",
                                                  "SteamAppId",
                                                  "SteamGameId"};

// Catches the completion of one call: how often its handler ran and with what.
template <class P>
struct Completed {
    CCallResult<Completed, P> callResult;
    int runs = 0;
    P record{};
    bool ioFailure = false;

    void on(P* result, bool failure) {
        ++runs;
        record = *result;
        ioFailure = failure;
    }
    SteamAPICall_t bind(SteamAPICall_t call) {
        callResult.Set(call, this, &Completed::on);
        return call;
    }
};

// `text` `times` times over ("\u00E9" 64 times: 128 bytes of UTF-8).
inline std::string repeated(std::string_view text, std::size_t times) {
    std::string out;
    for (std::size_t i = 0; i < times; ++i) out += text;
    return out;
}

// What one item update sets; unset fields are not set at all.
struct ItemUpdate {
    std::optional<std::string> title, description, metadata, content, preview;
    std::optional<ERemoteStoragePublishedFileVisibility> visibility;
    std::vector<std::string> tags;
    std::string note;
};

// A small file system mounted over a folder for the length of a test, to
// run out of space on purpose (mounting needs root).
class SmallFileSystem {
public:
    SmallFileSystem(const fs::path& folder, const char* size) : folder_(folder) {
        fs::create_directories(folder);
        mounted_ = ::mount("tmpfs", folder.c_str(), "tmpfs", 0, (std::string("size=") + size).c_str()) == 0;
    }
    ~SmallFileSystem() {
        if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
    }
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;
    bool mounted() const { return mounted_; }
    std::uint64_t freeBytes() const {
        struct statvfs st {};
        ::statvfs(folder_.c_str(), &st);
        return static_cast<std::uint64_t>(st.f_bavail) * st.f_frsize;
    }
    // Takes whatever space is left; free() gives it back.
    void fill() const {
        std::ofstream filler(folder_ / "filler", std::ios::binary | std::ios::app);
        const std::string block(4096, 'f');
        while (filler.write(block.data(), block.size()) && filler.flush()) {
        }
    }
    void free() const { fs::remove(folder_ / "filler"); }

private:
    fs::path folder_;
    bool mounted_ = false;
};

class WorkshopTest : public TempFolderTest {
protected:
    void SetUp() override {
        TempFolderTest::SetUp();
        if (const char* old = ::getenv("XDG_RUNTIME_DIR")) savedRuntime_ = old;
        service_ = std::make_unique<WorkshopServiceProcess>(root / "workshop");
        ::setenv("XDG_RUNTIME_DIR", service_->runtimeFolder().c_str(), 1);
        useBackEnd(backEnd());
    }

    // The back end this test runs through.
    virtual BackEnd backEnd() const { return BackEnd::LocalService; }

    // Makes the test's connection go through `backEnd`: a new connection,
    // as a new run of the editor makes; the fake library logs its calls to
    // steamLog().
    void useBackEnd(BackEnd backEnd) {
        for (const char* name : kSteamVariables) ::unsetenv(name);
        if (const char* library = fakeSteamLibrary(backEnd)) {
            ::setenv("ROOKVALE_STEAM_API_LIBRARY", library, 1);
            ::setenv("ROOKVALE_FAKE_STEAM_LOG", steamLog().c_str(), 1);
            ::setenv("ROOKVALE_FAKE_STEAM_TEXTS", (root / "steam-texts").c_str(), 1);
        }
        newConnection();
    }
    fs::path steamLog() const { return root / "steam.log"; }

    // A new connection for the test, on the environment as it is now, as a
    // new run of the editor makes it (the one before goes first).
    void newConnection(steam::LibraryFinder* finder = nullptr) {
        connection_.reset();
        connection_ = std::make_unique<steam::Connection>(steam::SteamEnvironment::fromProcess(), finder);
    }
    steam::Connection& steam() { return *connection_; }

    // Steam's calls, on the test's connection.
    bool SteamAPI_Init() { return steam().SteamAPI_Init(); }
    void SteamAPI_Shutdown() { steam().SteamAPI_Shutdown(); }
    void SteamAPI_RunCallbacks() { steam().SteamAPI_RunCallbacks(); }
    ISteamUGC* SteamUGC() { return steam().SteamUGC(); }
    ISteamUser* SteamUser() { return steam().SteamUser(); }
    ISteamFriends* SteamFriends() { return steam().SteamFriends(); }

    void TearDown() override {
        connection_.reset();  // nothing may be left for the next test
        service_.reset();
        for (const char* name : kSteamVariables) ::unsetenv(name);
        if (savedRuntime_)
            ::setenv("XDG_RUNTIME_DIR", savedRuntime_->c_str(), 1);
        else
            ::unsetenv("XDG_RUNTIME_DIR");
        TempFolderTest::TearDown();
    }

    WorkshopServiceProcess& service() { return *service_; }

    // Starts the service with `switches` and connects to it.
    void startService(const std::vector<std::string>& switches = {}) {
        ASSERT_TRUE(service().start(switches)) << service().error;
        ASSERT_TRUE(SteamAPI_Init());
    }
    void restartService(const std::vector<std::string>& switches = {}) {
        ASSERT_EQ(service().stop(), 0);
        startService(switches);
    }

    // Runs callbacks, blocking on the connection between passes, until
    // `done` or `bound` has passed. False on the bound.
    bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds bound = 20s) {
        const auto deadline = std::chrono::steady_clock::now() + bound;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            steam().waitForActivity(10ms);
            SteamAPI_RunCallbacks();
        }
        return true;
    }

    template <class P>
    void await(Completed<P>& completed, std::chrono::milliseconds bound = 20s) {
        ASSERT_TRUE(runUntil([&] { return completed.runs > 0; }, bound)) << "no completion";
    }

    // CreateItem to its end; the new item's ID (0 when it failed).
    PublishedFileId_t createItem() {
        Completed<CreateItemResult_t> created;
        if (created.bind(SteamUGC()->CreateItem(kTestApp, k_EWorkshopFileTypeCommunity)) == 0) return 0;
        if (!runUntil([&] { return created.runs > 0; })) return 0;
        return created.record.m_eResult == k_EResultOK && !created.ioFailure ? created.record.m_nPublishedFileId : 0;
    }

    // StartItemUpdate, the setters asked for and SubmitItemUpdate.
    SteamAPICall_t startSubmit(PublishedFileId_t item, const ItemUpdate& u, UGCUpdateHandle_t* handle = nullptr) {
        ISteamUGC* ugc = SteamUGC();
        const UGCUpdateHandle_t update = ugc->StartItemUpdate(kTestApp, item);
        if (handle) *handle = update;
        if (u.title) {
            EXPECT_TRUE(ugc->SetItemTitle(update, u.title->c_str()));
        }
        if (u.description) {
            EXPECT_TRUE(ugc->SetItemDescription(update, u.description->c_str()));
        }
        if (u.metadata) {
            EXPECT_TRUE(ugc->SetItemMetadata(update, u.metadata->c_str()));
        }
        if (u.visibility) {
            EXPECT_TRUE(ugc->SetItemVisibility(update, *u.visibility));
        }
        if (!u.tags.empty()) {
            std::vector<const char*> tags;
            for (const auto& tag : u.tags) tags.push_back(tag.c_str());
            const SteamParamStringArray_t array{tags.data(), static_cast<int32>(tags.size())};
            EXPECT_TRUE(ugc->SetItemTags(update, &array));
        }
        if (u.content) {
            EXPECT_TRUE(ugc->SetItemContent(update, u.content->c_str()));
        }
        if (u.preview) {
            EXPECT_TRUE(ugc->SetItemPreview(update, u.preview->c_str()));
        }
        return ugc->SubmitItemUpdate(update, u.note.c_str());
    }

    // Starts a slow service (--copy-pause-ms) and a 24 MB submission, and
    // returns once the service is copying its content; `submitted` gets its
    // completion.
    void startLongSubmission(Completed<SubmitItemUpdateResult_t>& submitted) {
        startService({"--copy-pause-ms", "300"});
        const PublishedFileId_t item = createItem();
        ItemUpdate u = fullUpdate();
        u.content = makeFolder("big", {{"a.bin", std::string(24 * 1024 * 1024, 'a')}}).string();
        UGCUpdateHandle_t update = 0;
        submitted.bind(startSubmit(item, u, &update));
        ASSERT_TRUE(runUntil([&] {
            return SteamUGC()->GetItemUpdateProgress(update, nullptr, nullptr) == k_EItemUpdateStatusUploadingContent;
        }));
    }

    // Starts submitting `u` to `item` and returns once the service has
    // copied part of its content; `submitted` gets its completion.
    void startSubmitUntilCopying(PublishedFileId_t item, const ItemUpdate& u,
                                 Completed<SubmitItemUpdateResult_t>& submitted) {
        UGCUpdateHandle_t update = 0;
        submitted.bind(startSubmit(item, u, &update));
        ASSERT_TRUE(runUntil([&] {
            uint64 done = 0, total = 0;
            return SteamUGC()->GetItemUpdateProgress(update, &done, &total) == k_EItemUpdateStatusUploadingContent &&
                   done > 0;
        }));
    }

    // A whole submission; its result code (k_EResultNone when it never completed).
    EResult submit(PublishedFileId_t item, const ItemUpdate& u) {
        Completed<SubmitItemUpdateResult_t> submitted;
        if (submitted.bind(startSubmit(item, u)) == 0) return k_EResultNone;
        if (!runUntil([&] { return submitted.runs > 0; })) return k_EResultNone;
        return submitted.ioFailure ? k_EResultNone : submitted.record.m_eResult;
    }

    EResult deleteItem(PublishedFileId_t item) {
        Completed<DeleteItemResult_t> deleted;
        if (deleted.bind(SteamUGC()->DeleteItem(item)) == 0) return k_EResultNone;
        if (!runUntil([&] { return deleted.runs > 0; })) return k_EResultNone;
        return deleted.ioFailure ? k_EResultNone : deleted.record.m_eResult;
    }

    // Puts `count` ready items of this account and the game straight into the
    // running service's store, as `count` uploads would leave them (without
    // files), named "<prefix>0", "<prefix>1", ... as title and metadata; their
    // IDs, oldest first. For tests that need many items, not their uploads.
    std::vector<PublishedFileId_t> seedReadyItems(int count, const std::string& prefix) {
        std::vector<PublishedFileId_t> ids;
        sqlite3* db = openStore();
        if (!db) return ids;
        const auto run = [&](const std::string& sql) {
            char* error = nullptr;
            if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK)
                ADD_FAILURE() << error << ": " << sql;
            sqlite3_free(error);
        };
        const std::string owner = std::to_string(SteamUser()->GetSteamID().GetAccountID());
        run("BEGIN IMMEDIATE");
        sqlite3_stmt* next = nullptr;
        sqlite3_prepare_v2(db, "SELECT value FROM counters WHERE name = 'next_item'", -1, &next, nullptr);
        const std::uint64_t first =
            sqlite3_step(next) == SQLITE_ROW ? static_cast<std::uint64_t>(sqlite3_column_int64(next, 0)) : 0;
        sqlite3_finalize(next);
        for (int i = 0; i < count; ++i) {
            const PublishedFileId_t id = first + static_cast<PublishedFileId_t>(i);
            const std::string name = "'" + prefix + std::to_string(i) + "'";
            run("INSERT INTO items(id, owner, app, title, metadata, tags, ready, created, updated) VALUES(" +
                std::to_string(id) + ", " + owner + ", " + std::to_string(kTestApp) + ", CAST(" + name +
                " AS BLOB), CAST(" + name + " AS BLOB), '[\"Character\"]', 1, " + std::to_string(i) + ", " +
                std::to_string(i) + ")");
            ids.push_back(id);
        }
        run("UPDATE counters SET value = " + std::to_string(first + static_cast<std::uint64_t>(count)) +
            " WHERE name = 'next_item'");
        run("COMMIT");
        sqlite3_close(db);
        return ids;
    }

    // The running service's store, opened beside it; nullptr (a failure
    // added) when it cannot be.
    sqlite3* openStore() {
        sqlite3* db = nullptr;
        if (sqlite3_open((service().storeFolder() / "items.sqlite").c_str(), &db) != SQLITE_OK) {
            ADD_FAILURE() << "cannot open the store";
            sqlite3_close(db);
            return nullptr;
        }
        sqlite3_busy_timeout(db, 5000);
        return db;
    }

    // The bytes the store holds in the first column of the first row that
    // `sql` selects; nothing without such a row.
    std::optional<std::string> storedBytes(const std::string& sql) {
        sqlite3* db = openStore();
        if (!db) return std::nullopt;
        sqlite3_stmt* stmt = nullptr;
        std::optional<std::string> bytes;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW) {
            const auto* data = static_cast<const char*>(sqlite3_column_blob(stmt, 0));
            bytes = std::string(data ? data : "", static_cast<std::size_t>(sqlite3_column_bytes(stmt, 0)));
        }
        sqlite3_finalize(stmt);
        sqlite3_close(db);
        return bytes;
    }

    // One result of the user's item query: the item and its metadata, if any.
    struct Found {
        PublishedFileId_t id;
        std::optional<std::string> metadata;
        std::string title;
    };
    // The editor's query of the user's ready items, page `page`.
    std::optional<std::vector<Found>> queryItems(bool withMetadata = true, uint32 page = 1) {
        ISteamUGC* ugc = SteamUGC();
        const UGCQueryHandle_t query = ugc->CreateQueryUserUGCRequest(
            SteamUser()->GetSteamID().GetAccountID(), k_EUserUGCList_Published, k_EUGCMatchingUGCType_Items_ReadyToUse,
            k_EUserUGCListSortOrder_CreationOrderDesc, kTestCreatorApp, kTestApp, page);
        ugc->SetReturnMetadata(query, withMetadata);
        Completed<SteamUGCQueryCompleted_t> done;
        if (done.bind(ugc->SendQueryUGCRequest(query)) == 0) return std::nullopt;
        if (!runUntil([&] { return done.runs > 0; })) return std::nullopt;
        if (done.ioFailure || done.record.m_eResult != k_EResultOK) return std::nullopt;
        std::vector<Found> found;
        for (uint32 i = 0; i < done.record.m_unNumResultsReturned; ++i) {
            SteamUGCDetails_t details;
            EXPECT_TRUE(ugc->GetQueryUGCResult(done.record.m_handle, i, &details));
            std::vector<char> buffer(k_cchDeveloperMetadataMax + 1);
            std::optional<std::string> metadata;
            if (ugc->GetQueryUGCMetadata(done.record.m_handle, i, buffer.data(), static_cast<uint32>(buffer.size())))
                metadata = buffer.data();
            found.push_back({details.m_nPublishedFileId, metadata, details.m_rgchTitle});
        }
        ugc->ReleaseQueryUGCRequest(done.record.m_handle);
        return found;
    }

    // A ready item whose texts are at Steam's limits, every byte one that
    // JSON writes out at its longest.
    PublishedFileId_t longestItem() {
        ItemUpdate u = fullUpdate();
        u.title = std::string(k_cchPublishedDocumentTitleMax, '\x01');
        u.description = std::string(k_cchPublishedDocumentDescriptionMax, '\x01');
        u.metadata = std::string(k_cchDeveloperMetadataMax, '\x02');
        const PublishedFileId_t item = createItem();
        return submit(item, u) == k_EResultOK ? item : 0;
    }

    // The editor's query of `account`'s ready items as a wire line, with the
    // whole descriptions when `whole`.
    static std::string queryLine(long req, AccountID_t account, bool whole = false) {
        return nlohmann::json{{"op", "query"},
                              {"req", req},
                              {"account", account},
                              {"list", k_EUserUGCList_Published},
                              {"sort", k_EUserUGCListSortOrder_CreationOrderDesc},
                              {"consumer", kTestApp},
                              {"creator", kTestCreatorApp},
                              {"matching", k_EUGCMatchingUGCType_Items_ReadyToUse},
                              {"page", 1},
                              {"metadata", true},
                              {"long_description", whole}}
                   .dump() +
               "\n";
    }

    // What --list --json says of the store, and of one item in it.
    nlohmann::json store() { return nlohmann::json::parse(service().listJson()); }
    nlohmann::json storedItem(PublishedFileId_t id) {
        const nlohmann::json listed = store();
        for (const auto& item : listed["items"])
            if (item["id"] == std::to_string(id)) return item;
        return nullptr;
    }

    // A content folder with the given files (relative path to bytes).
    fs::path makeFolder(const std::string& name, const std::map<std::string, std::string>& files) {
        const fs::path folder = root / name;
        fs::create_directories(folder);
        for (const auto& [path, bytes] : files) write(folder / path, bytes);
        return folder;
    }
    fs::path makePreview(std::size_t bytes, const std::string& name = "preview.png") {
        const fs::path file = root / name;
        write(file, std::string(bytes, 'p'));
        return file;
    }
    // An update that makes a complete, ready item.
    ItemUpdate fullUpdate(const std::string& title = "Rook") {
        ItemUpdate u;
        u.title = title;
        u.description = "A knight";
        u.metadata = title;
        u.visibility = k_ERemoteStoragePublishedFileVisibilityPublic;
        u.tags = {"Character"};
        u.content =
            makeFolder("content_" + title, {{"config.ini", "[character]\r\n"}, {"sprites/walk.png", "png"}}).string();
        u.preview = makePreview(64).string();
        u.note = "first";
        return u;
    }

private:
    std::unique_ptr<WorkshopServiceProcess> service_;
    std::unique_ptr<steam::Connection> connection_;
    std::optional<std::string> savedRuntime_;
};

}  // namespace rookvale::testing
