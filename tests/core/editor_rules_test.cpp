/*
 * Checks the rules behind the mod editor's number fields and its list of descriptions, calling
 * them directly with no window. The number tests follow a typed value from text to decimal, into
 * its field's range, and on to the note that explains a change, with HP held under the current Max
 * HP along the way. The description tests drive one list object through adding, typing, selecting,
 * removing and loading. Its text box holds the shown entry's text, so many checks concern when
 * that text is stored, replaced or dropped.
 */
#include <gtest/gtest.h>

#include "editor/character_rules.h"
#include "editor/descriptions.h"

using namespace rookvale;

namespace {
// The parse result is dereferenced unchecked, so pass only text that is a valid number with a
// point as separator.
Decimal dec(const char* text) { return *Decimal::parse(text); }
// Gives the fixed limits from the field table. The HP limit that moves with Max HP isn't in it, so
// tests that need that one build the range by hand.
FieldRange rangeOf(Numeric n) { return {numericField(n).minimum, numericField(n).maximum}; }
}  // namespace

TEST(EditorRules, TypedNumbersTakeEitherDecimalSeparator) {
    struct Case {
        const char* typed;
        bool partial;        // may still become a number
        const char* number;  // what it is; nullptr: none
    } const cases[] = {
        {"1,25", true, "1.25"},  {"1.25", true, "1.25"},    {" -0,5 ", true, "-0.5"},  {"+3", true, "3"},
        {"1,", true, "1"},       {",5", true, "0.5"},       {"", true, nullptr},       {"-", true, nullptr},
        {",", true, nullptr},    {"1,2,5", false, nullptr}, {"1.2,5", false, nullptr}, {"1 000", false, nullptr},
        {"12a", false, nullptr}, {"1e3", false, nullptr},
    };
    // The two answers are checked apart because they differ: "-" and "," may still grow into a
    // number but are none yet, while "1," already counts as 1.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(isPartialTypedNumber(c.typed), c.partial);
        const std::optional<Decimal> number = parseTypedNumber(c.typed);
        // Stops the test on a mismatch, so the dereference below never meets an empty result.
        ASSERT_EQ(number.has_value(), c.number != nullptr);
        if (c.number) EXPECT_EQ(number->toString(), c.number);
    }
}

TEST(EditorRules, TypedValuesAreBroughtIntoTheFieldsRange) {
    struct Case {
        Numeric field;
        const char* typed;
        const char* held;
    };
    // A value outside goes to the nearest limit, as 25 to 20 for Max HP. One inside is left
    // exactly as typed: 1.234 coins isn't rounded, and 3, the invincibility maximum itself, is
    // allowed.
    const Case cases[] = {
        {Numeric::MaxHp, "25", "20"},       {Numeric::Speed, "0.05", "0.1"},  {Numeric::ShopPrice, "12", "1"},
        {Numeric::Coins, "1.234", "1.234"}, {Numeric::Cooldown, "-4", "0.3"}, {Numeric::Invincibility, "3", "3"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(bringIntoRange(dec(c.typed), rangeOf(c.field)), dec(c.held))
            << numericField(c.field).name << " " << c.typed;
}

TEST(EditorRules, StepsLandExactlyAndStopAtTheLimits) {
    const FieldRange reload = rangeOf(Numeric::Reload);
    const Decimal up = stepValue(dec("1.00"), dec("0.01"), 1, reload);
    EXPECT_EQ(up.toString(), "1.01");
    // Text drops trailing zeros: the value that began as "1.00" comes back as "1".
    EXPECT_EQ(stepValue(up, dec("0.01"), -1, reload).toString(), "1");
    // A hundred cent steps from 0.3 land exactly on 1.3.
    EXPECT_EQ(stepValue(dec("0.3"), dec("0.01"), 100, reload).toString(), "1.3");

    const FieldRange inv = rangeOf(Numeric::Invincibility);
    Decimal v = dec("0");
    // The fourth step would reach 4 and is held at 3.
    for (const char* expected : {"1", "2", "3", "3"}) {
        v = stepValue(v, dec("1"), 1, inv);
        EXPECT_EQ(v.toString(), expected);
    }
    // One step down would give 0.29, below the reload minimum, so the value stays put.
    EXPECT_EQ(stepValue(dec("0.3"), dec("0.01"), -1, reload).toString(), "0.3");
}

TEST(EditorRules, HpFollowsMaxHpThroughTypedValues) {
    ModSettings s;
    // Max HP has to be set first, because a typed HP is limited by the Max HP of that moment: 10
    // becomes 8 below.
    applyTypedNumber(s, Numeric::MaxHp, dec("8"));
    applyTypedNumber(s, Numeric::Hp, dec("6"));
    applyTypedNumber(s, Numeric::Hp, dec("10"));
    EXPECT_EQ(s.number(Numeric::Hp), dec("8"));
    applyTypedNumber(s, Numeric::MaxHp, dec("4"));
    EXPECT_EQ(s.number(Numeric::Hp), dec("4"));
    EXPECT_EQ(s.number(Numeric::MaxHp), dec("4"));
    // Raising Max HP again doesn't bring back the earlier HP; the lowered 4 stays.
    applyTypedNumber(s, Numeric::MaxHp, dec("8"));
    EXPECT_EQ(s.number(Numeric::Hp), dec("4"));
    EXPECT_EQ(s.number(Numeric::MaxHp), dec("8"));
    // Max HP is never held back by HP and never drops below its minimum.
    applyTypedNumber(s, Numeric::MaxHp, dec("0"));
    EXPECT_EQ(s.number(Numeric::MaxHp), dec("1"));
    EXPECT_EQ(s.number(Numeric::Hp), dec("1"));
}

TEST(EditorRules, NotesSayWhatAValueWasSetToAndWhy) {
    const FieldRange hpUpTo3{dec("1"), dec("3")};
    // The limit is written in the field's own format, 1.50 for speed, while the typed 99 is shown
    // without added decimals.
    EXPECT_EQ(rangeNote(Numeric::Speed, dec("99"), dec("1.5"), rangeOf(Numeric::Speed)),
              "Character speed: 99 is above 1.50; set to 1.50");
    EXPECT_EQ(rangeNote(Numeric::Hp, dec("10"), dec("3"), hpUpTo3), "HP: 10 is above 3; set to 3, the Max HP");
    EXPECT_EQ(rangeNote(Numeric::MaxHp, dec("0"), dec("1"), rangeOf(Numeric::MaxHp)), "Max HP: 0 is below 1; set to 1");
    // A value that was held as typed gives an empty note.
    EXPECT_EQ(rangeNote(Numeric::Hp, dec("2"), dec("2"), hpUpTo3), "");
    // Max HP lowered below HP: HP followed.
    EXPECT_EQ(hpFollowedNote(dec("20"), coupleHp(dec("20"), dec("5"))), "HP: 20 is above 5; set to 5, the Max HP");
    EXPECT_EQ(hpFollowedNote(dec("4"), coupleHp(dec("4"), dec("5"))), "");
}

TEST(EditorRules, CouplingSetsTheHpMaximumToMaxHp) {
    const HpCoupling lowered = coupleHp(dec("6"), dec("4"));
    EXPECT_EQ(lowered.hpMaximum, dec("4"));
    EXPECT_EQ(lowered.hp, dec("4"));
    const HpCoupling kept = coupleHp(dec("4"), dec("8"));
    EXPECT_EQ(kept.hpMaximum, dec("8"));
    EXPECT_EQ(kept.hp, dec("4"));
}

// Typing 0 into Max HP brings it up to 1 and HP down with it: one change,
// both said.
TEST(EditorRules, NotesOfOneChangeShareTheStatusLine) {
    const std::string maxHp = rangeNote(Numeric::MaxHp, dec("0"), dec("1"), rangeOf(Numeric::MaxHp));
    const std::string hp = hpFollowedNote(dec("3"), coupleHp(dec("3"), dec("1")));
    EXPECT_EQ(noteLine({maxHp, hp}), "Max HP: 0 is below 1; set to 1. HP: 3 is above 1; set to 1, the Max HP");
    // Empty notes are skipped, so no stray separator is left before or after the other one.
    EXPECT_EQ(noteLine({"", hp}), hp);
    EXPECT_EQ(noteLine({maxHp, ""}), maxHp);
    EXPECT_EQ(noteLine({}), "");
}

TEST(DescriptionRules, SwitchingKeepsEachDescriptionsText) {
    DescriptionList list;
    addDescription(list);  // Description2 shown
    // The text is only in the box so far; selecting another entry must store it in slot 1 before
    // the box is refilled.
    list.box = "abc";
    list.select(0);
    EXPECT_EQ(list.box, "");
    list.select(1);
    EXPECT_EQ(list.box, "abc");
    EXPECT_EQ(list.texts[1], "abc");
    EXPECT_EQ(list.previous, 1);
}

TEST(DescriptionRules, RemovingTheShownLastDescriptionShowsThePreviousOneAndLosesTheText) {
    DescriptionList list;
    typeDescription(list, 0, "one");
    typeDescription(list, 1, "two");
    typeDescription(list, 2, "three");
    ASSERT_EQ(list.entries, 3);
    ASSERT_EQ(list.selection, 2);
    removeDescription(list);
    EXPECT_EQ(list.entries, 2);
    EXPECT_EQ(list.selection, 1);
    EXPECT_EQ(list.box, "two");
    // The slot is cleared on removal, otherwise the entry added next would show "three" again.
    EXPECT_EQ(list.texts[2], "");
    addDescription(list);
    EXPECT_EQ(list.selection, 2);
    EXPECT_EQ(list.box, "");
}

TEST(DescriptionRules, RemovingWhileTheFirstIsShownKeepsItInView) {
    DescriptionList list;
    // Typing into index 2 of a new list also creates the entries before it, which makes three.
    typeDescription(list, 2, "three");
    typeDescription(list, 0, "one");
    // Removal takes the last entry, not the shown one, so "three" goes and "one" stays in the box.
    removeDescription(list);
    EXPECT_EQ(list.entries, 2);
    EXPECT_EQ(list.selection, 0);
    EXPECT_EQ(list.box, "one");
    EXPECT_EQ(list.texts[2], "");
}

TEST(DescriptionRules, ButtonsFollowTheCountAndPressesAtTheLimitsOnlyChangeButtons) {
    DescriptionList list;
    EXPECT_TRUE(list.addEnabled);
    EXPECT_FALSE(list.removeEnabled);
    // A new list already has one entry, so four more reach the limit of five.
    for (int i = 0; i < 4; ++i) addDescription(list);
    EXPECT_EQ(list.entries, 5);
    EXPECT_FALSE(list.addEnabled);
    EXPECT_TRUE(list.removeEnabled);

    list.addEnabled = true;  // as if enabled by an earlier state
    addDescription(list);
    EXPECT_EQ(list.entries, 5);
    EXPECT_FALSE(list.addEnabled);

    for (int i = 0; i < 4; ++i) removeDescription(list);
    EXPECT_EQ(list.entries, 1);
    EXPECT_FALSE(list.removeEnabled);
    list.removeEnabled = true;
    // A refused removal must not clear the text of the only entry.
    list.texts[0] = "kept";
    removeDescription(list);
    EXPECT_EQ(list.entries, 1);
    EXPECT_FALSE(list.removeEnabled);
    EXPECT_EQ(list.texts[0], "kept");

    // The count is set directly here, so the buttons are stale until they are worked out again; 3
    // lies between the limits and enables both.
    list.entries = 3;  // as a load rebuilds the list
    updateDescriptionButtons(list);
    EXPECT_TRUE(list.addEnabled);
    EXPECT_TRUE(list.removeEnabled);
}

// Opening a mod rebuilds the list from what was read, whatever it showed.
TEST(DescriptionRules, ALoadedModRebuildsTheListAndShowsItsFirstDescription) {
    DescriptionList list;
    for (int i = 0; i < 4; ++i) addDescription(list);
    // The fifth entry is shown at this point. If loading stored the box first, this text would end
    // up in slot 4 and the comparison of all texts below would fail.
    list.box = "typed, not stored";
    ModSettings loaded;
    loaded.descriptions = {"first", "", "third", "", ""};
    loaded.descriptionCount = 3;
    loadDescriptions(list, loaded);
    EXPECT_EQ(list.entries, 3);
    EXPECT_EQ(list.selection, 0);
    EXPECT_EQ(list.previous, 0);
    EXPECT_EQ(list.box, "first");
    EXPECT_EQ(list.texts, loaded.descriptions);
    EXPECT_TRUE(list.addEnabled);
    EXPECT_TRUE(list.removeEnabled);

    loaded.descriptionCount = 1;
    loadDescriptions(list, loaded);
    EXPECT_EQ(list.entries, 1);
    EXPECT_FALSE(list.removeEnabled);
    // What the list holds beyond its count comes from the file too.
    EXPECT_EQ(list.text(2), "third");
}

TEST(DescriptionRules, EntryNamesCountFromOne) {
    // The index counts from zero and the name from one.
    EXPECT_EQ(descriptionEntryName(0), "Description1");
    EXPECT_EQ(descriptionEntryName(4), "Description5");
}
