#pragma once
// The mod list of the launch window: its rows, the scan of the mods folder
// that fills it, and the rules that read its cells.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/ini_files.h"  // parseWorkshopId, the one reading of the ID
#include "storage/naming.h"    // isValidModName, the name rule of the rows

namespace rookvale {

// One row of the mod list: five cells in the order of the list's columns,
// UTF-8 but for the name of a scanned folder, which holds the folder's bytes
// (shown with platform::displayName). `id` is the undisplayed ID cell: the
// Workshop item ID as decimal text, or empty.
struct ModRow {
    std::string name;       // "Mod Name"
    std::string onSteam;    // "On Steam"
    std::string localCopy;  // "Local copy"
    std::string error;      // "Error"
    std::string id;         // ID cell

    bool operator==(const ModRow&) const = default;
};

inline constexpr std::string_view kYes = "Yes";
inline constexpr std::string_view kNo = "No";
inline constexpr std::string_view kLoadingFailed = "Loading failed";
inline constexpr std::string_view kBadNameError = "Only a-z, A-Z, 0-9 and _ symbols allowed";
inline constexpr std::string_view kDuplicateIdError = "Duplicate Steam Item ID detected in metadata";

// An ID cell (or the ID text of a mod folder) read as the Workshop item ID,
// by the one reading every part of the editor uses (parseWorkshopId), so
// that the list, opening a mod and saving it always agree on a mod's ID.
// Nothing for a cell that holds no such number (an empty one, "abc", a
// negative or a too large one): it matches no Workshop item and no other row.
inline std::optional<std::uint64_t> readIdCell(std::string_view cell) { return parseWorkshopId(cell); }

// The selection rule: "Edit Mod" and "Delete Mod" may act on a row unless its
// "Local copy" cell is exactly "Loading failed".
bool rowCanBeOpened(const ModRow& row);

// The scan of the mods folder: one row per entry without a dot in its name,
// in the order the system lists them. A folder that cannot be listed gives no
// rows. The duplicate-ID test compares with every row already in `rows`
// (first row first) and every row added before.
void appendScannedRows(const std::filesystem::path& modsFolder, std::vector<ModRow>& rows);

// The scan on an empty list.
std::vector<ModRow> scanModsFolder(const std::filesystem::path& modsFolder);

}  // namespace rookvale
