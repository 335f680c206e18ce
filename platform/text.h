#pragma once
// Narrow text is Windows-1252. The window's text (UTF-8 in the core) is
// converted to it for files and Steam, a missing character becoming "?", and
// back. Paths are never converted.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace rookvale::platform {

std::string utf8ToAnsi(std::string_view utf8);
std::string ansiToUtf8(std::string_view ansi);
// The bytes of ansiToUtf8(ansi), as Steam counts a text's length.
std::size_t utf8Size(std::string_view ansi);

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
