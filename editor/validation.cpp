/*
 * Runs the checks before an upload or an export and turns their outcome into words for people.
 * checkUpload and checkExport build a ValidationResult by appending one CheckResult per check,
 * passed or not, in a fixed order. Both go through checkTexts, which also records the first empty
 * description. missingFieldsDetails then takes the failures and joins fieldPage, pageName and
 * failureWords into one line each. Apart from the look into the mod folder, everything works on
 * the values passed in and keeps no state.
 */
#include "editor/validation.h"

#include <algorithm>

#include "base/assets.h"
#include "platform/text.h"
#include "storage/mod_folder.h"

namespace rookvale {
namespace {

// The message is filled in even when the file is present, so only `passed` tells the outcome. It
// is a view, so it has to refer to text that outlives the result, as the constants do.
CheckResult imageCheck(std::size_t asset, const AssetPresence& present) {
    return {Field::Asset, asset, present[asset], kMissingImage};
}

// Checks 2 and 3, shared by both checks.
void checkTexts(const TextsToCheck& texts, ValidationResult& result) {
    // One check covers the whole list: two empty descriptions give a single failure, and the
    // position kept here is the only record of which one.
    result.firstEmptyDescription = firstEmptyDescription(texts);
    result.checks.push_back({Field::Descriptions, 0, !result.firstEmptyDescription.has_value(), kSymbolRequired});
    result.checks.push_back({Field::CharacterName, 0, !texts.characterName.empty(), kSymbolRequired});
}

}  // namespace

std::string replacedCharactersMark(std::string_view utf8) {
    const std::string lacking = platform::charactersAnsiLacks(utf8);
    if (lacking.empty()) return {};
    std::string mark(kReplacedCharactersMark);
    // decodeUtf8 moves `pos` past one character, so each round copies that character's bytes
    // whole. A two-byte character first gives start 0 and pos 2; the next one starts at 2 and gets
    // a space before it.
    for (std::size_t pos = 0; pos < lacking.size();) {
        const std::size_t start = pos;
        platform::decodeUtf8(lacking, pos);
        if (start > 0) mark += ' ';
        mark.append(lacking, start, pos - start);
    }
    return mark;
}

bool ValidationResult::hasErrors() const {
    for (const CheckResult& check : checks)
        if (!check.passed) return true;
    return false;
}

std::vector<CheckResult> ValidationResult::failures() const {
    std::vector<CheckResult> failed;
    for (const CheckResult& check : checks)
        if (!check.passed) failed.push_back(check);
    return failed;
}

std::string fieldWords(Field field, std::size_t asset) {
    switch (field) {
        case Field::Asset: {
            // An index outside the table leaves the switch and ends as "a field".
            if (asset >= kAssets.size()) break;
            const AssetDef& def = kAssets[asset];
            const std::string file = " (" + std::string(def.fileName) + ")";
            if (def.page == AssetPage::Steam) return "the preview image" + file;
            std::string_view label = def.label;
            // Labels may carry a colon for the window: "Dead:" becomes "the Dead sprite
            // (dead.png)".
            if (label.ends_with(':')) label.remove_suffix(1);
            const char* kind = def.kind == AssetKind::Image ? " sprite" : " sound";
            return "the " + std::string(label) + kind + file;
        }
        case Field::Descriptions: return "the descriptions";
        case Field::CharacterName: return "the character name";
        case Field::Title: return "the Workshop title";
        case Field::SteamDescription: return "the Workshop description";
        case Field::ChangeNotes: return "the change notes";
    }
    return "a field";
}

std::string failureWords(const ValidationResult& result, const CheckResult& check) {
    switch (check.field) {
        case Field::Asset: return fieldWords(check.field, check.asset) + " is missing";
        case Field::Descriptions:
            // Positions count from 0 and the words from 1: position 1 reads "description 2 is
            // empty".
            return "description " + std::to_string(result.firstEmptyDescription.value_or(0) + 1) + " is empty";
        default: return fieldWords(check.field, check.asset) + " is empty";
    }
}

AssetPage fieldPage(Field field, std::size_t asset) {
    switch (field) {
        case Field::Asset: return asset < kAssets.size() ? kAssets[asset].page : AssetPage::Sprites;
        case Field::Descriptions:
        case Field::CharacterName: return AssetPage::Configuration;
        case Field::Title:
        case Field::SteamDescription:
        case Field::ChangeNotes: return AssetPage::Steam;
    }
    return AssetPage::Configuration;
}

std::string_view pageName(AssetPage page) {
    switch (page) {
        case AssetPage::Configuration: return "Configuration";
        case AssetPage::Sprites: return "Sprites";
        case AssetPage::Sounds: return "Sounds";
        case AssetPage::Steam: return "Steam";
        case AssetPage::Other: return "Other";
    }
    return {};
}

std::string missingFieldsDetails(const ValidationResult& result) {
    std::string details;
    // The line break goes before every line but the first, so the text has none at its end and is
    // empty when nothing failed.
    for (const CheckResult& check : result.failures())
        details += (details.empty() ? "" : "\n") + std::string(pageName(fieldPage(check.field, check.asset))) +
                   " page: " + failureWords(result, check);
    return details;
}

TextsToCheck textsToCheck(const ModSettings& settings) {
    return {settings.characterName, settings.descriptions, settings.descriptionCount};
}

std::optional<int> firstEmptyDescription(const TextsToCheck& texts) {
    // The count is capped at the number of slots, so a larger one cannot read past the array; with
    // zero or less nothing is looked at and the check passes.
    const int count = std::min<int>(texts.descriptionCount, static_cast<int>(texts.descriptions.size()));
    for (int position = 0; position < count; ++position)
        if (texts.descriptions[position].empty()) return position;
    return std::nullopt;
}

ValidationResult checkUpload(const std::filesystem::path& modFolder, const TextsToCheck& texts) {
    // What the Workshop item gets: an asset's name that is a link is left
    // out of its content, so the upload would go without that file.
    const AssetPresence present = findAssetFilesAsContent(modFolder);
    ValidationResult result;
    // The preview first, then the texts, then the sprite sheets in the
    // order of the asset table (file-name order).
    result.checks.push_back(imageCheck(0, present));
    checkTexts(texts, result);
    // Index 0 is the preview, already checked above, so the loop starts at 1. It relies on the
    // images standing before all other assets in the table.
    for (std::size_t i = 1; i < kImageAssetCount; ++i) result.checks.push_back(imageCheck(i, present));
    return result;
}

ValidationResult checkExport(const TextsToCheck& texts) {
    ValidationResult result;
    checkTexts(texts, result);
    return result;
}

}  // namespace rookvale
