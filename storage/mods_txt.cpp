#include "storage/mods_txt.h"

#include <functional>
#include <optional>
#include <ostream>
#include <system_error>

#include "platform/files.h"

namespace rookvale {
namespace {

constexpr const char* kListName = "mods.txt";
constexpr const char* kTempName = "mods_temp.txt";

// The lines of the old list; `missing` when there is no mods.txt,
// `unreadable` when it exists but cannot be read in full.
struct OldList {
    bool missing = false;
    bool unreadable = false;
    std::vector<std::string> lines;
};

OldList readOldList(const std::filesystem::path& file) {
    OldList list;
    std::error_code ec;
    const auto status = std::filesystem::status(file, ec);
    if (status.type() == std::filesystem::file_type::not_found) {
        list.missing = true;
        return list;
    }
    // A folder or a pipe in its place is no list: reading a pipe could block.
    const std::optional<std::string> bytes = platform::readRegularFile(file);
    if (!bytes) {
        list.unreadable = true;
        return list;
    }
    list.lines = splitModsTxtLines(*bytes);
    return list;
}

// Runs one rewrite: `edit` turns the old lines into the new ones.
ModsTxtOutcome rewrite(const std::filesystem::path& modsFolder, std::ostream& err,
                       const std::function<std::vector<std::string>(std::vector<std::string>)>& edit) {
    const auto listFile = modsFolder / kListName;
    const auto tempFile = modsFolder / kTempName;

    const OldList old = readOldList(listFile);
    if (old.missing || old.unreadable) err << kModsTxtOpenError << '\n';
    // Never replace a list that exists but could not be read: its entries
    // would be lost.
    if (old.unreadable) return ModsTxtOutcome::NotRead;

    std::string bytes;
    if (!old.missing) {
        for (const auto& line : edit(old.lines)) {
            bytes += line;
            bytes += "\r\n";
        }
    }

    if (platform::writeFileAtomically(tempFile, bytes) != platform::error::kSuccess) {
        return ModsTxtOutcome::NotWritten;
    }
    std::error_code ec;
    std::filesystem::rename(tempFile, listFile, ec);  // replaces mods.txt in one step
    if (ec) {
        std::filesystem::remove(tempFile, ec);
        return ModsTxtOutcome::NotWritten;
    }
    return old.missing ? ModsTxtOutcome::CreatedEmpty : ModsTxtOutcome::Rewritten;
}

}  // namespace

std::vector<std::string> splitModsTxtLines(std::string_view bytes) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < bytes.size()) {
        const std::size_t lf = bytes.find('\n', start);
        if (lf == std::string_view::npos) {
            lines.emplace_back(bytes.substr(start));
            break;
        }
        std::size_t end = lf;
        if (end > start && bytes[end - 1] == '\r') --end;
        lines.emplace_back(bytes.substr(start, end - start));
        start = lf + 1;
    }
    return lines;
}

ModsTxtOutcome createInModsTxt(const std::filesystem::path& modsFolder, std::string_view name,
                               std::ostream& err) {
    return rewrite(modsFolder, err, [name](std::vector<std::string> lines) {
        bool listed = false;
        for (const auto& line : lines) listed = listed || line == name;
        if (!listed) lines.emplace_back(name);
        return lines;
    });
}

ModsTxtOutcome renameInModsTxt(const std::filesystem::path& modsFolder, std::string_view oldName,
                               std::string_view newName, std::ostream& err,
                               std::vector<std::size_t>* changedLines) {
    std::vector<std::size_t> changed;
    const ModsTxtOutcome outcome = rewrite(modsFolder, err, [&](std::vector<std::string> lines) {
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (lines[i] != oldName) continue;
            lines[i] = newName;
            changed.push_back(i);
        }
        return lines;
    });
    if (changedLines) *changedLines = outcome == ModsTxtOutcome::Rewritten ? std::move(changed) : std::vector<std::size_t>{};
    return outcome;
}

ModsTxtOutcome putBackInModsTxt(const std::filesystem::path& modsFolder, const std::vector<std::size_t>& lines,
                                std::string_view oldName, std::string_view newName, std::ostream& err) {
    return rewrite(modsFolder, err, [&](std::vector<std::string> list) {
        for (const std::size_t i : lines)
            if (i < list.size() && list[i] == newName) list[i] = oldName;
        return list;
    });
}

ModsTxtOutcome deleteInModsTxt(const std::filesystem::path& modsFolder, std::string_view name,
                               std::ostream& err) {
    return rewrite(modsFolder, err, [name](std::vector<std::string> lines) {
        std::erase(lines, std::string(name));
        return lines;
    });
}

}  // namespace rookvale
