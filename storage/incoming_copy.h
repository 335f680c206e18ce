#pragma once
// A copy of files that come from outside (a Workshop item's downloaded
// files) into a new mod folder. The source is not trusted: only folders and
// regular files are taken, no link is followed, every name is checked, the
// size is bounded, and the new folder appears whole or not at all, never in
// place of an existing one.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace rookvale {

struct IncomingLimits {
    std::uint64_t maxBytes = 1024ull * 1024 * 1024;  // all files together
    std::size_t maxEntries = 20000;                  // files and folders
    int maxDepth = 16;                               // folders inside folders
};

struct IncomingCopyResult {
    std::int32_t code = 0;             // 0, else the Windows error code of the step that failed
    std::string reason;                // why it failed, for people (UTF-8); empty when done
    std::vector<std::string> leftOut;  // entries not taken (links, special files, unusable names)
    bool ok() const { return code == 0; }
};

// Whether `name`, one entry of a folder, may become a file or folder name in
// a mod: not empty, not "." or "..", no separator of either system, no
// control character (DEL included), no drive (":").
bool isSafeIncomingName(std::string_view name);

// A name as shown (UTF-8, see platform::displayName) with its control
// characters (C0, DEL and C1) written as \xHH, so that a name printed on a
// terminal or shown in a box is seen as it is and never acts (an escape
// sequence that sets the terminal's title, a line break).
std::string printableIncomingName(std::string_view shown);

// Called with the bytes copied so far.
using IncomingProgress = std::function<void(std::uint64_t copied)>;
// Called on the finished copy before it is put in place; false fails the copy.
using FinishIncoming = std::function<bool(const std::filesystem::path& staged)>;

// Copies the folder `source` (an absolute path without "." or ".." parts,
// neither it nor the item's folder that holds it a link) into the new folder
// `target`: first into a hidden folder beside `target` (its name holds a
// full stop, so the mod list never shows it), `finish` run on it, the whole
// tree flushed to disk, then renamed to `target`, never over an existing
// entry. On any failure nothing of the copy is left; what a killed copy left
// is removed by the next one into the same folder.
[[nodiscard]] IncomingCopyResult copyIncomingFolder(const std::filesystem::path& source,
                                                    const std::filesystem::path& target,
                                                    const IncomingLimits& limits = {},
                                                    const FinishIncoming& finish = {},
                                                    const IncomingProgress& progress = {});

// "A mod folder of that name exists already: PATH" (UTF-8, the path as the
// file system's UTF-8 where it is that).
std::string folderTakenText(const std::filesystem::path& target);

// "Not copied (links, special files and unusable names are left out): a, b"
// (UTF-8); empty when nothing was left out.
std::string incomingLeftOutText(const IncomingCopyResult& result);

}  // namespace rookvale
