#include "editor/validation.h"

#include <algorithm>
#include <set>
#include <system_error>

#include "storage/assets.h"

namespace rookvale {
namespace {

constexpr std::string_view kDescriptionBox = "textBox_character_description";
constexpr std::string_view kNameBox = "textBox_character_name";

// Names of the entries of a folder, exactly as stored; links are not followed.
std::set<std::string> entryNames(const std::filesystem::path& folder) {
    std::set<std::string> names;
    std::error_code ec;
    std::filesystem::directory_iterator it(folder, ec);
    for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec))
        names.insert(it->path().filename().string());
    return names;
}

CheckResult imageCheck(const AssetDef& asset, const std::set<std::string>& present) {
    return {asset.textBox, present.contains(std::string(asset.fileName)), kMissingImage};
}

// Checks 2 and 3, shared by both checks.
void checkTexts(const TextsToCheck& texts, ValidationResult& result) {
    result.firstEmptyDescription = firstEmptyDescription(texts);
    result.checks.push_back({kDescriptionBox, !result.firstEmptyDescription.has_value(), kSymbolRequired});
    result.checks.push_back({kNameBox, !texts.characterName.empty(), kSymbolRequired});
}

}  // namespace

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

TextsToCheck textsToCheck(const ModSettings& settings) {
    return {settings.characterName, settings.descriptions, settings.descriptionCount};
}

std::optional<int> firstEmptyDescription(const TextsToCheck& texts) {
    const int count = std::min<int>(texts.descriptionCount, static_cast<int>(texts.descriptions.size()));
    for (int position = 0; position < count; ++position)
        if (texts.descriptions[position].empty()) return position;
    return std::nullopt;
}

ValidationResult checkUpload(const std::filesystem::path& modFolder, const TextsToCheck& texts) {
    const std::set<std::string> present = entryNames(modFolder);
    ValidationResult result;
    // The preview first, then the texts, then the sprite sheets in the
    // order of the asset table (file-name order).
    result.checks.push_back(imageCheck(kAssets[0], present));
    checkTexts(texts, result);
    for (std::size_t i = 1; i < kImageAssetCount; ++i) result.checks.push_back(imageCheck(kAssets[i], present));
    return result;
}

ValidationResult checkExport(const TextsToCheck& texts) {
    ValidationResult result;
    checkTexts(texts, result);
    return result;
}

}  // namespace rookvale
