/*
 * Prints the rows of buildModList, either as one JSON array or as one tab-separated line per mod.
 * A row's own error is part of the output, so once the arguments are valid the exit code is
 * success.
 */
#include <ostream>

#include "cli/cli.h"
#include "cli/json.h"
#include "cli/rows.h"
#include "platform/text.h"

namespace rookvale::cli {

int runList(Context& context, const std::vector<std::string>& args) {
    std::vector<std::string> values;
    bool json = false;
    if (!readArguments(context, "list [--json]", args, 0, values, {{"--json", &json}})) return kExitUsage;
    const std::vector<ModRow> rows = buildModList(context, /*sayWhenSteamIsAway=*/true);
    if (json) {
        // An explicit array, because a default Json is null: with no rows the output is [] and not
        // null.
        Json list = Json::array();
        for (const ModRow& row : rows)
            list.push_back({{"name", platform::displayName(row.name)},
                            {"on_steam", row.onSteam},
                            {"local_copy", row.localCopy},
                            {"error", row.error},
                            {"id", row.id}});
        context.out << jsonText(list) << '\n';
    } else {
        // Readers of this form depend on the column order, as no header line names the columns.
        for (const ModRow& row : rows)
            context.out << textCell(platform::displayName(row.name)) << '\t' << textCell(row.onSteam) << '\t'
                        << textCell(row.localCopy) << '\t' << textCell(row.error) << '\t' << textCell(row.id) << '\n';
    }
    return kExitOk;
}

}  // namespace rookvale::cli
