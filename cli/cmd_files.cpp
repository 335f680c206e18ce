// show, set, save, import: a mod's settings files and assets, over the same
// core as the editor's loader, writer and import buttons.
#include <charconv>
#include <functional>
#include <optional>
#include <ostream>
#include <string_view>

#include "app/use_cases.h"
#include "cli/cli.h"
#include "cli/command_front_end.h"
#include "cli/json.h"
#include "cli/rows.h"
#include "config/ini_files.h"
#include "config/loader.h"
#include "editor/character_rules.h"
#include "editor/descriptions.h"
#include "editor/validation.h"
#include "platform/text.h"
#include "storage/mod_folder.h"

namespace rookvale::cli {

namespace fs = std::filesystem;

namespace {

// The text fields other than the descriptions, by their file key.
struct TextKey {
    const char* key;
    std::string ModSettings::*field;
};
const TextKey kTextKeys[] = {
    {"des_name_en", &ModSettings::characterName},
    {"title", &ModSettings::title},
    {"description", &ModSettings::description},
    {"changeNotes", &ModSettings::changeNotes},
    {"author", &ModSettings::author},
    {"description_optional", &ModSettings::descriptionOptional},
};

// The numeric field stored under config.ini key `key` (not a control name).
std::optional<Numeric> numericKey(std::string_view key) {
    const auto field = findNumericField(key);
    if (field && numericField(*field).key == key) return field;
    return std::nullopt;
}

// A combo box position given as a number or as an entry's text.
template <std::size_t N>
std::optional<int> listPosition(std::string_view value, const std::array<std::string_view, N>& entries) {
    int position = -1;
    const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), position);
    if (ec == std::errc() && end == value.data() + value.size()) {
        if (position >= 0 && position < static_cast<int>(N)) return position;
        return std::nullopt;
    }
    for (std::size_t i = 0; i < N; ++i)
        if (entries[i] == value) return static_cast<int>(i);
    return std::nullopt;
}

// The settings in the editor and the description list behind them.
struct Editing {
    ModSettings settings;
    DescriptionList descriptions;
    std::vector<std::string> notes;  // values that did not stay as given

    explicit Editing(const LoadedMod& loaded) : settings(loaded.settings) {
        loadDescriptions(descriptions, loaded.settings);
    }
    ModSettings result() {
        settings.descriptions = descriptions.texts;
        settings.descriptionCount = descriptions.entries;
        return settings;
    }
};

using Assignment = std::function<void(Editing&)>;

// The values a key takes, as help and refusals give them.
std::string valuesOf(const NumericFieldDef& field) {
    return "a number from " + field.minimum.toString() + " to " + field.maximum.toString();
}
template <std::size_t N>
std::string valuesOf(const std::array<std::string_view, N>& entries) {
    std::string text = "0 to " + std::to_string(N - 1) + ", or one of:";
    for (std::size_t i = 0; i < N; ++i) text += (i ? ", " : " ") + std::string(entries[i]);
    return text;
}

// One KEY=VALUE, or nothing after writing why it is wrong usage. A text
// with characters Windows-1252 lacks adds to `replaced` the line that says
// which ones the files will get as "?".
std::optional<Assignment> parseAssignment(Context& context, const std::string& argument,
                                          std::vector<std::string>& replaced) {
    const auto equals = argument.find('=');
    if (equals == std::string::npos) {
        context.err << "rookvale-mods: set: expected KEY=VALUE, got '" << argument << "'\n";
        return std::nullopt;
    }
    const std::string key = argument.substr(0, equals);
    const std::string value = argument.substr(equals + 1);
    // A refused value is told with the values the key takes.
    auto wrongValue = [&](const std::string& valid) -> std::optional<Assignment> {
        context.err << "rookvale-mods: set: '" << value << "' is no value for " << key << " (" << valid << ")\n";
        return std::nullopt;
    };

    const auto noteReplaced = [&] {
        if (const std::string mark = replacedCharactersMark(value); !mark.empty())
            replaced.push_back(key + ": " + mark);
    };
    for (const TextKey& text : kTextKeys) {
        if (key != text.key) continue;
        noteReplaced();
        return [field = text.field, value](Editing& e) { e.settings.*field = value; };
    }
    for (int slot = 0; slot < kMaxDescriptions; ++slot) {
        if (key != "des_en_" + std::to_string(slot)) continue;
        noteReplaced();
        return [slot, value](Editing& e) { typeDescription(e.descriptions, slot, value); };
    }
    if (const auto field = numericKey(key)) {
        // Read as the editor's field reads what is typed ("1,25" is 1.25).
        const auto typed = parseTypedNumber(value);
        if (!typed) return wrongValue(valuesOf(numericField(*field)));
        return [field = *field, typed = *typed](Editing& e) {
            const FieldRange range = currentRange(field, e.settings);
            applyTypedNumber(e.settings, field, typed);
            // The editor's field brings a value into its range; say so, in
            // the window's words.
            if (std::string note = rangeNote(field, typed, e.settings.number(field), range); !note.empty())
                e.notes.push_back(std::move(note));
        };
    }
    if (key == "weapon" || key == "ability") {
        const auto position = key == "weapon" ? listPosition(value, kWeapons) : listPosition(value, kAbilities);
        if (!position) return wrongValue(key == "weapon" ? valuesOf(kWeapons) : valuesOf(kAbilities));
        if (key == "weapon") return [p = *position](Editing& e) { e.settings.weapon = p; };
        return [p = *position](Editing& e) { e.settings.ability = p; };
    }
    context.err << "rookvale-mods: set: unknown key '" << key << "'\n";
    return std::nullopt;
}

// Saves as the editor does; a failure names the file and exits 1.
int save(Context& context, app::EditedMod& mod, const ModSettings& settings) {
    CommandFrontEnd ui(context);
    const SaveOutcome outcome = app::saveMod(mod, settings, ui);
    if (outcome.ok()) return kExitOk;
    context.err << saveFailureText(outcome) << '\n';
    return kExitFailed;
}

void printShow(Context& context, const ModRow& row, const LoadedMod& loaded, bool json) {
    const ModSettings& s = loaded.settings;
    const std::string& modName = row.name;
    const app::EditedMod mod = editedModOfRow(context, row);
    // A Workshop-only row has no file to read the ID from: its row has it.
    const std::string id = std::to_string(mod.workshopOnly ? workshopIdOfRow(row) : readWorkshopId(mod.folder()).id);
    // Never the files of another local mod that has taken its name.
    const AssetPresence assets = app::hasOwnFolder(mod) ? findAssetFiles(mod.folder()) : AssetPresence{};
    const std::string name = platform::displayName(modName);

    if (!json) {
        auto line = [&](std::string_view key, std::string_view value) {
            context.out << key << ": " << textCell(value) << '\n';
        };
        line("mod_name", name);
        line("id", id);
        line("des_name_en", s.characterName);
        for (int i = 0; i < s.descriptionCount; ++i) line("des_en_" + std::to_string(i), s.descriptions[i]);
        for (std::size_t i = 0; i < kNumericCount; ++i) line(kNumericFields[i].key, s.numbers[i].toString());
        line("weapon", std::to_string(s.weapon) + " (" + std::string(kWeapons[s.weapon]) + ")");
        line("ability", std::to_string(s.ability) + " (" + std::string(kAbilities[s.ability]) + ")");
        for (const TextKey& text : kTextKeys)
            if (std::string_view(text.key) != "des_name_en") line(text.key, s.*text.field);
        for (std::size_t i = 0; i < kAssets.size(); ++i) line(kAssets[i].fileName, assets[i] ? "present" : "missing");
        return;
    }

    Json show = {{"mod_name", name}, {"id", id}};
    for (const TextKey& text : kTextKeys) show[text.key] = s.*text.field;
    Json descriptions = Json::array();
    for (int i = 0; i < s.descriptionCount; ++i) descriptions.push_back(s.descriptions[i]);
    show["descriptions"] = std::move(descriptions);
    for (std::size_t i = 0; i < kNumericCount; ++i) show[kNumericFields[i].key] = jsonNumber(s.numbers[i].toString());
    show["weapon"] = s.weapon;
    show["ability"] = s.ability;
    Json present = Json::object();
    for (std::size_t i = 0; i < kAssets.size(); ++i) present[kAssets[i].fileName] = static_cast<bool>(assets[i]);
    show["assets"] = std::move(present);
    context.out << jsonText(show) << '\n';
    context.out << '\n';
}

}  // namespace

std::vector<std::pair<std::string, std::string>> setKeyHelp() {
    std::vector<std::pair<std::string, std::string>> help;
    for (const std::string& key : setKeys()) {
        std::string what;
        if (const auto field = numericKey(key)) {
            std::string label(numericField(*field).label);
            if (label.ends_with(':')) label.pop_back();
            what = label + ": " + valuesOf(numericField(*field));
        } else if (key == "weapon") {
            what = "Weapon: " + valuesOf(kWeapons);
        } else if (key == "ability") {
            what = "Ability: " + valuesOf(kAbilities);
        } else if (key.starts_with("des_en_")) {
            what = "Description" + std::to_string(key.back() - '0' + 1) + ": text (# breaks a line)";
        } else {
            static const std::pair<std::string_view, std::string_view> kTextLabels[] = {
                {"des_name_en", "Name (the character's name in the game)"},
                {"title", "Workshop item title"},
                {"description", "Workshop item description"},
                {"changeNotes", "Change notes"},
                {"author", "Author (kept in config.ini only)"},
                {"description_optional", "Notes (kept in config.ini only)"},
            };
            for (const auto& [name, label] : kTextLabels)
                if (key == name) what = std::string(label) + ": text";
        }
        help.emplace_back(key, what);
    }
    return help;
}

std::vector<std::string> setKeys() {
    std::vector<std::string> keys{kTextKeys[0].key};
    for (int slot = 0; slot < kMaxDescriptions; ++slot) keys.push_back("des_en_" + std::to_string(slot));
    for (const auto& field : kNumericFields) keys.emplace_back(field.key);
    keys.insert(keys.begin() + 1 + kMaxDescriptions + 2, {"weapon", "ability"});  // after hp and hp_max
    for (std::size_t i = 1; i < std::size(kTextKeys); ++i) keys.emplace_back(kTextKeys[i].key);
    return keys;
}

int runShow(Context& context, const std::vector<std::string>& args) {
    std::vector<std::string> values;
    bool json = false;
    if (!readArguments(context, "show NAME [--json]", args, 1, values, {{"--json", &json}})) return kExitUsage;
    const auto row = findOpenableRow(context, values[0]);
    if (!row) return kExitFailed;
    // Shown as the editor opens the row: a Workshop-only row with the item's texts.
    const auto loaded = loadMod(context, editedModOfRow(context, *row));
    if (!loaded) return kExitFailed;
    printShow(context, *row, *loaded, json);
    return kExitOk;
}

int runSet(Context& context, const std::vector<std::string>& args) {
    constexpr const char* usage = "set NAME KEY=VALUE...";
    if (args.size() < 2 || args[0].starts_with("--")) {
        context.err << "rookvale-mods: wrong number of arguments\nUsage: " << usage << '\n';
        return kExitUsage;
    }
    // Every assignment is checked before anything is loaded or saved. Max HP
    // goes first whatever the order given, so that "hp=8 hp_max=10" is not
    // cut down by the old max HP.
    std::vector<Assignment> assignments;
    std::vector<std::string> replaced;
    std::size_t maxHpAssignments = 0;
    for (std::size_t i = 1; i < args.size(); ++i) {
        auto assignment = parseAssignment(context, args[i], replaced);
        if (!assignment) return kExitUsage;
        const bool maxHp = args[i].starts_with(std::string(numericField(Numeric::MaxHp).key) + "=");
        assignments.insert(
            maxHp ? assignments.begin() + static_cast<std::ptrdiff_t>(maxHpAssignments++) : assignments.end(),
            std::move(*assignment));
    }
    const auto row = findRowToWrite(context, args[0]);
    if (!row) return kExitFailed;
    app::EditedMod mod = editedModOfRow(context, *row);
    const auto loaded = loadMod(context, mod);
    if (!loaded) return kExitFailed;
    Editing editing(*loaded);
    for (const Assignment& assign : assignments) assign(editing);
    // Saved all the same, as the editor saves them, but never silently.
    for (const std::string& line : replaced) context.err << line << '\n';
    for (const std::string& note : editing.notes) context.err << "rookvale-mods: set: " << note << '\n';
    return save(context, mod, editing.result());
}

int runSave(Context& context, const std::vector<std::string>& args) {
    std::vector<std::string> values;
    if (!readArguments(context, "save NAME", args, 1, values, {})) return kExitUsage;
    const auto row = findRowToWrite(context, values[0]);
    if (!row) return kExitFailed;
    // Opened as the editor opens it (which makes sure that mods.txt lists
    // it), then saved; a settings file that could not be read is never
    // replaced by the defaults shown in its place.
    CommandFrontEnd ui(context);
    app::EditedMod mod = editedModOfRow(context, *row);
    const app::OpenOutcome opened = app::openMod(context.modsDir, row->name, ui, listedItem(context, *row));
    if (!opened.loaded.unreadableFiles.empty()) {
        context.err << unreadableFilesText(opened.loaded) << '\n';
        return kExitFailed;
    }
    const int listed = reportModsTxt(context, opened.registry);
    const int saved = save(context, mod, opened.loaded.settings);
    return listed != kExitOk ? listed : saved;
}

int runImport(Context& context, const std::vector<std::string>& args) {
    std::vector<std::string> values;
    if (!readArguments(context, "import NAME FILE SOURCE", args, 3, values, {})) return kExitUsage;
    const auto asset = findAssetByFileName(values[1]);
    if (!asset) {
        context.err << "rookvale-mods: import: '" << values[1] << "' is none of the mod's asset files:";
        for (std::size_t i = 0; i < kAssets.size(); ++i) context.err << (i ? ", " : " ") << kAssets[i].fileName;
        context.err << '\n';
        return kExitUsage;
    }
    const auto row = findRowToWrite(context, values[0]);
    if (!row) return kExitFailed;
    CommandFrontEnd ui(context);
    app::EditedMod mod = editedModOfRow(context, *row);
    const ImportResult result = app::importAsset(mod, *asset, values[2], ui);
    if (result.imported()) return kExitOk;
    context.err << result.message << '\n';
    return kExitFailed;
}

}  // namespace rookvale::cli
