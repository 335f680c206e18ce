/*
 * Converts text between Windows-1252 and UTF-8, one code point at a time. Towards UTF-8, a byte is
 * mapped to its code point and then encoded; towards Windows-1252, decodeUtf8 takes a code point
 * off the input and a reverse lookup finds its byte. The two lookups share one table, so they
 * cannot disagree. Loops over UTF-8 input rely on decodeUtf8 moving the position on even when it
 * fails.
 */
#include "platform/text.h"

#include <array>
#include <cstdint>
#include <unordered_map>
#include <utility>

namespace rookvale::platform {
namespace {

// Code points of the bytes 0x80 to 0x9F. The five bytes Windows-1252 leaves
// undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the control characters of
// the same number, as Windows itself does, so that they survive a round trip.
constexpr std::array<char32_t, 32> kHighBlock = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98-9F
};

char32_t codePointOfByte(unsigned char byte) {
    if (byte >= 0x80 && byte <= 0x9F) return kHighBlock[byte - 0x80];
    return byte;  // ASCII and Latin-1 agree with Windows-1252 elsewhere
}

// The byte of a code point, or nothing when Windows-1252 lacks it.
std::optional<char> byteOfCodePoint(char32_t cp) {
    // U+0080 to U+009F go on to the table: U+0081 has a byte there, but U+0080 has none, since
    // byte 0x80 is U+20AC.
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<char>(cp);
    static const std::unordered_map<char32_t, char> reverse = [] {
        std::unordered_map<char32_t, char> map;
        for (std::size_t i = 0; i < kHighBlock.size(); ++i) map.emplace(kHighBlock[i], static_cast<char>(0x80 + i));
        return map;
    }();
    const auto found = reverse.find(cp);
    if (found == reverse.end()) return std::nullopt;
    return found->second;
}

// Makes no check for surrogates or range, so callers must pass valid code points. U+20AC becomes
// E2 82 AC.
void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

}  // namespace

std::optional<char32_t> decodeUtf8(std::string_view text, std::size_t& pos) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(pos);
    std::size_t length = 0;
    char32_t cp = 0;
    char32_t minimum = 0;
    if (lead < 0x80) {
        ++pos;
        return lead;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2, cp = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, cp = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, cp = lead & 0x07, minimum = 0x10000;
    } else {
        ++pos;
        return std::nullopt;
    }
    std::size_t i = 1;
    for (; i < length; ++i) {
        // The byte that breaks a sequence is not consumed: E2 82 41 gives one failure for the
        // first two bytes, then "A".
        if (pos + i >= text.size() || (byte(pos + i) & 0xC0) != 0x80) break;
        cp = (cp << 6) | (byte(pos + i) & 0x3F);
    }
    pos += i;
    // The minimum catches overlong forms: C0 80 decodes to 0, below 0x80. Leads F5 to F7 pass the
    // mask above and are refused here by range.
    if (i < length || cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
    return cp;
}

AnsiText utf8ToAnsi(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        const auto cp = decodeUtf8(utf8, pos);
        const auto byte = cp ? byteOfCodePoint(*cp) : std::nullopt;
        // One "?" stands for a whole failed sequence, not for each of its bytes, so the result is
        // never longer than the input.
        out.push_back(byte ? *byte : '?');
    }
    return AnsiText(std::move(out));
}

std::string charactersAnsiLacks(std::string_view utf8) {
    std::u32string seen;
    std::string out;
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        const char32_t cp = decodeUtf8(utf8, pos).value_or(U'\uFFFD');
        // U+FFFD has no Windows-1252 byte, so malformed sequences are reported too, once for all
        // of them together.
        if (byteOfCodePoint(cp) || seen.find(cp) != std::u32string::npos) continue;
        seen += cp;
        appendUtf8(out, cp);
    }
    return out;
}

std::string ansiToUtf8(const AnsiText& ansi) {
    std::string out;
    // Only a first estimate: a byte from 0x80 up takes two or three bytes in UTF-8.
    out.reserve(ansi.bytes.size() + ansi.bytes.size() / 4);
    for (const char c : ansi.bytes) appendUtf8(out, codePointOfByte(static_cast<unsigned char>(c)));
    return out;
}

bool isCSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// The result points into the caller's bytes and must not outlive them.
std::string_view trimCSpace(std::string_view text) {
    while (!text.empty() && isCSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && isCSpace(text.back())) text.remove_suffix(1);
    return text;
}

std::string displayName(std::string_view pathBytes) {
    // A single bad sequence makes the whole name read as Windows-1252, including parts that were
    // valid UTF-8.
    for (std::size_t pos = 0; pos < pathBytes.size();)
        if (!decodeUtf8(pathBytes, pos)) return ansiToUtf8(AnsiText(std::string(pathBytes)));
    return std::string(pathBytes);
}

std::size_t utf8Size(const AnsiText& ansi) { return ansiToUtf8(ansi).size(); }

}  // namespace rookvale::platform
