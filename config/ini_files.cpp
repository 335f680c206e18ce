#include "config/ini_files.h"

#include <charconv>

#include "platform/files.h"
#include "platform/profile.h"
#include "platform/text.h"

namespace rookvale {
namespace {

// The files are written as a text-mode stream writes them: every line feed,
// also one inside a value, becomes CR LF.
std::string withCrLf(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

std::string ansi(const std::string& utf8) { return platform::utf8ToAnsi(utf8); }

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
    out += "title=\"" + t.title + "\";\n";
    out += "description=\"" + t.description + "\";\n";
    out += "changeNotes=\"" + t.changeNotes + "\";\n";
    out += "[credits]\n";
    out += "author=\"" + t.author + "\";\n";
    out += "description_optional=\"" + t.descriptionOptional + "\";\n";
    return withCrLf(out);
}

std::string steamMetadataBytes(std::uint64_t workshopId, const ModSettings& s) {
    return steamMetadataBytes(workshopId, SteamMetadataTexts{ansi(s.title), ansi(s.description),
                                                             ansi(s.changeNotes), ansi(s.author),
                                                             ansi(s.descriptionOptional)});
}

std::string configIniBytes(const ModSettings& s) {
    std::string out;
    out += "; This file is generated with Rookvale Character Editor.\n";
    out.append("; Please visit ").append(kModsPageAddress).append(" or\n");
    out.append("; official wiki ").append(kWikiAddress).append("\n");
    out += "; to get more information\n";
    out += "\n";
    if (!s.descriptionOptional.empty()) out += "; " + ansi(s.descriptionOptional) + "\n";
    if (!s.author.empty()) out += "; Created by " + ansi(s.author) + "\n";
    out += "\n";

    out += "[info]\n";
    out += "; English\n";
    out += "des_name_en=\"" + ansi(s.characterName) + "\"\n";
    for (int slot = 0; slot < static_cast<int>(s.descriptions.size()); ++slot) {
        const auto& text = s.descriptions[static_cast<std::size_t>(slot)];
        // The first description is always written, a later one whenever it
        // holds text. A slot beyond the list holds text only when it was
        // loaded from behind an empty description (des_en_0 and des_en_2
        // without des_en_1 load as two entries); writing it keeps that
        // description through opening and saving the mod. "-" empties the
        // slots it removes, so nothing the user removed comes back.
        if (slot > 0 && text.empty()) continue;
        out += "des_en_" + std::to_string(slot) + "=\"" + ansi(text) + "\"\n";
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

std::string readWorkshopIdText(const std::filesystem::path& modFolder) {
    return platform::readIniValue(modFolder / std::string(kSteamMetadataName), "steamID", "id", "0");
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

std::vector<std::string_view> SaveOutcome::failedFiles() const {
    std::vector<std::string_view> failed;
    if (!steamMetadataWritten) failed.push_back(kSteamMetadataName);
    if (!configWritten) failed.push_back(kConfigIniName);
    return failed;
}

std::string saveFailureText(const SaveOutcome& outcome) {
    const auto failed = outcome.failedFiles();
    if (failed.empty()) return {};
    std::string text = "Could not write ";
    for (std::size_t i = 0; i < failed.size(); ++i) text.append(i ? " and " : "").append(failed[i]);
    return text + ".";
}

SaveOutcome saveModFiles(const std::filesystem::path& modFolder, const ModSettings& settings) {
    SaveOutcome outcome;
    outcome.workshopId = readWorkshopId(modFolder);
    outcome.steamMetadataWritten =
        platform::writeFileAtomically(modFolder / std::string(kSteamMetadataName),
                                      steamMetadataBytes(outcome.workshopId.id, settings)) ==
        platform::error::kSuccess;
    outcome.configWritten = platform::writeFileAtomically(modFolder / std::string(kConfigIniName),
                                                          configIniBytes(settings)) == platform::error::kSuccess;
    return outcome;
}

}  // namespace rookvale
