// The scan of the mods folder into mod list rows, and the rules on its cells.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>

#include "app/modlist.h"
#include "config/ini_files.h"
#include "tests/core/commands_fixture.h"

namespace rookvale::testing {
namespace {

class ModListScanTest : public TempFolderTest {
protected:
    void addMod(const std::string& name, const std::string& idLine = "") {
        fs::create_directories(root / name);
        if (!idLine.empty()) write(root / name / "steam_metadata.ini", "[steamID]\r\n" + idLine + "\r\n");
    }
    // Rows keyed by name: the system's listing order is its own.
    const ModRow& row(const std::vector<ModRow>& rows, const std::string& name) {
        const auto found = std::find_if(rows.begin(), rows.end(), [&](const ModRow& r) { return r.name == name; });
        if (found == rows.end()) throw std::runtime_error("no row " + name);
        return *found;
    }
};

const ModRow kLocal{"", "No", "Yes", "", ""};

TEST_F(ModListScanTest, RowKindsOfTheLaunchWindow) {
    addMod("good");  // no steam_metadata.ini: ID "0"
    addMod("on_workshop", "id=\"77\";");
    addMod("my mod", "id=\"5\";");
    addMod("my.mod", "id=\"6\";");
    write(root / "mods.txt", "good\r\n");
    write(root / "plainfile", "not a folder");  // no dot: taken like a mod folder
    // A link to a mod folder elsewhere is a mod like any other.
    write(root.parent_path() / (root.filename().string() + "_elsewhere") / "steam_metadata.ini",
          "[steamID]\r\nid=\"78\";\r\n");
    fs::create_directory_symlink(root.parent_path() / (root.filename().string() + "_elsewhere"), root / "linked");
    const auto rows = scanModsFolder(root);
    fs::remove_all(root.parent_path() / (root.filename().string() + "_elsewhere"));

    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(row(rows, "linked"), (ModRow{"linked", "No", "Yes", "", "78"}));
    EXPECT_EQ(row(rows, "good"), (ModRow{"good", "No", "Yes", "", "0"}));
    EXPECT_EQ(row(rows, "on_workshop"), (ModRow{"on_workshop", "No", "Yes", "", "77"}));
    EXPECT_EQ(row(rows, "my mod"),
              (ModRow{"my mod", "Loading failed", "Loading failed", "Only a-z, A-Z, 0-9 and _ symbols allowed", "5"}));
    EXPECT_EQ(row(rows, "plainfile"), (ModRow{"plainfile", "No", "Yes", "", "0"}));
}

TEST_F(ModListScanTest, LaterFolderWithTheSameIdIsTheDuplicateWhateverTheSpelling) {
    addMod("first", "id=\"42\";");
    addMod("second", "id=\" +042 \";");
    addMod("bad name", "id=\"42\";");
    const auto rows = scanModsFolder(root);
    ASSERT_EQ(rows.size(), 3u);
    // Exactly one keeps the ID: the one listed first, whatever kind of row it is.
    const ModRow& keeper = rows[0];
    EXPECT_NE(keeper.id, "");
    for (std::size_t i = 1; i < rows.size(); ++i) {
        if (rows[i].name == "bad name") {
            EXPECT_EQ(rows[i].error, "Only a-z, A-Z, 0-9 and _ symbols allowed");  // the name rule comes first
        } else {
            EXPECT_EQ(rows[i], (ModRow{rows[i].name, "Loading failed", "Loading failed",
                                       "Duplicate Steam Item ID detected in metadata", ""}));
        }
    }
    EXPECT_EQ(row(rows, "second").id == "", keeper.name != "second");
}

TEST_F(ModListScanTest, AmongManyModsEachIdIsKeptByOneAndTheRestAreDuplicates) {
    // 1,500 mods holding 500 IDs drawn at random from the whole range, each
    // three times: some IDs meet in the duplicate test's table.
    std::mt19937_64 draw(33);
    std::vector<std::uint64_t> ids(500);
    for (std::uint64_t& id : ids) id = draw() | 1;
    std::map<std::string, std::uint64_t> idOf;
    for (int i = 0; i < 1500; ++i) {
        const std::uint64_t id = ids[i % 500];
        idOf["mod_" + std::to_string(i)] = id;
        addMod("mod_" + std::to_string(i), "id=\"" + std::to_string(id) + "\";");
    }
    std::map<std::uint64_t, int> keepers;
    int duplicates = 0;
    for (const ModRow& r : scanModsFolder(root)) {
        if (r.error == kDuplicateIdError) {
            ++duplicates;
            EXPECT_EQ(keepers.count(idOf.at(r.name)), 1u) << r.name << ": a duplicate before its keeper";
        } else {
            EXPECT_EQ(r.id, std::to_string(idOf.at(r.name)));
            ++keepers[idOf.at(r.name)];
        }
    }
    EXPECT_EQ(duplicates, 1000);
    EXPECT_EQ(keepers.size(), 500u);
    for (const auto& [id, count] : keepers) EXPECT_EQ(count, 1) << id;
}

TEST_F(ModListScanTest, EarlierRowsTakePartInTheDuplicateTest) {
    addMod("mine", "id=\"9\";");
    std::vector<ModRow> rows{{"shown", "Loading failed", "Loading failed", "x", "9"}};
    appendScannedRows(root, rows);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].error, "Duplicate Steam Item ID detected in metadata");
}

TEST_F(ModListScanTest, IdCellKeepsTheTextAsRead) {
    addMod("hand_edited", "id=\"12abc\";");
    addMod("huge", "id=\"99999999999999999999\";");
    addMod("zeros", "id=\" 000 \";");
    const auto rows = scanModsFolder(root);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(row(rows, "hand_edited"), (ModRow{"hand_edited", "No", "Yes", "", "12abc"}));
    EXPECT_EQ(row(rows, "huge"), (ModRow{"huge", "No", "Yes", "", "99999999999999999999"}));
    EXPECT_EQ(row(rows, "zeros"), (ModRow{"zeros", "No", "Yes", "", " 000 "}));  // as read
}

// The list, opening a mod and saving it read the ID alike: whatever the
// file holds, a save leaves the list's verdict on the mod as it was.
TEST_F(ModListScanTest, ASaveNeverChangesTheListsVerdict) {
    const char* texts[] = {"12abc",
                           "12",
                           " +12 ",
                           "0012",
                           "abc",
                           "-5",
                           "-0",
                           "",
                           "18446744073709551615",
                           "9223372036854775808",
                           "99999999999999999999",
                           "12 34",
                           "1.5"};
    // "On Steam", "Local copy", "Error" and the ID the row stands for, of both mods.
    const auto verdicts = [this] {
        std::string out;
        const auto rows = scanModsFolder(root);
        for (const std::string name : {"keeper", "mine"}) {
            const ModRow& r = row(rows, name);
            // A cell that holds no ID stands for no Workshop item, as 0 does.
            out += name + ": " + r.onSteam + "|" + r.localCopy + "|" + r.error + "|" +
                   std::to_string(readIdCell(r.id).value_or(0)) + "\n";
        }
        return out;
    };
    for (const char* text : texts) {
        fs::remove_all(root);
        addMod("keeper", "id=\"12\";");
        addMod("mine", std::string("id=\"") + text + "\";");
        const auto before = verdicts();
        ASSERT_EQ(saveModFiles(root / "mine", ModSettings{}).ok(), true) << text;
        EXPECT_EQ(verdicts(), before) << text;
        // The editor holds the same ID the list reads.
        EXPECT_EQ(readWorkshopId(root / "mine").id, readIdCell(text).value_or(0)) << text;
    }
}

TEST_F(ModListScanTest, MissingOrEmptyFolderGivesNoRows) {
    EXPECT_TRUE(scanModsFolder(root).empty());
    EXPECT_TRUE(scanModsFolder(root / "missing").empty());
}

TEST_F(ModListScanTest, ListsInTheSystemsOrder) {
    for (const char* name : {"c", "a", "b", "d"}) addMod(name);
    std::vector<std::string> expected;
    for (const auto& entry : fs::directory_iterator(root)) expected.push_back(entry.path().filename().string());
    std::vector<std::string> names;
    for (const ModRow& r : scanModsFolder(root)) names.push_back(r.name);
    EXPECT_EQ(names, expected);
}

TEST(ModNameRule, WholeNameOfLettersDigitsAndUnderscores) {
    for (const char* good : {"a", "Plume_2", "_", "ABCxyz0189"}) EXPECT_TRUE(isValidModName(good)) << good;
    for (const char* bad : {"", "my mod", "my-mod", "caf\xE9", "a\n", "a/b", "\xC3\xA9"})
        EXPECT_FALSE(isValidModName(bad)) << bad;
}

TEST(IdCell, ReadsAsTheWorkshopItemId) {
    struct Case {
        const char* cell;
        std::uint64_t id;
    };
    const Case cases[] = {
        {"0", 0},
        {" \t42\r\n", 42},
        {"+7", 7},
        {"0007", 7},
        {"-0", 0},
        {"12abc", 12},
        {"1 2", 1},
        {"1.0", 1},
        {"0x10", 0},  // digits up to the first other character
        {"9223372036854775808", 9223372036854775808ULL},
        {"18446744073709551615", UINT64_MAX},
    };
    for (const auto& c : cases) EXPECT_EQ(readIdCell(c.cell), c.id) << c.cell;
    for (const char* bad : {"", "  ", "+", "-", "+-1", "-7", "abc", "18446744073709551616"})
        EXPECT_FALSE(readIdCell(bad).has_value()) << bad;
}

TEST(SelectionRule, OnlyLoadingFailedRowsCannotBeOpened) {
    EXPECT_TRUE(rowCanBeOpened({"a", "No", "Yes", "", "0"}));
    EXPECT_TRUE(rowCanBeOpened({"Undefined", "Yes", "No", "", "5"}));  // Workshop-only row
    EXPECT_FALSE(rowCanBeOpened({"a b", "Loading failed", "Loading failed", "x", "0"}));
    EXPECT_TRUE(rowCanBeOpened({"a", "Loading failed", "loading failed", "", ""}));  // exact text only
}

}  // namespace
}  // namespace rookvale::testing
