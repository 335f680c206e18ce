#pragma once
// What the commands share: their arguments, the mod list as they see it, the
// lookup of a NAME argument and the cells of their text output.
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/modlist.h"
#include "app/use_cases.h"
#include "cli/cli.h"
#include "config/loader.h"
#include "storage/mods_txt.h"

namespace rookvale::cli {

// Splits `args` into exactly `positional` arguments and the flags of `known`
// ("--json", "--replace"), each given one found. Anything else starting with
// "--", or another number of positional arguments, is wrong usage: the
// message and `usage` go to context.err and the answer is false.
bool readArguments(Context& context, const char* usage, const std::vector<std::string>& args, std::size_t positional,
                   std::vector<std::string>& values, std::initializer_list<std::pair<std::string_view, bool*>> known);

// The mod list exactly as the launch window builds it for the mods folder of
// `context`: the scan, then the Workshop listing when Steam answers (its
// items kept in context.listedItems). A listing that failed is said on
// context.err with its reason.
// `sayWhenSteamIsAway` (list) says so too, with why and what to do.
std::vector<ModRow> buildModList(Context& context, bool sayWhenSteamIsAway = false);

// The first row of the mod list whose "Mod Name" cell is `name`, or, for a
// name "#ID", whose ID cell holds that Workshop item ID (the Workshop is asked
// only for a row the scan did not find). Otherwise writes "No such mod: NAME
// (see 'rookvale-mods list')" on
// context.err and gives nothing.
std::optional<ModRow> findRow(Context& context, std::string_view name);

// findRow, when that row can be opened. Otherwise writes the row's error
// text (or the refusal of a Workshop item without a usable name) on
// context.err and gives nothing; the command then exits with kExitFailed.
std::optional<ModRow> findOpenableRow(Context& context, std::string_view name);

// findOpenableRow for a command that writes the mod (set, save, import,
// upload). A Workshop-only row whose name another local mod has taken is
// refused with the reason and the way to download it under a free name on
// context.err; nothing is written before the command's own first write.
std::optional<ModRow> findRowToWrite(Context& context, std::string_view name);

// "To download it under a free name: rookvale-mods download '#ID' --as NAME_2"
std::string downloadAsHint(const Context& context, const WorkshopItem& item);

// The mod a row names, as the editor opens it: its folder and, for a
// Workshop-only row, the row's item.
app::EditedMod editedModOfRow(const Context& context, const ModRow& row);

// The row's item as the last Workshop listing gave it, if any.
const WorkshopItem* listedItem(const Context& context, const ModRow& row);

// kExitOk when mods.txt was updated; otherwise writes why on context.err
// ("Could not update mods.txt: No space left on device") and gives
// kExitFailed.
int reportModsTxt(Context& context, const ModsTxtResult& result);

// The settings of the mod in `modFolder`, loaded as the editor opens a mod.
// When one of its settings files is there but cannot be read, writes so on
// context.err and gives nothing: the command then exits with kExitFailed, so
// that no default value is shown, checked or saved in place of the file's.
std::optional<LoadedMod> loadMod(Context& context, const std::filesystem::path& modFolder);
// The same for a row's mod (app::loadEditedMod): a Workshop-only row starts
// with the defaults and the item's texts.
std::optional<LoadedMod> loadMod(Context& context, const app::EditedMod& mod);

// One cell or value of a text output (list, show), from UTF-8: as it is,
// unless it holds a control character (a tab or line break would split the
// row, an escape would reach the terminal) or starts with a double quote; then
// as a JSON string literal ("a\tb"), so every cell reads back exactly.
std::string textCell(std::string_view utf8);
// The same appended to `out`.
void appendTextCell(std::string& out, std::string_view utf8);

}  // namespace rookvale::cli
