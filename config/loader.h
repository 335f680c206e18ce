#pragma once
// Loading a mod's config.ini and steam_metadata.ini into plain values, with
// the editor's defaults, conversions and ranges.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "base/mod_settings.h"

namespace rookvale {

struct LoadedMod {
    ModSettings settings;  // descriptionCount == descriptionEntries.size()
    // The description list as rebuilt: "Description1" up to the entry of the
    // last of des_en_0 to des_en_4 that holds text, empty ones before it
    // included (des_en_0 and des_en_2 give three entries).
    std::vector<std::string> descriptionEntries;
    // The settings files that are there but could not be read, in reading
    // order: their values are the defaults, and a save leaves them alone.
    std::vector<std::string_view> unreadableFiles;
};

// What opening a mod says about its unreadable settings files: "Cannot read
// config.ini. Default values are shown in its place, and saving will not
// replace it." Empty when every file could be read.
std::string unreadableFilesText(const LoadedMod& loaded);

// Reads every value of the mod folder's two settings files (missing files,
// sections or keys give the defaults) and forces each number into the range
// of its field. HP is forced into 1 .. the loaded max HP.
LoadedMod loadModSettings(const std::filesystem::path& modFolder);

// An integer key's text read like the standard base-10 conversion: leading
// blanks, an optional sign, digits up to the first other character. Text
// without a number gives 0; numbers beyond 32 bits saturate.
std::int32_t integerFromIniText(std::string_view text);

// A number key's text read like the standard single-precision conversion, then
// rounded to 7 significant digits and forced into [low, high]. Text without a
// number gives 0 (then forced into range); +infinity (also a value too large
// for a float, such as 1e39) gives `high`, -infinity `low`, not-a-number
// `fallback`.
Decimal numberFromIniText(std::string_view text, Decimal low, Decimal high, Decimal fallback);

// The same for an integer key: integerFromIniText, then forced into [low, high].
std::int32_t integerFromIniText(std::string_view text, std::int32_t low, std::int32_t high);

}  // namespace rookvale
