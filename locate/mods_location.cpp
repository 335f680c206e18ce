/*
 * Picks the mods folder and, as a separate step, makes it ready on disk. chooseModsFolder gathers
 * the candidates, tries the explicit choices from strongest to weakest and otherwise asks
 * gamesFolder, which relies on the order gameCandidates gives. prepareChosenFolder later works
 * from the source, prefix and appData of the chosen Candidate, so these must stay together.
 * savedChoice, saveChoice and forgetChoice share the one path that choiceFile builds. An explicit
 * choice that is no folder is noted in refused, and the search goes on.
 */
#include "locate/mods_location.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

// An unset variable and an empty one both give empty text, so callers need to test only for empty.
std::string variable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

bool isFolder(const fs::path& path) {
    std::error_code ec;
    return fs::is_directory(path, ec);
}

// The texts are compared first because equivalent fails for folders that do not exist, and a
// candidate's mods folder may not have been made yet. For existing folders it also matches two
// paths that meet through a link; an error counts as different.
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
    // One set serves all installations, since two of them can list the same library. Its prefix is
    // then taken once, with the kind and installed state of the installation found first.
    SeenFolders seen;
    for (const SteamInstall& install : findSteamInstalls(home, environment.steamDir, diagnostics)) {
        const std::vector<fs::path> libraries = steamLibraries(install, home, diagnostics);
        bool installed = false;
        // The game can sit in one library and its prefix in another, so this is settled over all
        // libraries before any prefix is looked at. The call stands left of || so that it runs for
        // each library and its diagnostics are kept even after a hit.
        for (const fs::path& library : libraries) installed = gameInstalledIn(library, appId, diagnostics) || installed;
        for (const fs::path& library : libraries) {
            const auto prefix = protonPrefixIn(library, appId, diagnostics);
            if (!prefix || !seen.insert(prefix->prefix)) continue;
            Candidate candidate;
            // Existing parts are matched without regard to case; missing ones keep this spelling,
            // and prepareChosenFolder makes them so.
            candidate.folder = pathIgnoringCase(prefix->appData, {"Rookvale", "mods"});
            candidate.source = Source::ProtonPrefix;
            candidate.appData = prefix->appData;
            candidate.prefix = prefix->prefix;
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
        // A prefix without a time counts as the oldest, and equal ones keep the order they were
        // found in. Installed without a time, not installed but used today, and installed and used
        // yesterday sort as third, first, second.
        if (a.gameInstalled != b.gameInstalled) return a.gameInstalled;
        return a.lastUsed.value_or(fs::file_time_type::min()) > b.lastUsed.value_or(fs::file_time_type::min());
    });
    if (found.size() > 1 && found.front().lastUsed) found.front().why += "; started last";
    return found;
}

// drive_c, users, steamuser: the parts of a prefix that are never made.
constexpr std::size_t kPrefixPartsToProfile = 3;

// A folder held open while the next part below it is looked at.
class HeldFolder {
public:
    // Takes over the descriptor and closes it in the end. A negative one stands for a folder that
    // could not be opened.
    explicit HeldFolder(int fd) : fd_(fd) {}
    ~HeldFolder() {
        if (fd_ >= 0) ::close(fd_);
    }
    // A copy would close the same descriptor a second time.
    HeldFolder(const HeldFolder&) = delete;
    HeldFolder& operator=(const HeldFolder&) = delete;
    int get() const { return fd_; }
    // The new descriptor must be open already: makeFoldersBelow opens the next part relative to
    // the old one, and that argument is evaluated before the old one is closed here.
    void reset(int fd) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = fd;
    }

private:
    int fd_;
};

// Opens `part` below the open folder `parent` as a folder of this user,
// never through a link; says why not.
int openOwnFolder(int parent, const fs::path& part, const fs::path& shown, std::string& why) {
    // O_NOFOLLOW refuses a link only in the last part of a path, which is why makeFoldersBelow
    // passes one part at a time below the held folder. Together with O_DIRECTORY a link may come
    // back as ELOOP or ENOTDIR, so both get the same words.
    const int fd = ::openat(parent, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        why =
            shown.string() + (errno == ELOOP || errno == ENOTDIR ? ": a link or a file, not a folder; nothing is made "
                                                                   "through it"
                                                                 : std::string(": ") + std::strerror(errno));
        return -1;
    }
    struct stat info {};
    // Asks the open descriptor and not the path, so the owner checked is that of the very folder
    // the next step works in.
    if (::fstat(fd, &info) != 0 || info.st_uid != ::geteuid()) {
        ::close(fd);
        why = shown.string() + ": belongs to another user; nothing is made in it";
        return -1;
    }
    return fd;
}

// Makes `base / relative`, checking every part from `base` down: each must
// be a folder of this user and no link. The first `mustExist` parts below
// `base` are never made.
bool makeFoldersBelow(const fs::path& base, const fs::path& relative, std::size_t mustExist, std::string& why) {
    // lexically_relative gives a path starting with ".." when the folder lies outside the prefix:
    // /q/mods seen from /p/pfx is ../../q/mods. Such a path is turned down before anything is
    // opened or made.
    if (base.empty() || relative.empty() || relative.is_absolute() || *relative.begin() == "..") {
        why = "no Proton prefix to make the mods folder in";
        return false;
    }
    HeldFolder folder(openOwnFolder(AT_FDCWD, base, base, why));
    fs::path shown = base;
    std::size_t index = 0;
    for (const fs::path& part : relative) {
        // Covers base in the first round and the part opened in the round before in later ones;
        // openOwnFolder has already filled in why.
        if (folder.get() < 0) return false;
        shown /= part;
        if (part == "." || part == "..") {
            why = shown.string() + ": not a plain folder name";
            return false;
        }
        // For drive_c/users/steamuser/AppData/Local/Rookvale/mods with mustExist 3, parts 0 to 2
        // are only opened, so a missing one fails below; from AppData on, missing parts are made.
        // EEXIST is no failure, as the open that follows judges what is there. The increment
        // stands before && so that each part is counted.
        if (index++ >= mustExist && ::mkdirat(folder.get(), part.c_str(), 0755) != 0 && errno != EEXIST) {
            why = shown.string() + ": " + std::strerror(errno);
            return false;
        }
        folder.reset(openOwnFolder(folder.get(), part, shown, why));
    }
    // The last part is opened after the loop's final test, so its outcome shows only here.
    return folder.get() >= 0;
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
    // The values go in by position. Four of them are plain strings, so they must follow the order
    // of the fields in Environment: a swap would still compile.
    return {platform::homeFolder(), variable("XDG_DATA_HOME"), variable("XDG_CONFIG_HOME"),
            variable("ROOKVALE_MODS_DIR"), variable("STEAM_DIR")};
}

std::vector<Candidate> gameCandidates(const Environment& environment, std::uint32_t appId, Diagnostics& diagnostics) {
    std::vector<Candidate> candidates = prefixCandidates(environment, appId, diagnostics);
    // Added whatever the search found, so the list is never empty and its last entry is this one.
    // gamesFolder depends on both.
    Candidate own;
    // Without a home the folder sits at the root, as it did at the root of the drive.
    own.appData = platform::xdgFolder(environment.xdgDataHome, environment.home, ".local/share").value_or(fs::path());
    // Only the folder falls back to the root. appData stays empty, which tells prepareChosenFolder
    // that there is no application-data folder to create.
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

    // True ends the search. False records the refusal and lets the next, weaker source have its
    // turn.
    const auto takeExplicit = [&choice](Source source, const fs::path& folder, const char* reason) {
        std::error_code ec;
        const auto status = fs::status(folder, ec);
        if (!fs::is_directory(status)) {
            // Something there that is no folder gives ENOTDIR; otherwise the error from the status
            // call is kept, with ENOENT when it gave none.
            choice.refused.push_back({source, folder, fs::exists(status) ? ENOTDIR : ec ? ec.value() : ENOENT});
            return false;
        }
        // Prefix and appData stay empty even if the folder matches a candidate, of which only the
        // wording is borrowed. prepareChosenFolder therefore just tests an explicit choice and
        // makes nothing in it.
        choice.chosen = Candidate{folder, source, "", {}, false, std::nullopt};
        for (const Candidate& candidate : choice.candidates)
            if (sameFolder(candidate.folder, folder)) choice.chosen.why = candidate.why;
        choice.reason = reason;
        return true;
    };
    if (option && takeExplicit(Source::Option, *option, "given with --mods-dir")) return choice;
    // An empty variable counts as not set. A relative path is resolved against the current
    // directory here.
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
    // Needs the list as gameCandidates builds it. Prefixes of an installed game are sorted to the
    // front, so if the first entry is not one of them, none is.
    const Candidate& first = candidates.front();
    if (first.source == Source::ProtonPrefix && first.gameInstalled)
        return {first, "the game is installed in Steam and reads its mods from its Proton prefix"};
    return {candidates.back(), first.source == Source::ProtonPrefix
                                   ? "the game is not installed in Steam, so its Proton prefix is not used"
                                   : "no Proton prefix of the game was found"};
}

bool prepareChosenFolder(const Candidate& chosen) {
    std::string why;
    return prepareChosenFolder(chosen, why);
}

bool prepareChosenFolder(const Candidate& chosen, std::string& why) {
    std::error_code ec;
    if (chosen.source == Source::ProtonPrefix) {
        // The Windows user's profile folder (drive_c/users/steamuser) must be
        // there: a prefix that has gone meanwhile is not made again.
        return makeFoldersBelow(chosen.prefix, chosen.folder.lexically_relative(chosen.prefix), kPrefixPartsToProfile,
                                why);
    }
    if (chosen.source == Source::AppData && !chosen.appData.empty()) {
        // The error is not read; what counts is whether the folder is there afterwards, which
        // holds for an existing one too. Only the application-data folder is made, not the mods
        // folder in it.
        fs::create_directories(chosen.appData, ec);
        return isFolder(chosen.appData);
    }
    return isFolder(chosen.folder);
}

// Without a configuration folder there is no path: savedChoice then finds no choice, saveChoice
// reports kPathNotFound and forgetChoice succeeds.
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
    // A relative path would change its meaning with the current directory, so it counts as no
    // choice. Empty text fails the same test.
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
    // An error here is not reported by itself; the caller gets the result of the write that
    // follows.
    fs::create_directories(file->parent_path(), ec);
    return platform::writeFileAtomically(*file, text + "\n");
}

std::uint32_t forgetChoice(const Environment& environment) {
    const auto file = choiceFile(environment);
    std::error_code ec;
    // remove also gives false when there was no file, but then without an error, so forgetting a
    // choice that was never saved succeeds.
    if (file && !fs::remove(*file, ec) && ec) return platform::windowsErrorFromErrno(ec.value());
    return platform::error::kSuccess;
}

std::string refusalText(const Refusal& refusal) {
    const std::string what =
        refusal.source == Source::SavedChoice ? "the mods folder chosen in the editor," : sourceWord(refusal.source);
    return what + " " + refusal.folder.string() + ": " + std::strerror(refusal.error);
}

}  // namespace rookvale::locate
