/*
 * Makes mod folders, brings asset files into them and reports which assets a folder holds. An
 * asset is passed as an index into kAssets, whose entry gives both the fixed file name and the
 * kind that decides which leading bytes are accepted. An import checks the source first and
 * touches the mod folder only once that passes. Nothing is kept between calls, so each answer
 * reflects the disk at that moment.
 */
#include "storage/mod_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <system_error>

#include "platform/files.h"
#include "platform/text.h"

namespace rookvale {

bool createModFolder(const std::filesystem::path& modFolder) {
    std::error_code ec;
    std::filesystem::create_directories(modFolder, ec);
    // The answer comes from this look, not from create_directories, which returns false for a
    // folder that was already there. A regular file of that name gives false.
    return std::filesystem::is_directory(modFolder, ec);
}

std::uint32_t claimModFolder(const std::filesystem::path& modFolder) {
    std::error_code ec;
    std::filesystem::create_directories(modFolder.parent_path(), ec);
    // mkdir tests and creates in one step, so of two callers racing for a name one gets 0 and the
    // other EEXIST. An error in creating the parents is not reported above; it shows up here as
    // mkdir's own failure.
    if (::mkdir(modFolder.c_str(), 0777) == 0) return platform::error::kSuccess;
    return errno == EEXIST ? platform::error::kFileExists : platform::windowsErrorFromErrno(errno);
}

std::filesystem::path assetFilePath(const std::filesystem::path& modFolder, std::size_t asset) {
    // at() throws std::out_of_range for an index past the table.
    return modFolder / std::filesystem::path(std::string(kAssets.at(asset).fileName));
}

namespace {

// The first bytes of each kind of asset file.
constexpr std::string_view kPngSignature{"\x89PNG\r\n\x1a\n", 8};
constexpr std::string_view kOggPage = "OggS";

}  // namespace

ImportResult checkAssetSource(const std::filesystem::path& source, std::size_t asset) {
    const bool image = kAssets.at(asset).kind == AssetKind::Image;
    const std::string shown = platform::displayName(source.string());
    // O_NONBLOCK keeps the open from waiting on a pipe that has no writer.
    const int fd = ::open(source.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        // Saved at once, since building the message may change errno.
        const int err = errno;
        if (err == ENOENT) return {ImportOutcome::SourceMissing, shown + " does not exist"};
        return {ImportOutcome::SourceUnreadable,
                shown + " cannot be read: " + platform::errorText(platform::windowsErrorFromErrno(err))};
    }
    struct stat info {};
    std::string head(8, '\0');
    ssize_t got = -1;
    // A folder or pipe is not read: got stays -1, head shrinks to nothing and the result is
    // WrongType.
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) got = ::read(fd, head.data(), head.size());
    ::close(fd);
    // A 3-byte file leaves 3 characters, too few to match either signature.
    head.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    const std::string_view expected = image ? kPngSignature : kOggPage;
    if (!head.starts_with(expected))
        return {ImportOutcome::WrongType, shown + (image ? " is not a PNG image" : " is not an Ogg sound")};
    return {};
}

ImportResult importAssetFile(const std::filesystem::path& modFolder, std::size_t asset,
                             const std::filesystem::path& source) {
    ImportResult result = checkAssetSource(source, asset);
    if (!result.imported()) return result;
    // The asset's own name gets the file: a link standing there (one asset
    // shared by two names) is replaced, never written through, so that the
    // asset it led to stays as it was.
    platform::CopyOptions options;
    options.writeThroughLink = false;
    if (const auto code = platform::copyFile(source, assetFilePath(modFolder, asset), options).code)
        return {ImportOutcome::CopyFailed, "Could not copy " + platform::displayName(source.string()) + " to " +
                                               std::string(kAssets.at(asset).fileName) + ": " +
                                               platform::errorText(code)};
    return result;
}

namespace {

AssetPresence findAssets(const std::filesystem::path& modFolder, bool links) {
    AssetPresence present{};
    const auto entries = platform::listDirectory(modFolder);
    if (!entries) return present;
    for (const auto& entry : *entries) {
        if (entry.isSymlink && !links) continue;
        // Exact byte comparison: "Dead.png" is not "dead.png".
        if (const auto asset = findAssetByFileName(entry.name)) present[*asset] = true;
    }
    return present;
}

}  // namespace

AssetPresence findAssetFiles(const std::filesystem::path& modFolder) { return findAssets(modFolder, true); }

AssetPresence findAssetFilesAsContent(const std::filesystem::path& modFolder) { return findAssets(modFolder, false); }

}  // namespace rookvale
