// The reading rule of config.ini and steam_metadata.ini, on real files.
#include <gtest/gtest.h>

#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/files.h"
#include "platform/profile.h"
#include "tests/core/commands_fixture.h"

namespace rookvale::testing {
namespace {

using platform::getPrivateProfileString;
using platform::readIniValue;
using platform::returnIniValue;
using namespace std::string_literals;

struct LineCase {
    const char* line;      // the key line under [s]
    const char* expected;  // what the reading rule gives for key "k"
};

class ReadingRuleTest : public TempFolderTest, public ::testing::WithParamInterface<LineCase> {};

TEST_P(ReadingRuleTest, LineGivesValue) {
    const fs::path file = root / "steam_metadata.ini";
    write(file, std::string("[s]\r\n") + GetParam().line + "\r\n");
    EXPECT_EQ(readIniValue(file, "s", "k", "DEFAULT").bytes, GetParam().expected) << GetParam().line;
}

INSTANTIATE_TEST_SUITE_P(Lines, ReadingRuleTest,
                         ::testing::Values(LineCase{"k=\"Plume\";",
                                                    "Plume"},  // the reader keeps the quotes, step 2 drops them
                                           LineCase{"k=\"4\" ; HP [1-20]", "4"},     // comment after the value
                                           LineCase{"k=\"Plume\"", "Plume"},         // the reader strips the pair
                                           LineCase{"k=\"\";", ""},                  // empty change notes
                                           LineCase{"k=\"\"", ""},                   // empty description
                                           LineCase{"k=  Plume  ", "Plume"},         // no quotes: blanks dropped only
                                           LineCase{"k\t=\tA B\t", "A B"},           // tabs are blanks too
                                           LineCase{"K=upper key", "upper key"},     // key without regard to case
                                           LineCase{"k='single'", "single"},         // one pair of single quotes
                                           LineCase{"k=''x''", "'x'"},               // only one pair
                                           LineCase{"k=\"a'", "a'"},                 // unmatched: step 2 keeps the rest
                                           LineCase{"k='a\"", ""},                   // mixed quotes are not a pair
                                           LineCase{"k=a=b", "a=b"},                 // the first "=" splits
                                           LineCase{"k=\"", ""},                     // one quote alone
                                           LineCase{"k=", ""},                       // key present, no value
                                           LineCase{"k=\"Cap \"tain\";", "Cap "}));  // step 2 stops at the next quote

TEST_F(TempFolderTest, FirstLineOfTheKeyUnderItsSectionCountsAndCaseIsIgnored) {
    const fs::path file = root / "config.ini";
    write(file,
          "k=before any section\r\n"
          "[other]\r\nk=other\r\n"
          "; k=comment\r\n"
          "  [ Stats ]  \r\n"
          "no equals sign\r\n"
          "  k  = first  \r\n"
          "k=second\r\n");
    EXPECT_EQ(getPrivateProfileString(file, "STATS", "K", "d").bytes, "first");
    EXPECT_EQ(getPrivateProfileString(file, "other", "k", "d").bytes, "other");
}

TEST_F(TempFolderTest, MissingFileSectionOrKeyGivesTheFallback) {
    const fs::path file = root / "steam_metadata.ini";
    EXPECT_EQ(readIniValue(file, "steamID", "id", "0").bytes, "0");
    write(file, "[steamID]\nother=\"5\";\n[steamData]\nid=\"7\";\n");
    EXPECT_EQ(readIniValue(file, "steamID", "id", "0").bytes, "0");  // key only in another section
    EXPECT_EQ(readIniValue(file, "credits", "id", "0").bytes, "0");  // section missing
    EXPECT_EQ(readIniValue(root, "steamID", "id", "0").bytes, "0");  // a folder is no file
    EXPECT_EQ(readIniValue(file, "steamData", "id", "0").bytes, "7");
}

TEST_F(TempFolderTest, ReadingThroughAnOpenFolderKeepsTheRules) {
    platform::OpenFolder folder(root);
    write(root / "mod" / "steam_metadata.ini", "[steamID]\r\nid=\"41\";\r\n");
    EXPECT_EQ(readIniValue(folder, {"mod", "steam_metadata.ini"}, "steamID", "id", "0").bytes, "41");
    EXPECT_EQ(readIniValue(folder, {"gone", "steam_metadata.ini"}, "steamID", "id", "0").bytes, "0");  // missing
    EXPECT_EQ(readIniValue(folder, {"mod"}, "steamID", "id", "0").bytes, "0");                         // a folder
    ASSERT_EQ(mkfifo((root / "pipe").c_str(), 0600), 0);
    EXPECT_EQ(readIniValue(folder, {"pipe"}, "steamID", "id", "0").bytes, "0");  // no wait on a pipe
    // A file of exactly 4096 bytes is read whole by both readers.
    const std::string big = "[steamID]\nid=" + std::string(4096 - 13, '9');
    write(root / "big.ini", big);
    EXPECT_EQ(folder.readFile({"big.ini"}), big);
    EXPECT_EQ(platform::readRegularFile(root / "big.ini"), big);
    // A folder that is not there reads nothing.
    EXPECT_EQ(platform::OpenFolder(root / "none").readFile({"mod", "steam_metadata.ini"}), std::nullopt);
}

// One buffer serves every read of an open folder: each file comes back
// whole and alone, whatever size came before it (the buffer's 64 KiB, one
// byte less or more, far more, nothing).
TEST_F(TempFolderTest, OpenFolderReadsEachFileWholeWhateverCameBefore) {
    platform::OpenFolder folder(root);
    const std::size_t sizes[] = {10, 70000, 5, 65536, 65535, 65537, 0, 3 << 20, 7};
    for (std::size_t i = 0; i < std::size(sizes); ++i) {
        std::string content(sizes[i], '\0');
        for (std::size_t b = 0; b < content.size(); ++b) content[b] = static_cast<char>('a' + (b * 7 + i) % 26);
        const std::string name = "file" + std::to_string(i) + ".ini";
        write(root / "mod" / name, content);
        EXPECT_EQ(folder.readFile({"mod", name}), content) << sizes[i] << " bytes";
    }
}

// A pipe that holds more than the buffer (a device that never ends would
// too) is refused once it fills the buffer, not read on.
TEST_F(TempFolderTest, OpenFolderRefusesWhatFillsTheBufferAndIsNoRegularFile) {
    ASSERT_EQ(mkfifo((root / "pipe").c_str(), 0600), 0);
    // Held open for writing here, so that what is written stays in the pipe.
    const int pipe = ::open((root / "pipe").c_str(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(pipe, 0);
    ASSERT_GE(::fcntl(pipe, F_SETPIPE_SZ, 256 * 1024), 256 * 1024);
    const std::string bytes(100 * 1024, 'p');
    ASSERT_EQ(::write(pipe, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    platform::OpenFolder folder(root);
    EXPECT_EQ(folder.readFile({"pipe"}), std::nullopt);
    ::close(pipe);
}

TEST_F(TempFolderTest, ValueLongerThan255BytesIsReadWhole) {
    const std::string description(5000, 'x');
    const fs::path file = root / "steam_metadata.ini";
    write(file, "[steamData]\r\ndescription=\"" + description + "\";\r\n");
    EXPECT_EQ(readIniValue(file, "steamData", "description", "").bytes, description);
}

// The file's content and the value read from it are made by the test that
// runs the case, not when the cases are registered: every test process
// registers them all.
struct HostileCase {
    const char* what;
    std::string (*content)();
    std::string (*expected)();
};

void PrintTo(const HostileCase& c, std::ostream* out) { *out << c.what; }

class HostileFileTest : public TempFolderTest, public ::testing::WithParamInterface<HostileCase> {};

TEST_P(HostileFileTest, GivesASaneValueOrTheFallback) {
    const fs::path file = root / "steam_metadata.ini";
    write(file, GetParam().content());
    const std::string expected = GetParam().expected();
    EXPECT_EQ(readIniValue(file, "steamID", "id", "0").bytes, expected) << GetParam().what;
    // The mod list reads through the mods folder held open: the same value.
    platform::OpenFolder mods(root.parent_path());
    EXPECT_EQ(readIniValue(mods, {root.filename().string(), "steam_metadata.ini"}, "steamID", "id", "0").bytes,
              expected)
        << GetParam().what;
}

std::string tenMegabytes(char c) { return std::string(10 << 20, c); }

INSTANTIATE_TEST_SUITE_P(
    Files, HostileFileTest,
    ::testing::Values(
        HostileCase{"byte-order mark", [] { return "\xEF\xBB\xBF[steamID]\r\nid=\"12\";\r\n"s; }, [] { return "12"s; }},
        HostileCase{"no line end at all", [] { return "[steamID]\nid=\"12\";"s; }, [] { return "12"s; }},
        HostileCase{"old Mac line ends", [] { return "[steamID]\rid=\"12\";\r"s; }, [] { return "12"s; }},
        HostileCase{"NUL ends the value",
                    [] {
                        return "[steamID]\nid=12\0"
                               "34\n"s;
                    },
                    [] { return "12"s; }},
        HostileCase{"NUL before the section", [] { return "\0\0\0\n[steamID]\nid=5\n"s; }, [] { return "5"s; }},
        HostileCase{"binary bytes", [] { return "\xFF\xFE\x00\x01\x80\x9F[\x01]\n\xC3\x28=\x9D\n"s; },
                    [] { return "0"s; }},
        HostileCase{"unclosed header", [] { return "[steamID\nid=3\n"s; }, [] { return "3"s; }},
        HostileCase{"empty file", [] { return ""s; }, [] { return "0"s; }},
        HostileCase{"10 MB line without line end", [] { return "[steamID]\nid=" + tenMegabytes('7'); },
                    [] { return tenMegabytes('7'); }},
        HostileCase{"10 MB line before the key", [] { return tenMegabytes('z') + "\n[steamID]\nid=9\n"; },
                    [] { return "9"s; }}));

TEST_F(TempFolderTest, AnEnclosedTextIsReadWholeAnyOtherValueByTheReadingRule) {
    const fs::path file = root / "config.ini";
    const std::pair<const char*, const char*> cases[] = {
        {"k=\"The \"Bird\" x\"", "The \"Bird\" x"},  // the editor's own line: whole
        {"k=\"\"\"", "\""},
        {"k=  \"a\"b\"  ", "a\"b"},
        {"k=\"\"", ""},
        {"k=\"4\" ; HP [1-20]", "4"},  // not enclosed: the reading rule
        {"k=\"Plume\";", "Plume"},
        {"k=abc \"x\" def", "x"},
        {"k=\"", ""},
        {"k='single'", "single"},
    };
    for (const auto& [line, expected] : cases) {
        write(file, std::string("[s]\r\n") + line + "\r\n");
        EXPECT_EQ(platform::readEnclosedIniText(file, "s", "k", "DEFAULT").bytes, expected) << line;
    }
    EXPECT_EQ(platform::readEnclosedIniText(file, "s", "missing", "DEFAULT").bytes, "DEFAULT");
    EXPECT_EQ(platform::readEnclosedIniText(root / "none.ini", "s", "k", "DEFAULT").bytes, "DEFAULT");
}

TEST(ReturnIniValue, StepTwoOfTheReadingRule) {
    EXPECT_EQ(returnIniValue("no quotes  "), "no quotes  ");
    EXPECT_EQ(returnIniValue("\"Plume\";"), "Plume");
    EXPECT_EQ(returnIniValue("abc\"def"), "def");
    EXPECT_EQ(returnIniValue("a\"b\"c\"d"), "b");
    EXPECT_EQ(returnIniValue(""), "");
}

}  // namespace
}  // namespace rookvale::testing
