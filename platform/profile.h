#pragma once
// The private-profile reader and the reading rule of config.ini and
// steam_metadata.ini.
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/text.h"

namespace rookvale::platform {

class OpenFolder;

// The value of the first line of `key` under the header of `section`
// (both matched without regard to letter case): the text after the first "=",
// blanks around it dropped, one pair of matching quotes (" or ') around it
// stripped. `fallback` when the file, the section or the key is missing.
// Values are delivered whole, whatever their length: Windows-1252 bytes as
// in the file (`fallback` too).
AnsiText getPrivateProfileString(const std::filesystem::path& file, std::string_view section, std::string_view key,
                                 std::string_view fallback);

// Step two of the reading rule: no double quote -> unchanged; otherwise the
// text after the first double quote, up to the next one.
std::string returnIniValue(std::string text);

// Both steps: one value of config.ini or steam_metadata.ini.
AnsiText readIniValue(const std::filesystem::path& file, std::string_view section, std::string_view key,
                      std::string_view fallback);
// The same for the file at `parts` inside a folder held open (OpenFolder::readFile).
AnsiText readIniValue(OpenFolder& folder, std::initializer_list<std::string_view> parts, std::string_view section,
                      std::string_view key, std::string_view fallback);

// A text written as key="TEXT" with nothing after it (the texts of
// config.ini's [info] section): when the line's value is so enclosed, the
// whole text between its first and its last double quote, double quotes
// inside it included, so that such a text reads back as it was written;
// any other value by both steps of the reading rule.
AnsiText readEnclosedIniText(const std::filesystem::path& file, std::string_view section, std::string_view key,
                             std::string_view fallback);

}  // namespace rookvale::platform
