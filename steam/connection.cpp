// The run's connection to Steam: which back end it goes through, found once.
#include "steam/connection.h"

#include <stdlib.h>

#include <filesystem>
#include <utility>

#include "platform/appdata.h"
#include "steam/backend.h"
#include "steam/call_results.h"
#include "steam/library_file.h"
#include "steam/steamworks_backend.h"
#include "steam/wire.h"

namespace rookvale::steam {

namespace {

namespace fs = std::filesystem;

constexpr const char* kLibraryName = "libsteam_api.so";
constexpr const char* kLibraryVariable = "ROOKVALE_STEAM_API_LIBRARY";

struct Located {
    std::string path;     // the library to use; empty: none found
    std::string origin;   // where it was found
    std::string problem;  // a library was named but cannot be used
};

// The program's own places: the variable, beside the program, the installed
// library folder. Never the working folder.
Located locateOwnLibrary(const SteamEnvironment& environment) {
    std::error_code ec;
    if (const std::string& named = environment.namedLibrary; !named.empty()) {
        const fs::path path(named);
        if (!path.is_absolute())
            return {named, kLibraryVariable,
                    std::string(kLibraryVariable) + " must give the library's full path, not " + named + "."};
        if (!fs::is_regular_file(path, ec))
            return {named, kLibraryVariable,
                    std::string(kLibraryVariable) + " names " + named + ", which is not there."};
        return {named, kLibraryVariable, {}};
    }
    const fs::path& beside = environment.programFolder;
    if (!beside.empty() && fs::is_regular_file(beside / kLibraryName, ec))
        return {(beside / kLibraryName).string(), "beside the program", {}};
    const fs::path installed = fs::path(ROOKVALE_STEAM_LIBRARY_DIR) / kLibraryName;
    if (fs::is_regular_file(installed, ec)) return {installed.string(), "the installed library folder", {}};
    return {};
}

}  // namespace

SteamEnvironment SteamEnvironment::fromProcess() {
    SteamEnvironment environment;
    if (const char* named = ::getenv(kLibraryVariable)) environment.namedLibrary = named;
    environment.socketPath = wire::defaultSocketPath();
    environment.home = platform::homeFolder();
    std::error_code ec;
    const fs::path program = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) environment.programFolder = program.parent_path();
    return environment;
}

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

Connection::Connection(SteamEnvironment environment, LibraryFinder* finder)
    : environment_(std::move(environment)),
      finder_(finder),
      service_(makeServiceClient(environment_.socketPath)),
      active_(service_.get()) {
    runAsTheGame();
}

Connection::~Connection() {
    active_->shutdown();
    callResults().runCompleted();
}

std::string Connection::noLibraryText() const {
    std::vector<std::string> places{"beside the program"};
    if (!environment_.programFolder.empty()) places.back() += " (" + environment_.programFolder.string() + ")";
    places.push_back("in " + std::string(ROOKVALE_STEAM_LIBRARY_DIR));
    if (finder_) places.push_back("in " + finder_->searchedPlaces());
    std::string where;
    for (std::size_t i = 0; i < places.size(); ++i)
        where += (i == 0 ? "" : i + 1 == places.size() ? ", or " : ", ") + places[i];
    return "No libsteam_api.so was found " + where +
           ". Install a native Linux game that uses Steam, or name a libsteam_api.so by its full path in " +
           kLibraryVariable + ".";
}

// Loads the library at `path` (through `loadPath` when given: the checked
// file held open). False when it could not be loaded at all: then nothing
// of it stays loaded. Once it is loaded it is the run's library, usable or
// not.
bool Connection::load(const std::string& path, const std::string& loadPath, std::string& problem) {
    bool loaded = false;
    library_ = loadSteamworks(path, problem, loaded, loadPath, environment_.home);
    if (!library_ && loaded) refusal_ = problem;
    return library_ || loaded;
}

// The libraries of the user's games: the one kept from an earlier run, then
// those the search finds, newest first. A file that fails its checks, or
// that the loader refuses, gives way to the next; the first one loaded is
// the run's.
void Connection::locateFoundLibraries() {
    std::vector<FoundLibrary> candidates;
    const std::optional<FoundLibrary> kept = finder_->remembered();
    if (kept) candidates.push_back(*kept);
    bool searched = false;
    for (std::size_t i = 0;; ++i) {
        if (i == candidates.size()) {
            if (searched) break;
            searched = true;
            for (FoundLibrary& found : finder_->search(where_.passedOver))
                if (!kept || found.path != kept->path) candidates.push_back(std::move(found));
            if (i == candidates.size()) break;
        }
        const FoundLibrary& found = candidates[i];
        LibraryFile file = inspectLibraryFile(found.path);
        std::string problem = file.problem;
        if (!file.usable() || !load(found.path, file.loadPath(), problem)) {
            where_.passedOver.push_back(found.path + ": " + problem);
            continue;
        }
        file.keep();
        where_.steamLibrary = true;
        where_.library = found.path;
        where_.game = found.game;
        where_.origin = "found in " + found.origin + (kept && i == 0 ? ", remembered from an earlier run" : "");
        found_ = found;
        for (std::size_t j = i + 1; j < candidates.size(); ++j) untried_.push_back(candidates[j].path);
        return;
    }
    // None: the local Workshop service stands in for Steam.
    where_.reason = noLibraryText() + " The local Workshop service does not answer either.";
}

void Connection::locate() {
    located_ = true;
    const Located own = locateOwnLibrary(environment_);
    if (!own.path.empty()) {
        where_.steamLibrary = true;
        where_.library = own.path;
        where_.origin = own.origin;
        std::string problem = own.problem;
        if (problem.empty()) (void)load(own.path, {}, problem);
        // A library the program was pointed at stands for Steam: without it
        // nothing answers.
        if (!library_) refusal_ = problem;
        return;
    }
    if (finder_) {
        locateFoundLibraries();
        return;
    }
    where_.reason = noLibraryText() + " The local Workshop service does not answer either.";
}

// Starts Steam through the run's library; the status says how it went.
bool Connection::start() {
    active_ = library_.get();
    status_.answers = library_->init();
    const SteamworksFacts facts = steamworksFacts(*library_);
    status_.ugcVersion = facts.ugcVersion;
    status_.steamError = facts.steamError;
    status_.steamOutput = facts.steamOutput;
    status_.reason = facts.failure ? facts.failure->reason : std::string();
    if (status_.answers) status_.account = library_->GetSteamID().GetAccountID();
    // One library is loaded per run: another that the games hold is named as
    // the way out when this one does not suit the running Steam.
    if (!status_.answers && !facts.steamNotRunning && !untried_.empty()) {
        std::string others;
        for (const std::string& path : untried_) others += (others.empty() ? "" : ", ") + path;
        status_.reason +=
            " Your games hold other libraries, not tried since one libsteam_api.so is loaded per run: " + others +
            ". To use one, name it by its full path in " + kLibraryVariable + ".";
    }
    // A library that Steam took, or that only waits for Steam to start, is
    // kept for the next run.
    if (found_ && !kept_ && (status_.answers || facts.steamNotRunning)) {
        finder_->chosen(*found_);
        kept_ = true;
    }
    return status_.answers;
}

bool Connection::SteamAPI_Init() {
    if (!located_) locate();
    status_ = where_;
    if (library_) return start();
    active_ = service_.get();
    if (refusal_) {
        // Nothing answers: the service's client, left unconnected, refuses every call.
        service_->shutdown();
        status_.reason = *refusal_;
        return false;
    }
    status_.answers = service_->init();
    if (status_.answers) {
        status_.account = service_->GetSteamID().GetAccountID();
        status_.reason.clear();
    }
    return status_.answers;
}

void Connection::SteamAPI_Shutdown() { active_->shutdown(); }

void Connection::SteamAPI_RunCallbacks() {
    active_->pump();
    callResults().runCompleted();
}

ISteamUser* Connection::SteamUser() { return active_; }
ISteamFriends* Connection::SteamFriends() { return active_; }
ISteamUGC* Connection::SteamUGC() { return active_; }

std::chrono::milliseconds Connection::defaultSilenceBound() const { return active_->silenceBound(); }
bool Connection::waitForActivity(std::chrono::milliseconds bound) { return active_->waitForActivity(bound); }
std::chrono::steady_clock::duration Connection::sinceLastHeard(SteamAPICall_t call) const {
    return active_->sinceLastHeard(call);
}
std::chrono::steady_clock::duration Connection::sinceDownloadLastHeard(PublishedFileId_t item) const {
    return active_->sinceDownloadLastHeard(item);
}
std::chrono::steady_clock::duration Connection::sinceLastHeard() const { return active_->sinceLastHeard(); }
int Connection::pollDescriptor() const { return active_->descriptor(); }

}  // namespace rookvale::steam
