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
    const auto status = fs::symlink_status(folder, ec);
    // A link in place of the folder goes as a link; its target stays.
    if (fs::is_symlink(status)) return removeEntry(folder);
    if (status.type() == fs::file_type::not_found) return 0;
    // Anything but a folder (a file in the folder's place) cannot be listed
    // and is a failure, not a success; it is left exactly as it is.
    if (!fs::is_directory(status)) return static_cast<std::int32_t>(platform::error::kPathNotFound);

    // A folder without write permission keeps its entries, whatever their
    // own attributes: its attributes become normal before they go, not only
    // before the folder itself goes. They come back when the folder stays.
    const fs::perms original = status.permissions();
    const auto restore = [&](std::int32_t code) {
        if (code != 0) fs::permissions(folder, original, fs::perm_options::replace, ec);
        return code;
    };
    makeNormal(folder, fs::perms::owner_all);
    const auto entries = platform::listDirectory(folder);
    if (!entries) {
        const int listingError = errno;
        // Only a folder that is not there counts as deleted; one that stands
        // but cannot be listed (no permission) is a failure.
        if (fs::symlink_status(folder, ec).type() == fs::file_type::not_found) return 0;
        return restore(static_cast<std::int32_t>(platform::windowsErrorFromErrno(listingError)));
    }

    for (const auto& entry : *entries) {
        // Dot-named entries are not the editor's and stay, except the
        // temporary files of an interrupted save, which are its own.
        if (entry.name.empty() || (entry.name.front() == '.' && !platform::isSaveLeftover(entry.name))) continue;
        const fs::path full = folder / entry.name;
        if (entry.isSymlink) {
            if (const auto code = removeEntry(full)) return restore(code);
        } else if (entry.isDirectory) {
            if (const auto code = deleteDirectory(full)) return restore(code);
        } else {
            const fs::perms own = fs::symlink_status(full, ec).permissions();
            if (const auto failed = makeNormal(full, fs::perms::owner_read | fs::perms::owner_write))
                return restore(codeOf(failed));
            if (const auto code = removeEntry(full)) {
                fs::permissions(full, own, fs::perm_options::replace, ec);
                return restore(code);
            }
        }
    }

    if (const auto failed = makeNormal(folder, fs::perms::owner_all)) return restore(codeOf(failed));
    return restore(removeEntry(folder));
}

}  // namespace rookvale
