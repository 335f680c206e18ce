#pragma once
// Removes a mod folder with everything in it, as "Delete Mod" does.
#include <cstdint>
#include <filesystem>

namespace rookvale {

// Depth first: every entry of `folder` is removed (read-only files and folders
// too), then the folder itself. Returns 0 when the folder and everything in it
// are gone, also when there was no folder to begin with; otherwise the
// Windows error code of the first step that failed (a folder that cannot be
// listed, or a file in the folder's place, is such a failure and stays).
//
// An entry whose name begins with a dot is neither entered nor removed, so a
// folder that holds one stays, with code 145 (folder not empty). The
// temporary files of an interrupted save (platform::isSaveLeftover) are the
// editor's own and go with the folder.
//
// What stays is left as it was: a folder or file whose permissions were
// opened for the removal gets them back when it could not be removed, and
// something that is no folder is not touched at all.
//
// A symbolic link is removed as a link and never followed, whether it stands
// inside the folder or is `folder` itself: nothing outside the mod folder is
// ever touched.
[[nodiscard]] std::int32_t deleteDirectory(const std::filesystem::path& folder);

}  // namespace rookvale
