#include "base/decimal.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "platform/text.h"

namespace rookvale {
namespace {

using Wide = __int128;

constexpr std::int64_t kLimit = 1'000'000'000'000'000'000;  // 10^18

Wide pow10(int k) {
    Wide p = 1;
    for (int i = 0; i < k; ++i) p *= 10;
    return p;
}

Wide absWide(Wide v) { return v < 0 ? -v : v; }

// Divides by 10^k, rounding a half to the even neighbour.
Wide divideHalfEven(Wide m, int k) {
    if (k <= 0) return m;
    if (k > 38) return 0;
    const Wide div = pow10(k);
    Wide q = m / div;
    const Wide r = absWide(m % div);
    const Wide twice = 2 * r;
    if (twice > div || (twice == div && (q % 2 != 0))) q += (m < 0 ? -1 : 1);
    return q;
}

int digitCount(Wide m) {
    int digits = 1;
    for (m = absWide(m); m >= 10; m /= 10) ++digits;
    return digits;
}

// Brings any wide value into the held form: at most 18 digits and at most
// 18 decimal places, trailing zeros of the fraction dropped. The digits
// beyond are dropped in one rounding, half to even: rounding first to 18
// places and then to 18 digits could carry a half made by the first rounding
// into the second.
Decimal fromWide(Wide m, int scale) {
    const int surplusDigits = std::min(digitCount(m) - Decimal::kMaxDigits, scale);
    const int dropped = std::max(scale - Decimal::kMaxDigits, surplusDigits);
    if (dropped > 0) {
        m = divideHalfEven(m, dropped);
        scale -= dropped;
    }
    // A carry out of the rounding (0.99...95 -> 1.00...0) adds a digit; the
    // digit dropped for it is a zero, so this rounds nothing.
    while (absWide(m) >= kLimit && scale > 0) {
        m /= 10;
        --scale;
    }
    if (absWide(m) >= kLimit) m = (m < 0 ? -(kLimit - 1) : kLimit - 1);
    if (scale < 0) {
        // Only reached for whole numbers given with a negative scale.
        const Wide p = pow10(-scale);
        m = (absWide(m) >= kLimit / p) ? (m < 0 ? -(kLimit - 1) : kLimit - 1) : m * p;
        scale = 0;
    }
    while (scale > 0 && m % 10 == 0) {
        m /= 10;
        --scale;
    }
    if (m == 0) scale = 0;
    return Decimal(static_cast<std::int64_t>(m), scale);
}

// Builds a decimal from a string of digits (no sign), with the decimal point
// `scale` digits from the right.
Decimal fromDigits(std::string_view digits, int scale, bool negative) {
    std::size_t first = 0;
    while (first < digits.size() && digits[first] == '0') ++first;
    digits.remove_prefix(first);
    const int intDigits = static_cast<int>(digits.size()) - scale;
    if (intDigits > Decimal::kMaxDigits) {
        return Decimal(negative ? -(kLimit - 1) : kLimit - 1, 0);
    }
    // Keep 36 digits at most in the wide value (a non-zero digit beyond them
    // becomes a 1 below the last kept one), then round once.
    Wide m = 0;
    int used = 0;
    int dropped = 0;
    bool stickyNonZero = false;
    for (char c : digits) {
        if (used < 36) {
            m = m * 10 + (c - '0');
            ++used;
        } else {
            ++dropped;
            if (c != '0') stickyNonZero = true;
        }
    }
    int effectiveScale = scale - dropped;
    if (stickyNonZero) {
        // More than 36 significant digits: nudge so that a half is not mistaken
        // for an exact tie.
        m = m * 10 + 1;
        ++effectiveScale;
    }
    return fromWide(negative ? -m : m, effectiveScale);
}

}  // namespace

std::optional<Decimal> Decimal::parse(std::string_view text) {
    text = platform::trimCSpace(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    std::string digits;
    int scale = 0;
    bool seenPoint = false;
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            digits.push_back(c);
            if (seenPoint) ++scale;
        } else if (c == '.' && !seenPoint) {
            seenPoint = true;
        } else {
            return std::nullopt;
        }
    }
    if (digits.empty()) return std::nullopt;
    return fromDigits(digits, scale, negative);
}

std::optional<Decimal> Decimal::fromFloat(float value, int significantDigits) {
    if (!std::isfinite(value)) return std::nullopt;
    significantDigits = std::clamp(significantDigits, 1, 17);
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, static_cast<double>(value), std::chars_format::scientific,
                                   significantDigits - 1);
    const std::string_view text(buf, static_cast<std::size_t>(res.ptr - buf));
    // text looks like "-1.234568e+00"
    const auto e = text.find('e');
    std::string_view mant = text.substr(0, e);
    int exponent = 0;
    std::from_chars(text.data() + e + 1 + (text[e + 1] == '+' ? 1 : 0), text.data() + text.size(), exponent);
    bool negative = false;
    if (!mant.empty() && mant.front() == '-') {
        negative = true;
        mant.remove_prefix(1);
    }
    std::string digits;
    for (char c : mant)
        if (c != '.') digits.push_back(c);
    const int fractionDigits = static_cast<int>(digits.size()) - 1;
    const int scale = fractionDigits - exponent;
    if (scale >= 0) return fromDigits(digits, scale, negative);
    // Whole number with trailing zeros beyond the digits.
    if (static_cast<int>(digits.size()) - scale > kMaxDigits) return Decimal(negative ? -(kLimit - 1) : kLimit - 1, 0);
    digits.append(static_cast<std::size_t>(-scale), '0');
    return fromDigits(digits, 0, negative);
}

Decimal Decimal::normalized() const { return fromWide(mantissa_, scale_); }

Decimal Decimal::roundedAwayFromZero(int decimals) const {
    decimals = std::max(decimals, 0);
    if (scale_ <= decimals) return *this;
    const int k = scale_ - decimals;
    const Wide div = pow10(k);
    Wide q = Wide(mantissa_) / div;
    const Wide r = absWide(Wide(mantissa_) % div);
    if (2 * r >= div) q += (mantissa_ < 0 ? -1 : 1);
    return fromWide(q, decimals);
}

std::int64_t Decimal::roundHalfEvenToInteger() const {
    return static_cast<std::int64_t>(divideHalfEven(mantissa_, scale_));
}

std::string Decimal::toString(int minDecimals) const {
    const Decimal n = normalized();
    const int places = std::max(n.scale_, std::max(minDecimals, 0));
    Wide m = Wide(n.mantissa_) * pow10(places - n.scale_);
    const bool negative = m < 0;
    m = absWide(m);
    std::string digits;
    do {
        digits.push_back(static_cast<char>('0' + static_cast<int>(m % 10)));
        m /= 10;
    } while (m != 0);
    while (static_cast<int>(digits.size()) <= places) digits.push_back('0');
    std::reverse(digits.begin(), digits.end());
    std::string out = negative ? "-" : "";
    out.append(digits, 0, digits.size() - static_cast<std::size_t>(places));
    if (places > 0) {
        out.push_back('.');
        out.append(digits, digits.size() - static_cast<std::size_t>(places), std::string::npos);
    }
    return out;
}

std::string Decimal::toFixed(int decimals) const {
    decimals = std::max(decimals, 0);
    return roundedAwayFromZero(decimals).toString(decimals);
}

double Decimal::toDouble() const {
    const std::string text = toString();
    double value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

std::string Decimal::formatG() const {
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, toDouble(), std::chars_format::general, 6);
    return std::string(buf, res.ptr);
}

Decimal operator+(Decimal a, Decimal b) {
    const int s = std::max(a.scale_, b.scale_);
    return fromWide(Wide(a.mantissa_) * pow10(s - a.scale_) + Wide(b.mantissa_) * pow10(s - b.scale_), s);
}

Decimal operator-(Decimal a) { return Decimal(-a.mantissa_, a.scale_); }

Decimal operator-(Decimal a, Decimal b) { return a + (-b); }

std::strong_ordering operator<=>(Decimal a, Decimal b) {
    const int s = std::max(a.scale_, b.scale_);
    const Wide x = Wide(a.mantissa_) * pow10(s - a.scale_);
    const Wide y = Wide(b.mantissa_) * pow10(s - b.scale_);
    return x < y ? std::strong_ordering::less : (x > y ? std::strong_ordering::greater : std::strong_ordering::equal);
}

bool operator==(Decimal a, Decimal b) { return (a <=> b) == std::strong_ordering::equal; }

Decimal clampFloat(Decimal value, Decimal low, Decimal high) {
    const Decimal larger = std::max(value, low);
    return high < larger ? high : larger;
}

Decimal clampInt(std::int32_t value, std::int32_t low, std::int32_t high) {
    return clampFloat(Decimal::fromInt(value), Decimal::fromInt(low), Decimal::fromInt(high));
}

}  // namespace rookvale
