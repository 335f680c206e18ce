#pragma once
// The folder of one mod and its asset files: creating the folder, importing
// an asset under its fixed name, and finding which assets are present.
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "base/assets.h"

namespace rookvale {

// Creates `modFolder` with every missing folder on the way. An existing folder
// is no error, and what it holds stays. True when the folder exists afterwards.
[[nodiscard]] bool createModFolder(const std::filesystem::path& modFolder);

// Claims `modFolder` for a new mod: creates the folders on the way when
// missing, then the mod folder itself, which only one caller can do; a
// folder (or file) of that name that exists already is kFileExists, and what
// it holds is not touched. Returns a Windows error code.
std::uint32_t claimModFolder(const std::filesystem::path& modFolder);

// Where asset `asset` (an index of kAssets) lies inside `modFolder`.
std::filesystem::path assetFilePath(const std::filesystem::path& modFolder, std::size_t asset);

enum class ImportOutcome {
    Imported,
    SourceMissing,     // "<source> does not exist"
    WrongType,         // "<source> is not a PNG image" / "... is not an Ogg sound"
    SourceUnreadable,  // "<source> cannot be read: <the system's reason>"
    CopyFailed,        // the source is fine; the copy into the mod failed
};

struct ImportResult {
    ImportOutcome outcome = ImportOutcome::Imported;
    std::string message;  // UTF-8, naming the source file; empty when imported
    bool imported() const { return outcome == ImportOutcome::Imported; }
    explicit operator bool() const { return imported(); }
    // The source itself was refused (missing, unreadable, of another type).
    bool refused() const { return !imported() && outcome != ImportOutcome::CopyFailed; }
};

// Whether `source` may become asset `asset`: it exists, can be read, and its
// first bytes are those of the asset's type (the PNG signature for an image,
// an Ogg page "OggS" for a sound). Imported when it may.
ImportResult checkAssetSource(const std::filesystem::path& source, std::size_t asset);

// Checks `source` (checkAssetSource), then copies it unchanged into
// `modFolder` under the asset's fixed name, replacing a file of that name. A
// refused source leaves the mod folder as it was.
[[nodiscard]] ImportResult importAssetFile(const std::filesystem::path& modFolder, std::size_t asset,
                                           const std::filesystem::path& source);

// For each entry of kAssets: does the mod folder hold an entry of exactly that
// name (letter case told apart)? All false when the folder cannot be listed.
using AssetPresence = std::array<bool, kAssets.size()>;
AssetPresence findAssetFiles(const std::filesystem::path& modFolder);
// The same, counting only the entries that a copy of the mod folder takes:
// a link of an asset's name is left out of an export and of the Workshop
// item's content, so it is no asset there.
AssetPresence findAssetFilesAsContent(const std::filesystem::path& modFolder);

}  // namespace rookvale
