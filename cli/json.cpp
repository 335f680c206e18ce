#include "cli/json.h"

#include <charconv>
#include <cstdint>
#include <cstdio>

namespace rookvale::cli {

bool isControlCharacter(char32_t cp) { return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F); }

Json jsonNumber(std::string_view decimalText) {
    const char* first = decimalText.data();
    const char* last = first + decimalText.size();
    if (decimalText.find_first_of(".eE") == std::string_view::npos) {
        std::int64_t whole = 0;
        if (std::from_chars(first, last, whole).ec == std::errc()) return whole;
    }
    double value = 0;
    std::from_chars(first, last, value);
    return value;  // written back as the shortest text that reads as the same value
}

std::string jsonText(const Json& document) {
    // The library escapes C0 controls; DEL and the C1 controls (U+0080 to
    // U+009F, two bytes C2 80 to C2 9F) are escaped here. Outside strings
    // the text holds no such bytes.
    const std::string dumped = document.dump(-1, ' ', false, Json::error_handler_t::replace);
    std::string out;
    out.reserve(dumped.size());
    for (std::size_t i = 0; i < dumped.size(); ++i) {
        const auto byte = static_cast<unsigned char>(dumped[i]);
        unsigned control = 0x100;
        if (byte == 0x7F) {
            control = 0x7F;
        } else if (byte == 0xC2 && i + 1 < dumped.size()) {
            const auto next = static_cast<unsigned char>(dumped[i + 1]);
            if (next >= 0x80 && next <= 0x9F) {
                control = next;
                ++i;
            }
        }
        if (control == 0x100) {
            out += dumped[i];
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", control);
            out += escaped;
        }
    }
    return out;
}

std::string jsonQuoted(std::string_view text) { return jsonText(Json(std::string(text))); }

}  // namespace rookvale::cli
