/*
 * Applies the rules for numbers typed or stepped into the character fields and words the notes
 * about changed values. Typed text is checked and parsed, the number is clamped to the range from
 * currentRange, and coupleHp then keeps HP at or below max HP. The functions hold no state of
 * their own; applyTypedNumber is the one that writes into the settings.
 */
#include "editor/character_rules.h"

#include <algorithm>

namespace rookvale {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

// Walks the text once and accepts it only if nothing is left over. "1,2,3" stops at the second
// separator and "1 2" at the second digit, so both fail.
bool isPartialTypedNumber(std::string_view text) {
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n && isBlank(text[i])) ++i;
    if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
    bool separator = false;
    for (; i < n; ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') continue;
        if ((c == '.' || c == ',') && !separator)
            separator = true;
        else
            break;
    }
    while (i < n && isBlank(text[i])) ++i;
    return i == n;
}

std::optional<Decimal> parseTypedNumber(std::string_view text) {
    // Unfinished text such as "-" passes this check, so Decimal::parse makes the final decision.
    if (!isPartialTypedNumber(text)) return std::nullopt;
    // Either separator is the decimal point.
    std::string number(text);
    for (char& c : number)
        if (c == ',') c = '.';
    return Decimal::parse(number);
}

Decimal bringIntoRange(Decimal typed, FieldRange range) { return clampFloat(typed, range.minimum, range.maximum); }

Decimal stepValue(Decimal value, Decimal step, int steps, FieldRange range) {
    // The direction goes into delta, and the loop then counts presses without a sign.
    const Decimal delta = steps < 0 ? -step : step;
    for (int i = 0; i < (steps < 0 ? -steps : steps); ++i) {
        const Decimal next = bringIntoRange(value + delta, range);
        // An unchanged value means the bound is reached, so a large count ends early: 9.5 with
        // step 1, maximum 10 and three steps gives 10 and stops on the second pass.
        if (next == value) break;
        value = next;
    }
    // Needed when steps is 0, where the loop never clamps the starting value.
    return bringIntoRange(value, range);
}

HpCoupling coupleHp(Decimal hp, Decimal maxHp) { return {maxHp, std::min(hp, maxHp)}; }

FieldRange currentRange(Numeric field, const ModSettings& settings) {
    const NumericFieldDef& def = numericField(field);
    FieldRange range{def.minimum, def.maximum};
    // Read from the settings at each call, so a range kept from before a max HP change is out of
    // date.
    if (field == Numeric::Hp) range.maximum = settings.number(Numeric::MaxHp);
    return range;
}

std::string rangeNote(Numeric field, Decimal typed, Decimal kept, FieldRange range) {
    const NumericFieldDef& def = numericField(field);
    const bool above = range.maximum < typed;
    const bool below = typed < range.minimum;
    // Compares the typed value, not the kept one, so a value that was only rounded gives no note.
    if (!above && !below) return {};
    std::string label(def.label);
    if (label.ends_with(':')) label.pop_back();
    const Decimal bound = above ? range.maximum : range.minimum;
    std::string note = label + ": " + typed.toString() + " is " + (above ? "above " : "below ") +
                       bound.toFixed(def.decimals) + "; set to " + kept.toFixed(def.decimals);
    if (field == Numeric::Hp && above) {
        std::string maxHp(numericField(Numeric::MaxHp).label);
        if (maxHp.ends_with(':')) maxHp.pop_back();
        note += ", the " + maxHp;
    }
    return note;
}

std::string hpFollowedNote(Decimal hpBefore, const HpCoupling& coupling) {
    if (!(coupling.hp < hpBefore)) return {};
    // The old HP plays the part of the typed value, measured against the new maximum: 20 with a
    // maximum of 5 is reported as above 5.
    return rangeNote(Numeric::Hp, hpBefore, coupling.hp, {numericField(Numeric::Hp).minimum, coupling.hpMaximum});
}

std::string noteLine(const std::vector<std::string>& notes) {
    std::string line;
    for (const std::string& note : notes) {
        if (note.empty()) continue;
        // Notes carry no full stop of their own, so the separator supplies it between two of them.
        if (!line.empty()) line += ". ";
        line += note;
    }
    return line;
}

void applyTypedNumber(ModSettings& settings, Numeric field, Decimal typed) {
    // The new value is stored before the coupling runs. With HP 20, typing 5 as max HP stores 5
    // and then lowers HP to 5; raising max HP leaves HP alone.
    settings.number(field) = bringIntoRange(typed, currentRange(field, settings));
    if (field == Numeric::Hp || field == Numeric::MaxHp)
        settings.number(Numeric::Hp) = coupleHp(settings.number(Numeric::Hp), settings.number(Numeric::MaxHp)).hp;
}

}  // namespace rookvale
