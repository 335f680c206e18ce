#include "storage/export.h"

#include <optional>
#include <system_error>

#include "platform/files.h"

namespace rookvale {

namespace fs = std::filesystem;
namespace error = platform::error;

namespace {

std::int32_t codeOf(const std::error_code& ec) {
    return static_cast<std::int32_t>(platform::windowsErrorFromErrno(ec.value()));
}

// A file of the target that the copy replaced, and its old content kept
// beside it.
struct Replaced {
    fs::path file;
    fs::path kept;
};

// One copy: what it created and what it replaced (both undone when it
// fails), and what it left out.
struct Copy {
    const std::vector<ExportedFile>& written;
    std::vector<fs::path> created;  // in creation order
    std::vector<Replaced> replaced;
    std::vector<std::string> leftOut;

    // Makes `to` a real folder: a link standing there is removed, an
    // existing folder is kept, anything else is in the way.
    std::int32_t prepareFolder(const fs::path& to) {
        std::error_code ec;
        auto status = fs::symlink_status(to, ec);
        if (fs::is_symlink(status)) {
            if (!fs::remove(to, ec)) return codeOf(ec);
            status = fs::file_status(fs::file_type::not_found);
        }
        if (fs::is_directory(status)) return 0;
        if (fs::exists(status)) return static_cast<std::int32_t>(error::kAlreadyExists);
        if (!fs::create_directory(to, ec)) return ec ? codeOf(ec) : static_cast<std::int32_t>(error::kAlreadyExists);
        created.push_back(to);
        return 0;
    }

    // Puts one file in place at `target`: the given content or a copy of `source`.
    std::int32_t placeFile(const fs::path& target, const std::function<std::uint32_t()>& write) {
        std::error_code ec;
        const auto existing = fs::symlink_status(target, ec);
        if (fs::is_symlink(existing) && !fs::remove(target, ec)) return codeOf(ec);
        if (fs::is_directory(existing)) return static_cast<std::int32_t>(error::kAlreadyExists);
        const bool isNew = !fs::exists(existing) || fs::is_symlink(existing);
        // The user's file comes back when the export fails later on.
        std::optional<fs::path> kept;
        if (fs::is_regular_file(existing)) kept = platform::keepFile(target);
        if (const auto code = write()) {
            if (kept) fs::remove(*kept, ec);
            return static_cast<std::int32_t>(code);
        }
        if (isNew) created.push_back(target);
        if (kept) replaced.push_back(Replaced{target, *kept});
        return 0;
    }

    std::int32_t tree(const fs::path& from, const fs::path& to, const fs::path& relative, bool top) {
        const auto entries = platform::listDirectory(from);
        if (!entries) return static_cast<std::int32_t>(error::kAccessDenied);
        if (const auto code = prepareFolder(to)) return code;

        for (const auto& entry : *entries) {
            if (platform::isSaveLeftover(entry.name)) continue;
            if (entry.isSymlink) {
                leftOut.push_back((relative / entry.name).string());
                continue;
            }
            const fs::path source = from / entry.name;
            const fs::path target = to / entry.name;
            if (entry.isDirectory) {
                if (const auto code = tree(source, target, relative / entry.name, false)) return code;
                continue;
            }
            if (top && givenContent(entry.name)) continue;  // written below
            std::error_code ec;
            // Devices, pipes and sockets are no part of a mod.
            if (!fs::is_regular_file(fs::symlink_status(source, ec))) continue;
            // A link put in its place since the listing is not followed either.
            platform::CopyOptions options;
            options.followLinks = false;
            if (const auto code = placeFile(target, [&] { return platform::copyFile(source, target, options).code; }))
                return code;
        }
        if (top) {
            for (const ExportedFile& file : written) {
                const fs::path target = to / file.name;
                if (const auto code =
                        placeFile(target, [&] { return platform::writeFileAtomically(target, file.bytes); }))
                    return code;
            }
        }
        return 0;
    }

    bool givenContent(const std::string& name) const {
        for (const ExportedFile& file : written)
            if (file.name == name) return true;
        return false;
    }

    void undo() {
        std::error_code ec;
        for (auto it = replaced.rbegin(); it != replaced.rend(); ++it) fs::rename(it->kept, it->file, ec);
        for (auto it = created.rbegin(); it != created.rend(); ++it) fs::remove(*it, ec);
    }

    void dropKeptFiles() {
        std::error_code ec;
        for (const Replaced& file : replaced) fs::remove(file.kept, ec);
    }
};

// Whether `inner` is `outer` or lies inside it, after resolving both.
bool liesInside(const fs::path& inner, const fs::path& outer) {
    std::error_code ec;
    const fs::path a = fs::weakly_canonical(inner, ec);
    const fs::path b = fs::weakly_canonical(outer, ec);
    return platform::isWithin(a, b);
}

}  // namespace

fs::path exportTarget(const fs::path& modFolder, const fs::path& destination) {
    const fs::path name = modFolder.has_filename() ? modFolder.filename() : modFolder.parent_path().filename();
    return destination / name;
}

ExportResult exportModFolder(const fs::path& modFolder, const fs::path& destination, const AskReplace& askReplace,
                             const std::vector<ExportedFile>& written) {
    std::error_code ec;
    const auto source = fs::symlink_status(modFolder, ec);
    if (!fs::is_directory(source)) return {static_cast<std::int32_t>(error::kPathNotFound), {}};
    if (!fs::is_directory(fs::status(destination, ec))) return {static_cast<std::int32_t>(error::kPathNotFound), {}};

    // The mods folder holds every mod and mods.txt: the copy may neither
    // land in it (nor in the mod) nor be a folder that holds it.
    const fs::path target = exportTarget(modFolder, destination);
    const fs::path modsFolder = (modFolder.has_filename() ? modFolder : modFolder.parent_path()).parent_path();
    if (liesInside(target, modsFolder) || liesInside(modsFolder, target)) return {kExportIntoItself, {}};

    const auto existing = fs::symlink_status(target, ec);
    if (fs::exists(existing)) {
        if (!fs::is_directory(existing) && !fs::is_symlink(existing))
            return {static_cast<std::int32_t>(error::kAlreadyExists), {}};
        if (!askReplace(target)) return {kExportCancelled, {}};
    }
    Copy copy{written, {}, {}};
    ExportResult result;
    result.code = copy.tree(modFolder, target, {}, true);
    if (result.code != 0)
        copy.undo();
    else
        copy.dropKeptFiles();
    result.leftOut = std::move(copy.leftOut);
    return result;
}

std::string exportFailureText(std::int32_t code) {
    std::string reason;
    if (code == kExportCancelled)
        reason = "the existing folder was not replaced";
    else if (code == kExportIntoItself)
        reason = "the copy would land in the mods folder or in the mod itself";
    else
        reason = platform::errorText(static_cast<std::uint32_t>(code));
    return "Mod export failed: " + reason;
}

std::string exportLeftOutText(const ExportResult& result) {
    if (result.leftOut.empty()) return {};
    std::string text = "Not exported (links are not copied): ";
    for (std::size_t i = 0; i < result.leftOut.size(); ++i) text.append(i ? ", " : "").append(result.leftOut[i]);
    return text;
}

}  // namespace rookvale
