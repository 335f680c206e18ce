#pragma once
// The 23 asset files of a mod folder: the preview and thirteen sprite sheets
// (.png, required for an upload) and nine sounds (.ogg, optional).
#include <array>
#include <optional>
#include <string_view>

namespace rookvale {

enum class AssetKind { Image, Sound };
enum class AssetPage { Configuration, Sprites, Sounds, Steam, Other };

struct AssetDef {
    std::string_view label;     // "Idle:"
    std::string_view fileName;  // fixed name inside the mod folder, "idle.png"
    std::string_view textBox;   // read-only box that shows the path
    std::string_view button;    // its "Import..." button
    AssetKind kind;
    AssetPage page;
    int column;  // Sprites page: 0 left, 1 right; otherwise 0
    int row;     // position from the top within its column
};

// The 14 image assets first (preview, then sprites in file-name order), then
// the 9 sounds.
extern const std::array<AssetDef, 23> kAssets;
inline constexpr std::size_t kImageAssetCount = 14;

std::optional<std::size_t> findAssetByFileName(std::string_view fileName);

}  // namespace rookvale
