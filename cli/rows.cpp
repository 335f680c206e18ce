#include "cli/rows.h"

#include <algorithm>
#include <ostream>

namespace rookvale::cli {

std::vector<ModRow> buildModList(const Context& context) { return scanModsFolder(context.modsDir); }

std::optional<ModRow> findOpenableRow(Context& context, std::string_view name) {
    const std::vector<ModRow> rows = buildModList(context);
    const auto row = std::find_if(rows.begin(), rows.end(), [&](const ModRow& r) { return r.name == name; });
    if (row == rows.end()) {
        context.err << "No such mod\n";
        return std::nullopt;
    }
    if (!rowCanBeOpened(*row)) {
        context.err << (row->error.empty() ? std::string(kLoadingFailed) : row->error) << '\n';
        return std::nullopt;
    }
    return *row;
}

}  // namespace rookvale::cli
