#include "storage/export.h"

#include <system_error>

#include "platform/files.h"

namespace rookvale {

namespace fs = std::filesystem;
namespace error = platform::error;

namespace {

std::int32_t codeOf(const std::error_code& ec) {
    return static_cast<std::int32_t>(platform::windowsErrorFromErrno(ec.value()));
}

// Makes `to` a real folder: a link standing there is removed, an existing
// folder is kept, anything else is in the way.
std::int32_t prepareFolder(const fs::path& to) {
    std::error_code ec;
    auto status = fs::symlink_status(to, ec);
    if (fs::is_symlink(status)) {
        if (!fs::remove(to, ec)) return codeOf(ec);
        status = fs::file_status(fs::file_type::not_found);
    }
    if (fs::is_directory(status)) return 0;
    if (fs::exists(status)) return static_cast<std::int32_t>(error::kAlreadyExists);
    fs::create_directory(to, ec);
    return ec ? codeOf(ec) : 0;
}

std::int32_t copyTree(const fs::path& from, const fs::path& to) {
    const auto entries = platform::listDirectory(from);
    if (!entries) return static_cast<std::int32_t>(error::kAccessDenied);
    if (const auto code = prepareFolder(to)) return code;

    for (const auto& entry : *entries) {
        if (entry.isSymlink) continue;
        const fs::path source = from / entry.name;
        const fs::path target = to / entry.name;
        if (entry.isDirectory) {
            if (const auto code = copyTree(source, target)) return code;
            continue;
        }
        std::error_code ec;
        // Devices, pipes and sockets are no part of a mod.
        if (!fs::is_regular_file(fs::symlink_status(source, ec))) continue;
        const auto existing = fs::symlink_status(target, ec);
        if (fs::is_symlink(existing) && !fs::remove(target, ec)) return codeOf(ec);
        if (fs::is_directory(existing)) return static_cast<std::int32_t>(error::kAlreadyExists);
        if (const auto code = platform::copyFile(source, target, true)) return static_cast<std::int32_t>(code);
    }
    return 0;
}

bool liesInside(const fs::path& inner, const fs::path& outer) {
    std::error_code ec;
    const fs::path a = fs::weakly_canonical(inner, ec);
    const fs::path b = fs::weakly_canonical(outer, ec);
    auto ai = a.begin();
    for (auto bi = b.begin(); bi != b.end(); ++bi, ++ai) {
        if (bi->empty()) continue;  // trailing separator
        if (ai == a.end() || *ai != *bi) return false;
    }
    return true;
}

}  // namespace

fs::path exportTarget(const fs::path& modFolder, const fs::path& destination) {
    const fs::path name = modFolder.has_filename() ? modFolder.filename() : modFolder.parent_path().filename();
    return destination / name;
}

std::int32_t exportModFolder(const fs::path& modFolder, const fs::path& destination, const AskReplace& askReplace) {
    std::error_code ec;
    const auto source = fs::symlink_status(modFolder, ec);
    if (!fs::is_directory(source)) return static_cast<std::int32_t>(error::kPathNotFound);
    if (!fs::is_directory(fs::status(destination, ec))) return static_cast<std::int32_t>(error::kPathNotFound);

    const fs::path target = exportTarget(modFolder, destination);
    if (liesInside(target, modFolder)) return kExportIntoItself;

    const auto existing = fs::symlink_status(target, ec);
    if (fs::exists(existing)) {
        if (!fs::is_directory(existing) && !fs::is_symlink(existing))
            return static_cast<std::int32_t>(error::kAlreadyExists);
        if (!askReplace(target)) return kExportCancelled;
    }
    return copyTree(modFolder, target);
}

}  // namespace rookvale
