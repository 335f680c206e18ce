/*
 * Turns what the Steam Workshop reports into rows, notes and texts for the mod list, and decides
 * how a Workshop item relates to a folder in the mods folder. `listWorkshopItems` runs the query
 * and waits for it; `mergeWorkshopItems` then marks the scanned rows whose ID matches an item and
 * appends a row for each item left over. Rows and items are tied together by Workshop ID, with 0
 * standing for no ID, while names decide which folder is looked at. The remaining functions work
 * on rows and items already fetched and send no query themselves.
 */
#include "app/workshop_listing.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "app/publishing.h"
#include "config/ini_files.h"
#include "platform/files.h"
#include "platform/text.h"
#include "storage/mod_folder.h"

namespace rookvale {

// The result points into `items`, so it is valid only while that vector lives and is not resized;
// null means the ID is not listed.
const WorkshopItem* findWorkshopItem(const std::vector<WorkshopItem>& items, PublishedFileId_t id) {
    const auto it = std::find_if(items.begin(), items.end(), [id](const WorkshopItem& item) { return item.id == id; });
    return it == items.end() ? nullptr : &*it;
}

const WorkshopItem* listedItemOfRow(const ModRow& row, const std::vector<WorkshopItem>& listed) {
    if (row.onSteam != kYes) return nullptr;
    return findWorkshopItem(listed, workshopIdOfRow(row));
}

// The row's own ID and name replace the listed ones, so a local copy under another name keeps that
// name in `metadata`. An item that is not listed leaves the title and description empty.
WorkshopItem workshopItemOfRow(const ModRow& row, const std::vector<WorkshopItem>& listed) {
    const WorkshopItem* found = listedItemOfRow(row, listed);
    WorkshopItem item = found ? *found : WorkshopItem{};
    item.id = workshopIdOfRow(row);
    item.metadata = row.name;
    return item;
}

// Narrows the Workshop text to the ANSI code page and back, and compares the result with the local
// one. Workshop "Plume ★" against local "Plume ?" is true; local "Plum ?" is false, because that
// text was edited. Equal texts lost nothing and give false.
bool isNarrowedWorkshopText(std::string_view local, std::string_view workshop) {
    return local != workshop && platform::ansiToUtf8(platform::utf8ToAnsi(workshop)) == local;
}

bool restoreWorkshopTexts(std::string& title, std::string& description, const WorkshopItem& item) {
    bool restored = false;
    // The pairs hold pointers, so the assignment below reaches the caller's strings. Each text is
    // judged alone: an edited title does not stop the description from being restored.
    for (const auto& [local, workshop] : {std::pair{&title, &item.title}, std::pair{&description, &item.description}})
        if (isNarrowedWorkshopText(*local, *workshop)) {
            *local = *workshop;
            restored = true;
        }
    return restored;
}

// Only the first `scannedRows` rows are searched, so rows appended here are never matched by a
// later item. With rows holding IDs 42 and none, items 42 and 77 mark the first row and append a
// third for 77. The search stops at the first row with the ID.
void mergeWorkshopItems(std::vector<ModRow>& rows, std::size_t scannedRows, const std::vector<WorkshopItem>& items) {
    scannedRows = std::min(scannedRows, rows.size());
    for (const WorkshopItem& item : items) {
        bool matched = false;
        for (std::size_t i = 0; i < scannedRows && !matched; ++i) {
            const auto id = readIdCell(rows[i].id);
            if (id && static_cast<PublishedFileId_t>(*id) == item.id) {
                rows[i].onSteam = kYes;
                matched = true;
            }
        }
        // The fields are filled by position. The `kNo` for the local copy is what makes
        // `isWorkshopOnlyRow` true for this row.
        if (!matched) rows.push_back({item.metadata, std::string(kYes), std::string(kNo), "", std::to_string(item.id)});
    }
}

WorkshopListing listWorkshopItems(steam::Connection& steam, WaitFrontEnd& frontEnd, const WaitOptions& options) {
    WorkshopListing listing;
    CGameManager manager(steam);
    const bool answers = steam.SteamAPI_Init();
    // Copied after the connection attempt, so that the status describes its result even when Steam
    // does not answer.
    listing.steam = steam.status();
    if (!answers) {
        listing.unavailableReason = steam.status().reason;
        return listing;
    }
    listing.steamRunning = true;
    manager.CreateQueryUserUGCRequest();
    waitForSteam(manager, frontEnd, options, /*showStatus=*/true);
    listing.items.reserve(manager.itemDetails.size());
    // `itemMetadata` is read with the index of `itemDetails`, so both must stay parallel.
    for (std::size_t i = 0; i < manager.itemDetails.size(); ++i) {
        const SteamUGCDetails_t& details = manager.itemDetails[i];
        // `strnlen` stops at the array's size, so a text that fills its array without a
        // terminating null is not read past its end.
        listing.items.push_back(
            {details.m_nPublishedFileId, manager.itemMetadata[i],
             std::string(details.m_rgchTitle, ::strnlen(details.m_rgchTitle, sizeof details.m_rgchTitle)),
             std::string(details.m_rgchDescription,
                         ::strnlen(details.m_rgchDescription, sizeof details.m_rgchDescription)),
             entryForVisibility(details.m_eVisibility)});
    }
    // A listing that failed is no word that the mods are not on Steam.
    listing.queryFailure = failureOf(manager);
    return listing;
}

std::string steamStatusLine(const steam::SteamStatus& status) {
    // Only a library that was loaded: one that could not be is the reason's.
    if (!status.steamLibrary || status.ugcVersion == 0) return {};
    const std::string generation = status.ugcVersion ? " (" + steam::generationText(status.ugcVersion) + ")" : "";
    if (!status.game.empty()) return "Steam: libsteam_api.so of the game " + status.game + generation;
    return "Steam: " + status.library + generation;
}

std::string steamStatusDetail(const steam::SteamStatus& status) {
    std::string detail;
    const auto line = [&detail](const std::string& text) {
        if (!detail.empty()) detail += '\n';
        detail += text;
    };
    if (status.steamLibrary) line("Library: " + status.library);
    if (!status.origin.empty()) line("Origin: " + status.origin);
    for (const std::string& passed : status.passedOver) line("Passed over: " + passed);
    // Steam's own lines ("[S_API] ..."), kept out of every output but this.
    std::size_t start = 0;
    // `min` turns a missing final newline into the end of the text. For "a\n\nb" the ends are 1, 2
    // and 4: "a" and "b" are reported, and the empty line is skipped.
    while (start < status.steamOutput.size()) {
        const std::size_t end = std::min(status.steamOutput.find('\n', start), status.steamOutput.size());
        if (end > start) line("Steam said: " + status.steamOutput.substr(start, end - start));
        start = end + 1;
    }
    return detail;
}

std::optional<ListingNote> listingNote(const WorkshopListing& listing) {
    if (!listing.steamRunning) {
        std::string why = listing.unavailableReason;
        if (why.empty()) why = std::string(kCannotUpload);
        return ListingNote{std::string(kSteamNotAnswering), why + "\n" + std::string(kOnSteamUnknown)};
    }
    if (listing.queryFailure)
        return ListingNote{std::string(kListingFailed),
                           listing.queryFailure->reason + "\n" + std::string(kOnSteamUnknown)};
    return std::nullopt;
}

bool isWorkshopOnlyRow(const ModRow& row) { return row.localCopy == kNo; }

bool isUsableWorkshopName(std::string_view name) { return isValidModName(name) && name != kUndefinedMetadata; }

// An empty result means that the row may be opened; a row with a local copy gets one whatever its
// name.
std::string workshopRowOpenRefusal(const ModRow& row, std::string_view deleteCommand) {
    if (!isWorkshopOnlyRow(row) || isUsableWorkshopName(row.name)) return {};
    const std::string removal = std::string(deleteCommand) + " can still remove it from Steam.";
    if (row.name == kUndefinedMetadata)
        return "Steam gave no mod name for this Workshop item, so it cannot be opened for editing. " + removal;
    return "This Workshop item has no usable mod name (only a-z, A-Z, 0-9 and _ are allowed), so it cannot be "
           "opened for editing. " +
           removal;
}

bool adoptWorkshopItem(const std::filesystem::path& modFolder, const WorkshopItem& item) {
    if (!createModFolder(modFolder)) return false;
    const std::filesystem::path file = modFolder / std::string(kSteamMetadataName);
    std::error_code ec;
    // An existing file is kept as it is, with whatever ID it holds. `symlink_status` does not
    // follow links, so a dangling link counts as existing too.
    if (std::filesystem::exists(std::filesystem::symlink_status(file, ec))) return true;
    SteamMetadataTexts texts;
    texts.title = item.title;
    texts.description = item.description;
    return writeSteamMetadata(modFolder, item.id, texts) == platform::error::kSuccess;
}

std::optional<TakenName> nameTakenByLocalMod(const std::filesystem::path& modsFolder, const WorkshopItem& item) {
    const std::filesystem::path folder = modsFolder / item.metadata;
    std::error_code ec;
    if (!std::filesystem::exists(std::filesystem::symlink_status(folder, ec))) return std::nullopt;
    const WorkshopIdRead local = readWorkshopId(folder);
    // The test for 0 is needed because a folder without an ID also reads as 0 and would otherwise
    // pass as the item's own. For item 42, a folder holding 42 is not taken, while one holding 77
    // or none is.
    if (local.id == item.id && item.id != 0) return std::nullopt;
    return TakenName{item.metadata, item.id, local.id};
}

std::string nameTakenText(const TakenName& taken) {
    const std::string local = "The local mod " + platform::displayName(taken.name);
    const std::string row = "; this row is the Workshop item " + std::to_string(taken.rowItem) + ".";
    if (taken.localItem != 0)
        return local + " holds another Workshop item (" + std::to_string(taken.localItem) + ")" + row;
    return local + " holds no Workshop item" + row;
}

bool localCopyGone(const std::filesystem::path& modsFolder, const ModRow& row) {
    if (row.localCopy != kYes) return false;
    std::error_code ec;
    // An error while checking also gives false from `is_directory`, so a folder that cannot be
    // examined counts as gone.
    return !std::filesystem::is_directory(modsFolder / row.name, ec);
}

std::string localCopyGoneText(const ModRow& row, bool onWorkshop) {
    const std::string gone = "The folder of " + platform::displayName(row.name) +
                             " is no longer in the mods folder: it was moved or deleted outside the editor.";
    if (onWorkshop) return gone + " Its Workshop item stays on Steam; its files can be downloaded again.";
    return gone + " The mod list is read again.";
}

PublishedFileId_t workshopIdOfRow(const ModRow& row) { return parseWorkshopId(row.id).value_or(0); }

}  // namespace rookvale
