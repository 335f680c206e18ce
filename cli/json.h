#pragma once
// The --json outputs, built with nlohmann-json. Strings go in as UTF-8 (a
// folder's name through platform::displayName).
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace rookvale::cli {

// A JSON document whose object keys keep the order in which they were set.
using Json = nlohmann::ordered_json;

// C0 and C1 control characters and DEL: tab, line breaks, terminal escapes.
bool isControlCharacter(char32_t cp);

// A JSON number with the value of `decimalText` ("1.5", "-3").
Json jsonNumber(std::string_view decimalText);

// `document` on one line. Every control character is escaped, so that the
// text never moves a terminal's cursor; bytes that are not valid UTF-8
// become U+FFFD so that the document stays valid.
std::string jsonText(const Json& document);

// `text` as a JSON string literal, quotes included, escaped as above.
std::string jsonQuoted(std::string_view text);

}  // namespace rookvale::cli
