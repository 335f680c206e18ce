#pragma once
// An exact decimal number: mantissa / 10^scale.
//
// The editor's numeric fields hold exactly the digits the user typed (1.234
// stays 1.234 although the field shows 1.23), and steps of 0.01 land exactly
// on two-decimal values. No binary floating-point value ever sits between the
// text the user typed and the value held; a double is made only where the
// file format asks for one (the "%g" text of a multiplier).
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace rookvale {

class Decimal {
public:
    // Most significant digits a value keeps; more typed digits are rounded
    // half to even (the fields' ranges need at most two integer digits).
    static constexpr int kMaxDigits = 18;

    constexpr Decimal() = default;
    constexpr Decimal(std::int64_t mantissa, int scale) : mantissa_(mantissa), scale_(scale) {}
    static constexpr Decimal fromInt(std::int64_t value) { return Decimal(value, 0); }

    // Exact reading of "[blanks][+|-]digits[.digits][blanks]" (also ".5" and
    // "5."), "." as the decimal point. No exponent, no other characters.
    // Integer parts too long to hold saturate to the largest value of 18 digits.
    static std::optional<Decimal> parse(std::string_view text);

    // The value of a single-precision number rounded to `significantDigits`
    // significant digits (1.23456789f -> 1.234568). Infinity and NaN give
    // nothing; magnitudes beyond 18 integer digits saturate.
    static std::optional<Decimal> fromFloat(float value, int significantDigits = 7);

    std::int64_t mantissa() const { return mantissa_; }
    int scale() const { return scale_; }
    bool isZero() const { return mantissa_ == 0; }
    bool isNegative() const { return mantissa_ < 0; }

    // Same value, fewest digits (1.50 -> 1.5, 2.00 -> 2).
    Decimal normalized() const;

    // Rounded to `decimals` places, a half going away from zero (as the
    // fields show their value).
    Decimal roundedAwayFromZero(int decimals) const;
    // Rounded to a whole number, a half going to the even neighbour.
    std::int64_t roundHalfEvenToInteger() const;

    // Exact text of the value with at least `minDecimals` places and no
    // trailing zeros beyond them: "1.234", "1", "0.5", "-3".
    std::string toString(int minDecimals = 0) const;
    // Text rounded (half away from zero) to exactly `decimals` places: "1.23".
    std::string toFixed(int decimals) const;
    // The nearest double-precision number to the exact value.
    double toDouble() const;
    // The "%g" text (six significant digits) of the nearest double:
    // 1 -> "1", 0.555 -> "0.555", 1.23456789 -> "1.23457".
    std::string formatG() const;

    friend Decimal operator+(Decimal a, Decimal b);
    friend Decimal operator-(Decimal a, Decimal b);
    friend Decimal operator-(Decimal a);
    friend bool operator==(Decimal a, Decimal b);
    friend std::strong_ordering operator<=>(Decimal a, Decimal b);

private:
    std::int64_t mantissa_ = 0;
    int scale_ = 0;  // 0 .. kMaxDigits
};

// The loader's range rules: `high` when `high` is less than the larger of
// `value` and `low`, else the larger of `value` and `low`.
Decimal clampInt(std::int32_t value, std::int32_t low, std::int32_t high);
Decimal clampFloat(Decimal value, Decimal low, Decimal high);

}  // namespace rookvale
