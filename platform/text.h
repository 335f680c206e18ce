#pragma once
// Narrow text is Windows-1252. The window's text (UTF-8 in the core) is
// converted to it for files and Steam, a missing character becoming "?", and
// back. Paths are never converted.
#include <string>
#include <string_view>

namespace rookvale::platform {

std::string utf8ToAnsi(std::string_view utf8);
std::string ansiToUtf8(std::string_view ansi);

}  // namespace rookvale::platform
