// Windows-1252, the narrow text of the settings files and the Workshop
// service's wire, held apart from UTF-8 by its type.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <type_traits>

#include "platform/text.h"

namespace rookvale::platform {
namespace {

// Narrow text is no UTF-8 text and UTF-8 text no narrow text: converting a
// text twice, or handing narrow bytes where UTF-8 is expected, does not build.
static_assert(!std::is_convertible_v<std::string, AnsiText>);
static_assert(!std::is_convertible_v<const char*, AnsiText>);
static_assert(!std::is_convertible_v<AnsiText, std::string>);
static_assert(!std::is_convertible_v<AnsiText, std::string_view>);
static_assert(!std::is_invocable_v<decltype(&ansiToUtf8), std::string>);
static_assert(!std::is_invocable_v<decltype(&ansiToUtf8), const char*>);
static_assert(!std::is_invocable_v<decltype(&utf8ToAnsi), AnsiText>);
static_assert(!std::is_invocable_v<decltype(&displayName), AnsiText>);
static_assert(!std::is_invocable_v<decltype(&charactersAnsiLacks), AnsiText>);
static_assert(std::is_invocable_r_v<std::string, decltype(&ansiToUtf8), AnsiText>);
static_assert(std::is_invocable_r_v<AnsiText, decltype(&utf8ToAnsi), std::string>);

std::string utf8(std::string narrow) { return ansiToUtf8(AnsiText(std::move(narrow))); }
std::string narrow(std::string_view utf8) { return utf8ToAnsi(utf8).bytes; }

TEST(Windows1252, EveryByteRoundTripsThroughUtf8) {
    std::string all;
    for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
    const std::string text = ansiToUtf8(AnsiText(all));
    EXPECT_EQ(utf8ToAnsi(text), AnsiText(all));
}

TEST(Windows1252, HighBlockAndLatin1MapToTheirCharacters) {
    EXPECT_EQ(utf8("\x80\x85\x8A\x99\x9F"), "\u20AC\u2026\u0160\u2122\u0178");
    EXPECT_EQ(utf8("caf\xE9 \xA9"), "caf\u00E9 \u00A9");
    EXPECT_EQ(utf8("\x81\x8D"), "\u0081\u008D");  // undefined bytes stay distinct controls
    EXPECT_EQ(narrow("\u20AC 5 \u2013 \u00FC"), "\x80 5 \x96 \xFC");
}

TEST(Windows1252, MissingCharacterAndBrokenUtf8BecomeQuestionMarks) {
    EXPECT_EQ(narrow("Ω"), "?");               // Greek is not in the code page
    EXPECT_EQ(narrow("a\U0001F600b"), "a?b");  // one mark per character, not per unit
    EXPECT_EQ(narrow("\u0080"), "?");          // the control 0x80 is not the euro sign
    EXPECT_EQ(narrow("x\xC3"), "x?");          // cut sequence
    EXPECT_EQ(narrow("\xC0\xAF"), "?");        // overlong "/"
    EXPECT_EQ(narrow("\xED\xA0\x80z"), "?z");  // surrogate
    EXPECT_EQ(narrow("\xFF"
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
