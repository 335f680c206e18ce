#pragma once
// Rules of the character's numeric fields, shared by the window and the
// command-line tool: bringing a typed value into a field's range, stepping,
// and the coupling of HP to max HP.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/decimal.h"
#include "base/mod_settings.h"
#include "base/tables.h"

namespace rookvale {

struct FieldRange {
    Decimal minimum;
    Decimal maximum;
};

// A number as typed into a field: blanks around it, an optional sign, digits
// and at most one decimal separator, "." or "," ("1,25" is 1.25, never 125).
// Nothing for any other text.
std::optional<Decimal> parseTypedNumber(std::string_view text);
// Whether `text` may still become such a number while it is being typed
// (empty, "-", "1," are on their way).
bool isPartialTypedNumber(std::string_view text);

// A value typed into a field, as the field takes it: forced into its range.
Decimal bringIntoRange(Decimal typed, FieldRange range);

// The value after `steps` presses of the spin buttons (negative: down),
// each moving by `step`, never leaving the range.
Decimal stepValue(Decimal value, Decimal step, int steps, FieldRange range);

// HP coupling: whenever HP or max HP changes, the maximum of the HP field
// becomes max HP and HP is lowered to it when it stands above.
struct HpCoupling {
    Decimal hpMaximum;  // new maximum of the HP field
    Decimal hp;         // HP after the rule
};
HpCoupling coupleHp(Decimal hp, Decimal maxHp);

// The range a field has while `settings` are in the editor: the table's
// range, except that HP's maximum follows max HP.
FieldRange currentRange(Numeric field, const ModSettings& settings);

// What the user is told when a field brought a typed value into its range
// (`kept` is the value it holds now): "Character speed: 99 is above 1.50; set
// to 1.50". HP's maximum is max HP, which the note names: "HP: 10 is above 3;
// set to 3, the Max HP". Empty when the value stayed, or was only rounded to
// the field's places.
std::string rangeNote(Numeric field, Decimal typed, Decimal kept, FieldRange range);

// What the user is told when lowering max HP brought HP (`hpBefore`) down
// with it: "HP: 20 is above 5; set to 5, the Max HP". Empty when HP stayed.
std::string hpFollowedNote(Decimal hpBefore, const HpCoupling& coupling);

// The notes of one change, in the order they came about, as one status
// line: "Max HP: 0 is below 1; set to 1. HP: 3 is above 1; set to 1, the Max
// HP". Empty notes are left out.
std::string noteLine(const std::vector<std::string>& notes);

// Puts `typed` into `field` as if the user had typed it into the editor:
// brought into the field's current range, then the HP coupling applied.
void applyTypedNumber(ModSettings& settings, Numeric field, Decimal typed);

}  // namespace rookvale
