#include "storage/delete_directory.h"

#include <cerrno>
#include <system_error>

#include "platform/files.h"

namespace rookvale {

namespace fs = std::filesystem;

namespace {

std::int32_t codeOf(const std::error_code& ec) {
    return static_cast<std::int32_t>(platform::windowsErrorFromErrno(ec.value()));
}

// The attribute reset before a removal: whatever the owner may not do to the
// entry, it may afterwards (a read-only file or folder becomes writable).
std::error_code makeNormal(const fs::path& entry, fs::perms wanted) {
    std::error_code ec;
    fs::permissions(entry, wanted, fs::perm_options::add, ec);
    return ec;
}

std::int32_t removeEntry(const fs::path& entry) {
    std::error_code ec;
    fs::remove(entry, ec);
    return ec ? codeOf(ec) : 0;
}

}  // namespace

std::int32_t deleteDirectory(const fs::path& folder) {
    std::error_code ec;
    // A link in place of the folder goes as a link; its target stays.
    if (fs::is_symlink(fs::symlink_status(folder, ec))) return removeEntry(folder);

    // A folder without write permission keeps its entries, whatever their
    // own attributes: its attributes become normal before they go, not only
    // before the folder itself goes (a failure here shows up below).
    makeNormal(folder, fs::perms::owner_all);
    const auto entries = platform::listDirectory(folder);
    if (!entries) {
        const int listingError = errno;
        // Only a folder that is not there counts as deleted; one that stands
        // but cannot be listed (no permission, a file in its place) is a
        // failure, not a success.
        if (fs::symlink_status(folder, ec).type() == fs::file_type::not_found) return 0;
        return static_cast<std::int32_t>(platform::windowsErrorFromErrno(listingError));
    }

    for (const auto& entry : *entries) {
        if (entry.name.empty() || entry.name.front() == '.') continue;
        const fs::path full = folder / entry.name;
        if (entry.isSymlink) {
            if (const auto code = removeEntry(full)) return code;
        } else if (entry.isDirectory) {
            if (const auto code = deleteDirectory(full)) return code;
        } else {
            if (const auto failed = makeNormal(full, fs::perms::owner_read | fs::perms::owner_write))
                return codeOf(failed);
            if (const auto code = removeEntry(full)) return code;
        }
    }

    if (const auto failed = makeNormal(folder, fs::perms::owner_all)) return codeOf(failed);
    return removeEntry(folder);
}

}  // namespace rookvale
