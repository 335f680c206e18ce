#include "cli/checks.h"

#include <ostream>

#include "base/assets.h"

namespace rookvale::cli {

std::string fieldWords(Field field, std::size_t asset) {
    switch (field) {
        case Field::Asset: {
            if (asset >= kAssets.size()) break;
            const AssetDef& def = kAssets[asset];
            const std::string file = " (" + std::string(def.fileName) + ")";
            if (def.page == AssetPage::Steam) return "the preview image" + file;
            std::string_view label = def.label;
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

void printFailures(std::ostream& out, const ValidationResult& result) {
    for (const CheckResult& check : result.failures()) {
        switch (check.field) {
            case Field::Asset: out << fieldWords(check.field, check.asset) << " is missing\n"; break;
            case Field::Descriptions:
                out << "description " << result.firstEmptyDescription.value_or(0) + 1 << " is empty\n";
                break;
            default: out << fieldWords(check.field, check.asset) << " is empty\n"; break;
        }
    }
}

void printTooLong(std::ostream& out, const std::vector<TooLongText>& texts) {
    for (const TooLongText& text : texts) out << fieldWords(text.field, text.asset) << ": " << text.mark << '\n';
}

}  // namespace rookvale::cli
