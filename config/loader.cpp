/*
 * Turns the text values of a mod's two settings files into a filled LoadedMod. loadModSettings
 * drives the work: it notes which files cannot be read, then fetches descriptions and name,
 * numbers, weapon and ability, and last the metadata texts. Each number arrives as text and goes
 * through integerFromIniText or numberFromIniText, which convert first and clamp second, so bad
 * input ends as a value within the field's range and not as an error. The numbers must be loaded
 * in a fixed order, because the upper limit of HP is itself a loaded value.
 */
#include "config/loader.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "config/ini_files.h"
#include "platform/profile.h"
#include "platform/text.h"

namespace rookvale {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isHexDigit(char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// For a decimal number that a float cannot hold: does it overflow (true) or
// underflow (false)? Compares the position of its first significant digit.
bool decimalOverflows(std::string_view text) {
    long long magnitude = 0;  // roughly the base-10 exponent of the first significant digit
    std::size_t i = 0;
    bool significant = false;
    long long leadingFractionZeros = 0;
    for (; i < text.size() && isDigit(text[i]); ++i) {
        if (text[i] != '0') significant = true;
        // Counts integer digits from the first nonzero one on: "00120" gives 3.
        if (significant) ++magnitude;
    }
    if (i < text.size() && text[i] == '.') {
        for (++i; i < text.size() && isDigit(text[i]); ++i) {
            // Once a significant digit is found, further fraction digits cannot move its position;
            // the loop only runs on to reach the exponent.
            if (significant) continue;
            if (text[i] != '0')
                significant = true;
            else
                ++leadingFractionZeros;
        }
    }
    // Zeros alone never overflow, whatever exponent follows, as in "0e999".
    if (!significant) return false;
    // Without significant integer digits the position lies behind the point: "0.001" has two zeros
    // there and gives -2.
    if (magnitude == 0) magnitude = -leadingFractionZeros;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool negative = false;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
        long long exponent = 0;
        // The exponent stops at 1,000,000, far beyond a float's range, so a long run of digits
        // cannot overflow the arithmetic.
        for (; i < text.size() && isDigit(text[i]); ++i)
            exponent = std::min(exponent * 10 + (text[i] - '0'), 1'000'000LL);
        magnitude += negative ? -exponent : exponent;
    }
    // "1e39" gives 1 + 39 = 40, an overflow; "0.001e-50" gives -2 - 50 = -52, an underflow.
    return magnitude > 0;
}

// The standard single-precision conversion of the text's start, with "." as
// the decimal point whatever the locale.
float floatFromText(std::string_view text) {
    // std::from_chars accepts neither leading blanks nor a plus sign nor a "0x" prefix, so all
    // three are consumed by hand before the call.
    std::size_t i = 0;
    while (i < text.size() && platform::isCSpace(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    std::string_view rest = text.substr(i);

    float value = 0.0f;
    std::chars_format format = std::chars_format::general;
    // The prefix counts only when a hex digit follows, directly or after a point. Otherwise, as in
    // "0xg", the text stays decimal and its leading "0" is read as 0.
    if (rest.size() > 2 && rest[0] == '0' && (rest[1] == 'x' || rest[1] == 'X') &&
        (isHexDigit(rest[2]) || (rest[2] == '.' && rest.size() > 3 && isHexDigit(rest[3])))) {
        rest.remove_prefix(2);
        format = std::chars_format::hex;
    }
    const auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), value, format);
    if (ec == std::errc::invalid_argument) return 0.0f;
    if (ec == std::errc::result_out_of_range) {
        // std::from_chars leaves the value unchanged when the result is out of range, so the
        // direction is worked out from the matched characters. A hex number with a negative
        // exponent counts as too small, any other hex number as too large.
        const std::string_view number = rest.substr(0, static_cast<std::size_t>(end - rest.data()));
        const bool overflow = format == std::chars_format::hex ? number.find("p-") == std::string_view::npos &&
                                                                     number.find("P-") == std::string_view::npos
                                                               : decimalOverflows(number);
        value = overflow ? std::numeric_limits<float>::infinity() : 0.0f;
    }
    // The sign is applied last, so an overflowing "-1e39" becomes -infinity, which
    // numberFromIniText turns into its low bound.
    return negative ? -value : value;
}

}  // namespace

std::int32_t integerFromIniText(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && platform::isCSpace(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    long long value = 0;
    constexpr long long kBeyond = 1LL + std::numeric_limits<std::int32_t>::max();
    // Capping at 2147483649, one more than the magnitude of the smallest 32-bit integer, keeps the
    // product within 64 bits and still leaves both limits detectable: "-2147483648" stays exact,
    // while "-2147483649" and anything below it saturate.
    for (; i < text.size() && isDigit(text[i]); ++i) value = std::min(value * 10 + (text[i] - '0'), kBeyond + 1);
    if (negative) value = -value;
    if (value > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
    if (value < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

// Clamping comes after the conversion, so text without digits gives 0 and then the nearest bound:
// "abc" with the range 1 to 99 gives 1.
std::int32_t integerFromIniText(std::string_view text, std::int32_t low, std::int32_t high) {
    return static_cast<std::int32_t>(clampInt(integerFromIniText(text), low, high).roundHalfEvenToInteger());
}

Decimal numberFromIniText(std::string_view text, Decimal low, Decimal high, Decimal fallback) {
    const float value = floatFromText(text);
    // Not-a-number must be caught before the clamp, since it compares false with both bounds.
    if (std::isnan(value)) return fallback;
    // Infinity is mapped straight to a bound and never reaches Decimal::fromFloat.
    if (std::isinf(value)) return value > 0 ? high : low;
    return clampFloat(Decimal::fromFloat(value).value_or(Decimal()), low, high);
}

std::string unreadableFilesText(const LoadedMod& loaded) {
    const auto& files = loaded.unreadableFiles;
    if (files.empty()) return {};
    const bool one = files.size() == 1;
    // The closing words follow the number of files: one gives "its place" and "replace it.", two
    // give "their place" and "replace them."
    return "Cannot read " + joinFileNames(files) + ". Default values are shown in " + (one ? "its" : "their") +
           " place, and saving will not replace " + (one ? "it." : "them.");
}

LoadedMod loadModSettings(const std::filesystem::path& modFolder) {
    const auto config = modFolder / std::string(kConfigIniName);
    const auto metadata = modFolder / std::string(kSteamMetadataName);
    // The texts of config.ini are written between two double quotes as they
    // are, a double quote inside included: read back whole, so that opening
    // and saving a mod never cuts a name at its first double quote.
    auto text = [](const std::filesystem::path& file, std::string_view section, std::string_view key) {
        return platform::ansiToUtf8(platform::readEnclosedIniText(file, section, key, ""));
    };

    LoadedMod loaded;
    ModSettings& s = loaded.settings;
    // The order of this list is the order of the names in the message. Loading carries on for an
    // unreadable file, so its fields still get their default values.
    for (const auto& file : {config, metadata})
        if (settingsFileUnreadable(file))
            loaded.unreadableFiles.push_back(file == config ? kConfigIniName : kSteamMetadataName);

    // The list runs up to the last filled description, so that an empty one
    // before it shows as an entry of its own and every text stays reachable.
    int lastFilled = 0;
    // Every slot is read even after an empty one, since a later slot may hold text. With no text
    // at all lastFilled stays 0, so the list still has one entry.
    for (int slot = 0; slot < kMaxDescriptions; ++slot) {
        auto& description = s.descriptions[static_cast<std::size_t>(slot)];
        description = text(config, "info", "des_en_" + std::to_string(slot));
        if (!description.empty()) lastFilled = slot;
    }
    for (int slot = 0; slot <= lastFilled; ++slot) loaded.descriptionEntries.push_back(descriptionEntryName(slot));
    // Taken from the rebuilt list so that the two counts cannot drift apart.
    s.descriptionCount = static_cast<int>(loaded.descriptionEntries.size());
    s.characterName = text(config, "info", "des_name_en");

    // kNumericLoadOrder has to name max HP before HP; otherwise HP would be limited by a max HP
    // that has not been read yet.
    for (const Numeric n : kNumericLoadOrder) {
        const auto& field = numericField(n);
        const std::string_view section = field.groupColumn < 0 ? "stats" : "modifiers";
        // A missing key yields the field's initial value as text, which then takes the same
        // conversion and clamp as a stored one. A key that is there but holds no number gives 0
        // before the clamp, not the initial value.
        const std::string value = platform::readIniValue(config, section, field.key, field.initial.toString()).bytes;
        Decimal high = field.maximum;
        // HP can never exceed the max HP loaded just before it.
        if (n == Numeric::Hp) high = s.number(Numeric::MaxHp);
        // Fields without decimals use the integer reading, which stops at the point: "12.7" gives
        // 12, not 13.
        if (field.decimals == 0) {
            const auto low32 = static_cast<std::int32_t>(field.minimum.roundHalfEvenToInteger());
            const auto high32 = static_cast<std::int32_t>(high.roundHalfEvenToInteger());
            s.number(n) = Decimal::fromInt(integerFromIniText(value, low32, high32));
        } else {
            s.number(n) = numberFromIniText(value, field.minimum, high, field.initial);
        }
    }
    // The upper bound is the last index of kWeapons, so the loaded number is a valid index into
    // that table; the ability below is bound to kAbilities in the same way.
    s.weapon = integerFromIniText(platform::readIniValue(config, "stats", kWeaponKey.key, "0").bytes, 0,
                                  static_cast<std::int32_t>(kWeapons.size()) - 1);
    s.ability = integerFromIniText(platform::readIniValue(config, "stats", kAbilityKey.key, "0").bytes, 0,
                                   static_cast<std::int32_t>(kAbilities.size()) - 1);

    // These texts go through readSteamMetadataText and not the lambda used for config.ini, because
    // they may be stored escaped and need their line breaks restored.
    const auto metadataText = [&metadata](std::string_view section, std::string_view key) {
        return readSteamMetadataText(metadata, section, key);
    };
    s.author = metadataText("credits", "author");
    s.descriptionOptional = metadataText("credits", "description_optional");
    s.title = metadataText("steamData", "title");
    s.description = metadataText("steamData", "description");
    s.changeNotes = metadataText("steamData", "changeNotes");
    return loaded;
}

}  // namespace rookvale
