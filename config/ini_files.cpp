#include "config/ini_files.h"

#include <algorithm>
#include <charconv>

#include "platform/files.h"
#include "platform/profile.h"
#include "platform/text.h"

namespace rookvale {
namespace {

// The files are written as a text-mode stream writes them: every line feed
// becomes CR LF. (No value holds one: see below.)
std::string withCrLf(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// Text goes into the files as Windows-1252.
using platform::AnsiText;
AnsiText ansi(const std::string& utf8) { return platform::utf8ToAnsi(utf8); }

bool isLineBreak(char c) { return c == '\r' || c == '\n'; }

// `text` with each line break (CR LF, a lone CR or a lone LF) replaced by
// `with`.
std::string replaceLineBreaks(std::string_view text, std::string_view with) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!isLineBreak(text[i])) {
            out += text[i];
            continue;
        }
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        out.append(with);
    }
    return out;
}

// config.ini is read by the game, which splits it into lines: no text may
// start a line of its own, where it could open a section or set a key. A
// line break in a one-line text becomes a blank; one in a description the
// game's own line break "#"; a multi-line comment is a comment line a line.
std::string oneLine(const std::string& utf8) { return replaceLineBreaks(ansi(utf8).bytes, " "); }
std::string gameLines(const std::string& utf8) { return replaceLineBreaks(ansi(utf8).bytes, "#"); }
std::string commentLines(std::string_view prefix, const std::string& utf8) {
    return std::string(prefix) + replaceLineBreaks(ansi(utf8).bytes, "\n; ") + "\n";
}

// A text of steam_metadata.ini (the editor's own record of the Workshop
// fields) keeps its line breaks and double quotes: a text holding one is
// written escaped (backslash, CR, LF and the double quote as \\, \r, \n and
// \q), marked by a backslash before its opening quote. Every other text is
// written as it is, as it always was.
void metadataLine(std::string& out, std::string_view key, const AnsiText& narrow) {
    const std::string& text = narrow.bytes;
    out.append(key).append("=");
    const auto needsEscape = [](char c) { return isLineBreak(c) || c == '"'; };
    if (std::none_of(text.begin(), text.end(), needsEscape)) {
        out.append("\"").append(text).append("\";\n");
        return;
    }
    out.append("\\\"");
    for (const char c : text) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\r')
            out += "\\r";
        else if (c == '\n')
            out += "\\n";
        else if (c == '"')
            out += "\\q";
        else
            out += c;
    }
    out.append("\";\n");
}

std::string numberText(const NumericFieldDef& field, Decimal value) {
    // Whole-number fields are rounded half to even; multipliers use "%g".
    if (field.decimals == 0) return std::to_string(value.roundHalfEvenToInteger());
    return value.formatG();
}

void keyLine(std::string& out, std::string_view key, std::string_view value, std::string_view comment) {
    out.append(key).append("=\"").append(value).append("\" ; ").append(comment).append("\n");
}

}  // namespace

std::string steamMetadataBytes(std::uint64_t workshopId, const SteamMetadataTexts& t) {
    std::string out;
    out += "[steamID]\n";
    out += "id=\"" + std::to_string(workshopId) + "\";\n";
    out += "[steamData]\n";
    metadataLine(out, "title", ansi(t.title));
    metadataLine(out, "description", ansi(t.description));
    metadataLine(out, "changeNotes", ansi(t.changeNotes));
    out += "[credits]\n";
    metadataLine(out, "author", ansi(t.author));
    metadataLine(out, "description_optional", ansi(t.descriptionOptional));
    return withCrLf(out);
}

std::uint32_t writeSteamMetadata(const std::filesystem::path& modFolder, std::uint64_t workshopId,
                                 const SteamMetadataTexts& texts) {
    return platform::writeFileAtomically(modFolder / std::string(kSteamMetadataName),
                                         steamMetadataBytes(workshopId, texts));
}

std::string steamMetadataBytes(std::uint64_t workshopId, const ModSettings& s) {
    return steamMetadataBytes(
        workshopId, SteamMetadataTexts{s.title, s.description, s.changeNotes, s.author, s.descriptionOptional});
}

std::string configIniBytes(const ModSettings& s) {
    std::string out;
    out += "; This file is generated with Rookvale Character Editor.\n";
    out.append("; Please visit ").append(kModsPageAddress).append(" or\n");
    out.append("; official wiki ").append(kWikiAddress).append("\n");
    out += "; to get more information\n";
    out += "\n";
    if (!s.descriptionOptional.empty()) out += commentLines("; ", s.descriptionOptional);
    if (!s.author.empty()) out += "; Created by " + oneLine(s.author) + "\n";
    out += "\n";

    out += "[info]\n";
    out += "; English\n";
    out += "des_name_en=\"" + oneLine(s.characterName) + "\"\n";
    for (int slot = 0; slot < static_cast<int>(s.descriptions.size()); ++slot) {
        const auto& text = s.descriptions[static_cast<std::size_t>(slot)];
        // The first description is always written, a later one whenever it
        // holds text. Slots beyond the list are empty ("-" empties the slots
        // it removes, and loading lists every filled one); one that is not
        // is written all the same rather than lost.
        if (slot > 0 && text.empty()) continue;
        out += "des_en_" + std::to_string(slot) + "=\"" + gameLines(text) + "\"\n";
    }
    out += "\n";

    out += "[stats]\n";
    for (std::size_t i = 0; i < kNumericFields.size(); ++i) {
        const auto& field = kNumericFields[i];
        if (field.groupColumn < 0) keyLine(out, field.key, numberText(field, s.numbers[i]), field.comment);
    }
    keyLine(out, kWeaponKey.key, std::to_string(s.weapon), kWeaponKey.comment);
    keyLine(out, kAbilityKey.key, std::to_string(s.ability), kAbilityKey.comment);
    out += "\n";

    out += "[modifiers]\n";
    for (std::size_t i = 0; i < kNumericFields.size(); ++i) {
        const auto& field = kNumericFields[i];
        if (field.groupColumn >= 0) keyLine(out, field.key, numberText(field, s.numbers[i]), field.comment);
    }
    return withCrLf(out);
}

std::optional<std::uint64_t> parseWorkshopId(std::string_view text) {
    // Read like the standard unsigned conversion: leading white space skipped,
    // an optional sign, then digits up to the first other character.
    while (!text.empty() && platform::isCSpace(text.front())) text.remove_prefix(1);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    std::uint64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 10);
    if (ec != std::errc() || end == text.data()) return std::nullopt;  // no digits, or beyond 64 bits
    // A negated ID would name some unrelated Workshop item: such a file has no item.
    if (negative && value != 0) return std::nullopt;
    return value;
}

std::string readSteamMetadataText(const std::filesystem::path& file, std::string_view section, std::string_view key) {
    std::string raw = platform::getPrivateProfileString(file, section, key, "").bytes;
    const bool escaped = raw.starts_with("\\\"");
    std::string value = platform::returnIniValue(std::move(raw));
    if (!escaped) return platform::ansiToUtf8(AnsiText(std::move(value)));
    std::string text;
    text.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char next = i + 1 < value.size() ? value[i + 1] : '\0';
        if (value[i] == '\\' && (next == '\\' || next == 'r' || next == 'n' || next == 'q')) {
            text += next == 'r' ? '\r' : next == 'n' ? '\n' : next == 'q' ? '"' : '\\';
            ++i;
        } else {
            text += value[i];
        }
    }
    return platform::ansiToUtf8(AnsiText(std::move(text)));
}

namespace {
// Where steam_metadata.ini keeps the Workshop item ID, and the text without one.
constexpr std::string_view kIdSection = "steamID";
constexpr std::string_view kIdKey = "id";
constexpr std::string_view kNoIdText = "0";
}  // namespace

std::string readWorkshopIdText(const std::filesystem::path& modFolder) {
    return platform::ansiToUtf8(
        platform::readIniValue(modFolder / std::string(kSteamMetadataName), kIdSection, kIdKey, kNoIdText));
}

std::string readWorkshopIdText(platform::OpenFolder& modsFolder, std::string_view modName) {
    return platform::ansiToUtf8(
        platform::readIniValue(modsFolder, {modName, kSteamMetadataName}, kIdSection, kIdKey, kNoIdText));
}

WorkshopIdRead readWorkshopId(const std::filesystem::path& modFolder) {
    WorkshopIdRead read;
    if (const auto id = parseWorkshopId(readWorkshopIdText(modFolder))) {
        read.id = *id;
    } else {
        read.malformed = true;
    }
    return read;
}

bool settingsFileUnreadable(const std::filesystem::path& file) {
    std::error_code ec;
    if (std::filesystem::status(file, ec).type() == std::filesystem::file_type::not_found) return false;
    return !platform::readRegularFile(file).has_value();
}

std::vector<std::string_view> SaveOutcome::failedFiles() const {
    std::vector<std::string_view> failed;
    if (!steamMetadataWritten) failed.push_back(kSteamMetadataName);
    if (!configWritten) failed.push_back(kConfigIniName);
    return failed;
}

std::string joinFileNames(const std::vector<std::string_view>& names) {
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i) text.append(i ? " and " : "").append(names[i]);
    return text;
}

std::string saveFailureText(const SaveOutcome& outcome) {
    if (outcome.refusal) return outcome.refusal->reason;
    std::vector<std::string_view> unread;
    std::string unwritten;
    const bool unreadable[] = {outcome.steamMetadataUnreadable, outcome.configUnreadable};
    const bool written[] = {outcome.steamMetadataWritten, outcome.configWritten};
    const std::uint32_t codes[] = {outcome.steamMetadataCode, outcome.configCode};
    const std::string_view names[] = {kSteamMetadataName, kConfigIniName};
    for (std::size_t i = 0; i < 2; ++i) {
        if (unreadable[i]) {
            unread.push_back(names[i]);
        } else if (!written[i]) {
            unwritten.append(unwritten.empty() ? "" : " and ").append(names[i]);
            unwritten.append(" (").append(platform::errorText(codes[i])).append(")");
        }
    }
    std::string text;
    if (!unread.empty())
        text = "Cannot read " + joinFileNames(unread) + (unread.size() > 1 ? ", so they were" : ", so it was") +
               " not replaced.";
    if (!unwritten.empty()) text.append(text.empty() ? "" : " ").append("Could not write " + unwritten + ".");
    return text;
}

std::optional<Failure> saveFailure(const SaveOutcome& outcome) {
    if (outcome.ok()) return std::nullopt;
    if (outcome.refusal) return outcome.refusal;
    const std::uint32_t code = !outcome.steamMetadataWritten ? outcome.steamMetadataCode : outcome.configCode;
    return Failure{code, saveFailureText(outcome)};
}

std::array<SettingsFile, 2> settingsFiles(const std::filesystem::path& modFolder, const ModSettings& settings,
                                          WorkshopIdRead& workshopId, std::uint64_t keptItemId) {
    workshopId = keptItemId != 0 ? WorkshopIdRead{keptItemId, false} : readWorkshopId(modFolder);
    return {SettingsFile{kSteamMetadataName, steamMetadataBytes(workshopId.id, settings)},
            SettingsFile{kConfigIniName, configIniBytes(settings)}};
}

SaveOutcome saveModFiles(const std::filesystem::path& modFolder, const ModSettings& settings,
                         std::uint64_t keptItemId) {
    SaveOutcome outcome;
    const auto files = settingsFiles(modFolder, settings, outcome.workshopId, keptItemId);
    const auto metadata = modFolder / std::string(files[0].name);
    const auto config = modFolder / std::string(files[1].name);
    outcome.steamMetadataUnreadable = settingsFileUnreadable(metadata);
    outcome.configUnreadable = settingsFileUnreadable(config);
    if (!outcome.steamMetadataUnreadable) {
        outcome.steamMetadataCode = platform::writeFileAtomically(metadata, files[0].bytes);
        outcome.steamMetadataWritten = outcome.steamMetadataCode == platform::error::kSuccess;
    }
    if (!outcome.configUnreadable) {
        outcome.configCode = platform::writeFileAtomically(config, files[1].bytes);
        outcome.configWritten = outcome.configCode == platform::error::kSuccess;
    }
    return outcome;
}

}  // namespace rookvale
