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
#include "app/process_environment.h"
#include "app/steam_api_search.h"
#include "base/assets.h"
#include "cli/cli.h"

namespace {

using namespace rookvale::cli;

// Every command of the tool, in the order --help lists them.
const Command kCommands[] = {
    {"list", "list [--json]", "the mod list, as the launch window shows it", runList,
     "--json  one JSON array of the rows on standard output\n"
     "Without an answer from Steam, standard error says why and that \"On Steam\" is not known."},
    {"new", "new", "create a mod as \"Create New Mod\" does; prints its name", runNew},
    {"show", "show NAME [--json]", "the mod's fields as the editor loads them", runShow,
     "NAME    a row's Mod Name, or #ID for the row of that Workshop item\n"
     "--json  one JSON object on standard output"},
    {"set", "set NAME KEY=VALUE...", "change fields as if typed into the editor, then save", runSet,
     "NAME       a row's Mod Name, or #ID\n"
     "KEY=VALUE  applied in the order given, max HP first; a value brought into range is said"},
    {"save", "save NAME", "load and save the mod, as the editor's save does", runSave},
    {"import", "import NAME FILE SOURCE", "copy SOURCE into the mod as asset FILE (idle.png, die.ogg, ...)", runImport,
     "FILE    one of the mod's asset files (below)\n"
     "SOURCE  the PNG image or Ogg sound to copy"},
    {"check", "check NAME", "every check upload runs; one line per failing check", runCheck},
    {"rename", "rename NAME NEW", "rename the mod as the mod name box does", runRename,
     "NEW  the new name: a-z, A-Z, 0-9 and _ only"},
    {"export", "export NAME DIR [--replace]", "copy the mod folder into DIR after the export check", runExport,
     "DIR        the folder that gets DIR/NAME\n"
     "--replace  replace the files of an earlier export"},
    {"delete", "delete NAME [--local-only]",
     "delete the mod as \"Delete Mod\" does, on the Workshop too (--local-only: Steam is away, keep the item)",
     runDelete,
     "--local-only  when Steam does not answer, delete the local copy and keep the Workshop item;\n"
     "              without it nothing is deleted then"},
    {"upload", "upload NAME [--visibility hidden|friends-only|public] [--as-new]",
     "publish the mod to the Workshop as \"Upload to Steam\" does", runUpload,
     "--visibility  hidden, friends-only or public; without it an existing item keeps its own\n"
     "              and a new one is hidden\n"
     "--as-new      publish a mod whose item is gone or another account's as a new item\n"
     "After a successful upload the mod's change notes are emptied, so that they are sent\n"
     "once; standard error says \"Change notes sent; emptied for the next upload.\""},
    {"where", "where [--json]", "the mods folder in use, why it was chosen, and the other candidates", runWhere,
     "--json  one JSON object on standard output"},
    {"download", "download NAME [--as NEW]",
     "fetch the files of a mod that is only on the Workshop into a new mod folder, as \"Edit Mod\" does when asked to",
     runDownload,
     "NAME      a Workshop-only row's Mod Name, or #ID\n"
     "--as NEW  the new mod folder's name (a-z, A-Z, 0-9 and _), when another local mod\n"
     "          has the row's name; the refusal without it offers a free one (NAME_2)"},
    {"steam", "steam [--json]", "how the Workshop is reached: Steam library or local service", runSteam,
     "--json  one JSON object on standard output"},
};

// The command whose name is nearest `typed` (at most two letters changed,
// added or left out), for "did you mean".
const Command* nearestCommand(std::string_view typed) {
    // The edit distance, kept in one row instead of a whole table: after round i, row[j] is the
    // number of single-letter edits that turn the first i letters of `a` into the first j of `b`.
    // Two swapped neighbours count as two edits, so "shwo" is 2 away from "show".
    const auto distance = [](std::string_view a, std::string_view b) {
        std::vector<std::size_t> row(b.size() + 1);
        for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
        for (std::size_t i = 1; i <= a.size(); ++i) {
            // Saved before row[0] is overwritten: the inner loop needs the previous round's value
            // for j - 1, and by then the row already holds this round's.
            std::size_t diagonal = row[0];
            row[0] = i;
            for (std::size_t j = 1; j <= b.size(); ++j) {
                const std::size_t above = row[j];
                // Here row[j] is still the previous round's value and row[j - 1] already this
                // round's. The three choices are to drop a[i - 1], to add b[j - 1], or to keep or
                // change the letter, which costs nothing when the two are equal.
                row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
                diagonal = above;
            }
        }
        return row[b.size()];
    };
    const Command* nearest = nullptr;
    // With the strict comparison below, 3 lets distances 0 to 2 through, and of two equally near
    // commands the first in kCommands wins. An empty word is 3 away from "new", so it gets no
    // suggestion.
    std::size_t best = 3;
    for (const Command& command : kCommands)
        if (const std::size_t d = distance(typed, command.name); d < best) {
            best = d;
            nearest = &command;
        }
    return nearest;
}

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
        // Summaries line up after 30 characters, and a longer usage still gets two blanks before
        // its summary: the 13 characters of "list [--json]" are padded to 30, the 64 of the upload
        // usage to 66.
        usage.resize(std::max<std::size_t>(usage.size() + 2, 30), ' ');
        out << "  " << usage << command.summary << '\n';
    }
    out << "\nKeys of set:\n ";
    std::size_t column = 1;
    for (const std::string& key : setKeys()) {
        // `column` counts the characters already on the line, the first blank included, and the 1
        // added is the blank before the key. At column 70 a key of 7 letters still fits (78), one
        // of 8 starts a new line.
        if (column + key.size() + 1 > 78) {
            out << "\n ";
            column = 1;
        }
        out << ' ' << key;
        column += key.size() + 1;
    }
    out << "\n\nA NAME is a row's Mod Name, or #ID for the row of that Workshop item.\n";
    out << "Each command also answers COMMAND --help (or help COMMAND).\n";
    out << "\nExit status: 0 done, 1 failed or found problems, 2 wrong usage.\n";
}

// A positive number of seconds ("30", "0.5"), as milliseconds.
std::optional<std::chrono::milliseconds> parseSeconds(const std::string& text) {
    double seconds = 0;
    // from_chars ignores the locale, so the decimal sign is always a point, and it skips neither
    // leading blanks nor a plus sign: " 30" and "+30" are refused.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), seconds);
    // Comparing `end` refuses trailing text such as "30s". The test is written as !(seconds > 0)
    // so that NaN, for which every ordering comparison is false, is refused too. The upper bound
    // of 365 days shuts out infinity and keeps the multiplication and cast below within range.
    if (ec != std::errc() || end != text.data() + text.size() || !(seconds > 0) || seconds > 86400.0 * 365)
        return std::nullopt;
    // The cast cuts off fractions of a millisecond, so "0.0004" would become 0; the lower bound of
    // 1 keeps a positive time positive. "0.5" gives 500.
    return std::chrono::milliseconds(std::max<long long>(1, static_cast<long long>(seconds * 1000)));
}

// COMMAND --help and help COMMAND: the command's usage line, what it does,
// its arguments and options; for set every key with its label and values.
void printCommandUsage(std::ostream& out, const Command& command) {
    out << "Usage: rookvale-mods [--mods-dir DIR] " << command.usage << "\n\n" << command.summary << ".\n";
    // The test reads the first character, so `options` has to point to a string, if only an empty
    // one; a null pointer must not get here.
    if (*command.options) out << '\n' << command.options << '\n';
    if (std::string_view(command.name) == "import") {
        out << "\nFiles:\n";
        for (const rookvale::AssetDef& asset : rookvale::kAssets) out << "  " << asset.fileName << '\n';
    }
    if (std::string_view(command.name) == "set") {
        out << "\nKeys:\n";
        for (const auto& [key, what] : setKeyHelp()) {
            std::string name = "  " + key;
            name.resize(std::max<std::size_t>(name.size() + 2, 24), ' ');
            out << name << what << '\n';
        }
    }
}

// The mods folder the commands work on (where tells which and why). An
// explicit folder that does not exist stops the command; the one below the
// application-data folder is created on a fresh install. Nothing after
// writing why there is none.
std::optional<rookvale::locate::ModsFolderChoice> modsFolderToUse(const rookvale::locate::Environment& environment,
                                                                  const std::optional<std::filesystem::path>& given) {
    rookvale::locate::ModsFolderChoice choice = rookvale::app::findModsFolder(environment, given);
    // Each refusal is told in the order of the list. A refused saved choice is only a message, and
    // the command goes on with choice.chosen; a refusal from another source ends the command at
    // once, so that it does not work on a folder the user did not mean.
    for (const rookvale::locate::Refusal& refused : choice.refused) {
        std::cerr << "rookvale-mods: " << rookvale::locate::refusalText(refused) << '\n';
        if (refused.source != rookvale::locate::Source::SavedChoice) return std::nullopt;
    }
    if (choice.chosen.source == rookvale::locate::Source::AppData) {
        std::error_code ec;
        // A folder that already exists is no error for create_directories, so this may run for
        // every command. The overload with an error_code reports a failure there instead of
        // throwing.
        std::filesystem::create_directories(choice.chosen.folder, ec);
    }
    return choice;
}

// Returns without going through finish(): main calls it only while nothing has been written to
// standard output.
int usageError(const std::string& message) {
    std::cerr << "rookvale-mods: " << message << "\nTry 'rookvale-mods --help'.\n";
    return kExitUsage;
}

// The exit code once standard output is flushed: output that could not be
// written (a full disk, a closed pipe) is a failure, not a result.
int finish(int code) {
    // The stream remembers an earlier failed write, so this one test covers the whole run's output
    // and not just the last piece. A lost output replaces whatever `code` was with kExitFailed.
    if (std::cout.flush()) return code;
    std::cerr << "rookvale-mods: cannot write the output\n";
    return kExitFailed;
}

}  // namespace

// Reads the tool's own options up to the first argument without a leading dash, takes that as the
// command and hands the command everything after it. --mods-dir and --timeout therefore have to
// stand before the command name; behind it they are the command's arguments.
int main(int argc, char** argv) {
    // What the core reads of the environment, read once, first.
    const auto environment = rookvale::app::ProcessEnvironment::read();
    // The run's one connection to Steam: its library is found (it may be one
    // that a game of the user's brought), checked and loaded at the first
    // command that uses Steam, once.
    rookvale::app::SteamApiOfGames gamesLibraries(environment.locate);
    // Gets a pointer to gamesLibraries, which is why that object is declared first: locals are
    // destroyed in reverse order, so it outlives the connection.
    rookvale::steam::Connection steam(environment.steam, &gamesLibraries);
    std::vector<std::string> args(argv + 1, argv + argc);
    std::optional<std::filesystem::path> modsDir;
    std::optional<std::chrono::milliseconds> timeout;
    std::size_t next = 0;
    for (; next < args.size(); ++next) {
        const std::string_view arg = args[next];
        // Takes effect when the loop reaches it: what follows is not looked at, but a wrong option
        // before it is still an error, as in "--timeout x --help".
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
            // The next argument is taken as the folder whatever it looks like, and the increment
            // keeps the loop from reading it again as an option or the command. When the option is
            // repeated, the last one counts.
            modsDir = args[++next];
        } else if (arg.starts_with("--mods-dir=")) {
            // 11 is the length of "--mods-dir=", so equal size means an empty value. The 10 used
            // for the timeout is the length of "--timeout=".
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
            // An empty value, as from "--timeout=", needs no test of its own: parseSeconds finds
            // no number in it and gives nothing.
            timeout = parseSeconds(value);
            if (!timeout) return usageError("--timeout needs a number of seconds above 0, not '" + value + "'");
        } else if (arg.starts_with("-")) {
            return usageError("unknown option '" + std::string(arg) + "'");
        } else {
            break;
        }
    }
    // After the loop `next` is the index of the command name, or args.size() when there were only
    // options.
    if (next >= args.size()) return usageError("no command given");

    const std::string& name = args[next];
    // help COMMAND: as COMMAND --help.
    if (name == "help") {
        // "help" is not in kCommands, so it is handled before the table is searched.
        if (next + 1 >= args.size()) {
            printUsage(std::cout);
            return finish(kExitOk);
        }
        for (const Command& command : kCommands)
            if (args[next + 1] == command.name) {
                printCommandUsage(std::cout, command);
                return finish(kExitOk);
            }
        return usageError("unknown command '" + args[next + 1] + "'");
    }
    for (const Command& command : kCommands) {
        if (name != command.name) continue;
        const std::vector<std::string> commandArgs(args.begin() + static_cast<std::ptrdiff_t>(next) + 1, args.end());
        // Looked for anywhere among the arguments and before the mods folder is determined:
        // "delete NAME --help" deletes nothing, and the help appears even when no folder can be
        // used.
        if (std::find(commandArgs.begin(), commandArgs.end(), "--help") != commandArgs.end()) {
            printCommandUsage(std::cout, command);
            return finish(kExitOk);
        }
        // Left until the command is known, because this step may create the folder; a mistyped
        // command or a request for help leaves the disk as it was.
        auto choice = modsFolderToUse(environment.locate, modsDir);
        if (!choice) return finish(kExitFailed);
        Context context{choice->chosen.folder, std::cout, std::cerr, steam, environment.locate};
        // Moved only after the line above has read the folder out of `choice`; the other way
        // round, the context would be given a moved-from path.
        context.folderChoice = std::move(*choice);
        // Without --timeout the context keeps the value it was built with.
        if (timeout) context.timeout = *timeout;
        return finish(command.run(context, commandArgs));
    }
    // Both endings are wrong usage with the same exit code; the suggestion is only text, and the
    // nearest command is never run in place of the typed one.
    if (const Command* nearest = nearestCommand(name))
        return usageError("unknown command '" + name + "'; did you mean '" + nearest->name + "'?");
    return usageError("unknown command '" + name + "'");
}
