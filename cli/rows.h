#pragma once
// The mod list as the commands see it, and the lookup of a NAME argument.
#include <optional>
#include <string_view>
#include <vector>

#include "app/modlist.h"
#include "cli/cli.h"

namespace rookvale::cli {

// The mod list exactly as the launch window builds it for the mods folder of
// `context`: the scan (then, once the project has it, the Workshop listing).
std::vector<ModRow> buildModList(const Context& context);

// The first row of the mod list whose "Mod Name" cell is `name`, when that
// row can be opened. Otherwise writes the row's error text, or "No such mod",
// on context.err and gives nothing; the command then exits with kExitFailed.
std::optional<ModRow> findOpenableRow(Context& context, std::string_view name);

}  // namespace rookvale::cli
