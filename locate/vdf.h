#pragma once
// A reader of Valve's KeyValues text format, as Steam writes it in
// libraryfolders.vdf and the app manifests (appmanifest_<app>.acf):
//
//     "libraryfolders"            // a comment
//     {
//         "0" { "path" "/home/user/.local/share/Steam" "apps" { "480" "1234" } }
//     }
//
// Keys and values are quoted (\\ and \" inside quotes; \n and \t too) or
// bare words; "{" opens an object. Lines that include other files
// (#include, #base) are ignored: nothing outside the file is read. Bare
// conditions such as [$WIN32] after a value are ignored too. Damaged or
// hostile text gives an error with its line, never a crash: nesting and
// size are bounded.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rookvale::locate {

struct VdfNode {
    std::string key;
    std::string value;              // a text value
    std::vector<VdfNode> children;  // an object's entries, in file order
    bool isObject = false;

    // The first entry whose key matches `name` without regard to case.
    const VdfNode* child(std::string_view name) const;
    // That entry's text; empty when it is missing or an object.
    std::string text(std::string_view name) const;
};

struct VdfReading {
    std::optional<VdfNode> root;  // an object of the top-level entries; nothing on an error
    std::string error;            // "line 3: unterminated quoted text"
};

inline constexpr std::size_t kVdfMaxDepth = 64;
inline constexpr std::size_t kVdfMaxBytes = std::size_t{16} << 20;

VdfReading parseVdf(std::string_view text);

// The file read whole and parsed; a file that cannot be read, is not a
// regular file or is larger than kVdfMaxBytes is an error.
VdfReading readVdfFile(const std::filesystem::path& file);

}  // namespace rookvale::locate
