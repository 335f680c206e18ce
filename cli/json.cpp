#include "cli/json.h"

#include <cstdio>

#include "platform/text.h"

namespace rookvale::cli {

bool isControlCharacter(char32_t cp) { return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F); }

std::string jsonQuoted(std::string_view text) {
    std::string out = "\"";
    out.reserve(text.size() + 2);
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t start = pos;
        const auto cp = platform::decodeUtf8(text, pos);
        if (!cp) {
            out += "\\ufffd";
            continue;
        }
        switch (*cp) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            default:
                if (isControlCharacter(*cp)) {
                    char escaped[8];
                    std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(*cp));
                    out += escaped;
                } else {
                    out.append(text.substr(start, pos - start));
                }
        }
    }
    out += '"';
    return out;
}

void JsonWriter::beforeValue() {
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    if (!firstInScope_.empty()) {
        if (!firstInScope_.back()) out_ << ',';
        firstInScope_.back() = false;
    }
}

void JsonWriter::open(char bracket) {
    beforeValue();
    out_ << bracket;
    firstInScope_.push_back(true);
}

void JsonWriter::close(char bracket) {
    firstInScope_.pop_back();
    out_ << bracket;
    if (firstInScope_.empty()) out_ << '\n';  // the document ends
}

void JsonWriter::beginObject() { open('{'); }
void JsonWriter::endObject() { close('}'); }
void JsonWriter::beginArray() { open('['); }
void JsonWriter::endArray() { close(']'); }

void JsonWriter::key(std::string_view name) {
    beforeValue();
    out_ << jsonQuoted(name) << ':';
    afterKey_ = true;
}

void JsonWriter::string(std::string_view utf8) {
    beforeValue();
    out_ << jsonQuoted(utf8);
}

void JsonWriter::number(std::string_view decimalText) {
    beforeValue();
    out_ << decimalText;
}

void JsonWriter::boolean(bool value) {
    beforeValue();
    out_ << (value ? "true" : "false");
}

}  // namespace rookvale::cli
