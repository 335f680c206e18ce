#pragma once
// The Workshop listing of every launch check: the user's Workshop items
// merged into the mod list behind the scanned rows, and the rule that keeps a
// Workshop item's name (outside input) from becoming a path or a mods.txt line.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/modlist.h"
#include "platform/failure.h"
#include "steam/connection.h"
#include "workshop/steam_wait.h"

namespace rookvale {

// One of the user's Workshop items as the query returned it (UTF-8).
struct WorkshopItem {
    PublishedFileId_t id = 0;
    std::string metadata;  // the mod's folder name at its upload, or "Undefined"
    std::string title;
    std::string description;  // whole
    int visibility = -1;      // the editor's visibility entry; -1 for none of them
};

// The item of `items` with ID `id`, if any.
const WorkshopItem* findWorkshopItem(const std::vector<WorkshopItem>& items, PublishedFileId_t id);

// The item of a row marked "On Steam" as the listing `listed` gave it (its
// visibility and texts); nothing for another row.
const WorkshopItem* listedItemOfRow(const ModRow& row, const std::vector<WorkshopItem>& listed);

// The Workshop item of a row of the mod list: the row's ID and name, with
// what the listing `listed` gave for it.
WorkshopItem workshopItemOfRow(const ModRow& row, const std::vector<WorkshopItem>& listed);

// Whether `local`, a text as the settings files keep it (Windows-1252,
// each character it lacks a "?"), is `workshop` narrowed so: the Workshop's
// text (UTF-8, as real Steam keeps it) then stands behind it. A text equal to
// the Workshop's is not.
bool isNarrowedWorkshopText(std::string_view local, std::string_view workshop);
// Puts the Workshop's text of `item` in place of the title and the
// description that are its narrowing (isNarrowedWorkshopText), so that what
// the editor shows and an upload sends keeps the characters that
// steam_metadata.ini cannot hold; any other text (an edit) stays. Whether one
// was put back.
bool restoreWorkshopTexts(std::string& title, std::string& description, const WorkshopItem& item);

// Merges `items` (in the order Steam returned them) into `rows`: an item whose
// ID equals the ID cell of one of the first `scannedRows` rows marks the first
// such row "On Steam"; any other item is appended as a Workshop-only row.
void mergeWorkshopItems(std::vector<ModRow>& rows, std::size_t scannedRows, const std::vector<WorkshopItem>& items);

struct WorkshopListing {
    bool steamRunning = false;        // false: "Upload to Steam" is disabled
    std::string unavailableReason;    // why Steam cannot be used (UTF-8), when it is not running
    std::vector<WorkshopItem> items;  // what was read before a failure, if any
    // Why the query failed, was refused or stayed silent; nothing
    // when every page was read.
    std::optional<Failure> queryFailure;
    steam::SteamStatus steam;  // how the Workshop was reached, or why not
};

// How the Workshop is reached, in one line for people (UTF-8): "Steam:
// libsteam_api.so of the game Celeste (UGC 021 (SDK 1.62 or later))"; empty
// for the local Workshop service and for a library that could not be loaded.
std::string steamStatusLine(const steam::SteamStatus& status);
// The rest, for a tooltip's detail (UTF-8): which library and where from,
// the libraries passed over and why, and what Steam's library printed
// while it started.
std::string steamStatusDetail(const steam::SteamStatus& status);

// The note of a failed listing, beside "Ready".
inline constexpr std::string_view kListingFailed = "Workshop items could not be loaded";
// The note when Steam does not answer.
inline constexpr std::string_view kSteamNotAnswering = "Steam is not answering";
// What the note's reader is told besides why.
inline constexpr std::string_view kOnSteamUnknown =
    "Whether your mods are on the Steam Workshop is not known: the \"On Steam\" cells say \"No\" only for "
    "want of an answer. F5 reads the list again.";

// The note of a listing that did not hear from Steam, and its explanation:
// why (the reason Steam cannot be used, or why the query failed), what to do
// and that the "On Steam" cells are not known. Nothing when Steam
// answered in full.
struct ListingNote {
    std::string text;     // kListingFailed or kSteamNotAnswering
    std::string details;  // several lines
};
std::optional<ListingNote> listingNote(const WorkshopListing& listing);
// The window shows it behind a warning sign (UTF-8).
inline constexpr std::string_view kWarningSign = "\u26A0 ";

// Asks Steam for the user's items, showing the manager's texts through
// `frontEnd` while it waits.
WorkshopListing listWorkshopItems(steam::Connection& steam, WaitFrontEnd& frontEnd, const WaitOptions& options);

// A Workshop-only row ("Local copy" "No"): its name came from the Workshop.
bool isWorkshopOnlyRow(const ModRow& row);

// Whether a Workshop item's name may become a mod folder and a mods.txt line:
// it passes the mod name rule and is not the placeholder of a missing name.
bool isUsableWorkshopName(std::string_view name);

// The refusal of opening a Workshop-only row whose name is not usable,
// naming `deleteCommand` ("\"Delete Mod\"") as the way to
// remove it; empty for a row that may be opened.
std::string workshopRowOpenRefusal(const ModRow& row, std::string_view deleteCommand);

// Makes an opened Workshop-only row a local mod before its first save or
// import: creates its folder and, unless the folder already has a
// steam_metadata.ini, writes one holding the item's ID, title and
// description, so that saving keeps the item and the next upload updates it.
// False when the folder or file could not be made.
bool adoptWorkshopItem(const std::filesystem::path& modFolder, const WorkshopItem& item);

// A local mod that has taken the name of a Workshop-only row since it was
// published: its folder holds another Workshop item, or none (0).
struct TakenName {
    std::string name;
    PublishedFileId_t rowItem = 0;    // the row's item
    PublishedFileId_t localItem = 0;  // the local mod's, 0 when none
};
// The local mod in the folder of `item`'s name, when that folder exists and
// does not hold `item`; nothing when the name is free or the folder is the
// item's own.
std::optional<TakenName> nameTakenByLocalMod(const std::filesystem::path& modsFolder, const WorkshopItem& item);
// "The local mod Dup holds another Workshop item (X); this row is the
// Workshop item Y." (UTF-8)
std::string nameTakenText(const TakenName& taken);

// A local row ("Local copy" "Yes") whose folder was removed outside the
// editor after the list was made: opened, it would show an empty mod ready to
// replace its Workshop item.
bool localCopyGone(const std::filesystem::path& modsFolder, const ModRow& row);
// What the user is told then: the row of an item on the Workshop is
// offered as the Workshop's (`onWorkshop`), any other is read again.
std::string localCopyGoneText(const ModRow& row, bool onWorkshop);

// The Workshop item ID of a row's ID cell; 0 when it holds none.
PublishedFileId_t workshopIdOfRow(const ModRow& row);

}  // namespace rookvale
