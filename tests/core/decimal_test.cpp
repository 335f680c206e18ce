/*
 * Pins down how Decimal reads text and floats, adds and subtracts, rounds and prints, and how
 * clampFloat and clampInt force a value into a range. Most tests build values from text through
 * dec() and compare the printed result, so a failure may lie in parsing, in the operation or in
 * printing. The rounding rule depends on the route: fitting a value into 18 digits and
 * roundHalfEvenToInteger send ties to the even digit, while toFixed sends them away from zero.
 */
#include "base/decimal.h"

#include <gtest/gtest.h>

using rookvale::Decimal;

namespace {

// Dereferences the optional unchecked, so it may be given only text that parses; rejected text has
// to go through Decimal::parse, as in the test below.
Decimal dec(const char* text) { return *Decimal::parse(text); }

TEST(Decimal, ParsesExactlyWhatWasTyped) {
    struct Case {
        const char* text;
        const char* held;
    };
    const Case cases[] = {
        {"1.234", "1.234"},
        {"1.50", "1.5"},
        {" 2 ", "2"},
        {"-0.05", "-0.05"},
        {".5", "0.5"},
        {"5.", "5"},
        {"+3", "3"},
        {"0.000000000000000001", "0.000000000000000001"},
        {"1.2345678901234567891", "1.23456789012345679"},  // 18 digits kept, half to even
        {"99999999999999999999", "999999999999999999"},    // saturates
    };
    for (const auto& c : cases) {
        auto v = Decimal::parse(c.text);
        ASSERT_TRUE(v.has_value()) << c.text;
        EXPECT_EQ(v->toString(), c.held) << c.text;
    }
    // The whole text must be a plain decimal number. The settings loader is more lenient: there
    // "1,5" gives 1 and exponents are read, so the two must not be swapped.
    for (const char* bad : {"", "-", ".", "1,5", "1e3", "abc", "1.2.3", "0x10"})
        EXPECT_FALSE(Decimal::parse(bad).has_value()) << bad;
}

TEST(Decimal, ManyDigitsAreRoundedOnceHalfToEven) {
    // Rounding in two steps would carry the first rounding into the second.
    struct Case {
        const char* text;
        const char* held;
    };
    // In the first case, rounding to 19 digits first would turn 3451 into 35, and that false tie
    // would then go up to the even 4. A single rounding sees 3 followed by 451, which is below
    // half, and keeps the 3.
    const Case cases[] = {
        {"2.00000000000000003451", "2.00000000000000003"},                       // 21 digits: ...3|451 goes down
        {"2.000000000000000034999", "2.00000000000000003"},                      // 22 digits
        {"2.0000000000000000350", "2.00000000000000004"},                        // an exact half goes to the even 4
        {"2.0000000000000000250", "2.00000000000000002"},                        // ... and to the even 2
        {"2.00000000000000002500000000000000000000001", "2.00000000000000003"},  // beyond 36 digits, above half
        {"-2.00000000000000003451", "-2.00000000000000003"},
        {"0.9999999999999999995", "1"},  // the carry reaches a new digit
    };
    for (const auto& c : cases) EXPECT_EQ(dec(c.text).toString(), c.held) << c.text;
    // The exact sum needs 20 digits and ends in 345. It has to be rounded after the addition: 3
    // followed by 45 is below half, so the 3 stays.
    EXPECT_EQ((dec("1.00000000000000000") + dec("0.0000000000000000345")).toString(), "1.00000000000000003");
}

TEST(Decimal, StepsLandExactly) {
    Decimal v = dec("1.00");
    const Decimal cent = dec("0.01");
    v = v + cent;
    EXPECT_EQ(v.toFixed(2), "1.01");
    v = v - cent;
    EXPECT_EQ(v, dec("1"));
    // A default Decimal must be zero for this sum to work. A hundred binary floating-point steps
    // of 0.01 would not be sure to land on 1, as 0.01 has no exact binary form.
    Decimal sum;
    for (int i = 0; i < 100; ++i) sum = sum + cent;
    EXPECT_EQ(sum, dec("1"));
}

// Ties grow in magnitude on both sides of zero: -1.005 shows as -1.01. The same 2.5 that
// toFixed(0) shows as 3 becomes 2 in roundHalfEvenToInteger.
TEST(Decimal, ShownRoundedHalfAwayFromZero) {
    EXPECT_EQ(dec("1.234").toFixed(2), "1.23");
    EXPECT_EQ(dec("1.235").toFixed(2), "1.24");
    EXPECT_EQ(dec("0.555").toFixed(2), "0.56");
    EXPECT_EQ(dec("-1.005").toFixed(2), "-1.01");
    EXPECT_EQ(dec("3").toFixed(2), "3.00");
    EXPECT_EQ(dec("2.5").toFixed(0), "3");
}

TEST(Decimal, WholeNumbersRoundHalfToEven) {
    // Only an exact tie looks at evenness: 2.5 goes down to 2 and 3.5 up to 4, while 3.51 is past
    // the half and simply goes up.
    EXPECT_EQ(dec("2.5").roundHalfEvenToInteger(), 2);
    EXPECT_EQ(dec("3.5").roundHalfEvenToInteger(), 4);
    EXPECT_EQ(dec("3.51").roundHalfEvenToInteger(), 4);
    EXPECT_EQ(dec("-2.5").roundHalfEvenToInteger(), -2);
    EXPECT_EQ(dec("7").roundHalfEvenToInteger(), 7);
}

TEST(Decimal, FormatsLikePercentG) {
    struct Case {
        const char* value;
        const char* text;
    };
    // Six significant digits are kept and trailing zeros dropped. As with %g, an exponent below -4
    // switches to scientific form, so 0.00001 prints as 1e-05.
    const Case cases[] = {
        {"1", "1"},      {"1.5", "1.5"},     {"0.25", "0.25"},          {"0.3", "0.3"},          {"10", "10"},
        {"0", "0"},      {"0.555", "0.555"}, {"1.23456789", "1.23457"}, {"1.234568", "1.23457"}, {"0.00001", "1e-05"},
        {"1.10", "1.1"}, {"0.85", "0.85"},
    };
    for (const auto& c : cases) EXPECT_EQ(dec(c.value).formatG(), c.text) << c.value;
}

TEST(Decimal, FromFloatKeepsSevenSignificantDigits) {
    // The nearest float to 0.3 is slightly above it; cutting to seven significant digits removes
    // that error and gives back 0.3.
    EXPECT_EQ(Decimal::fromFloat(0.3f)->toString(), "0.3");
    EXPECT_EQ(Decimal::fromFloat(1.25f)->toString(), "1.25");
    EXPECT_EQ(Decimal::fromFloat(0.555f)->toString(), "0.555");
    EXPECT_EQ(Decimal::fromFloat(1.23456789f)->toString(), "1.234568");
    EXPECT_EQ(Decimal::fromFloat(-3.0f)->toString(), "-3");
    // A finite float that is too large saturates at eighteen nines, but infinity and not-a-number
    // give no value, so callers must check the optional.
    EXPECT_EQ(Decimal::fromFloat(1e30f)->toString(), "999999999999999999");
    EXPECT_FALSE(Decimal::fromFloat(std::numeric_limits<float>::infinity()).has_value());
    EXPECT_FALSE(Decimal::fromFloat(std::numeric_limits<float>::quiet_NaN()).has_value());
}

// Both helpers return a Decimal, even clampInt with its integer arguments. With reversed bounds
// the result equals raising to low first and capping at high last: 5 with low 8 and high 4 goes to
// 8, then to 4.
TEST(Decimal, ClampFollowsTheLoaderRule) {
    EXPECT_EQ(rookvale::clampFloat(dec("2"), dec("0.1"), dec("1.5")), dec("1.5"));
    EXPECT_EQ(rookvale::clampFloat(dec("0"), dec("0.1"), dec("3")), dec("0.1"));
    EXPECT_EQ(rookvale::clampFloat(dec("0.555"), dec("0"), dec("3")), dec("0.555"));
    EXPECT_EQ(rookvale::clampInt(99, 0, 46), dec("46"));
    EXPECT_EQ(rookvale::clampInt(-3, 0, 46), dec("0"));
    // low above high: high wins, as the rule says
    EXPECT_EQ(rookvale::clampInt(5, 8, 4), dec("4"));
}

}  // namespace
