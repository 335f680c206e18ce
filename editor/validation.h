#pragma once
// The checks before an upload (sixteen, in order) and before an export (the
// description and name checks only). Each check names the field it looks at
// (the window puts its mark on that field's control, the command line names
// the field in words) and the message of the mark.
#include <array>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/assets.h"
#include "base/mod_settings.h"

namespace rookvale {

inline constexpr std::string_view kMissingImage = "Missing required image";
inline constexpr std::string_view kSymbolRequired = "At least 1 symbol required";

// The mark of a text box holding characters that Windows-1252 lacks, which
// the files get as "?": 'These characters will be saved as "?": Д р а'.
// Empty when every character has its byte.
inline constexpr std::string_view kReplacedCharactersMark = "These characters will be saved as \"?\": ";
std::string replacedCharactersMark(std::string_view utf8);

// A field of the mod that a check looks at.
enum class Field {
    Asset,             // an asset file; which one is given beside it (an index of kAssets)
    Descriptions,      // the description list's texts
    CharacterName,     // the character's name
    Title,             // the Workshop item's title
    SteamDescription,  // the Workshop item's description
    ChangeNotes,       // the change notes of an upload
};

struct CheckResult {
    Field field;
    std::size_t asset = 0;  // for Field::Asset: the index in kAssets
    bool passed = false;
    std::string_view message;  // the mark's text when the check fails
};

struct ValidationResult {
    std::vector<CheckResult> checks;           // in the order they ran
    std::optional<int> firstEmptyDescription;  // listed position to bring into view
    bool hasErrors() const;
    std::vector<CheckResult> failures() const;
};

// A field as the user knows it: "the Dead sprite (dead.png)", "the preview
// image (preview.png)", "the character name", "the Workshop title".
std::string fieldWords(Field field, std::size_t asset = 0);
// A failed check of `result` in words: "the Dead sprite (dead.png) is
// missing", "description 2 is empty", "the character name is empty".
std::string failureWords(const ValidationResult& result, const CheckResult& check);

// The page of the editor that holds `field` (an asset: the page of its row).
AssetPage fieldPage(Field field, std::size_t asset = 0);
// A page as its tab names it: "Configuration", "Sprites", ...
std::string_view pageName(AssetPage page);
// The details of the box "Missing required fields": a line for each failed
// check of `result`, its page first: "Sprites page: the Dead sprite
// (dead.png) is missing".
std::string missingFieldsDetails(const ValidationResult& result);

// What the checks read besides the mod folder.
struct TextsToCheck {
    std::string characterName;
    std::array<std::string, 5> descriptions;  // slots description1..description5
    int descriptionCount = 1;                 // entries of the description list
};
TextsToCheck textsToCheck(const ModSettings& settings);

// The first listed description (position below the count) that is empty.
std::optional<int> firstEmptyDescription(const TextsToCheck& texts);

// The upload check: preview, descriptions, name, then the thirteen sprite
// sheets, each file passing when an entry of exactly that name (file or
// folder) is in `modFolder`.
ValidationResult checkUpload(const std::filesystem::path& modFolder, const TextsToCheck& texts);
// The export check: descriptions and name only.
ValidationResult checkExport(const TextsToCheck& texts);

}  // namespace rookvale
