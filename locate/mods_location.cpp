#include "locate/mods_location.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <tuple>

#include "platform/appdata.h"
#include "platform/files.h"

namespace rookvale::locate {
namespace fs = std::filesystem;
namespace {

constexpr const char* kConfigFolder = "rookvale-editor";
constexpr const char* kChoiceFile = "mods-folder";

std::string variable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

bool isFolder(const fs::path& path) {
    std::error_code ec;
    return fs::is_directory(path, ec);
}

bool sameFolder(const fs::path& a, const fs::path& b) {
    std::error_code ec;
    return a == b || fs::equivalent(a, b, ec);
}

// The mods folder in each of the game's prefixes, in every library of every
// Steam installation.
std::vector<Candidate> prefixCandidates(const Environment& environment, std::uint32_t appId, Diagnostics& diagnostics) {
    std::vector<Candidate> found;
    if (!environment.home && environment.steamDir.empty()) return found;
    const fs::path home = environment.home.value_or(fs::path());
    std::vector<fs::path> seen;
    for (const SteamInstall& install : findSteamInstalls(home, environment.steamDir, diagnostics)) {
        const std::vector<fs::path> libraries = steamLibraries(install, home, diagnostics);
        bool installed = false;
        for (const fs::path& library : libraries) installed = gameInstalledIn(library, appId, diagnostics) || installed;
        for (const fs::path& library : libraries) {
            const auto prefix = protonPrefixIn(library, appId, diagnostics);
            if (!prefix || std::any_of(seen.begin(), seen.end(),
                                       [&](const fs::path& known) { return sameFolder(known, prefix->prefix); }))
                continue;
            seen.push_back(prefix->prefix);
            Candidate candidate;
            candidate.folder = pathIgnoringCase(prefix->appData, {"Rookvale", "mods"});
            candidate.source = Source::ProtonPrefix;
            candidate.appData = prefix->appData;
            candidate.gameInstalled = installed;
            candidate.lastUsed = prefix->lastUsed;
            candidate.why = "Proton prefix in " + library.string() + " (" + install.kind + " Steam); the game is " +
                            (installed ? "installed" : "not installed");
            found.push_back(std::move(candidate));
        }
    }
    // Prefixes of an installed game first; among them the one started last,
    // whose pfx.lock Proton touched last, as other Proton tools choose.
    std::stable_sort(found.begin(), found.end(), [](const Candidate& a, const Candidate& b) {
        if (a.gameInstalled != b.gameInstalled) return a.gameInstalled;
        return a.lastUsed.value_or(fs::file_time_type::min()) > b.lastUsed.value_or(fs::file_time_type::min());
    });
    if (found.size() > 1 && found.front().lastUsed) found.front().why += "; started last";
    return found;
}

}  // namespace

const char* sourceWord(Source source) {
    switch (source) {
        case Source::Option: return "--mods-dir";
        case Source::Variable: return "ROOKVALE_MODS_DIR";
        case Source::SavedChoice: return "saved";
        case Source::ProtonPrefix: return "proton";
        case Source::AppData: break;
    }
    return "appdata";
}

Environment Environment::fromProcess() {
    return {platform::homeFolder(), variable("XDG_DATA_HOME"), variable("XDG_CONFIG_HOME"),
            variable("ROOKVALE_MODS_DIR"), variable("STEAM_DIR")};
}

std::vector<Candidate> gameCandidates(const Environment& environment, std::uint32_t appId, Diagnostics& diagnostics) {
    std::vector<Candidate> candidates = prefixCandidates(environment, appId, diagnostics);
    Candidate own;
    // Without a home the folder sits at the root, as it did at the root of the drive.
    own.appData = platform::xdgFolder(environment.xdgDataHome, environment.home, ".local/share").value_or(fs::path());
    own.folder = platform::modsFolderUnder(own.appData.empty() ? fs::path("/") : own.appData);
    own.source = Source::AppData;
    own.why = "the local application-data folder";
    candidates.push_back(std::move(own));
    return candidates;
}

ModsFolderChoice chooseModsFolder(const Environment& environment, std::uint32_t appId,
                                  const std::optional<fs::path>& option) {
    ModsFolderChoice choice;
    choice.candidates = gameCandidates(environment, appId, choice.diagnostics);

    const auto takeExplicit = [&choice](Source source, const fs::path& folder, const char* reason) {
        std::error_code ec;
        const auto status = fs::status(folder, ec);
        if (!fs::is_directory(status)) {
            choice.refused.push_back({source, folder, fs::exists(status) ? ENOTDIR : ec ? ec.value() : ENOENT});
            return false;
        }
        choice.chosen = Candidate{folder, source, "", {}, false, std::nullopt};
        for (const Candidate& candidate : choice.candidates)
            if (sameFolder(candidate.folder, folder)) choice.chosen.why = candidate.why;
        choice.reason = reason;
        return true;
    };
    if (option && takeExplicit(Source::Option, *option, "given with --mods-dir")) return choice;
    if (!environment.modsDir.empty() &&
        takeExplicit(Source::Variable, fs::absolute(environment.modsDir), "given by ROOKVALE_MODS_DIR"))
        return choice;
    if (const auto saved = savedChoice(environment);
        saved && takeExplicit(Source::SavedChoice, *saved, "chosen in the editor"))
        return choice;

    std::tie(choice.chosen, choice.reason) = gamesFolder(choice.candidates);
    return choice;
}

std::pair<Candidate, std::string> gamesFolder(const std::vector<Candidate>& candidates) {
    const Candidate& first = candidates.front();
    if (first.source == Source::ProtonPrefix && first.gameInstalled)
        return {first, "the game is installed in Steam and reads its mods from its Proton prefix"};
    return {candidates.back(), first.source == Source::ProtonPrefix
                                   ? "the game is not installed in Steam, so its Proton prefix is not used"
                                   : "no Proton prefix of the game was found"};
}

bool prepareChosenFolder(const Candidate& chosen) {
    std::error_code ec;
    if (chosen.source == Source::ProtonPrefix) {
        // The Windows user's profile folder must be there: a prefix that has
        // gone meanwhile is not made again.
        if (!isFolder(chosen.appData.parent_path().parent_path())) return false;
        fs::create_directories(chosen.folder, ec);
        return isFolder(chosen.folder);
    }
    if (chosen.source == Source::AppData && !chosen.appData.empty()) {
        fs::create_directories(chosen.appData, ec);
        return isFolder(chosen.appData);
    }
    return isFolder(chosen.folder);
}

std::optional<fs::path> choiceFile(const Environment& environment) {
    const auto config = platform::xdgFolder(environment.xdgConfigHome, environment.home, ".config");
    if (!config) return std::nullopt;
    return *config / kConfigFolder / kChoiceFile;
}

std::optional<fs::path> savedChoice(const Environment& environment) {
    const auto file = choiceFile(environment);
    if (!file) return std::nullopt;
    auto text = platform::readRegularFile(*file);
    if (!text) return std::nullopt;
    while (!text->empty() && (text->back() == '\n' || text->back() == '\r')) text->pop_back();
    if (!text->starts_with('/')) return std::nullopt;
    return fs::path(*text);
}

std::uint32_t saveChoice(const Environment& environment, const fs::path& folder) {
    const auto file = choiceFile(environment);
    if (!file) return platform::error::kPathNotFound;
    const std::string text = folder.string();
    if (text.find_first_of("\r\n") != std::string::npos || !folder.is_absolute())
        return platform::error::kGeneralFailure;
    std::error_code ec;
    fs::create_directories(file->parent_path(), ec);
    return platform::writeFileAtomically(*file, text + "\n");
}

std::uint32_t forgetChoice(const Environment& environment) {
    const auto file = choiceFile(environment);
    std::error_code ec;
    if (file && !fs::remove(*file, ec) && ec) return platform::windowsErrorFromErrno(ec.value());
    return platform::error::kSuccess;
}

std::string refusalText(const Refusal& refusal) {
    const std::string what =
        refusal.source == Source::SavedChoice ? "the mods folder chosen in the editor," : sourceWord(refusal.source);
    return what + " " + refusal.folder.string() + ": " + std::strerror(refusal.error);
}

}  // namespace rookvale::locate
