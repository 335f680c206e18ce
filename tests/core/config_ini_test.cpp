// config.ini and steam_metadata.ini byte for byte, the Workshop item ID kept
// across saves, and saves that fail without losing the old files.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "config/ini_files.h"
#include "config/loader.h"
#include "tests/core/commands_fixture.h"

namespace rookvale {
namespace {

using testing::TempFolderTest;
namespace fs = std::filesystem;

Decimal dec(const char* text) { return *Decimal::parse(text); }

// Lines joined with CR LF after each one, the last one included.
std::string crlf(std::initializer_list<std::string_view> lines) {
    std::string out;
    for (auto line : lines) out.append(line).append("\r\n");
    return out;
}

// The character of the worked example: Captain Plume.
ModSettings captainPlume() {
    ModSettings s;
    s.characterName = "Captain Plume";
    s.descriptions = {"Starts with a shotgun.#Runs fast.", "Second page.", "", "", ""};
    s.descriptionCount = 2;
    s.descriptionOptional = "A fast bird with a short fuse";
    s.author = "ModAuthor";
    const std::pair<Numeric, const char*> numbers[] = {
        {Numeric::Hp, "4"},           {Numeric::MaxHp, "6"},     {Numeric::Coins, "1.5"},
        {Numeric::Keys, "1"},         {Numeric::Hearts, "0.75"}, {Numeric::Items, "1"},
        {Numeric::Artefacts, "2"},    {Numeric::Abilities, "0"}, {Numeric::Cooldown, "0.3"},
        {Numeric::ShopPrice, "0.85"}, {Numeric::Reload, "1.25"}, {Numeric::Range, "10"},
        {Numeric::Damage, "0.1"},     {Numeric::Speed, "1.1"},   {Numeric::Invincibility, "2"},
    };
    for (auto [n, text] : numbers) s.number(n) = dec(text);
    s.weapon = 2;
    s.ability = 7;
    s.title = "Captain Plume";
    s.description = "A new playable bird.";
    s.changeNotes = "";
    return s;
}

// The five texts of steam_metadata.ini.
void expectSameSteamMetadataTexts(const ModSettings& got, const ModSettings& want) {
    EXPECT_EQ(got.title, want.title);
    EXPECT_EQ(got.description, want.description);
    EXPECT_EQ(got.changeNotes, want.changeNotes);
    EXPECT_EQ(got.author, want.author);
    EXPECT_EQ(got.descriptionOptional, want.descriptionOptional);
}

const std::string kPlumeMetadata = crlf({
    "[steamID]",
    "id=\"0\";",
    "[steamData]",
    "title=\"Captain Plume\";",
    "description=\"A new playable bird.\";",
    "changeNotes=\"\";",
    "[credits]",
    "author=\"ModAuthor\";",
    "description_optional=\"A fast bird with a short fuse\";",
});

const std::string kPlumeConfig = crlf({
    "; This file is generated with Rookvale Character Editor.",
    "; Please visit https://rookvale.example/mods/ or",
    "; official wiki https://wiki.rookvale.example/",
    "; to get more information",
    "",
    "; A fast bird with a short fuse",
    "; Created by ModAuthor",
    "",
    "[info]",
    "; English",
    "des_name_en=\"Captain Plume\"",
    "des_en_0=\"Starts with a shotgun.#Runs fast.\"",
    "des_en_1=\"Second page.\"",
    "",
    "[stats]",
    "hp=\"4\" ; HP [1-20]",
    "hp_max=\"6\" ; Max HP [1-20]. Cannot be less than HP.",
    "weapon=\"2\" ; Weapon number [0-46]",
    "ability=\"7\" ; Ability number [0-8]",
    "",
    "[modifiers]",
    "mp_coins=\"1.5\" ; Coins drop multiplier [0-3]",
    "mp_keys=\"1\" ; Keys drop multiplier [0-3]",
    "mp_hearts=\"0.75\" ; Hearts drop multiplier [0-3]",
    "mp_items=\"1\" ; Items drop multiplier [0-2]",
    "mp_artefacts=\"2\" ; Artefacts drop multiplier [0-2]",
    "mp_abilities=\"0\" ; Abilities drop multiplier [0-2]",
    "mp_ability_cooldown=\"0.3\" ; Ability cooldown time multiplier [0.3-10]",
    "mp_shop_price=\"0.85\" ; Shop price multiplier [0..1]",
    "mp_reload=\"1.25\" ; Weapon reload and fire rate multiplier [0.3-10]",
    "mp_range=\"10\" ; Weapon range multiplier [0.1-10]",
    "mp_damage=\"0.1\" ; Weapon damage multiplier [0.1-3]",
    "mp_speed=\"1.1\" ; Character speed multiplier [0.1-1.5]",
    "add_inv_time=\"2\" ; Add invincibility time (seconds) for the character [0-3]",
});

class ConfigFiles : public TempFolderTest {};

TEST_F(ConfigFiles, WorkedExampleIsWrittenByteForByteAndLoadsBack) {
    const ModSettings plume = captainPlume();
    const SaveOutcome outcome = saveModFiles(root, plume);
    EXPECT_TRUE(outcome.ok());
    EXPECT_EQ(read(root / "steam_metadata.ini"), kPlumeMetadata);
    EXPECT_EQ(read(root / "config.ini"), kPlumeConfig);

    const LoadedMod loaded = loadModSettings(root);
    const ModSettings& s = loaded.settings;
    EXPECT_EQ(s.characterName, plume.characterName);
    EXPECT_EQ(s.descriptions, plume.descriptions);
    EXPECT_EQ(s.descriptionCount, 2);
    EXPECT_EQ(loaded.descriptionEntries, (std::vector<std::string>{"Description1", "Description2"}));
    for (std::size_t i = 0; i < kNumericCount; ++i)
        EXPECT_EQ(s.numbers[i], plume.numbers[i]) << kNumericFields[i].key << " " << s.numbers[i].toString();
    EXPECT_EQ(s.weapon, 2);
    EXPECT_EQ(s.ability, 7);
    expectSameSteamMetadataTexts(s, plume);

    // A second save of what was loaded changes nothing.
    EXPECT_TRUE(saveModFiles(root, s).ok());
    EXPECT_EQ(read(root / "config.ini"), kPlumeConfig);
    EXPECT_EQ(read(root / "steam_metadata.ini"), kPlumeMetadata);
}

TEST_F(ConfigFiles, DescriptionsBehindAnEmptyOneSurviveOpeningAndSaving) {
    // Three entries with the second one empty: saved as des_en_0 and des_en_2,
    // which load as the same three entries.
    ModSettings s;
    s.descriptions = {"one", "", "three", "", ""};
    s.descriptionCount = 3;
    ASSERT_TRUE(saveModFiles(root, s).ok());
    const std::string first = read(root / "config.ini");

    for (int round = 0; round < 2; ++round) {
        const LoadedMod loaded = loadModSettings(root);
        EXPECT_EQ(loaded.settings.descriptionCount, 3);
        ASSERT_TRUE(saveModFiles(root, loaded.settings).ok());
        EXPECT_EQ(read(root / "config.ini"), first) << "round " << round;
    }
    EXPECT_NE(first.find("des_en_0=\"one\"\r\ndes_en_2=\"three\"\r\n\r\n"), std::string::npos) << first;
}

TEST_F(ConfigFiles, NamesAndDescriptionsWithDoubleQuotesSurviveOpeningAndSaving) {
    // config.ini holds them between two double quotes exactly as typed (the
    // game reads these bytes); opening the mod gives them back whole, so a
    // save does not cut them at their first double quote.
    ModSettings s = captainPlume();
    s.characterName = "The \"Bird\" x";
    s.descriptions = {"Say \"hi\" now", "\"", "\"\"", "ends with \"", "\"starts"};
    s.descriptionCount = 5;
    ASSERT_TRUE(saveModFiles(root, s).ok());
    const std::string first = read(root / "config.ini");
    EXPECT_NE(first.find("des_name_en=\"The \"Bird\" x\"\r\ndes_en_0=\"Say \"hi\" now\"\r\ndes_en_1=\"\"\"\r\n"),
              std::string::npos)
        << first;
    for (int round = 0; round < 2; ++round) {
        const ModSettings loaded = loadModSettings(root).settings;
        EXPECT_EQ(loaded.characterName, s.characterName) << "round " << round;
        EXPECT_EQ(loaded.descriptions, s.descriptions) << "round " << round;
        ASSERT_TRUE(saveModFiles(root, loaded).ok());
        EXPECT_EQ(read(root / "config.ini"), first) << "round " << round;
    }
}

TEST(ConfigNumbers, MultipliersUseTheGeneralFormWholeFieldsRoundHalfToEven) {
    struct Case {
        Numeric field;
        const char* value;
        const char* written;
    };
    const Case cases[] = {
        {Numeric::Coins, "1", "1"},
        {Numeric::Coins, "1.50", "1.5"},
        {Numeric::Coins, "0.5", "0.5"},
        {Numeric::Abilities, "0", "0"},
        {Numeric::Speed, "1.25", "1.25"},
        {Numeric::Cooldown, "0.3", "0.3"},
        {Numeric::Range, "10", "10"},
        {Numeric::Coins, "0.555", "0.555"},
        {Numeric::Range, "1.234568", "1.23457"},
        {Numeric::Range, "1.23456789", "1.23457"},
        {Numeric::Coins, "0.00001", "1e-05"},
        {Numeric::Hp, "4.5", "4"},
        {Numeric::Hp, "5.5", "6"},
        {Numeric::MaxHp, "2.5", "2"},
        {Numeric::Invincibility, "1.5", "2"},
        {Numeric::Invincibility, "2.51", "3"},
    };
    for (const auto& c : cases) {
        ModSettings s;
        s.number(c.field) = dec(c.value);
        const std::string line = std::string(numericField(c.field).key) + "=\"" + c.written + "\" ; ";
        EXPECT_NE(configIniBytes(s).find("\r\n" + line), std::string::npos) << c.value;
    }
}

TEST(ConfigLines, ConditionalLinesFollowTheirConditions) {
    ModSettings s;  // empty author and notes, one description, all empty
    const std::string bytes = configIniBytes(s);
    EXPECT_NE(bytes.find("; to get more information\r\n\r\n\r\n[info]\r\n"), std::string::npos);
    EXPECT_NE(bytes.find("des_en_0=\"\"\r\n\r\n[stats]"), std::string::npos);

    // Three entries with an empty second description: des_en_0 and des_en_2.
    s.descriptions = {"one", "", "three", "four", ""};
    s.descriptionCount = 3;
    const std::string three = configIniBytes(s);
    EXPECT_NE(three.find("des_en_0=\"one\"\r\ndes_en_2=\"three\"\r\n"), std::string::npos);
    EXPECT_EQ(three.find("des_en_1"), std::string::npos);
    // A filled slot beyond the list (loaded from behind an empty description)
    // is written too; an empty one is not.
    EXPECT_NE(three.find("des_en_2=\"three\"\r\ndes_en_3=\"four\"\r\n\r\n[stats]"), std::string::npos);
    EXPECT_EQ(three.find("des_en_4"), std::string::npos);

    s.author = "Me";
    EXPECT_NE(configIniBytes(s).find("information\r\n\r\n; Created by Me\r\n\r\n[info]"), std::string::npos);
}

TEST(ConfigTexts, WrittenAsHeldInWindows1252) {
    ModSettings s;
    s.title = "Say \"hi\"";
    s.description = "C:\\new\\x \\\" ; end";
    s.changeNotes = "C:\\new ; end";                            // no line break, no quote: written as it is
    s.characterName = "Caf\xC3\xA9 \xE2\x82\xAC \xE4\xB8\xAD";  // "Café € 中" in UTF-8
    const std::string metadata = steamMetadataBytes(0, s);
    // A double quote would end the value where it stands: such a text is written escaped.
    EXPECT_NE(metadata.find("\r\ntitle=\\\"Say \\qhi\\q\";\r\n"), std::string::npos) << metadata;
    EXPECT_NE(metadata.find("\r\ndescription=\\\"C:\\\\new\\\\x \\\\\\q ; end\";\r\n"), std::string::npos) << metadata;
    EXPECT_NE(metadata.find("\r\nchangeNotes=\"C:\\new ; end\";\r\n"), std::string::npos) << metadata;
    const fs::path file = fs::temp_directory_path() / ("rookvale_quotes_" + std::to_string(::getpid()) + ".ini");
    { std::ofstream(file, std::ios::binary) << metadata; }
    EXPECT_EQ(readSteamMetadataText(file, "steamData", "title"), s.title);
    EXPECT_EQ(readSteamMetadataText(file, "steamData", "description"), s.description);
    EXPECT_EQ(readSteamMetadataText(file, "steamData", "changeNotes"), s.changeNotes);
    fs::remove(file);
    EXPECT_NE(configIniBytes(s).find("des_name_en=\"Caf\xE9 \x80 ?\"\r\n"), std::string::npos);
}

// The sections and keys of a file, in order, as the private-profile reader
// finds them: lines split at CR or LF, comments and empty lines skipped.
std::vector<std::string> sectionsAndKeys(const std::string& bytes) {
    std::vector<std::string> found;
    std::string line;
    for (const char c : bytes + "\n") {
        if (c != '\r' && c != '\n') {
            line += c;
            continue;
        }
        if (!line.empty() && line.front() != ';')
            found.push_back(line.front() == '[' ? line : line.substr(0, line.find('=')));
        line.clear();
    }
    return found;
}

TEST_F(ConfigFiles, NoTextCreatesASectionOrAKey) {
    const std::string attack = "[stats]\nhp_max=20\r\nhp=20\rweapon=14\r\n[credits]\nauthor=Evil";
    ModSettings s = captainPlume();
    s.characterName = "Me\n" + attack;
    s.descriptions[0] = "First line\n" + attack;
    s.descriptions[1] = "Second\r\npage";
    s.author = "Me\n" + attack;
    s.descriptionOptional = "Notes\n" + attack;
    s.title = "Title\n" + attack;
    s.description = "A C:\\path\\n\n\n" + attack + "\r\n";
    s.changeNotes = "\r\n";
    ASSERT_TRUE(saveModFiles(root, s).ok());
    EXPECT_EQ(sectionsAndKeys(read(root / "config.ini")), sectionsAndKeys(kPlumeConfig));
    EXPECT_EQ(sectionsAndKeys(read(root / "steam_metadata.ini")), sectionsAndKeys(kPlumeMetadata));

    // config.ini, read by the game: line breaks become blanks in one-line
    // texts and the game's line break "#" in descriptions. steam_metadata.ini
    // gives every text back whole.
    const ModSettings l = loadModSettings(root).settings;
    EXPECT_EQ(l.characterName, "Me [stats] hp_max=20 hp=20 weapon=14 [credits] author=Evil");
    EXPECT_EQ(l.descriptions[0], "First line#[stats]#hp_max=20#hp=20#weapon=14#[credits]#author=Evil");
    EXPECT_EQ(l.descriptions[1], "Second#page");
    EXPECT_EQ(l.number(Numeric::Hp), Decimal::fromInt(4));
    EXPECT_EQ(l.number(Numeric::MaxHp), Decimal::fromInt(6));
    EXPECT_EQ(l.weapon, 2);
    expectSameSteamMetadataTexts(l, s);
    EXPECT_NE(read(root / "config.ini").find("\r\n; Notes\r\n; [stats]\r\n; hp_max=20\r\n; hp=20\r\n"),
              std::string::npos);
}

TEST_F(ConfigFiles, OldMetadataTextsReadAsTheyAlwaysDid) {
    // Written before texts with line breaks were escaped: backslashes are
    // plain characters, and a value holding a line break gives its first line.
    write(root / "steam_metadata.ini",
          "[steamData]\r\ntitle=\"C:\\new\\\\x\";\r\ndescription=\"first\r\nsecond\";\r\n"
          "[credits]\r\nauthor=\\ \"Me\";\r\n");
    const ModSettings l = loadModSettings(root).settings;
    EXPECT_EQ(l.title, "C:\\new\\\\x");
    EXPECT_EQ(l.description, "first");
    EXPECT_EQ(l.author, "Me");
}

TEST_F(ConfigFiles, WorkshopIdIsKeptAcrossSaves) {
    struct Case {
        const char* file;
        std::uint64_t kept;
        bool malformed;
    };
    const Case cases[] = {
        {nullptr, 0, false},  // no steam_metadata.ini
        {"[steamID]\r\nid=\"1234567890123\";\r\n", 1234567890123ULL, false},
        {"[steamID]\nid=18446744073709551615\n", 18446744073709551615ULL, false},
        {"[steamData]\r\ntitle=\"x\";\r\n", 0, false},               // no id key
        {"[steamID]\r\nid=\"18446744073709551616\";\r\n", 0, true},  // beyond 64 bits
        {"[steamID]\r\nid=\"12ab\";\r\n", 12, false},                // digits up to the first other character
        {"[steamID]\r\nid=\" +77 \";\r\n", 77, false},
        {"[steamID]\r\nid=\"abc\";\r\n", 0, true},
        {"[steamID]\r\nid=\"-5\";\r\n", 0, true},
    };
    for (const auto& c : cases) {
        fs::remove(root / "steam_metadata.ini");
        if (c.file) write(root / "steam_metadata.ini", c.file);
        const SaveOutcome outcome = saveModFiles(root, ModSettings{});
        EXPECT_EQ(outcome.workshopId.id, c.kept) << (c.file ? c.file : "none");
        EXPECT_EQ(outcome.workshopId.malformed, c.malformed) << (c.file ? c.file : "none");
        EXPECT_NE(read(root / "steam_metadata.ini").find("id=\"" + std::to_string(c.kept) + "\";\r\n"),
                  std::string::npos);
    }
}

// Runs `body` while no file of this process may grow beyond `bytes`, as on a
// full disk. Works also for root, whom a read-only folder does not stop.
template <typename Body>
void withFileSizeLimit(rlim_t bytes, Body body) {
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    auto previous = signal(SIGXFSZ, SIG_IGN);
    rlimit limited = old;
    limited.rlim_cur = bytes;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    body();
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, previous);
}

TEST_F(ConfigFiles, AFailedSaveLeavesTheOldFilesIntactAndNamesThem) {
    ASSERT_TRUE(saveModFiles(root, captainPlume()).ok());
    ModSettings changed = captainPlume();
    changed.characterName = "Someone Else";
    changed.title = "Another title";

    SaveOutcome outcome;
    withFileSizeLimit(64, [&] { outcome = saveModFiles(root, changed); });
    EXPECT_FALSE(outcome.ok());
    EXPECT_EQ(saveFailureText(outcome),
              "Could not write steam_metadata.ini (File too large) and config.ini (File too large).");
    EXPECT_EQ(read(root / "config.ini"), kPlumeConfig);
    EXPECT_EQ(read(root / "steam_metadata.ini"), kPlumeMetadata);
    // No temporary file is left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(root), fs::directory_iterator()), 2);
}

TEST_F(ConfigFiles, AFailedConfigDoesNotStopTheMetadata) {
    // config.ini cannot be written in full: the disk fills up after the
    // shorter steam_metadata.ini.
    SaveOutcome outcome;
    withFileSizeLimit(600, [&] { outcome = saveModFiles(root, captainPlume()); });
    EXPECT_TRUE(outcome.steamMetadataWritten);
    EXPECT_FALSE(outcome.configWritten);
    EXPECT_EQ(saveFailureText(outcome), "Could not write config.ini (File too large).");
    EXPECT_EQ(read(root / "steam_metadata.ini"), kPlumeMetadata);
}

TEST_F(ConfigFiles, AMissingModFolderFailsBothFiles) {
    const SaveOutcome outcome = saveModFiles(root / "gone", captainPlume());
    EXPECT_EQ(outcome.failedFiles().size(), 2u);
    EXPECT_EQ(saveFailureText(saveModFiles(root, captainPlume())), "");
    EXPECT_FALSE(fs::exists(root / "gone"));
}

// A settings file that is there but cannot be read: opening says so and
// shows the defaults, and a save leaves the file alone instead of writing
// the defaults over the user's values.
TEST_F(ConfigFiles, AFileThatCannotBeReadIsReportedAndNeverReplaced) {
    const std::string held = "[stats]\r\nhp_max=\"9\"\r\n[steamID]\r\nid=\"77\";\r\n";
    struct Case {
        const char* what;
        std::string_view file;
        int kind;
    };
    enum { kNoPermission, kPipe, kFolder };
    const Case cases[] = {
        {"config.ini without permission", kConfigIniName, kNoPermission},
        {"steam_metadata.ini without permission", kSteamMetadataName, kNoPermission},
        {"a pipe named config.ini", kConfigIniName, kPipe},
        {"a folder named steam_metadata.ini", kSteamMetadataName, kFolder},
    };
    for (const auto& c : cases) {
        fs::remove_all(root);
        fs::create_directories(root);
        const fs::path file = root / std::string(c.file);
        if (c.kind == kNoPermission) {
            write(file, held);
            fs::permissions(file, fs::perms::none);
        } else if (c.kind == kPipe) {
            ASSERT_EQ(::mkfifo(file.c_str(), 0644), 0);
        } else {
            fs::create_directory(file);
        }
        // Run as an ordinary user, whom a file's permissions stop; each
        // wrong step answers with its own bit.
        const int wrong = testing::asOrdinaryUser(root, [&] {
            const LoadedMod loaded = loadModSettings(root);
            ModSettings edited = loaded.settings;
            edited.characterName = "Edited";
            const SaveOutcome outcome = saveModFiles(root, edited);
            const bool isConfig = c.file == kConfigIniName;
            return (loaded.unreadableFiles == std::vector<std::string_view>{c.file} ? 0 : 1) |
                   (loaded.settings.number(Numeric::MaxHp) == Decimal::fromInt(3) ? 0 : 2) |
                   (!outcome.ok() && (isConfig ? outcome.configUnreadable : outcome.steamMetadataUnreadable) ? 0 : 4) |
                   (saveFailureText(outcome) == "Cannot read " + std::string(c.file) + ", so it was not replaced."
                        ? 0
                        : 8) |
                   // The other file is written as usual.
                   ((isConfig ? outcome.steamMetadataWritten : outcome.configWritten) ? 0 : 16);
        });
        EXPECT_EQ(wrong, 0) << c.what;
        std::error_code ec;
        fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write, ec);
        if (c.kind == kNoPermission) EXPECT_EQ(read(file), held) << c.what;
        if (c.kind == kPipe) EXPECT_TRUE(fs::is_fifo(file)) << c.what;
        if (c.kind == kFolder) EXPECT_TRUE(fs::is_directory(file)) << c.what;
        if (c.kind == kNoPermission) EXPECT_EQ(unreadableFilesText(loadModSettings(root)), "") << c.what;
    }
    EXPECT_EQ(unreadableFilesText(LoadedMod{{}, {}, {kSteamMetadataName, kConfigIniName}}),
              "Cannot read steam_metadata.ini and config.ini. Default values are shown in their place, and saving "
              "will not replace them.");
}

}  // namespace
}  // namespace rookvale
