#pragma once
// Which mods folder the editor and rookvale-mods work on. The game reads its
// mods from the local application-data folder it sees: inside its Proton
// prefix when Steam runs it through Proton, so that folder is found and
// chosen when the game is installed; else the editor's own folder below
// $XDG_DATA_HOME. An explicit choice comes first: --mods-dir (rookvale-mods),
// ROOKVALE_MODS_DIR, then the folder chosen in the editor, kept in the
// user's configuration folder.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "locate/steam_library.h"

namespace rookvale::locate {

// Where a candidate comes from, strongest first.
enum class Source { Option, Variable, SavedChoice, ProtonPrefix, AppData };

// "--mods-dir", "ROOKVALE_MODS_DIR", "saved", "proton", "appdata": the
// words of rookvale-mods where --json.
const char* sourceWord(Source source);

// What the choice reads from the process's environment.
struct Environment {
    std::optional<std::filesystem::path> home;
    std::string xdgDataHome;    // XDG_DATA_HOME
    std::string xdgConfigHome;  // XDG_CONFIG_HOME
    std::string modsDir;        // ROOKVALE_MODS_DIR
    std::string steamDir;       // STEAM_DIR

    static Environment fromProcess();
    bool operator==(const Environment&) const = default;
};

struct Candidate {
    std::filesystem::path folder;  // the mods folder
    Source source = Source::AppData;
    std::string why;                // "Proton prefix in /games/SteamLibrary (Flatpak Steam); the game is installed"
    std::filesystem::path appData;  // the application-data folder it lies in; empty for an explicit choice
    bool gameInstalled = false;     // a prefix: the game is installed in that Steam
    std::optional<std::filesystem::file_time_type> lastUsed;  // a prefix: the last start of the game
    std::filesystem::path prefix;                             // a prefix: the Proton prefix it lies in
};

// An explicit choice that names no existing folder.
struct Refusal {
    Source source;
    std::filesystem::path folder;
    int error;  // errno: ENOENT, ENOTDIR, ...
};

struct ModsFolderChoice {
    Candidate chosen;
    std::string reason;                 // why `chosen` was taken: "chosen in the editor"
    std::vector<Candidate> candidates;  // the game's folders: its prefixes (installed first, last used
                                        // first), then the application-data folder
    std::vector<Refusal> refused;       // explicit choices passed over, strongest first
    Diagnostics diagnostics;            // what was skipped while looking, and why
};

// The game's folders: the mods folder in each of its Proton prefixes and the
// one below the local application-data folder.
std::vector<Candidate> gameCandidates(const Environment& environment, std::uint32_t appId, Diagnostics& diagnostics);

// The mods folder to use. `option` is rookvale-mods' --mods-dir. Explicit
// choices are used only when they are folders; nothing is created here.
ModsFolderChoice chooseModsFolder(const Environment& environment, std::uint32_t appId,
                                  const std::optional<std::filesystem::path>& option = std::nullopt);

// The folder chosen for the game when no explicit choice is made, and why:
// its Proton prefix when the game is installed in Steam, else the
// application-data folder. `candidates` as gameCandidates gives them.
std::pair<Candidate, std::string> gamesFolder(const std::vector<Candidate>& candidates);

// Makes the chosen folder ready as the Windows call does for the
// application-data folder: inside an existing prefix its Rookvale/mods
// folder is created when missing (never the prefix itself); below
// $XDG_DATA_HOME the application-data folder. Inside a prefix every part
// from the prefix down is checked first: nothing is created through a link
// or in a folder of another user. False when that failed; `why` says why.
bool prepareChosenFolder(const Candidate& chosen);
bool prepareChosenFolder(const Candidate& chosen, std::string& why);

// The folder chosen in the editor, kept in <config>/rookvale-editor/mods-folder.
std::optional<std::filesystem::path> choiceFile(const Environment& environment);
std::optional<std::filesystem::path> savedChoice(const Environment& environment);
// A Windows error code; a path with a line break cannot be kept.
std::uint32_t saveChoice(const Environment& environment, const std::filesystem::path& folder);
// Back to the automatic choice.
std::uint32_t forgetChoice(const Environment& environment);

// "--mods-dir /x: No such file or directory": the explicit choice passed over.
std::string refusalText(const Refusal& refusal);

}  // namespace rookvale::locate
