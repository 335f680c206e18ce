/*
 * Checks how temporary mod names are made, from the live clock and from times handed in. A
 * TemporaryModNames object is asked several times in turn, and a name it gave earlier or one found
 * in the mods folder pushes the number up.
 */
#include "app/mod_commands.h"

#include <regex>

#include "tests/core/commands_fixture.h"

namespace rookvale {
namespace {

namespace fs = std::filesystem;
using TemporaryNameTest = testing::TempFolderTest;

TEST_F(TemporaryNameTest, NamesAreTempAndTheMillisecondsOfTheClock) {
    const auto before = millisecondsSinceEpoch();
    const std::string name = newTemporaryModName(root);
    const auto after = millisecondsSinceEpoch();
    ASSERT_TRUE(std::regex_match(name, std::regex("temp_[0-9]{13}"))) << name;
    // Skips the five characters of "temp_"; the match asserted above leaves 13 digits, which fit a
    // long long.
    const auto number = std::stoll(name.substr(5));
    EXPECT_GE(number, before);
    EXPECT_LE(number, after + 1);
}

TEST_F(TemporaryNameTest, TwoNamesInTheSameMillisecondDiffer) {
    TemporaryModNames names;
    const std::int64_t now = 1700000000000;
    EXPECT_EQ(names.next(root, now), "temp_1700000000000");
    EXPECT_EQ(names.next(root, now), "temp_1700000000001");
    // The clock going back never repeats a name either.
    EXPECT_EQ(names.next(root, now - 5), "temp_1700000000002");
}

TEST_F(TemporaryNameTest, NamesTakenInTheModsFolderArePassedOver) {
    fs::create_directories(root / "temp_1700000000000");
    write(root / "temp_1700000000001", "a file");
    TemporaryModNames names;
    // The folder ...000 and the plain file ...001 both count as taken.
    EXPECT_EQ(names.next(root, 1700000000000), "temp_1700000000002");
}

}  // namespace
}  // namespace rookvale
