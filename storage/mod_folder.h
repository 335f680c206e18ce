#pragma once
// The folder of one mod and its asset files: creating the folder, importing
// an asset under its fixed name, and finding which assets are present.
#include <array>
#include <cstddef>
#include <filesystem>

#include "base/assets.h"

namespace rookvale {

// Creates `modFolder` with every missing folder on the way. An existing folder
// is no error, and what it holds stays. True when the folder exists afterwards.
bool createModFolder(const std::filesystem::path& modFolder);

// Where asset `asset` (an index of kAssets) lies inside `modFolder`.
std::filesystem::path assetFilePath(const std::filesystem::path& modFolder, std::size_t asset);

// Copies `source` unchanged into `modFolder` under the asset's fixed name,
// replacing a file of that name. True when the copy succeeded.
bool importAssetFile(const std::filesystem::path& modFolder, std::size_t asset,
                     const std::filesystem::path& source);

// For each entry of kAssets: does the mod folder hold an entry of exactly that
// name (letter case told apart)? All false when the folder cannot be listed.
using AssetPresence = std::array<bool, kAssets.size()>;
AssetPresence findAssetFiles(const std::filesystem::path& modFolder);

}  // namespace rookvale
