// Windows-1252, the narrow text of files and Steam.
#include <gtest/gtest.h>

#include <string>

#include "platform/text.h"

namespace rookvale::platform {
namespace {

TEST(Windows1252, EveryByteRoundTripsThroughUtf8) {
    std::string all;
    for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
    const std::string utf8 = ansiToUtf8(all);
    EXPECT_EQ(utf8ToAnsi(utf8), all);
}

TEST(Windows1252, HighBlockAndLatin1MapToTheirCharacters) {
    EXPECT_EQ(ansiToUtf8("\x80\x85\x8A\x99\x9F"), "\u20AC\u2026\u0160\u2122\u0178");
    EXPECT_EQ(ansiToUtf8("caf\xE9 \xA9"), "caf\u00E9 \u00A9");
    EXPECT_EQ(ansiToUtf8("\x81\x8D"), "\u0081\u008D");  // undefined bytes stay distinct controls
    EXPECT_EQ(utf8ToAnsi("\u20AC 5 \u2013 \u00FC"), "\x80 5 \x96 \xFC");
}

TEST(Windows1252, MissingCharacterAndBrokenUtf8BecomeQuestionMarks) {
    EXPECT_EQ(utf8ToAnsi("Ω"), "?");               // Greek is not in the code page
    EXPECT_EQ(utf8ToAnsi("a\U0001F600b"), "a?b");  // one mark per character, not per unit
    EXPECT_EQ(utf8ToAnsi("\u0080"), "?");          // the control 0x80 is not the euro sign
    EXPECT_EQ(utf8ToAnsi("x\xC3"), "x?");          // cut sequence
    EXPECT_EQ(utf8ToAnsi("\xC0\xAF"), "?");        // overlong "/"
    EXPECT_EQ(utf8ToAnsi("\xED\xA0\x80z"), "?z");  // surrogate
    EXPECT_EQ(utf8ToAnsi("\xFF"
                         "ok"),
              "?ok");
}

TEST(DisplayName, IsTheBytesWhenUtf8ElseWindows1252) {
    EXPECT_EQ(displayName("\xC3\xBC_bad"), "\u00FC_bad");  // UTF-8, as the file system writes it
    EXPECT_EQ(displayName("caf\xE9"), "caf\u00E9");        // not UTF-8: read as Windows-1252
    EXPECT_EQ(displayName("\x80uro \xC3"), "\u20ACuro \u00C3");
    EXPECT_EQ(displayName("Plume"), "Plume");
}

TEST(Windows1252, TheCharactersItLacksAreNamedOnceEach) {
    struct Case {
        const char* utf8;
        const char* lacking;
    };
    const Case cases[] = {
        {"Caf\u00E9 \u20AC \u00A0 ok", ""},
        {"\u0414\u0440\u0430\u043A\u043E\u043D", "\u0414\u0440\u0430\u043A\u043E\u043D"},  // "Дракон"
        {"a\U0001F600b\U0001F600\u03A9", "\U0001F600\u03A9"},
        {"x\xC3", "\uFFFD"},  // a broken sequence becomes "?" too
    };
    for (const auto& c : cases) EXPECT_EQ(charactersAnsiLacks(c.utf8), c.lacking) << c.utf8;
}

}  // namespace
}  // namespace rookvale::platform
