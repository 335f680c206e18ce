#pragma once
// The Workshop service's store: item records in SQLite (items.sqlite) and
// each item's files under items/<ID>.<generation>/ (content/ and preview).
// A submission's files are staged whole under tmp/ and renamed into place;
// the record names the one folder in use, so a killed service leaves either
// the old or the new folder in use and never a mix. A service holds the
// store's lock for its whole life, so two never share one. At the start,
// what a killed service left is removed: staging folders, and item folders
// of a generation the store handed out that no record uses any more. An
// item folder the store cannot account for (an item it has no record of, a
// generation it never handed out, every folder when items.sqlite is gone) is
// never removed: it is moved aside, and said.
#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace rookvale::workshop {

namespace fs = std::filesystem;

struct Item {
    std::uint64_t id = 0;
    std::uint32_t owner = 0;
    std::uint32_t app = 0;
    std::string title;  // narrow (Windows-1252) bytes
    std::string description;
    std::string metadata;
    std::optional<int> visibility;
    std::vector<std::string> tags;
    std::string files;  // folder under items/ in use, empty when none
    std::uint64_t contentBytes = 0;
    std::uint64_t previewBytes = 0;
    bool hasPreview = false;
    bool ready = false;  // content submitted
    std::int64_t created = 0;
    std::int64_t updated = 0;
};

// The changes of one submission, each only when the client set it.
struct ItemChanges {
    std::optional<std::string> title, description, metadata;
    std::optional<int> visibility;
    std::optional<std::vector<std::string>> tags;
    std::string changeNote;
};

// The store cannot be opened; what() says why and what to do.
class StoreRefused : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Where item folders that the store cannot account for are moved.
inline constexpr const char* kSetAsideFolder = "set-aside";

class Store {
public:
    // Opens the store in `folder`: for reading only (--list), or for the
    // service, which creates it when missing and holds its lock. A store
    // with item folders and no items.sqlite is refused unless `startAfresh`,
    // which moves those folders aside and starts an empty store. Throws
    // StoreRefused when another service holds the store or its folders
    // cannot be accounted for, std::runtime_error when it cannot be opened.
    Store(const fs::path& folder, bool readOnly, bool startAfresh = false);
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    // Removes the staging folders and the item folders no longer in use
    // left by a killed service, and moves aside the item folders the store
    // cannot account for; a line for each folder moved.
    std::vector<std::string> removeLeftovers();
    // Removes a folder the store made (a staging folder, an item folder no
    // longer in use); when the disk refuses now, again at the next call.
    void removeLater(const fs::path& folder);

    fs::path folder() const { return folder_; }
    // A fresh, empty staging folder under tmp/.
    fs::path newStagingFolder();

    std::uint64_t createItem(std::uint32_t owner, std::uint32_t app);
    std::optional<Item> item(std::uint64_t id) const;
    // Items of `owner` and `app` (ready ones only, public ones only, when
    // asked), newest first, `perPage` from page `page` on (1-based); `total`
    // gets the number matching.
    std::vector<Item> itemsOf(std::uint32_t owner, std::uint32_t app, bool readyOnly, bool publicOnly,
                              std::uint32_t page, std::uint32_t perPage, std::uint32_t& total) const;
    std::vector<Item> allItems() const;
    std::vector<std::string> changeNotes(std::uint64_t id) const;

    // Puts the staged files in place and applies `changes`, as one step.
    // `staged` holds content/ (when `newContent`) and preview (when
    // `newPreview`); what the update did not bring is linked over from the
    // folder in use. False when the item is gone meanwhile. `retired` gets
    // the folder no longer in use, for removeFiles once the client has its
    // answer (a leftover if the service dies first, removed at the next start).
    bool commit(std::uint64_t id, const fs::path& staged, bool newContent, bool newPreview, const ItemChanges& changes,
                std::string& retired);
    void removeFiles(const std::string& folder);
    bool deleteItem(std::uint64_t id);

    void addOverlayLink(const std::string& url);
    std::vector<std::string> overlayLinks() const;

    // The folder of an item's content, only when it is the store's own: in
    // one of its item folders, neither it nor that folder a link.
    std::optional<fs::path> contentFolder(const Item& item) const;

    // Relative paths of the files of an item's content, sorted.
    std::vector<std::string> contentFiles(const Item& item) const;

private:
    void lock();
    // Refuses, or moves aside with `startAfresh`, the item folders of a
    // store whose database is gone.
    void accountForFolders(bool startAfresh);
    // Moves an item folder into set-aside/; the line that says so.
    std::string setAside(const std::string& name);
    void open(bool readOnly);
    // The space kept for deleting on a full disk: taken (when there is
    // room), and given up (true when there was some to give).
    void keepReserve();
    bool releaseReserve();
    void exec(const char* sql) const;
    void rollback() const noexcept;
    // The folder a record's `files` names, only when it is one of the store's
    // own item folders (never a path outside the store, never a link).
    std::optional<fs::path> filesOf(const std::string& name) const;
    // A generation of item folder of its own, kept as handed out before any
    // folder is named after it.
    std::uint64_t nextGeneration();

    fs::path folder_;
    sqlite3* db_ = nullptr;
    int lockFd_ = -1;
    std::vector<std::string> said_;   // folders moved aside while opening
    std::vector<fs::path> toRemove_;  // what the disk refused to remove so far
};

// "<ID>.<generation>", the only names the store gives item folders.
bool isItemFolderName(const std::string& name);

}  // namespace rookvale::workshop
