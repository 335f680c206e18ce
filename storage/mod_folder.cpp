#include "storage/mod_folder.h"

#include <system_error>

#include "platform/files.h"

namespace rookvale {

bool createModFolder(const std::filesystem::path& modFolder) {
    std::error_code ec;
    std::filesystem::create_directories(modFolder, ec);
    return std::filesystem::is_directory(modFolder, ec);
}

std::filesystem::path assetFilePath(const std::filesystem::path& modFolder, std::size_t asset) {
    return modFolder / std::filesystem::path(std::string(kAssets.at(asset).fileName));
}

bool importAssetFile(const std::filesystem::path& modFolder, std::size_t asset,
                     const std::filesystem::path& source) {
    return platform::copyFile(source, assetFilePath(modFolder, asset), true) == platform::error::kSuccess;
}

AssetPresence findAssetFiles(const std::filesystem::path& modFolder) {
    AssetPresence present{};
    const auto entries = platform::listDirectory(modFolder);
    if (!entries) return present;
    for (const auto& entry : *entries) {
        // Exact byte comparison: "Dead.png" is not "dead.png".
        if (const auto asset = findAssetByFileName(entry.name)) present[*asset] = true;
    }
    return present;
}

}  // namespace rookvale
