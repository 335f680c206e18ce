// rookvale-mods [--mods-dir DIR] [--timeout SECONDS] COMMAND [ARGS...]
// rookvale-mods --help | --version
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/mods_folder.h"
#include "app/steam_api_search.h"
#include "cli/cli.h"

namespace {

using namespace rookvale::cli;

// Every command of the tool, in the order --help lists them.
const Command kCommands[] = {
    {"list", "list [--json]", "the mod list, as the launch window shows it", runList},
    {"new", "new", "create a mod as \"Create New Mod\" does; prints its name", runNew},
    {"show", "show NAME [--json]", "the mod's fields as the editor loads them", runShow},
    {"set", "set NAME KEY=VALUE...", "change fields as if typed into the editor, then save", runSet},
    {"save", "save NAME", "load and save the mod, as the editor's save does", runSave},
    {"import", "import NAME FILE SOURCE", "copy SOURCE into the mod as asset FILE (idle.png, die.ogg, ...)", runImport},
    {"check", "check NAME", "the upload check; one line per failing check", runCheck},
    {"rename", "rename NAME NEW", "rename the mod as the mod name box does", runRename},
    {"export", "export NAME DIR [--replace]", "copy the mod folder into DIR after the export check", runExport},
    {"delete", "delete NAME", "delete the mod as \"Delete Mod\" does, on the Workshop too", runDelete},
    {"upload", "upload NAME [--visibility hidden|friends-only|public] [--as-new]",
     "publish the mod to the Workshop as \"Upload to Steam\" does", runUpload},
    {"where", "where [--json]", "the mods folder in use, why it was chosen, and the other candidates", runWhere},
    {"download", "download NAME",
     "fetch the files of a mod that is only on the Workshop into a new mod folder, as \"Edit Mod\" does when asked to",
     runDownload},
    {"steam", "steam [--json]", "how the Workshop is reached: Steam library or local service", runSteam},
};

void printUsage(std::ostream& out) {
    out << "Usage: rookvale-mods [--mods-dir DIR] [--timeout SECONDS] COMMAND [ARGS...]\n"
           "       rookvale-mods --help | --version\n\n"
           "Works on the mods of the Rookvale Character Editor without its window.\n\n"
           "Options:\n"
           "  --mods-dir DIR  the mods folder (default: the one the editor uses: see\n"
           "                  'where'; ROOKVALE_MODS_DIR, the editor's choice, the game's\n"
           "                  Proton prefix, else $XDG_DATA_HOME/Rookvale/mods)\n"
           "  --timeout SECONDS  a Workshop call that hears nothing from Steam for this\n"
           "                  long fails (default 30 for the local service, 120 for Steam)\n"
           "  --help          show this help\n"
           "  --version       show the version\n\n"
           "Commands:\n";
    for (const Command& command : kCommands) {
        std::string usage = command.usage;
        usage.resize(std::max<std::size_t>(usage.size() + 2, 30), ' ');
        out << "  " << usage << command.summary << '\n';
    }
    out << "\nKeys of set:\n ";
    std::size_t column = 1;
    for (const std::string& key : setKeys()) {
        if (column + key.size() + 1 > 78) {
            out << "\n ";
            column = 1;
        }
        out << ' ' << key;
        column += key.size() + 1;
    }
    out << "\n\nA NAME is a row's Mod Name, or #ID for the row of that Workshop item.\n";
    out << "Each command also answers COMMAND --help.\n";
    out << "\nExit status: 0 done, 1 failed or found problems, 2 wrong usage.\n";
}

// A positive number of seconds ("30", "0.5"), as milliseconds.
std::optional<std::chrono::milliseconds> parseSeconds(const std::string& text) {
    double seconds = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), seconds);
    if (ec != std::errc() || end != text.data() + text.size() || !(seconds > 0) || seconds > 86400.0 * 365)
        return std::nullopt;
    return std::chrono::milliseconds(std::max<long long>(1, static_cast<long long>(seconds * 1000)));
}

// COMMAND --help: the command's usage line and what it does.
void printCommandUsage(std::ostream& out, const Command& command) {
    out << "Usage: rookvale-mods [--mods-dir DIR] " << command.usage << "\n\n" << command.summary << ".\n";
    if (std::string_view(command.name) == "set") {
        out << "\nKeys:";
        for (const std::string& key : setKeys()) out << ' ' << key;
        out << '\n';
    }
}

// The mods folder the commands work on (where tells which and why). An
// explicit folder that does not exist stops the command; the one below the
// application-data folder is created on a fresh install. Nothing after
// writing why there is none.
std::optional<rookvale::locate::ModsFolderChoice> modsFolderToUse(const std::optional<std::filesystem::path>& given) {
    rookvale::locate::ModsFolderChoice choice = rookvale::app::findModsFolder(given);
    for (const rookvale::locate::Refusal& refused : choice.refused) {
        std::cerr << "rookvale-mods: " << rookvale::locate::refusalText(refused) << '\n';
        if (refused.source != rookvale::locate::Source::SavedChoice) return std::nullopt;
    }
    if (choice.chosen.source == rookvale::locate::Source::AppData) {
        std::error_code ec;
        std::filesystem::create_directories(choice.chosen.folder, ec);
    }
    return choice;
}

int usageError(const std::string& message) {
    std::cerr << "rookvale-mods: " << message << "\nTry 'rookvale-mods --help'.\n";
    return kExitUsage;
}

// The exit code once standard output is flushed: output that could not be
// written (a full disk, a closed pipe) is a failure, not a result.
int finish(int code) {
    if (std::cout.flush()) return code;
    std::cerr << "rookvale-mods: cannot write the output\n";
    return kExitFailed;
}

}  // namespace

int main(int argc, char** argv) {
    // Steam's library may also be one that a game of the user's brought.
    rookvale::app::useSteamApiOfGames();
    std::vector<std::string> args(argv + 1, argv + argc);
    std::optional<std::filesystem::path> modsDir;
    std::optional<std::chrono::milliseconds> timeout;
    std::size_t next = 0;
    for (; next < args.size(); ++next) {
        const std::string_view arg = args[next];
        if (arg == "--help" || arg == "-h") {
            printUsage(std::cout);
            return finish(kExitOk);
        }
        if (arg == "--version") {
            std::cout << "rookvale-mods " << ROOKVALE_VERSION << '\n';
            return finish(kExitOk);
        }
        if (arg == "--mods-dir") {
            if (next + 1 >= args.size() || args[next + 1].empty()) return usageError("--mods-dir needs a folder");
            modsDir = args[++next];
        } else if (arg.starts_with("--mods-dir=")) {
            if (arg.size() == 11) return usageError("--mods-dir needs a folder");
            modsDir = std::string(arg.substr(11));
        } else if (arg == "--timeout" || arg.starts_with("--timeout=")) {
            std::string value;
            if (arg == "--timeout") {
                if (next + 1 >= args.size()) return usageError("--timeout needs a number of seconds");
                value = args[++next];
            } else {
                value = std::string(arg.substr(10));
            }
            timeout = parseSeconds(value);
            if (!timeout) return usageError("--timeout needs a number of seconds above 0, not '" + value + "'");
        } else if (arg.starts_with("-")) {
            return usageError("unknown option '" + std::string(arg) + "'");
        } else {
            break;
        }
    }
    if (next >= args.size()) return usageError("no command given");

    const std::string& name = args[next];
    for (const Command& command : kCommands) {
        if (name != command.name) continue;
        const std::vector<std::string> commandArgs(args.begin() + static_cast<std::ptrdiff_t>(next) + 1, args.end());
        if (std::find(commandArgs.begin(), commandArgs.end(), "--help") != commandArgs.end()) {
            printCommandUsage(std::cout, command);
            return finish(kExitOk);
        }
        auto choice = modsFolderToUse(modsDir);
        if (!choice) return finish(kExitFailed);
        Context context{choice->chosen.folder, std::cout, std::cerr};
        context.folderChoice = std::move(*choice);
        if (timeout) context.timeout = *timeout;
        return finish(command.run(context, commandArgs));
    }
    return usageError("unknown command '" + name + "'");
}
