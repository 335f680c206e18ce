#include "platform/profile.h"

#include <optional>

#include "platform/files.h"
#include "platform/text.h"

namespace rookvale::platform {
namespace {

char asciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (asciiLower(a[i]) != asciiLower(b[i])) return false;
    return true;
}

// The private-profile lookup over the bytes of one file. Lines end at CR or
// LF; blank lines and lines starting with ";" are skipped; a line starting
// with "[" is a section header whose name runs to the "]"; any other line
// with "=" is a key line.
std::optional<std::string_view> findValue(std::string_view content, std::string_view section, std::string_view key) {
    if (content.starts_with("\xEF\xBB\xBF")) content.remove_prefix(3);  // UTF-8 byte-order mark
    const std::string_view wantedSection = trimCSpace(section);
    const std::string_view wantedKey = trimCSpace(key);
    bool inSection = false;
    std::size_t pos = 0;
    while (pos < content.size()) {
        std::size_t end = pos;
        while (end < content.size() && content[end] != '\n' && content[end] != '\r') ++end;
        const std::string_view line = trimCSpace(content.substr(pos, end - pos));
        pos = end + 1;
        if (line.empty() || line.front() == ';') continue;
        if (line.front() == '[') {
            std::string_view name = line.substr(1);
            name = name.substr(0, name.find(']'));
            inSection = equalsIgnoringCase(trimCSpace(name), wantedSection);
            continue;
        }
        if (!inSection) continue;
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) continue;
        if (!equalsIgnoringCase(trimCSpace(line.substr(0, equals)), wantedKey)) continue;
        return trimCSpace(line.substr(equals + 1));
    }
    return std::nullopt;
}

}  // namespace

namespace {

// The value of `key` as the line holds it, before any quotes are stripped.
std::optional<std::string_view> lineValue(std::optional<std::string_view> content, std::string_view section,
                                          std::string_view key) {
    if (!content) return std::nullopt;
    std::optional<std::string_view> value = findValue(*content, section, key);
    if (!value) return std::nullopt;
    // A NUL byte ends the text, as it would in the C string Windows hands back.
    return trimCSpace(value->substr(0, value->find('\0')));
}

// getPrivateProfileString over a file's content, read or not.
std::string profileValue(std::optional<std::string_view> content, std::string_view section, std::string_view key,
                         std::string_view fallback) {
    std::optional<std::string_view> value = lineValue(content, section, key);
    if (!value) return std::string(fallback);
    if (value->size() >= 2 && (value->front() == '"' || value->front() == '\'') && value->back() == value->front())
        value = value->substr(1, value->size() - 2);
    return std::string(*value);
}

}  // namespace

AnsiText getPrivateProfileString(const std::filesystem::path& file, std::string_view section, std::string_view key,
                                 std::string_view fallback) {
    return AnsiText(profileValue(readRegularFile(file), section, key, fallback));
}

std::string returnIniValue(std::string text) {
    const std::size_t first = text.find('"');
    if (first == std::string::npos) return text;
    text.erase(0, first + 1);
    const std::size_t second = text.find('"');
    if (second != std::string::npos) text.erase(second);
    return text;
}

AnsiText readIniValue(const std::filesystem::path& file, std::string_view section, std::string_view key,
                      std::string_view fallback) {
    return AnsiText(returnIniValue(getPrivateProfileString(file, section, key, fallback).bytes));
}

AnsiText readIniValue(OpenFolder& folder, std::initializer_list<std::string_view> parts, std::string_view section,
                      std::string_view key, std::string_view fallback) {
    return AnsiText(returnIniValue(profileValue(folder.readFile(parts), section, key, fallback)));
}

AnsiText readEnclosedIniText(const std::filesystem::path& file, std::string_view section, std::string_view key,
                             std::string_view fallback) {
    const std::optional<std::string> content = readRegularFile(file);
    const std::optional<std::string_view> value = lineValue(content, section, key);
    if (value && value->size() >= 2 && value->front() == '"' && value->back() == '"')
        return AnsiText(std::string(value->substr(1, value->size() - 2)));
    return AnsiText(returnIniValue(profileValue(content, section, key, fallback)));
}

}  // namespace rookvale::platform
