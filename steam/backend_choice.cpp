// The Steam calls as the editor makes them, handed to the back end that
// SteamAPI_Init chose: real Steam when a libsteam_api.so is found (the path
// in ROOKVALE_STEAM_API_LIBRARY, else beside the program, else in the
// installed library folder; never the working folder), else the local
// Workshop service.
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>

#include "steam/backend.h"
#include "steam/call_results.h"
#include "steam/steam_api.h"
#include "steam/steamworks_backend.h"

namespace rookvale::steam {

namespace {

namespace fs = std::filesystem;

constexpr const char* kLibraryName = "libsteam_api.so";
constexpr const char* kLibraryVariable = "ROOKVALE_STEAM_API_LIBRARY";

struct Choice {
    Backend* active = &serviceClient();
    SteamStatus status;
    std::map<std::string, std::unique_ptr<Backend>> libraries;  // loaded once, by path
};

Choice& choice() {
    static Choice instance;
    return instance;
}

struct Located {
    std::string path;     // the library to use; empty: none found
    std::string problem;  // a library was named but cannot be used
};

Located locateLibrary() {
    std::error_code ec;
    if (const char* named = ::getenv(kLibraryVariable); named && *named) {
        const fs::path path(named);
        if (!path.is_absolute())
            return {named, std::string(kLibraryVariable) + " must give the library's full path, not " + named + "."};
        if (!fs::is_regular_file(path, ec))
            return {named, std::string(kLibraryVariable) + " names " + named + ", which is not there."};
        return {named, {}};
    }
    const fs::path program = fs::read_symlink("/proc/self/exe", ec);
    for (const fs::path& candidate : {ec ? fs::path() : program.parent_path() / kLibraryName,
                                      fs::path(ROOKVALE_STEAM_LIBRARY_DIR) / kLibraryName}) {
        if (!candidate.empty() && fs::is_regular_file(candidate, ec)) return {candidate.string(), {}};
    }
    return {};
}

// Makes `backend` the one in use; the one before lets go of its calls.
void use(Choice& c, Backend& backend) {
    if (c.active == &backend) return;
    c.active->shutdown();
    c.active = &backend;
}

bool initServiceClient(Choice& c) {
    use(c, serviceClient());
    c.status.answers = serviceClient().init();
    if (c.status.answers)
        c.status.account = serviceClient().GetSteamID().GetAccountID();
    else
        c.status.reason =
            "No libsteam_api.so was found (see ROOKVALE_STEAM_API_LIBRARY), and the local Workshop service does "
            "not answer.";
    return c.status.answers;
}

bool initSteamworks(Choice& c, const Located& where) {
    c.status.steamLibrary = true;
    c.status.library = where.path;
    std::string problem = where.problem;
    Backend* library = nullptr;
    if (problem.empty()) {
        auto& loaded = c.libraries[where.path];
        if (!loaded) loaded = loadSteamworks(where.path, problem);
        library = loaded.get();
        if (!library) c.libraries.erase(where.path);
    }
    if (!library) {
        // Nothing answers: the service client, left unconnected, refuses every call.
        use(c, serviceClient());
        serviceClient().shutdown();
        c.status.reason = problem;
        return false;
    }
    use(c, *library);
    c.status.answers = library->init();
    const SteamworksFacts facts = steamworksFacts(*library);
    c.status.ugcVersion = facts.ugcVersion;
    c.status.steamError = facts.steamError;
    c.status.reason = facts.reason;
    if (c.status.answers) c.status.account = library->GetSteamID().GetAccountID();
    return c.status.answers;
}

}  // namespace

const SteamStatus& status() { return choice().status; }

std::string generationText(int ugcVersion) {
    struct Generation {
        int ugc;
        const char* sdk;
    };
    static constexpr Generation kGenerations[] = {
        {14, "1.48 to 1.50"},   {15, "1.51 and 1.52"}, {16, "1.53 to 1.55"},  {17, "1.57"},
        {18, "1.58a and 1.59"}, {20, "1.60 and 1.61"}, {21, "1.62 or later"},
    };
    char number[16];
    std::snprintf(number, sizeof(number), "%03d", ugcVersion);
    const std::string text = std::string("UGC ") + number;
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
    if (where.path.empty()) return rookvale::steam::initServiceClient(c);
    return rookvale::steam::initSteamworks(c, where);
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
