// Loading a mod: defaults, conversions, ranges and the description list.
#include <gtest/gtest.h>

#include "config/loader.h"
#include "tests/core/commands_fixture.h"

namespace rookvale {
namespace {

using testing::TempFolderTest;

class ConfigLoader : public TempFolderTest {
protected:
    LoadedMod loadConfig(const std::string& configIni) {
        write(root / "config.ini", configIni);
        return loadModSettings(root);
    }
};

TEST_F(ConfigLoader, AnEmptyFolderLoadsTheEditorsStartingValues) {
    const LoadedMod loaded = loadModSettings(root);
    const ModSettings& s = loaded.settings;
    // The list has one entry even when no description is stored, so an empty folder gives a count
    // of 1, not 0.
    EXPECT_EQ(loaded.descriptionEntries, std::vector<std::string>{"Description1"});
    EXPECT_EQ(s.descriptionCount, 1);
    for (const auto& d : s.descriptions) EXPECT_EQ(d, "");
    EXPECT_EQ(s.characterName, "");
    // numbers and kNumericFields share one index, so a new field is covered here without editing
    // the test. The literal checks on Hp and Invincibility below do not read the table, so they
    // also notice a changed initial value.
    for (std::size_t i = 0; i < kNumericCount; ++i)
        EXPECT_EQ(s.numbers[i], kNumericFields[i].initial) << kNumericFields[i].key;
    EXPECT_EQ(s.number(Numeric::Hp), Decimal::fromInt(3));
    EXPECT_EQ(s.number(Numeric::Invincibility), Decimal::fromInt(0));
    EXPECT_EQ(s.weapon, 0);
    EXPECT_EQ(s.ability, 0);
    // The joined text is empty only if all five strings are, so one comparison covers them.
    EXPECT_EQ(s.title + s.description + s.changeNotes + s.author + s.descriptionOptional, "");
}

TEST_F(ConfigLoader, ValuesAreConvertedAndForcedIntoTheirFieldsRanges) {
    // line may hold several settings joined by a line break, while field names the single number
    // that is checked. held is compared as text, so it must be written the way toString prints it,
    // without trailing zeros.
    struct Case {
        const char* section;
        const char* line;
        Numeric field;
        const char* held;
    };
    // Two limits act on hp: hp_max is itself held between 1 and 20, and the resulting maximum then
    // caps hp. With hp 8 and hp_max 5 both end at 5, whereas hp 25 without hp_max ends at the
    // default 3. Whole-number fields drop the fraction (4.9 gives 4). The mp_ fields keep seven
    // significant digits, so 1.23456789 is held as 1.234568.
    const Case cases[] = {
        {"stats", "hp=\"25\"", Numeric::Hp, "3"},  // max HP stays 3 by default
        {"stats", "hp=\"25\"\r\nhp_max=\"20\"", Numeric::Hp, "20"},
        {"stats", "hp_max=\"0\"", Numeric::MaxHp, "1"},
        {"stats", "hp=\"8\"\r\nhp_max=\"5\"", Numeric::Hp, "5"},
        {"stats", "hp=\"8\"\r\nhp_max=\"5\"", Numeric::MaxHp, "5"},
        {"stats", "hp=\"4.9\"\r\nhp_max=\"20\"", Numeric::Hp, "4"},
        {"stats", "hp=\" +12 hp\"\r\nhp_max=\"20\"", Numeric::Hp, "12"},
        {"stats", "hp_max=\"abc\"", Numeric::MaxHp, "1"},           // no number: 0, then the minimum
        {"stats", "hp_max=\"99999999999\"", Numeric::MaxHp, "20"},  // beyond 32 bits: saturates
        {"stats", "hp_max=\"-99999999999\"", Numeric::MaxHp, "1"},
        {"modifiers", "add_inv_time=\"7\"", Numeric::Invincibility, "3"},
        {"modifiers", "add_inv_time=\"\"", Numeric::Invincibility, "0"},
        {"modifiers", "mp_speed=\"2\"", Numeric::Speed, "1.5"},
        {"modifiers", "mp_damage=\"0\"", Numeric::Damage, "0.1"},
        {"modifiers", "mp_coins=\"abc\"", Numeric::Coins, "0"},
        {"modifiers", "mp_reload=\"abc\"", Numeric::Reload, "0.3"},
        {"modifiers", "mp_shop_price=\"-1\"", Numeric::ShopPrice, "0"},
        {"modifiers", "mp_coins=\"0.555\"", Numeric::Coins, "0.555"},
        {"modifiers", "mp_range=\"1.23456789\"", Numeric::Range, "1.234568"},
        {"modifiers", "mp_cooldown=\"0.3\"\r\nmp_ability_cooldown=\"0.3\"", Numeric::Cooldown, "0.3"},
        {"modifiers", "mp_keys=\"  2.5e-1x\"", Numeric::Keys, "0.25"},
        {"modifiers", "mp_keys=\"0x1.8p1\"", Numeric::Keys, "3"},  // hex form as the C conversion reads it
        {"modifiers", "mp_hearts=\"1,5\"", Numeric::Hearts, "1"},  // "." is the only decimal point
        // Values no float holds: +infinity and too large give the maximum,
        // -infinity the minimum, not-a-number the default; tiny values 0.
        {"modifiers", "mp_range=\"1e39\"", Numeric::Range, "10"},
        {"modifiers", "mp_range=\"inf\"", Numeric::Range, "10"},
        {"modifiers", "mp_range=\"-infinity\"", Numeric::Range, "0.1"},
        {"modifiers", "mp_range=\"-1e39\"", Numeric::Range, "0.1"},
        {"modifiers", "mp_coins=\"nan\"", Numeric::Coins, "1"},
        {"modifiers", "mp_coins=\"1e-50\"", Numeric::Coins, "0"},
        {"modifiers", "mp_coins=\"0.000000000000000000000000000000000000000000000000001\"", Numeric::Coins, "0"},
        {"modifiers", "mp_coins=\"100000000000000000000000000000000000000000000000000\"", Numeric::Coins, "3"},
        {"modifiers", "mp_coins=\"3e38\"", Numeric::Coins, "3"},
    };
    for (const auto& c : cases) {
        const auto loaded = loadConfig(std::string("[") + c.section + "]\r\n" + c.line + "\r\n");
        EXPECT_EQ(loaded.settings.number(c.field).toString(), c.held) << c.line;
    }
}

TEST_F(ConfigLoader, PositionsAreForcedIntoTheLists) {
    // Both positions are checked in each case, so a line that sets only one of them also proves
    // that the other stays 0.
    struct Case {
        const char* line;
        int weapon;
        int ability;
    };
    // The last valid positions are 46 for weapon and 8 for ability; 99 becomes 46 and -3 becomes
    // 0. Text without a leading number counts as 0, and whatever follows the closing quote, such
    // as a comment, does not reach the value.
    const Case cases[] = {
        {"weapon=\"99\"", 46, 0},     {"weapon=\"-3\"", 0, 0},
        {"ability=\"12\"", 0, 8},     {"weapon=\"5\" ; Weapon number\r\nability=\"3\"", 5, 3},
        {"weapon=\"Shotgun\"", 0, 0},
    };
    for (const auto& c : cases) {
        const auto loaded = loadConfig(std::string("[stats]\r\n") + c.line + "\r\n");
        EXPECT_EQ(loaded.settings.weapon, c.weapon) << c.line;
        EXPECT_EQ(loaded.settings.ability, c.ability) << c.line;
    }
}

TEST_F(ConfigLoader, TheDescriptionListRunsUpToTheLastFilledDescription) {
    // entries is the position of the last filled description, not the number of filled ones: with
    // des_en_0 and des_en_2 set it is 3, and the gap between them stays as an empty text.
    struct Case {
        const char* info;
        int entries;
        std::array<std::string, 5> texts;
    };
    const Case cases[] = {
        {"des_en_0=\"first\"\r\ndes_en_2=\"third\"\r\n", 3, {"first", "", "third", "", ""}},
        {"des_en_4=\"fifth\"\r\n", 5, {"", "", "", "", "fifth"}},
        {"des_en_0=\"first\"\r\ndes_en_1=\"\"\r\n", 1, {"first", "", "", "", ""}},  // empty ones last: none
        {"", 1, {"", "", "", "", ""}},
    };
    for (const auto& c : cases) {
        const auto loaded = loadConfig(std::string("[info]\r\n") + c.info);
        EXPECT_EQ(loaded.settings.descriptionCount, c.entries) << c.info;
        // This has to stop the test on a mismatch, because the loop below indexes
        // descriptionEntries up to c.entries and would read past the end of a shorter list.
        ASSERT_EQ(loaded.descriptionEntries.size(), static_cast<std::size_t>(c.entries)) << c.info;
        // Keys count from 0 but the shown names count from 1, so des_en_4 belongs to Description5.
        for (int i = 0; i < c.entries; ++i)
            EXPECT_EQ(loaded.descriptionEntries[i], "Description" + std::to_string(i + 1)) << c.info;
        EXPECT_EQ(loaded.settings.descriptions, c.texts) << c.info;
    }

    // All five slots filled is the upper end of the list; index 4 is the last one.
    const auto full = loadConfig(
        "[info]\r\ndes_en_0=\"a\"\r\ndes_en_1=\"b\"\r\ndes_en_2=\"c\"\r\n"
        "des_en_3=\"d\"\r\ndes_en_4=\"e\"\r\n");
    EXPECT_EQ(full.descriptionEntries.size(), 5u);
    EXPECT_EQ(full.descriptionEntries.back(), "Description5");
    EXPECT_EQ(full.settings.descriptions[4], "e");
}

TEST_F(ConfigLoader, TextsConvertFromWindows1252AndAreReadWhole) {
    // Long enough to show a title being cut at a smaller fixed length.
    const std::string longTitle(600, 'x');
    // The bytes are Windows-1252: E9 is an accented e and 80 is the euro sign. Byte 80 tells this
    // encoding from Latin-1, where it is a control character. Each value is also followed by a
    // semicolon after its closing quote, which must not end up in the text.
    write(root / "steam_metadata.ini", "[steamData]\r\ntitle=\"" + longTitle +
                                           "\";\r\n"
                                           "description=\"Caf\xE9 \x80\";\r\n[credits]\r\nauthor=\"Me\";\r\n");
    // The character name comes from config.ini and the other texts from steam_metadata.ini, so the
    // conversion is checked for both files.
    write(root / "config.ini", "[info]\r\ndes_name_en=\"Na\xEFve\"\r\n");
    const ModSettings s = loadModSettings(root).settings;
    EXPECT_EQ(s.title, longTitle);
    EXPECT_EQ(s.description, "Caf\xC3\xA9 \xE2\x82\xAC");
    EXPECT_EQ(s.characterName, "Na\xC3\xAFve");
    EXPECT_EQ(s.author, "Me");
}

}  // namespace
}  // namespace rookvale
