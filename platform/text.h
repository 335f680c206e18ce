#pragma once
// Text is UTF-8 everywhere inside the editor. Windows-1252 ("narrow" text)
// is met only where a settings file is read or written and on the local
// Workshop service's wire; there it is held as AnsiText until converted, a
// missing character becoming "?". Paths are never converted.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace rookvale::platform {

// Windows-1252 bytes, kept apart from UTF-8 text by their type: made only
// by utf8ToAnsi or explicitly from bytes read or received, and read back only
// through ansiToUtf8 or `bytes` where they are written or sent.
struct AnsiText {
    std::string bytes;
    AnsiText() = default;
    explicit AnsiText(std::string narrow) : bytes(std::move(narrow)) {}
    bool operator==(const AnsiText&) const = default;
};

AnsiText utf8ToAnsi(std::string_view utf8);
std::string ansiToUtf8(const AnsiText& ansi);
// The bytes of ansiToUtf8(ansi), as Steam counts a text's length.
std::size_t utf8Size(const AnsiText& ansi);

// A folder or file name (path bytes, never converted) as the window shows
// it: the bytes themselves when they are UTF-8, as the file system writes
// names, else read as Windows-1252 like every other narrow text. UTF-8.
std::string displayName(std::string_view pathBytes);

// The characters of UTF-8 `text` that utf8ToAnsi turns into "?", each once,
// in the order they first appear (UTF-8; a malformed sequence as U+FFFD).
std::string charactersAnsiLacks(std::string_view utf8);

// One code point of UTF-8 `text` from byte `pos` on (which must be inside
// it); `pos` moves past it. Nothing for a malformed, overlong or surrogate
// sequence, after which `pos` has moved past the bad bytes.
std::optional<char32_t> decodeUtf8(std::string_view text, std::size_t& pos);

// White space as the C library's conversions skip it in the "C" locale:
// blank, tab, line feed, vertical tab, form feed, carriage return.
bool isCSpace(char c);
// `text` without such white space at either end.
std::string_view trimCSpace(std::string_view text);

}  // namespace rookvale::platform
