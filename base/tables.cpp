/*
 * Holds the constant tables behind the editor's numeric fields, choice lists and tooltips, with
 * the lookups that read them. Numeric fields are reached in two directions: from an enumerator
 * straight to its row, and from a control name or settings key back to the enumerator. Both
 * directions use the row position as the enumerator's value, so the rows and the enumeration must
 * keep the same order. ModSettings takes its starting numbers from the same rows and stores weapon
 * and ability as positions in their lists. Tooltips are found by control name alone.
 */
#include "base/tables.h"

namespace rookvale {
namespace {
// Keeps the table's limits exact: the arguments are digits and decimal places, so D(3, 1) is 0.3,
// D(15, 1) is 1.5 and D(20) is 20, with no binary fraction involved.
constexpr Decimal D(std::int64_t mantissa, int scale = 0) { return Decimal(mantissa, scale); }
// One hundredth, held exactly. Adding it a hundred times to 0 gives exactly 1, because Decimal
// adds whole mantissas at a common scale.
constexpr Decimal kCent = D(1, 2);
}  // namespace

// The tables keep one row a line.
// clang-format off
const std::array<NumericFieldDef, kNumericCount> kNumericFields = {{
    {"numeric_hp", "HP:", D(1), D(20), D(1), 0, D(3), "hp", "HP [1-20]", -1, -1},
    {"numeric_max_hp", "Max HP:", D(1), D(20), D(1), 0, D(3), "hp_max", "Max HP [1-20]. Cannot be less than HP.", -1, -1},
    {"numeric_coins", "Coins drop:", D(0), D(3), kCent, 2, D(1), "mp_coins", "Coins drop multiplier [0-3]", 0, 0},
    {"numeric_keys", "Keys drop:", D(0), D(3), kCent, 2, D(1), "mp_keys", "Keys drop multiplier [0-3]", 0, 1},
    {"numeric_hearts", "Hearts drop:", D(0), D(3), kCent, 2, D(1), "mp_hearts", "Hearts drop multiplier [0-3]", 0, 2},
    {"numeric_items", "Items drop:", D(0), D(2), kCent, 2, D(1), "mp_items", "Items drop multiplier [0-2]", 0, 3},
    {"numeric_artefacts", "Artefacts drop:", D(0), D(2), kCent, 2, D(1), "mp_artefacts", "Artefacts drop multiplier [0-2]", 0, 4},
    {"numeric_abilities", "Abilities drop:", D(0), D(2), kCent, 2, D(1), "mp_abilities", "Abilities drop multiplier [0-2]", 0, 5},
    {"numeric_cooldown", "Ability cooldown time:", D(3, 1), D(10), kCent, 2, D(1), "mp_ability_cooldown", "Ability cooldown time multiplier [0.3-10]", 0, 6},
    {"numeric_shop_price", "Shop price:", D(0), D(1), kCent, 2, D(1), "mp_shop_price", "Shop price multiplier [0..1]", 1, 0},
    {"numeric_reload", "Weapon reload and fire rate:", D(3, 1), D(10), kCent, 2, D(1), "mp_reload", "Weapon reload and fire rate multiplier [0.3-10]", 1, 1},
    {"numeric_range", "Weapon range:", D(1, 1), D(10), kCent, 2, D(1), "mp_range", "Weapon range multiplier [0.1-10]", 1, 2},
    {"numeric_damage", "Weapon damage:", D(1, 1), D(3), kCent, 2, D(1), "mp_damage", "Weapon damage multiplier [0.1-3]", 1, 3},
    {"numeric_speed", "Character speed:", D(1, 1), D(15, 1), kCent, 2, D(1), "mp_speed", "Character speed multiplier [0.1-1.5]", 1, 4},
    {"numeric_invincibility", "Additional invincibility time:", D(0), D(3), D(1), 0, D(0), "add_inv_time", "Add invincibility time (seconds) for the character [0-3]", 1, 5},
}};

// Lists each numeric field once, with max HP ahead of HP, the reverse of their rows in the table.
// If the count grows and this list does not, it still compiles: the slot left over takes the
// enumerator of value 0, so that field appears twice and the new one is absent.
const std::array<Numeric, kNumericCount> kNumericLoadOrder = {
    Numeric::MaxHp, Numeric::Hp,
    Numeric::Coins, Numeric::Keys, Numeric::Hearts, Numeric::Items, Numeric::Artefacts, Numeric::Abilities,
    Numeric::ShopPrice, Numeric::Invincibility,
    Numeric::Cooldown, Numeric::Reload, Numeric::Range, Numeric::Damage, Numeric::Speed,
};

// Indexes directly without a range check, so `n` must be a real field and not a count or a cast
// from an unchecked number.
const NumericFieldDef& numericField(Numeric n) { return kNumericFields[index(n)]; }

// Accepts either spelling of a field: "numeric_coins" and "mp_coins" both stop at row 2 and give
// Numeric::Coins. Control names here start with "numeric_" and keys do not, so the two sets cannot
// clash.
std::optional<Numeric> findNumericField(std::string_view nameOrKey) {
    // The cast turns the row position into the enumerator; a row inserted out of enumeration order
    // would make this return the wrong field without any error.
    for (std::size_t i = 0; i < kNumericFields.size(); ++i)
        if (kNumericFields[i].name == nameOrKey || kNumericFields[i].key == nameOrKey) return static_cast<Numeric>(i);
    // No row has an empty name or key, so empty text ends here too, as does a name in different
    // letter case.
    return std::nullopt;
}

// ModSettings::weapon is a position in this list, 0 ("Pistol") to 46 ("Zig Zag"), and starts at 0.
// Inserting or reordering names changes which weapon a held position means.
const std::array<std::string_view, 47> kWeapons = {
    "Pistol", "Double Pistol", "Shotgun", "Small Crystal Gun", "Medium Crystal Gun", "Big Crystal Gun",
    "Acid Gun", "Black Matter Gun", "Compressor", "Small Purple Blaster", "Medium Purple Blaster",
    "Big Purple Blaster", "Pistol Spec 2", "Razor Gun", "Railgun", "Ice Gun", "Nail Gun", "Azure",
    "Golden Gun", "Grenade Launcher", "Knife Arbalest", "Poison Gun", "Rocket Launcher",
    "Teeny Tiny Laser Gun", "Zip", "Toaster", "Swift", "Drizzler", "Harpoon", "Snowball Cannon",
    "Plasma Gun", "Crowbar", "Pickaxe", "Chain", "Mace", "Void", "Dominator", "Frostbite", "Icy",
    "Polar MG", "Fracture Gun", "Spool", "Swarm Gun", "Blitz", "Magnetic Gun", "Piranha", "Zig Zag",
};

// Positions work as for the weapons: ModSettings::ability runs from 0 ("Feather") to 8 ("Iron
// Wings").
const std::array<std::string_view, 9> kAbilities = {
    "Feather", "Bubble", "Propeller", "Icicle", "Teleporter", "Nails", "Teddy", "Egg Bomb", "Iron Wings",
};

// The order is the reverse of Steam's own visibility values, where public is 0 and private is 2,
// so a position here needs converting before it goes to Steam.
const std::array<std::string_view, 3> kVisibilities = {"Hidden", "Friends only", "Public"};

// The ranges in these texts are typed by hand and repeat the limits in kNumericFields, so a
// changed limit has to be changed here as well. Line breaks inside a text are written as "\r\n".
const std::array<TooltipDef, 30> kTooltips = {{
    {"textBox_mod_name", "Used to name a folder (allowed symbols: a-z, A-Z, 0..9, _ )"},
    {"textBox_character_name", "Character name displayed in the game."},
    {"button_add_description", "Add one description"},
    {"button_remove_description", "Remove last description"},
    {"textBox_character_description",
     "This description will be used in Log window.\r\nTo break a line use # symbol without spaces\r\n"
     "between the words (example: \"Item:#Cloak\"). "},
    {"comboBox_weapons", "Starting character's weapon"},
    {"comboBox_abilities", "Starting character's ability"},
    {"numeric_hp", "Starting character's HP. Cannot be higher\r\nthan max HP. (Range: 1-20)"},
    {"numeric_max_hp", "Starting character's max HP. Cannot be \r\nlower than HP. (Range: 1-20)"},
    {"numeric_coins", "Range: 0-3. Higher means more coins to be dropped."},
    {"numeric_keys", "Range: 0-3. Higher means more keys to be dropped."},
    {"numeric_hearts", "Range: 0-3. Higher means more hearts to be dropped."},
    {"numeric_items", "Range: 0-2. Higher means more items to be dropped."},
    {"numeric_artefacts", "Range: 0-2. Higher means more artefacts to be dropped."},
    {"numeric_abilities", "Range: 0-2. Higher means more abilities to be dropped."},
    {"numeric_cooldown", "Range: 0.3-10. Lower means faster ability recharge."},
    {"numeric_shop_price", "Range: 0-1. Lower means cheaper weapons."},
    {"numeric_reload", "Range: 0.3-10. Lower means weapon reloads faster."},
    {"numeric_range", "Range: 0.1-10. Higher means weapon's bullets travel further."},
    {"numeric_damage", "Range: 0.1-3. Higher means weapon deals more damage."},
    {"numeric_speed", "Range: 0.1-1.5. Higher means character runs faster."},
    {"numeric_invincibility", "Range: 0-3. Represents additional invincibility\r\ntime added to the character."},
    {"textBox_steam_name", "Item title represented on Steam."},
    {"textBox_image_preview", "Image must be square and at least of 512x512 size."},
    {"button_image_preview", "Image must be square and at least of 512x512 size."},
    {"comboBox1",
     "Item visibility on Steam. \r\nRecommended to make it \"Hidden\" first and make\r\n"
     "\"Friends Only\" or \"Public\" only after testing is done\r\n"
     "to make sure that everything is functoning properly\r\nand will not cause any issues for the players."},
    {"textBox_steam_description", "Item description represented on Steam."},
    {"textBox_patch", "Change notes represented on Steam."},
    {"textBox_author", "Optional: author name\r\n(this will only be visible in mod's \"config.ini\" file)"},
    {"textBox_description_optional", "Optional: notes\r\n(this will only be visible in mod's \"config.ini\" file)"},
}};
// clang-format on

std::string_view tooltipFor(std::string_view control) {
    // The first exact match wins, and the text returned stays valid for the whole run because the
    // table is never destroyed before exit.
    for (const auto& t : kTooltips)
        if (t.control == control) return t.text;
    // Many controls have no tooltip, "button_image_idle" among them, so an empty text is an
    // ordinary answer and not an error.
    return {};
}

}  // namespace rookvale
