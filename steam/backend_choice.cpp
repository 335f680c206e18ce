// The Steam calls as the editor makes them, handed to the back end that
// SteamAPI_Init chose: real Steam when a libsteam_api.so is found (the path
// in ROOKVALE_STEAM_API_LIBRARY, else beside the program, else in the
// installed library folder, else in the user's games through the program's
// LibraryFinder; never the working folder), else the local Workshop service.
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <vector>

#include "steam/backend.h"
#include "steam/call_results.h"
#include "steam/library_file.h"
#include "steam/steam_api.h"
#include "steam/steamworks_backend.h"

namespace rookvale::steam {

namespace {

namespace fs = std::filesystem;

constexpr const char* kLibraryName = "libsteam_api.so";
constexpr const char* kLibraryVariable = "ROOKVALE_STEAM_API_LIBRARY";
// Libraries found in games that are loaded and started at most, one SteamAPI_Init.
constexpr int kMaxFoundTries = 4;

struct Choice {
    Backend* active = &serviceClient();
    SteamStatus status;
    std::map<std::string, std::unique_ptr<Backend>> libraries;  // loaded once, by path
    LibraryFinder* finder = nullptr;
};

Choice& choice() {
    static Choice instance;
    return instance;
}

struct Located {
    std::string path;     // the library to use; empty: none found
    std::string origin;   // where it was found
    std::string problem;  // a library was named but cannot be used
};

fs::path programFolder() {
    std::error_code ec;
    const fs::path program = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : program.parent_path();
}

// The program's own places: the variable, beside the program, the installed
// library folder. Never the working folder.
Located locateLibrary() {
    std::error_code ec;
    if (const char* named = ::getenv(kLibraryVariable); named && *named) {
        const fs::path path(named);
        if (!path.is_absolute())
            return {named, kLibraryVariable,
                    std::string(kLibraryVariable) + " must give the library's full path, not " + named + "."};
        if (!fs::is_regular_file(path, ec))
            return {named, kLibraryVariable,
                    std::string(kLibraryVariable) + " names " + named + ", which is not there."};
        return {named, kLibraryVariable, {}};
    }
    const fs::path beside = programFolder();
    if (!beside.empty() && fs::is_regular_file(beside / kLibraryName, ec))
        return {(beside / kLibraryName).string(), "beside the program", {}};
    const fs::path installed = fs::path(ROOKVALE_STEAM_LIBRARY_DIR) / kLibraryName;
    if (fs::is_regular_file(installed, ec)) return {installed.string(), "the installed library folder", {}};
    return {};
}

// Makes `backend` the one in use; the one before lets go of its calls.
void use(Choice& c, Backend& backend) {
    if (c.active == &backend) return;
    c.active->shutdown();
    c.active = &backend;
}

std::string noLibraryText(const Choice& c) {
    std::vector<std::string> places{"beside the program"};
    if (const fs::path beside = programFolder(); !beside.empty()) places.back() += " (" + beside.string() + ")";
    places.push_back("in " + std::string(ROOKVALE_STEAM_LIBRARY_DIR));
    if (c.finder) places.push_back("in " + c.finder->searchedPlaces());
    std::string where;
    for (std::size_t i = 0; i < places.size(); ++i)
        where += (i == 0 ? "" : i + 1 == places.size() ? ", or " : ", ") + places[i];
    return "No libsteam_api.so was found " + where +
           ". Install a native Linux game that uses Steam, or name a libsteam_api.so by its full path in " +
           kLibraryVariable + ".";
}

bool initServiceClient(Choice& c) {
    use(c, serviceClient());
    c.status.answers = serviceClient().init();
    if (c.status.answers)
        c.status.account = serviceClient().GetSteamID().GetAccountID();
    else
        c.status.reason = noLibraryText(c) + " The local Workshop service does not answer either.";
    return c.status.answers;
}

// Loads (once) the library at `path`, through `loadPath` when given.
Backend* loaded(Choice& c, const std::string& path, const std::string& loadPath, std::string& problem) {
    auto& library = c.libraries[path];
    if (!library) library = loadSteamworks(path, problem, loadPath);
    Backend* backend = library.get();
    if (!backend) c.libraries.erase(path);
    return backend;
}

// Starts Steam through `library`; the status says how it went.
bool start(Choice& c, Backend& library) {
    use(c, library);
    c.status.answers = library.init();
    const SteamworksFacts facts = steamworksFacts(library);
    c.status.ugcVersion = facts.ugcVersion;
    c.status.steamError = facts.steamError;
    c.status.steamOutput = facts.steamOutput;
    c.status.reason = facts.failure ? facts.failure->reason : std::string();
    if (c.status.answers) c.status.account = library.GetSteamID().GetAccountID();
    return c.status.answers;
}

// Nothing answers: the service client, left unconnected, refuses every call.
bool refuseAll(Choice& c, std::string reason) {
    use(c, serviceClient());
    serviceClient().shutdown();
    c.status.reason = std::move(reason);
    return false;
}

bool initSteamworks(Choice& c, const Located& where) {
    c.status.steamLibrary = true;
    c.status.library = where.path;
    c.status.origin = where.origin;
    std::string problem = where.problem;
    Backend* library = problem.empty() ? loaded(c, where.path, {}, problem) : nullptr;
    if (!library) return refuseAll(c, problem);
    return start(c, *library);
}

// The libraries of the user's games: the one kept from an earlier run, then
// those the search finds, newest first. One that cannot be loaded, or that
// Steam does not take for a reason of its own (an interface the running Steam
// lacks), gives way to the next; when Steam itself is not there, the next
// would fare no better.
bool initFoundLibraries(Choice& c) {
    std::vector<FoundLibrary> candidates;
    const std::optional<FoundLibrary> kept = c.finder->remembered();
    if (kept) candidates.push_back(*kept);
    bool searched = false;
    int tries = 0;
    std::optional<SteamStatus> firstFailure;
    for (std::size_t i = 0;; ++i) {
        if (i == candidates.size()) {
            if (searched) break;
            searched = true;
            for (FoundLibrary& found : c.finder->search(c.status.passedOver))
                if (!kept || found.path != kept->path) candidates.push_back(std::move(found));
            if (i == candidates.size()) break;
        }
        if (tries == kMaxFoundTries) break;
        const FoundLibrary& found = candidates[i];
        const bool wasKept = kept && i == 0;
        LibraryFile file = inspectLibraryFile(found.path);
        std::string problem = file.problem;
        const bool known = c.libraries.count(found.path) > 0;
        Backend* library = file.usable() ? loaded(c, found.path, file.loadPath(), problem) : nullptr;
        if (!library) {
            c.status.passedOver.push_back(found.path + ": " + problem);
            continue;
        }
        if (!known) file.keep();
        ++tries;
        const std::vector<std::string> passedOver = c.status.passedOver;
        c.status = SteamStatus{};
        c.status.passedOver = passedOver;
        c.status.steamLibrary = true;
        c.status.library = found.path;
        c.status.game = found.game;
        c.status.origin = "found in " + found.origin + (wasKept ? ", remembered from an earlier run" : "");
        const bool answers = start(c, *library);
        const SteamworksFacts facts = steamworksFacts(*library);
        if (answers || facts.steamNotRunning) {
            c.finder->chosen(found);
            return answers;
        }
        // A failure of this library: the next may do.
        if (!firstFailure) firstFailure = c.status;
        c.status.passedOver.push_back(found.path + ": " + c.status.reason);
    }
    if (firstFailure) {
        // None started: the best one's failure is the reason, the others passed over.
        std::vector<std::string> passedOver = c.status.passedOver;
        std::erase(passedOver, firstFailure->library + ": " + firstFailure->reason);
        c.status = *firstFailure;
        c.status.passedOver = std::move(passedOver);
        return refuseAll(c, c.status.reason);
    }
    return initServiceClient(c);
}

}  // namespace

const SteamStatus& status() { return choice().status; }

void setLibraryFinder(LibraryFinder* finder) { choice().finder = finder; }

std::string generationText(int ugcVersion) {
    struct Generation {
        int ugc;
        const char* sdk;
    };
    static constexpr Generation kGenerations[] = {
        {14, "1.48 to 1.50"}, {15, "1.51 and 1.52"}, {16, "1.53 to 1.55"},  {17, "1.56 and 1.57"},
        {18, "1.58 to 1.59"}, {20, "1.60 and 1.61"}, {21, "1.62 or later"},
    };
    const std::string text = "UGC " + threeDigits(ugcVersion);
    for (const Generation& g : kGenerations)
        if (g.ugc == ugcVersion) return text + " (SDK " + g.sdk + ")";
    return text;
}

std::chrono::milliseconds defaultSilenceBound() { return choice().active->silenceBound(); }

bool waitForActivity(std::chrono::milliseconds bound) { return choice().active->waitForActivity(bound); }
std::chrono::steady_clock::duration sinceLastHeard(SteamAPICall_t call) {
    return choice().active->sinceLastHeard(call);
}
std::chrono::steady_clock::duration sinceLastHeard() { return choice().active->sinceLastHeard(); }
std::chrono::steady_clock::duration sinceDownloadLastHeard(PublishedFileId_t item) {
    return choice().active->sinceDownloadLastHeard(item);
}
int pollDescriptor() { return choice().active->descriptor(); }

}  // namespace rookvale::steam

using rookvale::steam::choice;

bool SteamAPI_Init() {
    auto& c = choice();
    c.status = {};
    const auto where = rookvale::steam::locateLibrary();
    if (!where.path.empty()) return rookvale::steam::initSteamworks(c, where);
    if (c.finder) return rookvale::steam::initFoundLibraries(c);
    return rookvale::steam::initServiceClient(c);
}
void SteamAPI_Shutdown() { choice().active->shutdown(); }
void SteamAPI_RunCallbacks() {
    choice().active->pump();
    rookvale::steam::callResults().runCompleted();
}
void SteamAPI_RegisterCallResult(CCallbackBase* callback, SteamAPICall_t call) {
    rookvale::steam::callResults().registerCall(callback, call);
}
void SteamAPI_UnregisterCallResult(CCallbackBase* callback, SteamAPICall_t call) {
    rookvale::steam::callResults().unregisterCall(callback, call);
}
void SteamAPI_RegisterCallback(CCallbackBase* callback) { rookvale::steam::callResults().registerCallback(callback); }
void SteamAPI_UnregisterCallback(CCallbackBase* callback) {
    rookvale::steam::callResults().unregisterCallback(callback);
}

ISteamUser* SteamUser() { return choice().active; }
ISteamFriends* SteamFriends() { return choice().active; }
ISteamUGC* SteamUGC() { return choice().active; }
