#pragma once
// rookvale-mods: the editor's second front end. Each command is a function
// over the core library; main.cpp holds the table of commands.
#include <chrono>
#include <filesystem>
#include <iosfwd>
#include <string>
#include <utility>
#include <vector>

#include "app/workshop_listing.h"
#include "locate/mods_location.h"
#include "steam/connection.h"
#include "workshop/steam_wait.h"

namespace rookvale::cli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;  // ran, but failed or found problems
inline constexpr int kExitUsage = 2;   // wrong usage; nothing changed on disk

struct Context {
    std::filesystem::path modsDir;  // --mods-dir, else the folder the editor uses
    std::ostream& out;              // results only
    std::ostream& err;              // messages
    // The run's one connection to Steam, made as the program started.
    steam::Connection& steam;
    // What the core reads of the environment, read as the program started.
    const locate::Environment& environment;
    std::chrono::milliseconds timeout{0};   // --timeout: a Steam call silent this long has failed (0: default)
    std::vector<WorkshopItem> listedItems;  // the items of the last Workshop listing
    locate::ModsFolderChoice folderChoice;  // how modsDir was chosen, and the other candidates
};

// The bounds of a wait for the Workshop service (--timeout).
inline WaitOptions waitOptions(const Context& context) {
    WaitOptions options;
    options.silenceBound = context.timeout;
    return options;
}

// The arguments after the command name; each command reads its own options
// (--json, --replace, ...) and returns one of the exit codes above.
using CommandFunction = int (*)(Context& context, const std::vector<std::string>& args);

struct Command {
    const char* name;
    const char* usage;    // "list [--json]"
    const char* summary;  // one line for --help
    CommandFunction run;
    const char* options = "";  // what its arguments and options do, one line each, for help COMMAND
};

// cmd_list.cpp
int runList(Context&, const std::vector<std::string>&);
// cmd_files.cpp
int runShow(Context&, const std::vector<std::string>&);
int runSet(Context&, const std::vector<std::string>&);
int runSave(Context&, const std::vector<std::string>&);
int runImport(Context&, const std::vector<std::string>&);
// The keys that set takes, in the order --help lists them.
std::vector<std::string> setKeys();
// Each key of set with what it holds: its label and range, or its entries.
std::vector<std::pair<std::string, std::string>> setKeyHelp();
// cmd_mods.cpp
int runNew(Context&, const std::vector<std::string>&);
int runRename(Context&, const std::vector<std::string>&);
int runExport(Context&, const std::vector<std::string>&);
int runDelete(Context&, const std::vector<std::string>&);
int runCheck(Context&, const std::vector<std::string>&);
// cmd_workshop.cpp
int runUpload(Context&, const std::vector<std::string>&);
int runDownload(Context&, const std::vector<std::string>&);
// cmd_steam.cpp
int runSteam(Context&, const std::vector<std::string>&);
// cmd_where.cpp
int runWhere(Context&, const std::vector<std::string>&);

}  // namespace rookvale::cli
