/*
 * Prints the mod rows that buildModList gathers, either as one JSON array on a single line or as
 * tab-separated text with one line per row.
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
        // Started as an array so that a run without rows prints [] and not null.
        Json list = Json::array();
        for (const ModRow& row : rows)
            list.push_back({{"name", platform::displayName(row.name)},
                            {"on_steam", row.onSteam},
                            {"local_copy", row.localCopy},
                            {"error", row.error},
                            {"id", row.id}});
        context.out << jsonText(list) << '\n';
    } else {
        // The rows gathered into pieces of text, each written at once.
        constexpr std::size_t kPiece = 64 * 1024;
        std::string text;
        // The size is tested only after a whole row, so a piece can run past kPiece by part of
        // that row. The extra 1024 bytes leave room for it; a longer row just makes the string
        // grow.
        text.reserve(kPiece + 1024);
        for (const ModRow& row : rows) {
            appendTextCell(text, platform::displayName(row.name));
            for (const std::string* cell : {&row.onSteam, &row.localCopy, &row.error, &row.id})
                appendTextCell(text.append(1, '\t'), *cell);
            text.append(1, '\n');
            if (text.size() < kPiece) continue;
            context.out.write(text.data(), static_cast<std::streamsize>(text.size()));
            text.clear();
        }
        // The rows since the last full piece, less than kPiece bytes; possibly none.
        context.out.write(text.data(), static_cast<std::streamsize>(text.size()));
    }
    return kExitOk;
}

}  // namespace rookvale::cli
