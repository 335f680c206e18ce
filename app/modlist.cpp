#include "app/modlist.h"

#include <bit>

#include "platform/files.h"

namespace rookvale {

namespace {

// The IDs held by the rows so far, for the duplicate test: a table with room
// for every row from the start (open addressing), so that taking an ID
// allocates nothing. 0 is no ID a row holds: it marks a free slot.
class HeldIds {
public:
    explicit HeldIds(std::size_t rows)
        : slots_(std::bit_ceil(2 * rows + 2), 0), shift_(64 - std::countr_zero(slots_.size())) {}

    // Takes `id`; false when a row holds it already.
    bool take(std::uint64_t id) {
        if (id == 0) return true;
        const std::size_t mask = slots_.size() - 1;
        // The product's top bits spread neighbouring IDs far apart.
        for (std::size_t i = (id * 0x9E3779B97F4A7C15ull) >> shift_;; i = (i + 1) & mask) {
            if (slots_[i] == id) return false;
            if (slots_[i] == 0) {
                slots_[i] = id;
                return true;
            }
        }
    }

private:
    std::vector<std::uint64_t> slots_;
    int shift_;
};

}  // namespace

bool rowCanBeOpened(const ModRow& row) { return row.localCopy != kLoadingFailed; }

void appendScannedRows(const std::filesystem::path& modsFolder, std::vector<ModRow>& rows) {
    // Every entry is taken alike, folder or not: the listing's names are all
    // the scan needs, so no entry is looked at on any file system.
    auto entries = platform::listDirectoryNames(modsFolder);
    if (!entries) return;

    // The IDs held by the rows so far: the duplicate test looks each new ID up
    // here instead of walking the list, and the answer is the same.
    HeldIds heldIds(rows.size() + entries->size());
    for (const ModRow& row : rows)
        if (const auto id = readIdCell(row.id)) heldIds.take(*id);

    rows.reserve(rows.size() + entries->size());
    platform::OpenFolder folder(modsFolder);
    for (std::string& name : *entries) {
        if (name.find('.') != std::string::npos) continue;  // ".", "..", mods.txt, my.mod
        std::string idText = readWorkshopIdText(folder, name);
        const std::optional<std::uint64_t> id = readIdCell(idText);

        if (!isValidModName(name)) {
            if (id) heldIds.take(*id);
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
        if (!heldIds.take(*id)) {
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
