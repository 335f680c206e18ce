// rookvale-workshop: the local Workshop service that plays the Steam client
// and the Workshop for the editor and rookvale-mods.
#include <charconv>
#include <cstdlib>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "platform/appdata.h"
#include "platform/text.h"
#include "steam/wire.h"
#include "workshop_service/service.h"
#include "workshop_service/store.h"

namespace {

using namespace rookvale::workshop;
using json = nlohmann::json;
namespace wire = rookvale::steam::wire;

// Turns the command line into one Options record and then either prints the store or passes the
// record to runService, whose result becomes the exit status. main reads the arguments from left
// to right, and a wrong one ends the program with status 2 before the store is opened or the
// service started. Switches such as --list only set a flag that is acted on after the loop, so
// their order does not matter. Stored texts are converted to UTF-8 on their way out, in the plain
// listing and in the JSON one.
constexpr std::string_view kUsage =
    "Usage: rookvale-workshop [--store DIR] [--socket PATH] [--account N]\n"
    "                         [--latency-ms N] [--answer-latency-ms N] [--fail OP[=CODE]]... [--io-failure OP]...\n"
    "                         [--silent OP]... [--refuse OP]... [--no-metadata ID]... [--legal-agreement]\n"
    "                         [--copy-pause-ms N] [--client-timeout-ms N] [--start-afresh]\n"
    "       rookvale-workshop [--store DIR] --list [--json]\n"
    "       rookvale-workshop --help | --version\n";

// The rest of --help; the manual page is made from the whole text.
constexpr std::string_view kHelp =
    "\n"
    "Plays the Steam client and the Steam Workshop for the Rookvale Character Editor.\n"
    "The editor and rookvale-mods find it on its socket; only the user running it\n"
    "may talk to it. It prints \"listening on PATH\" once it accepts connections;\n"
    "SIGTERM or Ctrl+C stops it after what is being written.\n"
    "\n"
    "Options:\n"
    "  --store DIR        the store: item records and files (default:\n"
    "                     $XDG_DATA_HOME/rookvale-workshop or ~/.local/share/rookvale-workshop)\n"
    "  --socket PATH      the socket (default: $XDG_RUNTIME_DIR/rookvale-workshop.sock, else\n"
    "                     rookvale-workshop-UID/rookvale-workshop.sock in the temporary folder)\n"
    "  --account N        the logged-on user's account ID (default 12345678)\n"
    "  --start-afresh     when the store's items.sqlite is gone, start an empty store and move\n"
    "                     its item folders to set-aside/ (without it such a store is refused)\n"
    "  --client-timeout-ms N  close a connection whose request line gets no more bytes, or\n"
    "                     that has no successful hello, after N milliseconds (default 30000)\n"
    "  --list             print the store and exit\n"
    "  --json             with --list: the store as one JSON object\n"
    "  --help             show this help\n"
    "  --version          show the version\n"
    "\n"
    "Fault switches:\n"
    "  --fail OP[=CODE]   complete OP's calls with result CODE (default 2, Fail)\n"
    "  --io-failure OP    complete OP's calls with the I/O-failure flag\n"
    "  --silent OP        take OP's calls and never complete them\n"
    "  --refuse OP        answer OP's calls with call handle 0\n"
    "  --latency-ms N     delay every completion by N milliseconds\n"
    "  --answer-latency-ms N  delay every answer to a request (the hello, a call's handle,\n"
    "                     the install info) by N milliseconds; a call's completion comes after it\n"
    "  --no-metadata ID   the metadata of item ID is not available\n"
    "  --legal-agreement  new items need the Workshop legal agreement accepted\n"
    "  --copy-pause-ms N  pause N milliseconds after each piece a submission copies\n"
    "  OP is one of init, query, create, submit, delete, download.\n"
    "\n"
    "Exit status: 0 stopped or listed, 1 failed (another service listens on the socket or\n"
    "uses the store, or the store has item folders and no items.sqlite),\n"
    "2 wrong usage.\n";

// Succeeds only when the whole text is a number that fits T: "250" gives 250, while "250ms", "
// 250", "+250" and "" are refused. A refused text may still have changed the value ("250ms" leaves
// 250 in it), so callers must not use it after false. Limits narrower than the type, such as no
// negative delay, are left to the caller.
template <class T>
bool parseNumber(std::string_view text, T& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && !text.empty();
}

// Fault switches are stored under the operation's name and looked up by it when a call starts, so
// a misspelt name would be kept and never match. A new operation has to be added here before a
// fault can be set for it.
bool isOperation(std::string_view op) {
    return op == wire::kOpInit || op == wire::kOpQuery || op == wire::kOpCreate || op == wire::kOpSubmit ||
           op == wire::kOpDelete || op == wire::kOpDownload;
}

// The user's data folder as the editor finds it (a relative XDG_DATA_HOME is
// ignored, as the XDG rules say).
fs::path defaultStore() {
    // main calls this before it looks at any argument, so even --help comes through here; finding
    // the default must not create a folder.
    const auto data = rookvale::platform::localAppDataFolder(/*create=*/false);
    return (data ? *data : fs::path(".local/share")) / "rookvale-workshop";
}

// The store keeps texts as the editor's client sent them: Windows-1252.
std::string utf8(const std::string& narrow) {
    // JSON output needs UTF-8, and a Windows-1252 byte above 0x7F is not that by itself: é is the
    // single byte E9 in the store and becomes C3 A9 here.
    return rookvale::platform::ansiToUtf8(rookvale::platform::AnsiText(narrow));
}

// An item with no visibility set is kept apart from 0, which means public. A number outside 0 to 2
// prints as "unknown" here, while the JSON listing gives the number itself.
const char* visibilityName(const std::optional<int>& visibility) {
    if (!visibility) return "not set";
    switch (*visibility) {
        case 0: return "public";
        case 1: return "friends only";
        case 2: return "private";
        default: return "unknown";
    }
}

// Returns 0 for an empty or absent store as well. Failures in the store or the file system leave
// as exceptions, which main turns into status 1.
int list(const fs::path& folder, bool asJson) {
    // The test is for the database, not the folder, and comes before Store is constructed. A
    // folder that holds item folders but no items.sqlite is therefore listed as no store.
    if (!fs::exists(folder / "items.sqlite")) {
        // Both keys are present even without a store, so a program reading the JSON needs no
        // special case.
        if (asJson)
            std::cout << json{{"items", json::array()}, {"overlay", json::array()}}.dump() << '\n';
        else
            std::cout << "No store in " << folder.string() << '\n';
        return 0;
    }
    const Store store(folder, true);
    const std::vector<Item> items = store.allItems();
    std::vector<std::string> overlay = store.overlayLinks();
    if (asJson) {
        // The library makes an object from a braced list when each element is a pair that starts
        // with a string; otherwise the same braces would give an array.
        json out = {{"items", json::array()}, {"overlay", json::array()}};
        for (const Item& item : items) {
            json tags = json::array(), notes = json::array();
            for (const auto& tag : item.tags) tags.push_back(utf8(tag));
            for (const auto& note : store.changeNotes(item.id)) notes.push_back(utf8(note));
            // The ID is written as a string because many JSON readers hold numbers as doubles,
            // which are exact only up to 2^53: 9007199254740993 would come back as
            // 9007199254740992. A visibility that is not set becomes null, so it can't be mistaken
            // for 0.
            out["items"].push_back({{"id", std::to_string(item.id)},
                                    {"owner", item.owner},
                                    {"app", item.app},
                                    {"title", utf8(item.title)},
                                    {"description", utf8(item.description)},
                                    {"metadata", utf8(item.metadata)},
                                    {"visibility", item.visibility ? json(*item.visibility) : json(nullptr)},
                                    {"tags", tags},
                                    {"change_notes", notes},
                                    {"content", store.contentFiles(item)},
                                    {"preview_bytes", item.previewBytes},
                                    {"ready", item.ready}});
        }
        for (const auto& link : overlay) out["overlay"].push_back(utf8(link));
        // The content value has not been through utf8(), and a file name on Linux can hold any
        // bytes. With the replace handler a bad byte becomes U+FFFD; the default handler would
        // throw and lose the whole listing. The -1 keeps the output on one line.
        std::cout << out.dump(-1, ' ', false, json::error_handler_t::replace) << '\n';
        return 0;
    }
    // There is no return here, because overlay links are still printed when there are no items.
    if (items.empty()) std::cout << "No items.\n";
    for (const Item& item : items) {
        const auto files = store.contentFiles(item);
        std::cout << item.id << "  \"" << utf8(item.title) << "\"\n"
                  << "  owner " << item.owner << ", app " << item.app << ", " << visibilityName(item.visibility) << ", "
                  << (item.ready ? "ready" : "no content yet") << '\n'
                  << "  content: " << files.size() << " files, " << item.contentBytes
                  << " bytes; preview: " << item.previewBytes << " bytes\n"
                  << "  metadata: " << utf8(item.metadata) << '\n';
        std::string tags;
        // The separator goes in front of a tag once something has been collected, so "Hats" and
        // "Armor" give "Hats, Armor" with no comma at the end.
        for (const auto& tag : item.tags) tags += (tags.empty() ? "" : ", ") + utf8(tag);
        std::cout << "  tags: " << tags << '\n';
        for (const auto& note : store.changeNotes(item.id)) std::cout << "  change note: " << utf8(note) << '\n';
    }
    for (const auto& link : overlay) std::cout << "overlay: " << utf8(link) << '\n';
    return 0;
}

// Writes to stderr, so standard output carries nothing but a listing or help. It returns the
// status so that main can report and leave in one statement.
int usageError(const std::string& why) {
    std::cerr << "rookvale-workshop: " << why << '\n' << kUsage;
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    // Defaults go in before the loop so that a switch can replace them; when --store or --socket
    // is repeated, the last one counts.
    options.store = defaultStore();
    options.account = kDefaultAccount;
    bool listStore = false, asJson = false;
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        // Takes the argument after the switch and moves i past it, so the loop does not read it as
        // a switch of its own. Whatever follows is taken, dashes included: "--store --json" names
        // a folder "--json". At the end of the arguments it returns false and leaves i alone.
        auto value = [&](std::string_view& out) {
            if (i + 1 >= args.size()) return false;
            out = args[++i];
            return true;
        };
        std::string_view v;
        // Acts as soon as it is reached: "--help --bogus" prints the help and exits 0, while
        // "--bogus --help" is a usage error.
        if (arg == "--help" || arg == "-h") {
            std::cout << kUsage << kHelp;
            return 0;
        } else if (arg == "--version") {
            std::cout << "rookvale-workshop " << ROOKVALE_VERSION << '\n';
            return 0;
        } else if (arg == "--list") {
            listStore = true;
        } else if (arg == "--json") {
            asJson = true;
        } else if (arg == "--start-afresh") {
            options.startAfresh = true;
        } else if (arg == "--client-timeout-ms") {
            // The order of the tests matters, since v is filled by the first and the number by the
            // second. Zero is refused because the server compares a connection's age with this
            // bound, and would close new clients before they could say hello.
            if (!value(v) || !parseNumber(v, options.clientTimeoutMs) || options.clientTimeoutMs <= 0)
                return usageError("--client-timeout-ms needs a number of milliseconds");
        } else if (arg == "--legal-agreement") {
            options.legalAgreement = true;
        } else if (arg == "--store") {
            if (!value(v)) return usageError("--store needs a folder");
            options.store = std::string(v);
        } else if (arg == "--socket") {
            if (!value(v)) return usageError("--socket needs a path");
            options.socket = std::string(v);
        } else if (arg == "--account") {
            if (!value(v) || !parseNumber(v, options.account) || options.account == 0)
                return usageError("--account needs a non-zero 32-bit number");
        } else if (arg == "--latency-ms") {
            // Zero is allowed for the delays and means that none is added.
            if (!value(v) || !parseNumber(v, options.latencyMs) || options.latencyMs < 0)
                return usageError("--latency-ms needs a number of milliseconds");
        } else if (arg == "--answer-latency-ms") {
            if (!value(v) || !parseNumber(v, options.answerLatencyMs) || options.answerLatencyMs < 0)
                return usageError("--answer-latency-ms needs a number of milliseconds");
        } else if (arg == "--copy-pause-ms") {
            if (!value(v) || !parseNumber(v, options.copyPauseMs) || options.copyPauseMs < 0)
                return usageError("--copy-pause-ms needs a number of milliseconds");
        } else if (arg == "--no-metadata") {
            std::uint64_t id = 0;
            if (!value(v) || !parseNumber(v, id)) return usageError("--no-metadata needs an item ID");
            options.noMetadata.insert(id);
        } else if (arg == "--fail" || arg == "--io-failure" || arg == "--silent" || arg == "--refuse") {
            if (!value(v)) return usageError(std::string(arg) + " needs an operation");
            std::string_view op = v;
            std::optional<int> code;
            // Splits at the first '=': "submit=15" gives the operation submit and code 15.
            // "submit=" fails because an empty code is no number, and a code after any switch
            // other than --fail is refused.
            if (const auto eq = v.find('='); eq != std::string_view::npos) {
                int number = 0;
                if (arg != "--fail" || !parseNumber(v.substr(eq + 1), number))
                    return usageError("bad fault: " + std::string(v));
                op = v.substr(0, eq);
                code = number;
            }
            if (!isOperation(op)) return usageError("unknown operation: " + std::string(op));
            // The entry is created on first use and found again later, so several switches for one
            // operation add up. When they do, Server::startCall tests refuse first, then silent,
            // then the I/O failure, and the result code last.
            Fault& fault = options.faults[std::string(op)];
            // A later --fail for the same operation replaces the code, so "--fail submit=15 --fail
            // submit" ends with 2.
            if (arg == "--fail") fault.failCode = code.value_or(2);
            if (arg == "--io-failure") fault.ioFailure = true;
            if (arg == "--silent") fault.silent = true;
            if (arg == "--refuse") fault.refuse = true;
        } else {
            return usageError("unknown argument: " + std::string(arg));
        }
    }
    // Checked after the loop, so that --json may come before --list.
    if (asJson && !listStore) return usageError("--json goes with --list");
    if (listStore) {
        // Without this handler a store that can't be read would end the program through
        // std::terminate instead of a message and status 1.
        try {
            return list(options.store, asJson);
        } catch (const std::exception& e) {
            std::cerr << "rookvale-workshop: " << e.what() << '\n';
            return 1;
        }
    }
    return runService(options);
}
