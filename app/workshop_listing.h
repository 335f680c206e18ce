#pragma once
// The Workshop listing of every launch check: the user's Workshop items
// merged into the mod list behind the scanned rows, and the rule that keeps a
// Workshop item's name (outside input) from becoming a path or a mods.txt line.
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "app/modlist.h"
#include "steam/steam_api.h"
#include "workshop/steam_wait.h"

namespace rookvale {

// One of the user's Workshop items as the query returned it.
struct WorkshopItem {
    PublishedFileId_t id = 0;
    std::string metadata;  // the mod's folder name at its upload, or "Undefined"
};

// Merges `items` (in the order Steam returned them) into `rows`: an item whose
// ID equals the ID cell of one of the first `scannedRows` rows marks the first
// such row "On Steam"; any other item is appended as a Workshop-only row.
void mergeWorkshopItems(std::vector<ModRow>& rows, std::size_t scannedRows, const std::vector<WorkshopItem>& items);

struct WorkshopListing {
    bool steamRunning = false;        // false: "Upload to Steam" is disabled for the rest of the run
    std::string unavailableReason;    // why Steam cannot be used (UTF-8), when it is not running
    std::vector<WorkshopItem> items;  // empty when the query failed
};

// Asks Steam for the user's items, showing the manager's texts through
// `frontEnd` while it waits.
WorkshopListing listWorkshopItems(WaitFrontEnd& frontEnd, const WaitOptions& options);

// A Workshop-only row ("Local copy" "No"): its name came from the Workshop.
bool isWorkshopOnlyRow(const ModRow& row);

// Whether a Workshop item's name may become a mod folder and a mods.txt line:
// it passes the mod name rule and is not the placeholder of a missing name.
bool isUsableWorkshopName(std::string_view name);

// The refusal of "Edit Mod" for a Workshop-only row whose name is not usable
// (narrow text); empty for a row that may be opened.
std::string workshopRowOpenRefusal(const ModRow& row);

// Makes an opened Workshop-only row a local mod before its first save:
// creates its folder and, unless the folder already has a
// steam_metadata.ini, writes one holding `itemId`, so that saving keeps the
// item and the next upload updates it. False when the folder or file could
// not be made.
bool adoptWorkshopItem(const std::filesystem::path& modFolder, PublishedFileId_t itemId);

// The Workshop item ID of a row's ID cell; 0 when it holds none.
PublishedFileId_t workshopIdOfRow(const ModRow& row);

}  // namespace rookvale
