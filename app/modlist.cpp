#include "app/modlist.h"

#include <unordered_set>

#include "platform/files.h"

namespace rookvale {
bool rowCanBeOpened(const ModRow& row) { return row.localCopy != kLoadingFailed; }

void appendScannedRows(const std::filesystem::path& modsFolder, std::vector<ModRow>& rows) {
    // Every entry is taken alike, folder or not: the listing's names are all
    // the scan needs, so no entry is looked at on any file system.
    auto entries = platform::listDirectoryNames(modsFolder);
    if (!entries) return;

    // The IDs held by the rows so far: the duplicate test looks each new ID up
    // here instead of walking the list, and the answer is the same.
    std::unordered_set<std::uint64_t> heldIds;
    heldIds.reserve(rows.size() + entries->size());
    for (const ModRow& row : rows)
        if (const auto id = readIdCell(row.id)) heldIds.insert(*id);

    rows.reserve(rows.size() + entries->size());
    platform::OpenFolder folder(modsFolder);
    for (std::string& name : *entries) {
        if (name.find('.') != std::string::npos) continue;  // ".", "..", mods.txt, my.mod
        std::string idText = readWorkshopIdText(folder, name);
        const std::optional<std::uint64_t> id = readIdCell(idText);

        if (!isValidModName(name)) {
            if (id) heldIds.insert(*id);
            rows.push_back({std::move(name), std::string(kLoadingFailed), std::string(kLoadingFailed),
                            std::string(kBadNameError), std::move(idText)});
            continue;
        }
        // An ID text that is no number is kept as read and, like 0, makes a
        // local row that is not on the Workshop; it matches no other row.
        if (!id || *id == 0) {
            rows.push_back({std::move(name), std::string(kNo), std::string(kYes), "", std::move(idText)});
            continue;
        }
        if (!heldIds.insert(*id).second) {
            rows.push_back({std::move(name), std::string(kLoadingFailed), std::string(kLoadingFailed),
                            std::string(kDuplicateIdError), ""});
            continue;
        }
        rows.push_back({std::move(name), std::string(kNo), std::string(kYes), "", std::move(idText)});
    }
}

std::vector<ModRow> scanModsFolder(const std::filesystem::path& modsFolder) {
    std::vector<ModRow> rows;
    appendScannedRows(modsFolder, rows);
    return rows;
}

}  // namespace rookvale
