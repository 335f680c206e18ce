#pragma once
// Everything the editor knows about one character, as plain values: what the
// window's controls hold, and what config.ini and steam_metadata.ini store.
// Texts are the window's text in UTF-8; the file writers convert them.
#include <array>
#include <string>

#include "base/decimal.h"
#include "base/tables.h"

namespace rookvale {

// The description list holds one to five entries, "Description1" ...
inline constexpr int kMaxDescriptions = 5;

// Name of the list entry at `position` (0-based): "Description1" ...
std::string descriptionEntryName(int position);

struct ModSettings {
    std::string characterName;                               // des_name_en
    std::array<std::string, kMaxDescriptions> descriptions;  // slots description1..description5 (des_en_0..des_en_4)
    int descriptionCount = 1;                                // entries of the description list, 1..5
    std::array<Decimal, kNumericCount> numbers = initialNumbers();  // indexed by Numeric
    int weapon = 0;                                                 // position in kWeapons
    int ability = 0;                                                // position in kAbilities
    std::string title;                                              // Workshop item title
    std::string description;                                        // Workshop item description
    std::string changeNotes;
    std::string author;
    std::string descriptionOptional;  // the "Notes:" text

    bool operator==(const ModSettings&) const = default;

    Decimal& number(Numeric n) { return numbers[index(n)]; }
    Decimal number(Numeric n) const { return numbers[index(n)]; }

    static std::array<Decimal, kNumericCount> initialNumbers() {
        std::array<Decimal, kNumericCount> values{};
        for (std::size_t i = 0; i < kNumericCount; ++i) values[i] = kNumericFields[i].initial;
        return values;
    }
};

}  // namespace rookvale
