#include "storage/mods_txt.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <functional>
#include <optional>
#include <ostream>
#include <system_error>

#include "platform/files.h"

namespace rookvale {
namespace {

constexpr const char* kListName = "mods.txt";
constexpr const char* kTempName = "mods_temp.txt";
constexpr const char* kLockName = ".mods.txt.lock";

// An exclusive lock on the lock file beside mods.txt for the life of this
// object; every program that changes the list takes it, so one waits for the
// other. Without a lock file (a folder that takes no new file), the list
// itself is locked where it exists.
class ListLock {
public:
    explicit ListLock(const std::filesystem::path& modsFolder) {
        fd_ = ::open((modsFolder / kLockName).c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd_ < 0) fd_ = ::open((modsFolder / kListName).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (fd_ < 0) return;
        while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
        }
    }
    ~ListLock() {
        if (fd_ >= 0) ::close(fd_);  // closing releases the lock
    }
    ListLock(const ListLock&) = delete;
    ListLock& operator=(const ListLock&) = delete;

private:
    int fd_ = -1;
};

// The lines of the old list; `missing` when there is no mods.txt,
// `unreadable` when it exists but cannot be read in full.
struct OldList {
    bool missing = false;
    bool unreadable = false;
    std::uint32_t code = 0;  // why it is unreadable
    // A UTF-8 byte-order mark that starts the file (an editor on Windows
    // puts one there): no part of the first name, written back as it was.
    std::string mark;
    std::vector<std::string> lines;
};

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

OldList readOldList(const std::filesystem::path& file) {
    OldList list;
    std::error_code ec;
    const auto status = std::filesystem::status(file, ec);
    if (status.type() == std::filesystem::file_type::not_found) {
        list.missing = true;
        return list;
    }
    // A folder or a pipe in its place is no list: reading a pipe could block.
    errno = 0;
    const std::optional<std::string> bytes = platform::readRegularFile(file);
    if (!bytes) {
        list.unreadable = true;
        list.code = errno ? platform::windowsErrorFromErrno(errno) : platform::error::kAccessDenied;
        return list;
    }
    std::string_view content = *bytes;
    if (content.starts_with(kByteOrderMark)) {
        list.mark = kByteOrderMark;
        content.remove_prefix(kByteOrderMark.size());
    }
    list.lines = splitModsTxtLines(content);
    return list;
}

// Runs one rewrite: `edit` turns the old lines into the new ones.
ModsTxtResult rewrite(const std::filesystem::path& modsFolder, std::ostream& err,
                      const std::function<std::vector<std::string>(std::vector<std::string>)>& edit) {
    const auto listFile = modsFolder / kListName;
    const auto tempFile = modsFolder / kTempName;
    const ListLock lock(modsFolder);

    const OldList old = readOldList(listFile);
    // Never replace a list that exists but could not be read: its entries
    // would be lost. A list that is not there yet is started from nothing,
    // so that the first mod of a fresh mods folder is listed for the game.
    if (old.unreadable) {
        err << kModsTxtOpenError << '\n';
        return {ModsTxtOutcome::NotRead, old.code};
    }
    // A list the user made read-only stays as it is, like any file that may
    // not be written.
    if (!old.missing && platform::isWriteProtected(listFile))
        return {ModsTxtOutcome::NotWritten, platform::error::kAccessDenied};

    std::string bytes = old.mark;
    for (const auto& line : edit(old.lines)) {
        bytes += line;
        bytes += "\r\n";
    }

    if (const auto code = platform::writeFileAtomically(tempFile, bytes)) return {ModsTxtOutcome::NotWritten, code};
    std::error_code ec;
    // The new list keeps the old one's permissions.
    if (!old.missing)
        std::filesystem::permissions(tempFile, std::filesystem::status(listFile, ec).permissions(),
                                     std::filesystem::perm_options::replace, ec);
    std::filesystem::rename(tempFile, listFile, ec);  // replaces mods.txt in one step
    if (ec) {
        const auto code = platform::windowsErrorFromErrno(ec.value());
        std::filesystem::remove(tempFile, ec);
        return {ModsTxtOutcome::NotWritten, code};
    }
    return {old.missing ? ModsTxtOutcome::Created : ModsTxtOutcome::Rewritten, 0};
}

}  // namespace

std::string modsTxtFailureText(const ModsTxtResult& result) {
    if (result.updated()) return {};
    return "Could not update mods.txt: " + platform::errorText(result.code);
}

std::vector<std::string> splitModsTxtLines(std::string_view bytes) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < bytes.size()) {
        const std::size_t lf = bytes.find('\n', start);
        if (lf == std::string_view::npos) {
            lines.emplace_back(bytes.substr(start));
            break;
        }
        std::size_t end = lf;
        if (end > start && bytes[end - 1] == '\r') --end;
        lines.emplace_back(bytes.substr(start, end - start));
        start = lf + 1;
    }
    return lines;
}

ModsTxtResult createInModsTxt(const std::filesystem::path& modsFolder, std::string_view name, std::ostream& err) {
    return rewrite(modsFolder, err, [name](std::vector<std::string> lines) {
        bool listed = false;
        for (const auto& line : lines) listed = listed || line == name;
        if (!listed) lines.emplace_back(name);
        return lines;
    });
}

ModsTxtResult renameInModsTxt(const std::filesystem::path& modsFolder, std::string_view oldName,
                              std::string_view newName, std::ostream& err, std::vector<std::size_t>* changedLines,
                              bool* dropped) {
    std::vector<std::size_t> changed;
    bool listed = false;
    const ModsTxtResult outcome = rewrite(modsFolder, err, [&](std::vector<std::string> lines) {
        listed = std::find(lines.begin(), lines.end(), newName) != lines.end();
        std::vector<std::string> kept;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (lines[i] != oldName) {
                kept.push_back(std::move(lines[i]));
                continue;
            }
            changed.push_back(i);
            if (!listed) kept.emplace_back(newName);
        }
        return kept;
    });
    const bool rewritten = outcome == ModsTxtOutcome::Rewritten;
    if (changedLines) *changedLines = rewritten ? std::move(changed) : std::vector<std::size_t>{};
    if (dropped) *dropped = rewritten && listed;
    return outcome;
}

ModsTxtResult putBackInModsTxt(const std::filesystem::path& modsFolder, const std::vector<std::size_t>& lines,
                               std::string_view oldName, std::string_view newName, std::ostream& err, bool dropped) {
    return rewrite(modsFolder, err, [&](std::vector<std::string> list) {
        for (const std::size_t i : lines) {
            if (dropped)
                list.insert(list.begin() + static_cast<std::ptrdiff_t>(std::min(i, list.size())), std::string(oldName));
            else if (i < list.size() && list[i] == newName)
                list[i] = oldName;
        }
        return list;
    });
}

ModsTxtResult deleteInModsTxt(const std::filesystem::path& modsFolder, std::string_view name, std::ostream& err) {
    return rewrite(modsFolder, err, [name](std::vector<std::string> lines) {
        std::erase(lines, std::string(name));
        return lines;
    });
}

}  // namespace rookvale
