// The scan of the mods folder into mod list rows, and the rules on its cells.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/modlist.h"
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
    addMod("good");                                  // no steam_metadata.ini: ID "0"
    addMod("on_workshop", "id=\"77\";");
    addMod("my mod", "id=\"5\";");
    addMod("my.mod", "id=\"6\";");
    write(root / "mods.txt", "good\r\n");
    write(root / "plainfile", "not a folder");       // no dot: taken like a mod folder
    const auto rows = scanModsFolder(root);

    ASSERT_EQ(rows.size(), 4u);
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

TEST_F(ModListScanTest, EarlierRowsTakePartInTheDuplicateTest) {
    addMod("mine", "id=\"9\";");
    std::vector<ModRow> rows{{"shown", "Loading failed", "Loading failed", "x", "9"}};
    appendScannedRows(root, rows);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].error, "Duplicate Steam Item ID detected in metadata");
}

TEST_F(ModListScanTest, IdTextThatIsNoNumberMakesALocalRowKeepingTheText) {
    addMod("hand_edited", "id=\"12abc\";");
    addMod("other", "id=\"12abc\";");                 // matches no row: not a duplicate
    addMod("huge", "id=\"99999999999999999999\";");
    addMod("zeros", "id=\" 000 \";");
    const auto rows = scanModsFolder(root);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(row(rows, "hand_edited"), (ModRow{"hand_edited", "No", "Yes", "", "12abc"}));
    EXPECT_EQ(row(rows, "other"), (ModRow{"other", "No", "Yes", "", "12abc"}));
    EXPECT_EQ(row(rows, "huge"), (ModRow{"huge", "No", "Yes", "", "99999999999999999999"}));
    EXPECT_EQ(row(rows, "zeros"), (ModRow{"zeros", "No", "Yes", "", " 000 "}));  // as read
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

TEST(IdCell, ReadsAsSigned64BitDecimal) {
    EXPECT_EQ(readIdCell("0"), 0);
    EXPECT_EQ(readIdCell(" \t42\r\n"), 42);
    EXPECT_EQ(readIdCell("+7"), 7);
    EXPECT_EQ(readIdCell("-7"), -7);
    EXPECT_EQ(readIdCell("0007"), 7);
    EXPECT_EQ(readIdCell("9223372036854775807"), INT64_MAX);
    for (const char* bad : {"", "  ", "+", "-", "+-1", "1 2", "12abc", "0x10", "9223372036854775808", "1.0"})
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
