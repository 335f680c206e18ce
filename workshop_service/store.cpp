/*
 * Keeps item records in a SQLite database and each item's files in a numbered folder, and holds
 * the two together across crashes and a full disk. A service first takes a file lock, checks that
 * folders and database belong together, then opens the database; a reader does only the open. A
 * submission stages files under tmp/, and commit moves them into place before a transaction makes
 * the record name them. Deletion runs the other way, record first and files after, so an
 * interruption leaves an unnamed folder rather than a record without files. removeLeftovers sorts
 * out such folders and empties tmp/, so it has to run before staging begins.
 */
#include "workshop_service/store.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstring>
#include <nlohmann/json.hpp>
#include <set>
#include <stdexcept>

#include "platform/files.h"

namespace rookvale::workshop {

namespace {

constexpr std::uint64_t kFirstItemId = 3000000001ull;  // ten digits, as on the Workshop
// Space the store keeps taken in a file of its own, given up when the disk is
// full so that an item can still be deleted (which frees more).
constexpr off_t kReserveBytes = 1024 * 1024;
constexpr const char* kReserveName = "reserve";
constexpr const char* kLockName = "lock";
constexpr const char* kDatabaseName = "items.sqlite";

// Owns one prepared statement and finalizes it at the end of its scope. Parameters are numbered
// from 1 and result columns from 0. Copying is deleted because two owners would finalize the same
// handle twice.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) : db_(db) {
        // When preparation fails SQLite leaves stmt_ null, so the throw leaks nothing even though
        // the destructor does not run for a half-built object.
        if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK)
            throw std::runtime_error(std::string("store: ") + sqlite3_errmsg(db));
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& bind(int index, std::int64_t value) {
        sqlite3_bind_int64(stmt_, index, value);
        return *this;
    }
    // Strings go in as blobs, so bytes that are not valid UTF-8 are stored and read back
    // unchanged. SQLITE_TRANSIENT makes SQLite take its own copy, which lets callers bind
    // temporaries such as a JSON dump.
    Statement& bind(int index, const std::string& bytes) {
        sqlite3_bind_blob(stmt_, index, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Statement& bindText(int index, const std::string& text) {
        sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Statement& bindNull(int index) {
        sqlite3_bind_null(stmt_, index);
        return *this;
    }
    // True while there is a row.
    bool step() {
        const int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        // A busy timeout, a full disk and a broken constraint all surface here as runtime_error,
        // which is what sends the callers into their rollback paths.
        throw std::runtime_error(std::string("store: ") + sqlite3_errmsg(db_));
    }
    std::int64_t integer(int column) const { return sqlite3_column_int64(stmt_, column); }
    bool isNull(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }
    // SQLite returns a null pointer for a zero-length blob as well as for NULL, so both read as an
    // empty string; isNull is needed where the difference counts.
    std::string bytes(int column) const {
        const void* data = sqlite3_column_blob(stmt_, column);
        const int size = sqlite3_column_bytes(stmt_, column);
        return data ? std::string(static_cast<const char*>(data), static_cast<std::size_t>(size)) : std::string();
    }

private:
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

// readItem picks these up by position, so a column added or moved here must be changed there too:
// id is 0, visibility 6, updated 14.
constexpr const char* kItemColumns =
    "id, owner, app, title, description, metadata, visibility, tags, files, content_bytes, preview_bytes, "
    "has_preview, ready, created, updated";

// The statement must be standing on a row, after a step() that returned true, and must have
// selected kItemColumns first and in order.
Item readItem(const Statement& s) {
    Item item;
    item.id = static_cast<std::uint64_t>(s.integer(0));
    item.owner = static_cast<std::uint32_t>(s.integer(1));
    item.app = static_cast<std::uint32_t>(s.integer(2));
    item.title = s.bytes(3);
    item.description = s.bytes(4);
    item.metadata = s.bytes(5);
    // A NULL leaves the optional unset, which keeps "never chosen" apart from the stored value 0,
    // which is public.
    if (!s.isNull(6)) item.visibility = static_cast<int>(s.integer(6));
    // Parsing runs with exceptions off: malformed text gives a discarded value that is not an
    // array, so the item loads without tags instead of failing the whole query.
    const auto tags = nlohmann::json::parse(s.bytes(7), nullptr, false);
    if (tags.is_array())
        for (const auto& tag : tags)
            if (tag.is_string()) item.tags.push_back(tag.get<std::string>());
    item.files = s.bytes(8);
    item.contentBytes = static_cast<std::uint64_t>(s.integer(9));
    item.previewBytes = static_cast<std::uint64_t>(s.integer(10));
    item.hasPreview = s.integer(11) != 0;
    item.ready = s.integer(12) != 0;
    item.created = s.integer(13);
    item.updated = s.integer(14);
    return item;
}

std::int64_t nowSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Adds up file sizes over the whole tree. A folder that cannot be opened gives 0, since the error
// goes to ec and ends the loop instead of throwing.
std::uint64_t folderBytes(const fs::path& folder) {
    std::uint64_t total = 0;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file(ec)) total += it->file_size(ec);
    return total;
}

// Hard-links every file of `from` into `to` (stored files are never changed
// in place, so sharing them between generations is safe).
void linkTree(const fs::path& from, const fs::path& to) {
    fs::create_directories(to);
    // The walk reaches a directory before its contents, so the parent exists under `to` by the
    // time a file in it is linked. Errors throw here, unlike in folderBytes, because a partly
    // linked tree must not be committed as the item's content.
    for (fs::recursive_directory_iterator it(from), end; it != end; ++it) {
        const fs::path target = to / fs::relative(it->path(), from);
        // symlink_status looks at the entry itself, so a symbolic link matches neither branch
        // below and is not carried into the new generation.
        const auto type = it->symlink_status().type();
        if (type == fs::file_type::directory)
            fs::create_directories(target);
        else if (type == fs::file_type::regular)
            fs::create_hard_link(it->path(), target);
    }
}

}  // namespace

// The order matters: lock, account for folders, then open. Opening creates a missing items.sqlite,
// after which accountForFolders could no longer tell that the database had been lost.
Store::Store(const fs::path& folder, bool readOnly, bool startAfresh) : folder_(folder) {
    try {
        if (!readOnly) {
            std::error_code ec;
            fs::create_directories(folder_, ec);
            // Nothing of the store is touched before its lock is held.
            lock();
            // Applied at each service start, so a folder that already existed is narrowed to its
            // owner too. A failure is ignored.
            fs::permissions(folder_, fs::perms::owner_all, fs::perm_options::replace, ec);
            accountForFolders(startAfresh);
            fs::create_directories(folder_ / "items");
            fs::create_directories(folder_ / "tmp");
        }
        try {
            open(readOnly);
        } catch (const std::runtime_error&) {
            // A full disk stops even the opening (the journal).
            sqlite3_close(db_);
            db_ = nullptr;
            // One retry, and only if there was a reserve file to give up. A refusal from lock or
            // accountForFolders is thrown outside this inner try, so it does not cost the reserve.
            if (readOnly || !releaseReserve()) throw;
            open(readOnly);
        }
        // Takes the reserve back if the retry above spent it. Without room the store simply runs
        // without one.
        if (!readOnly) keepReserve();
    } catch (...) {
        // The destructor does not run when a constructor throws, so the handle and the lock are
        // let go here. sqlite3_close accepts null, which covers a failure before the open.
        sqlite3_close(db_);
        if (lockFd_ >= 0) ::close(lockFd_);
        throw;
    }
}

// The lock belongs to the open descriptor, so lockFd_ stays open as long as the store does, and
// the kernel drops the lock if the process dies. A lock file left on disk therefore blocks nobody.
// O_CLOEXEC keeps programs started by the service from inheriting it.
void Store::lock() {
    const fs::path file = folder_ / kLockName;
    lockFd_ = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lockFd_ < 0) throw std::runtime_error("cannot open " + file.string() + ": " + std::strerror(errno));
    if (::flock(lockFd_, LOCK_EX | LOCK_NB) == 0) return;
    const int error = errno;
    if (error == EWOULDBLOCK)
        throw StoreRefused("another rookvale-workshop uses the store " + folder_.string() +
                           "; one service at a time may use a store");
    throw std::runtime_error("cannot lock " + file.string() + ": " + std::strerror(error));
}

void Store::accountForFolders(bool startAfresh) {
    std::error_code ec;
    const auto database = fs::symlink_status(folder_ / kDatabaseName, ec);
    // A zero-length regular file counts as a missing database, because SQLite would open it as a
    // new, empty one. Anything else under that name, even a link, counts as present and is left
    // for open() to judge.
    if (fs::exists(database) && !(fs::is_regular_file(database) && fs::file_size(folder_ / kDatabaseName, ec) == 0))
        return;
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder_ / "items", ec))
        if (isItemFolderName(entry.path().filename().string())) names.push_back(entry.path().filename().string());
    if (names.empty()) return;
    std::sort(names.begin(), names.end());
    if (!startAfresh) {
        std::string listed;
        for (std::size_t i = 0; i < names.size() && i < 10; ++i) listed += (i ? ", " : "") + names[i];
        // With 12 folders the message lists the first 10 in sorted order and ends in "and 2 more".
        if (names.size() > 10) listed += " and " + std::to_string(names.size() - 10) + " more";
        throw StoreRefused("the store " + folder_.string() + " has no " + kDatabaseName + " but holds " +
                           std::to_string(names.size()) + " item folder" + (names.size() == 1 ? "" : "s") +
                           " in items/ (" + listed +
                           "); they are kept. Put the store's items.sqlite back, or start with --start-afresh to "
                           "begin an empty store with them moved to " +
                           (folder_ / kSetAsideFolder).string());
    }
    // The lines are kept in said_ because the constructor cannot return them; removeLeftovers
    // hands them out.
    for (const std::string& name : names) said_.push_back(setAside(name));
}

std::string Store::setAside(const std::string& name) {
    const fs::path from = folder_ / "items" / name;
    const fs::path aside = folder_ / kSetAsideFolder;
    std::error_code ec;
    fs::create_directories(aside, ec);
    fs::path to = aside / name;
    // A name already taken in set-aside/ gets a suffix instead of being overwritten: 3000000001.4,
    // then 3000000001.4~1, then 3000000001.4~2. symlink_status makes a dangling link count as
    // taken.
    for (int i = 1; fs::exists(fs::symlink_status(to, ec)); ++i) to = aside / (name + "~" + std::to_string(i));
    fs::rename(from, to, ec);
    if (ec)
        return "items/" + name + " is named by no record and cannot be moved aside (" + ec.message() +
               "); left in place";
    // A rename changes two directories, so both are flushed.
    platform::flushFolder(aside);
    platform::flushFolder(folder_ / "items");
    return "items/" + name + " is named by no record; moved to " + to.string();
}

// False when there is no reserve file, which tells callers that a retry has nothing to gain.
bool Store::releaseReserve() { return ::unlink((folder_ / kReserveName).c_str()) == 0; }

// May be called when the reserve already exists; the allocation then finds its space taken.
// Failure is silent, since the reserve only helps on a full disk and is not needed for normal
// work.
void Store::keepReserve() {
    const fs::path file = folder_ / kReserveName;
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return;
    // posix_fallocate claims real disk blocks, where merely setting the length could leave a
    // sparse file that frees nothing when deleted. It returns its error directly instead of
    // through errno.
    const bool kept = ::posix_fallocate(fd, 0, kReserveBytes) == 0;
    ::close(fd);
    if (!kept) ::unlink(file.c_str());
}

void Store::open(bool readOnly) {
    const std::string file = (folder_ / kDatabaseName).string();
    const int flags = readOnly ? SQLITE_OPEN_READONLY : (SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    if (sqlite3_open_v2(file.c_str(), &db_, flags | SQLITE_OPEN_FULLMUTEX, nullptr) != SQLITE_OK) {
        // SQLite usually hands back a handle even when opening fails. It carries the message and
        // still has to be closed, and db_ is nulled so that the callers' cleanup does not close it
        // again.
        const std::string why = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        db_ = nullptr;
        throw std::runtime_error("cannot open the store " + file + ": " + why);
    }
    // Another connection, such as a reader listing items, may hold the database for a moment;
    // statements wait up to 5 seconds before failing as busy.
    sqlite3_busy_timeout(db_, 5000);
    // A reader stops here: the statements below write, and would fail on a read-only connection.
    if (readOnly) return;
    // A rollback journal, not a write-ahead log: no index shared through a
    // mapped file that another program could cut short under the service.
    exec("PRAGMA journal_mode=DELETE");
    exec("PRAGMA synchronous=FULL");
    exec("CREATE TABLE IF NOT EXISTS counters(name TEXT PRIMARY KEY, value INTEGER NOT NULL)");
    exec(
        "CREATE TABLE IF NOT EXISTS items(id INTEGER PRIMARY KEY, owner INTEGER NOT NULL, app INTEGER NOT NULL,"
        " title BLOB NOT NULL DEFAULT x'', description BLOB NOT NULL DEFAULT x'', metadata BLOB NOT NULL DEFAULT x'',"
        " visibility INTEGER, tags BLOB NOT NULL DEFAULT '[]', files BLOB NOT NULL DEFAULT x'',"
        " content_bytes INTEGER NOT NULL DEFAULT 0, preview_bytes INTEGER NOT NULL DEFAULT 0,"
        " has_preview INTEGER NOT NULL DEFAULT 0, ready INTEGER NOT NULL DEFAULT 0,"
        " created INTEGER NOT NULL, updated INTEGER NOT NULL)");
    exec(
        "CREATE TABLE IF NOT EXISTS change_notes(seq INTEGER PRIMARY KEY AUTOINCREMENT, item INTEGER NOT NULL,"
        " note BLOB NOT NULL)");
    exec("CREATE TABLE IF NOT EXISTS overlay(seq INTEGER PRIMARY KEY AUTOINCREMENT, url BLOB NOT NULL)");
    // OR IGNORE leaves existing counters alone, so a restart goes on counting where the last run
    // stopped. Resetting them would hand out used ids and folder names again.
    exec("INSERT OR IGNORE INTO counters VALUES('next_item', 3000000001), ('next_generation', 1)");
    // The SQL above spells the number out, so this breaks the build if the constant is changed
    // without it.
    static_assert(kFirstItemId == 3000000001ull);
}

Store::~Store() {
    sqlite3_close(db_);
    if (lockFd_ >= 0) ::close(lockFd_);
}

// Autocommit is off only inside a transaction, so this does nothing when none is open. It is
// noexcept and ignores its result because it runs in catch blocks that rethrow the original error.
void Store::rollback() const noexcept {
    // SQLite has already rolled back after some failures (a full disk); the
    // first error is the one worth reporting.
    if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

// Both sides of the first dot must be non-empty runs of digits. "3000000001.7" passes; "",
// "3000000001.", "3.7.1" and "3000000001.7~1" do not. A passing name can hold no slash and no
// "..", which is what lets other methods append it to items/ directly.
bool isItemFolderName(const std::string& name) {
    const std::size_t dot = name.find('.');
    const auto digits = [&](std::size_t from, std::size_t to) {
        return from < to &&
               std::all_of(name.begin() + static_cast<std::ptrdiff_t>(from),
                           name.begin() + static_cast<std::ptrdiff_t>(to), [](char c) { return c >= '0' && c <= '9'; });
    };
    return dot != std::string::npos && digits(0, dot) && digits(dot + 1, name.size());
}

// An item without files has an empty name, which fails the first check, so callers get nullopt and
// need no separate case for it.
std::optional<fs::path> Store::filesOf(const std::string& name) const {
    if (!isItemFolderName(name)) return std::nullopt;
    const fs::path folder = folder_ / "items" / name;
    std::error_code ec;
    if (!fs::is_directory(fs::symlink_status(folder, ec))) return std::nullopt;
    return folder;
}

void Store::exec(const char* sql) const {
    char* error = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string why = error ? error : "unknown error";
        sqlite3_free(error);
        throw std::runtime_error("store: " + why);
    }
}

std::vector<std::string> Store::removeLeftovers() {
    // Emptied as it is taken, so a second call does not repeat the lines from opening.
    std::vector<std::string> said = std::exchange(said_, {});
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder_ / "tmp", ec)) fs::remove_all(entry.path(), ec);
    std::set<std::string> inUse;
    std::set<std::uint64_t> recorded;
    {
        Statement s(db_, "SELECT id, files FROM items");
        while (s.step()) {
            recorded.insert(static_cast<std::uint64_t>(s.integer(0)));
            inUse.insert(s.bytes(1));
        }
    }
    Statement counter(db_, "SELECT value FROM counters WHERE name = 'next_generation'");
    // The counter holds the next generation to give out, so only smaller numbers were ever used:
    // at 8, folder .7 may be a leftover while .8 cannot have come from this store. Without a
    // counter row the 0 makes each unnamed folder go aside.
    const std::uint64_t handedOut = counter.step() ? static_cast<std::uint64_t>(counter.integer(0)) : 0;
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder_ / "items", ec))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        if (inUse.count(name) || !isItemFolderName(name)) continue;
        // An earlier generation of an item the store knows: retired, or
        // staged by a submission that never got its record.
        std::uint64_t id = 0, generation = 0;
        const std::size_t dot = name.find('.');
        // from_chars reports a number too large for 64 bits as an error, so such a name is moved
        // aside instead of being deleted on a wrong value.
        const bool parsed =
            std::from_chars(name.data(), name.data() + dot, id).ec == std::errc() &&
            std::from_chars(name.data() + dot + 1, name.data() + name.size(), generation).ec == std::errc();
        // Deleting takes all three conditions. A folder whose item was deleted before its files
        // went has no record left, so it is moved aside, not removed.
        if (parsed && recorded.count(id) && generation < handedOut)
            fs::remove_all(folder_ / "items" / name, ec);
        else
            said.push_back(setAside(name));
    }
    platform::flushFolder(folder_ / "tmp");
    platform::flushFolder(folder_ / "items");
    return said;
}

// Reports no failure to the caller: a folder that resists goes on toRemove_, and each call tries
// the whole list again. An empty path only does the retry, which is how commit uses it.
void Store::removeLater(const fs::path& folder) {
    std::error_code ec;
    if (!folder.empty()) {
        fs::remove_all(folder, ec);
        try {
            if (ec) toRemove_.push_back(folder);
        } catch (const std::bad_alloc&) {
            // left for the next start
        }
    }
    // The comma expression removes first and then tests ec. A folder that is already gone is no
    // error for remove_all, so its entry is dropped.
    std::erase_if(toRemove_, [&](const fs::path& left) { return fs::remove_all(left, ec), !ec; });
}

fs::path Store::newStagingFolder() {
    // mkdtemp overwrites the six X characters in place, so the pattern has to be a writable string
    // and afterwards holds the real path. tmp/ must already exist.
    std::string pattern = (folder_ / "tmp" / "submit-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot create a staging folder");
    return pattern;
}

// Runs a transaction of its own and so must not be called inside another one, because SQLite does
// not nest BEGIN. A number is spent even if the submission later fails; gaps are harmless, reuse
// is not.
std::uint64_t Store::nextGeneration() {
    exec("BEGIN IMMEDIATE");
    try {
        std::uint64_t generation = 0;
        {
            // RETURNING sees the row after the update, hence the minus 1: a stored 1 becomes 2 and
            // 1 is handed out.
            Statement get(db_,
                          "UPDATE counters SET value = value + 1 WHERE name = 'next_generation' RETURNING value - 1");
            get.step();
            generation = static_cast<std::uint64_t>(get.integer(0));
        }  // the statement ends before the commit
        exec("COMMIT");
        return generation;
    } catch (...) {
        rollback();
        throw;
    }
}

// The counter and the new row change in one transaction, so a failed insert gives the id back. The
// row starts with the column defaults: not ready, no files and visibility NULL.
std::uint64_t Store::createItem(std::uint32_t owner, std::uint32_t app) {
    exec("BEGIN IMMEDIATE");
    try {
        std::uint64_t id = 0;
        {
            Statement next(db_, "UPDATE counters SET value = value + 1 WHERE name = 'next_item' RETURNING value - 1");
            next.step();
            id = static_cast<std::uint64_t>(next.integer(0));
            const std::int64_t now = nowSeconds();
            Statement insert(db_, "INSERT INTO items(id, owner, app, created, updated) VALUES(?, ?, ?, ?, ?)");
            insert.bind(1, static_cast<std::int64_t>(id)).bind(2, owner).bind(3, app).bind(4, now).bind(5, now).step();
        }  // statements end before the commit
        exec("COMMIT");
        return id;
    } catch (...) {
        rollback();
        throw;
    }
}

std::optional<Item> Store::item(std::uint64_t id) const {
    Statement s(db_, (std::string("SELECT ") + kItemColumns + " FROM items WHERE id = ?").c_str());
    s.bind(1, static_cast<std::int64_t>(id));
    if (!s.step()) return std::nullopt;
    return readItem(s);
}

std::vector<Item> Store::itemsOf(std::uint32_t owner, std::uint32_t app, bool readyOnly, bool publicOnly,
                                 std::uint32_t page, std::uint32_t perPage, std::uint32_t& total) const {
    // Visibility 0 is public; an item whose visibility was never set is private.
    const char* filter =
        " FROM items WHERE owner = ?1 AND app = ?2 AND (ready = 1 OR ?3 = 0) AND (visibility = 0 OR ?6 = 0)";
    Statement count(db_, (std::string("SELECT count(*)") + filter).c_str());
    count.bind(1, owner).bind(2, app).bind(3, readyOnly ? 1 : 0).bind(6, publicOnly ? 1 : 0).step();
    total = static_cast<std::uint32_t>(count.integer(0));
    Statement s(db_, (std::string("SELECT ") + kItemColumns + filter + " ORDER BY id DESC LIMIT ?4 OFFSET ?5").c_str());
    s.bind(1, owner).bind(2, app).bind(3, readyOnly ? 1 : 0).bind(4, perPage).bind(6, publicOnly ? 1 : 0);
    // Page 1 starts at offset 0, and page 3 with 50 per page at 100. A page past the end gives an
    // empty list while total still holds the full count.
    s.bind(5, static_cast<std::int64_t>(page - 1) * perPage);
    std::vector<Item> items;
    while (s.step()) items.push_back(readItem(s));
    return items;
}

std::vector<Item> Store::allItems() const {
    Statement s(db_, (std::string("SELECT ") + kItemColumns + " FROM items ORDER BY id").c_str());
    std::vector<Item> items;
    while (s.step()) items.push_back(readItem(s));
    return items;
}

std::vector<std::string> Store::changeNotes(std::uint64_t id) const {
    Statement s(db_, "SELECT note FROM change_notes WHERE item = ? ORDER BY seq");
    s.bind(1, static_cast<std::int64_t>(id));
    std::vector<std::string> notes;
    while (s.step()) notes.push_back(s.bytes(0));
    return notes;
}

// Until the rename, a failure leaves the item and its folder in use untouched, with the staged
// files still under tmp/. After it, `staged` no longer exists under its old path, whether or not
// the record update succeeds.
bool Store::commit(std::uint64_t id, const fs::path& staged, bool newContent, bool newPreview,
                   const ItemChanges& changes, std::string& retired) {
    removeLater({});  // what the disk refused to remove before
    const std::optional<Item> old = item(id);
    if (!old) return false;
    const fs::path items = folder_ / "items";
    bool linkedContent = false;
    if (const auto files = filesOf(old->files)) {
        std::error_code ec;
        if (!newContent && fs::is_directory(fs::symlink_status(*files / "content", ec))) {
            // Linking costs no copy, and removing the old folder later drops only its own links;
            // the data lives on through the new ones. Hard links and the rename below both need
            // tmp/ and items/ on one file system.
            linkTree(*files / "content", staged / "content");
            linkedContent = true;
        }
        if (!newPreview && old->hasPreview && fs::is_regular_file(fs::symlink_status(*files / "preview", ec)))
            fs::create_hard_link(*files / "preview", staged / "preview");
    }
    // Looked up on disk after the linking, so these cover files carried over as well as files the
    // submission brought.
    const bool hasContent = fs::exists(staged / "content");
    const bool hasPreview = fs::exists(staged / "preview");
    // The folders and links made here are on disk before the record names
    // them: the whole tree when the content was linked over, else the
    // staging folder's own entries.
    if (linkedContent)
        (void)platform::flushFolderTree(staged);
    else
        platform::flushFolder(staged);

    // A folder name never used before, kept as handed out: a failure after
    // this leaves nothing that a later submission would run into.
    const std::string files = std::to_string(id) + "." + std::to_string(nextGeneration());
    const fs::path target = items / files;
    // RENAME_NOREPLACE fails if the target exists, where a plain rename would silently replace an
    // empty directory.
    if (::renameat2(AT_FDCWD, staged.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) != 0)
        throw std::runtime_error("cannot put " + staged.string() + " in place as " + target.string() + ": " +
                                 std::strerror(errno));
    // In place before the record names it; a crash between the two leaves
    // an unnamed folder, removed at the next start.
    platform::flushFolder(items);
    exec("BEGIN IMMEDIATE");
    try {
        {
            // coalesce keeps the stored value where NULL is bound, so an unset change leaves its
            // column alone. A title set to an empty string is bound as an empty blob, not NULL,
            // and does clear the old one.
            Statement u(db_,
                        "UPDATE items SET title = coalesce(?2, title), description = coalesce(?3, description),"
                        " metadata = coalesce(?4, metadata), visibility = coalesce(?5, visibility),"
                        " tags = coalesce(?6, tags), files = ?7, content_bytes = ?8, preview_bytes = ?9,"
                        " has_preview = ?10, ready = ?11, updated = ?12 WHERE id = ?1");
            u.bind(1, static_cast<std::int64_t>(id));
            changes.title ? u.bind(2, *changes.title) : u.bindNull(2);
            changes.description ? u.bind(3, *changes.description) : u.bindNull(3);
            changes.metadata ? u.bind(4, *changes.metadata) : u.bindNull(4);
            changes.visibility ? u.bind(5, *changes.visibility) : u.bindNull(5);
            // By default dump() throws on text that is not valid UTF-8, so a tag like that fails
            // the submission through the catch below.
            if (changes.tags)
                u.bind(6, nlohmann::json(*changes.tags).dump());
            else
                u.bindNull(6);
            // Sizes are measured at the new location, since the staging path is gone by now. Ready
            // never goes back to 0: an update that brings only a preview keeps an item ready.
            u.bind(7, files)
                .bind(8, static_cast<std::int64_t>(hasContent ? folderBytes(items / files / "content") : 0))
                .bind(9, static_cast<std::int64_t>(hasPreview ? fs::file_size(items / files / "preview") : 0))
                .bind(10, hasPreview ? 1 : 0)
                .bind(11, (old->ready || hasContent) ? 1 : 0)
                .bind(12, nowSeconds())
                .step();
            Statement note(db_, "INSERT INTO change_notes(item, note) VALUES(?, ?)");
            note.bind(1, static_cast<std::int64_t>(id)).bind(2, changes.changeNote).step();
        }  // statements end before the commit
        exec("COMMIT");
    } catch (...) {
        rollback();
        removeLater(target);  // the submission fails whole, now
        throw;
    }
    // Set only after the commit has succeeded. It is empty on an item's first submission, and
    // removeFiles ignores an empty name.
    retired = old->files;
    return true;
}

void Store::removeFiles(const std::string& folder) {
    if (isItemFolderName(folder)) removeLater(folder_ / "items" / folder);  // a link goes, not what it names
}

bool Store::deleteItem(std::uint64_t id) {
    const std::optional<Item> old = item(id);
    if (!old) return false;
    // Record and change notes go in one transaction. Each Statement here is a temporary, finalized
    // at the end of its line and so before COMMIT. A failed run is rolled back whole, so the
    // lambda can be run a second time.
    const auto erase = [&] {
        exec("BEGIN IMMEDIATE");
        try {
            Statement(db_, "DELETE FROM items WHERE id = ?").bind(1, static_cast<std::int64_t>(id)).step();
            Statement(db_, "DELETE FROM change_notes WHERE item = ?").bind(1, static_cast<std::int64_t>(id)).step();
            exec("COMMIT");
        } catch (...) {
            rollback();
            throw;
        }
    };
    try {
        erase();
    } catch (const std::runtime_error&) {
        // On a full disk the reserve lets the deletion through; it is taken
        // again once the item's files are gone.
        if (!releaseReserve()) throw;
        erase();
    }
    removeFiles(old->files);
    keepReserve();
    return true;
}

// With no BEGIN the insert commits by itself. Duplicates are not checked, so the same link added
// twice is listed twice, in the order added.
void Store::addOverlayLink(const std::string& url) {
    Statement s(db_, "INSERT INTO overlay(url) VALUES(?)");
    s.bind(1, url).step();
}

std::vector<std::string> Store::overlayLinks() const {
    Statement s(db_, "SELECT url FROM overlay ORDER BY seq");
    std::vector<std::string> links;
    while (s.step()) links.push_back(s.bytes(0));
    return links;
}

// Returns nullopt also for an item that has a folder but only a preview in it.
std::optional<fs::path> Store::contentFolder(const Item& item) const {
    const auto folder = filesOf(item.files);
    std::error_code ec;
    if (!folder || !fs::is_directory(fs::symlink_status(*folder / "content", ec))) return std::nullopt;
    return *folder / "content";
}

std::vector<std::string> Store::contentFiles(const Item& item) const {
    std::vector<std::string> files;
    const auto folder = contentFolder(item);
    if (!folder) return files;
    const fs::path& content = *folder;
    std::error_code ec;
    // Symbolic links are neither listed nor followed. An error ends the walk quietly with the
    // files found so far.
    for (fs::recursive_directory_iterator it(content, ec), end; !ec && it != end; it.increment(ec))
        if (fs::is_regular_file(it->symlink_status(ec)))
            files.push_back(fs::relative(it->path(), content).generic_string());
    // Directory order is unspecified, so sorting is what makes the list the same from call to
    // call.
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace rookvale::workshop
