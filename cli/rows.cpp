/*
 * Finds the mod a command is asked to work on, checks that it may be opened or written, and loads
 * it; a lookup or load that gives nothing has already written the reason to context.err. The
 * lookups build on each other: findRowToWrite calls findOpenableRow, which calls findRow, which
 * asks the Workshop through buildModList only when the folder scan has no match. buildModList
 * leaves the items it received in context.listedItems, and the functions that need a row's item
 * read them there, so a lookup has to come first. The last functions prepare text for line-based
 * output.
 */
#include "cli/rows.h"

#include <algorithm>
#include <ostream>

#include "app/use_cases.h"
#include "app/workshop_listing.h"
#include "cli/command_front_end.h"
#include "cli/json.h"
#include "platform/text.h"

namespace rookvale::cli {

// `values` has to be empty on entry, since its final size is compared with `positional`. Flags may
// stand before, between or after the other arguments and must match exactly, so "--json=1" is
// unknown, while "-x" with one dash counts as positional. When the answer is false, some flags and
// values may already be set.
bool readArguments(Context& context, const char* usage, const std::vector<std::string>& args, std::size_t positional,
                   std::vector<std::string>& values, std::initializer_list<std::pair<std::string_view, bool*>> known) {
    for (const std::string& arg : args) {
        if (!arg.starts_with("--")) {
            values.push_back(arg);
            continue;
        }
        const auto flag = std::find_if(known.begin(), known.end(), [&](const auto& k) { return k.first == arg; });
        if (flag == known.end()) {
            context.err << "rookvale-mods: unknown option '" << arg << "'\nUsage: " << usage << '\n';
            return false;
        }
        *flag->second = true;
    }
    if (values.size() == positional) return true;
    context.err << "rookvale-mods: wrong number of arguments\nUsage: " << usage << '\n';
    return false;
}

std::vector<ModRow> buildModList(Context& context, bool sayWhenSteamIsAway) {
    std::vector<ModRow> rows = scanModsFolder(context.modsDir);
    // Taken before the merge, which needs to know how many rows came from the folder.
    const std::size_t scanned = rows.size();
    WaitFrontEnd quiet;
    const WorkshopListing listing = listWorkshopItems(context.steam, quiet, waitOptions(context));
    // As the launch window's note beside "Ready" says it.
    if (const auto note = listingNote(listing); note && (listing.queryFailure || sayWhenSteamIsAway))
        context.err << note->text << ": " << note->details << '\n';
    mergeWorkshopItems(rows, scanned, listing.items);
    context.listedItems = listing.items;
    return rows;
}

std::optional<ModRow> findRow(Context& context, std::string_view name) {
    // "#ID" names the row of a Workshop item: duplicate names, "Undefined".
    std::optional<PublishedFileId_t> byId;
    // A "#" name whose rest is no ID leaves byId empty and matches no row; it is not tried as a
    // mod name.
    if (name.starts_with('#')) byId = parseWorkshopId(name.substr(1));
    const auto named = [&](const ModRow& r) {
        // An ID of 0 stands for a mod without a Workshop item, so "#0" must not match: it would
        // pick the first such mod.
        if (name.starts_with('#')) return byId && *byId > 0 && workshopIdOfRow(r) == *byId;
        return r.name == name;
    };
    std::vector<ModRow> rows = scanModsFolder(context.modsDir);
    auto row = std::find_if(rows.begin(), rows.end(), named);
    if (row == rows.end()) {
        // The new list replaces the rows that `row` points into, so the search has to be run again
        // on it.
        rows = buildModList(context);
        row = std::find_if(rows.begin(), rows.end(), named);
    }
    if (row == rows.end()) {
        context.err << "No such mod: " << platform::displayName(std::string(name)) << " (see 'rookvale-mods list')\n";
        // A name that differs from a row only in letter case is a likely slip.
        const auto lower = [](std::string text) {
            for (char& c : text)
                if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
            return text;
        };
        // Only the letters A to Z are folded, and only the first such row is offered: for a mod
        // "Knight", the name "knight" ends here.
        for (const ModRow& other : rows) {
            if (lower(other.name) != lower(std::string(name))) continue;
            context.err << "Did you mean " << platform::displayName(other.name) << "?\n";
            break;
        }
        return std::nullopt;
    }
    return *row;
}

std::optional<ModRow> findOpenableRow(Context& context, std::string_view name) {
    const auto row = findRow(context, name);
    if (!row) return std::nullopt;
    if (!rowCanBeOpened(*row)) {
        context.err << (row->error.empty() ? std::string(kLoadingFailed) : row->error) << '\n';
        return std::nullopt;
    }
    // Names the row by ID because the refusal concerns rows whose name may not be usable.
    const std::string deleteCommand = "\"rookvale-mods delete #" + row->id + "\"";
    if (const std::string refusal = workshopRowOpenRefusal(*row, deleteCommand); !refusal.empty()) {
        context.err << refusal << '\n';
        return std::nullopt;
    }
    return *row;
}

const WorkshopItem* listedItem(const Context& context, const ModRow& row) {
    return listedItemOfRow(row, context.listedItems);
}

std::optional<ModRow> findRowToWrite(Context& context, std::string_view name) {
    auto row = findOpenableRow(context, name);
    // Covers both a failed lookup, already reported, and a local mod, whose own folder is the one
    // to write.
    if (!row || !isWorkshopOnlyRow(*row)) return row;
    const WorkshopItem item = workshopItemOfRow(*row, context.listedItems);
    if (const auto taken = nameTakenByLocalMod(context.modsDir, item)) {
        context.err << nameTakenText(*taken) << '\n' << downloadAsHint(context, item) << '\n';
        return std::nullopt;
    }
    return row;
}

app::EditedMod editedModOfRow(const Context& context, const ModRow& row) {
    // workshopOnly stays empty for a local mod; it is filled only for a row that has no local
    // folder to load from.
    app::EditedMod mod{context.modsDir, row.name, std::nullopt};
    if (isWorkshopOnlyRow(row)) mod.workshopOnly = workshopItemOfRow(row, context.listedItems);
    return mod;
}

std::string downloadAsHint(const Context& context, const WorkshopItem& item) {
    // The ID is put in single quotes because a shell takes a word starting with an unquoted # as
    // the start of a comment.
    return "To download it under a free name: rookvale-mods download '#" + std::to_string(item.id) + "' --as " +
           freeModName(context.modsDir, item.metadata);
}

int reportModsTxt(Context& context, const ModsTxtResult& result) {
    if (result.updated()) return kExitOk;
    context.err << modsTxtFailureText(result) << '\n';
    return kExitFailed;
}

std::optional<LoadedMod> loadMod(Context& context, const std::filesystem::path& modFolder) {
    LoadedMod loaded = loadModSettings(modFolder);
    if (loaded.unreadableFiles.empty()) return loaded;
    context.err << unreadableFilesText(loaded) << '\n';
    return std::nullopt;
}

std::optional<LoadedMod> loadMod(Context& context, const app::EditedMod& mod) {
    LoadedMod loaded = app::loadEditedMod(mod);
    if (loaded.unreadableFiles.empty()) return loaded;
    context.err << unreadableFilesText(loaded) << '\n';
    return std::nullopt;
}

void appendTextCell(std::string& out, std::string_view utf8) {
    // A text that starts with a quote is written as a literal too, or a reader could not tell it
    // from an escaped cell.
    bool plain = !utf8.starts_with('"');
    for (std::size_t pos = 0; plain && pos < utf8.size();) {
        // Printable ASCII, most cells, needs no decoding.
        if (const char c = utf8[pos]; c >= 0x20 && c < 0x7F) {
            ++pos;
            continue;
        }
        const auto cp = platform::decodeUtf8(utf8, pos);
        // Invalid UTF-8 ends the loop as a control character does, and the whole cell becomes a
        // literal. In a cell of a, tab, b the first letter passes the quick test, the tab is
        // decoded and found to be a control character, and "a\tb" is written with its quotes.
        plain = cp && !isControlCharacter(*cp);
    }
    if (plain)
        out.append(utf8);
    else
        out.append(jsonQuoted(utf8));
}

std::string textCell(std::string_view utf8) {
    std::string cell;
    appendTextCell(cell, utf8);
    return cell;
}

}  // namespace rookvale::cli
