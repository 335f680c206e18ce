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
    using platform::ansiToUtf8;
    if (json) {
        Json list = Json::array();
        for (const ModRow& row : rows)
            list.push_back({{"name", platform::displayName(row.name)},
                            {"on_steam", ansiToUtf8(row.onSteam)},
                            {"local_copy", ansiToUtf8(row.localCopy)},
                            {"error", ansiToUtf8(row.error)},
                            {"id", ansiToUtf8(row.id)}});
        context.out << jsonText(list) << '\n';
    } else {
        auto cell = [](const std::string& narrow) { return textCell(ansiToUtf8(narrow)); };
        for (const ModRow& row : rows)
            context.out << textCell(platform::displayName(row.name)) << '\t' << cell(row.onSteam) << '\t'
                        << cell(row.localCopy) << '\t' << cell(row.error) << '\t' << cell(row.id) << '\n';
    }
    return kExitOk;
}

}  // namespace rookvale::cli
