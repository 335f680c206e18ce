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
    const std::vector<ModRow> rows = buildModList(context);
    using platform::ansiToUtf8;
    if (json) {
        JsonWriter writer(context.out);
        writer.beginArray();
        for (const ModRow& row : rows) {
            writer.beginObject();
            writer.key("name"), writer.string(platform::displayName(row.name));
            writer.key("on_steam"), writer.string(ansiToUtf8(row.onSteam));
            writer.key("local_copy"), writer.string(ansiToUtf8(row.localCopy));
            writer.key("error"), writer.string(ansiToUtf8(row.error));
            writer.key("id"), writer.string(ansiToUtf8(row.id));
            writer.endObject();
        }
        writer.endArray();
    } else {
        auto cell = [](const std::string& narrow) { return textCell(ansiToUtf8(narrow)); };
        for (const ModRow& row : rows)
            context.out << textCell(platform::displayName(row.name)) << '\t' << cell(row.onSteam) << '\t' << cell(row.localCopy) << '\t'
                        << cell(row.error) << '\t' << cell(row.id) << '\n';
    }
    return kExitOk;
}

}  // namespace rookvale::cli
