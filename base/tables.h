#pragma once
// The character's fields as data, declared once: the numeric fields with their
// ranges and config.ini keys, the weapon, ability and visibility lists, and
// every tooltip. The window, the file writer, the loader and the command-line
// tool all read these tables.
#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

#include "base/decimal.h"

namespace rookvale {

// Position of each numeric field in kNumericFields; also the order in which
// config.ini lists the keys.
enum class Numeric : std::size_t {
    Hp,
    MaxHp,
    Coins,
    Keys,
    Hearts,
    Items,
    Artefacts,
    Abilities,
    Cooldown,
    ShopPrice,
    Reload,
    Range,
    Damage,
    Speed,
    Invincibility,
};
inline constexpr std::size_t kNumericCount = 15;
constexpr std::size_t index(Numeric n) { return static_cast<std::size_t>(n); }

struct NumericFieldDef {
    std::string_view name;   // control name, e.g. "numeric_coins"
    std::string_view label;  // "Coins drop:"
    Decimal minimum;
    Decimal maximum;
    Decimal step;
    int decimals;
    Decimal initial;           // also the loader's default for a missing key
    std::string_view key;      // config.ini key, e.g. "mp_coins"
    std::string_view comment;  // text behind "; " on the config.ini line
    // Place inside the "Multipliers" group: column 0 or 1 and row 0..6;
    // -1 for HP and max HP, which stand outside the group.
    int groupColumn;
    int groupRow;
};

extern const std::array<NumericFieldDef, kNumericCount> kNumericFields;
const NumericFieldDef& numericField(Numeric n);
// The field whose control name or config.ini key is `nameOrKey`.
std::optional<Numeric> findNumericField(std::string_view nameOrKey);

// Order in which the loader reads the numeric keys (max HP before HP, and
// the invincibility time right after the shop price).
extern const std::array<Numeric, kNumericCount> kNumericLoadOrder;

extern const std::array<std::string_view, 47> kWeapons;
extern const std::array<std::string_view, 9> kAbilities;
extern const std::array<std::string_view, 3> kVisibilities;

struct TooltipDef {
    std::string_view control;  // control name
    std::string_view text;     // exact text, "\r\n" for a line break
};
extern const std::array<TooltipDef, 30> kTooltips;
// The tooltip of a control, or an empty view when it has none.
std::string_view tooltipFor(std::string_view control);

}  // namespace rookvale
