#pragma once
// The run's one way to Steam. A front end makes one Connection as the program
// starts (its main shows it) and hands it to every command that uses Steam.
// Behind it stands one back end (backend.h): real Steam through a
// libsteam_api.so (steamworks_backend.cpp), or else the client of the local
// Workshop service (service_client.cpp).
//
// The library is found, checked and loaded once, at the first SteamAPI_Init:
// the path in ROOKVALE_STEAM_API_LIBRARY, else beside the program, else in the
// installed library folder, else in the user's games through the program's
// LibraryFinder; never the working folder. At most one libsteam_api.so is
// ever loaded: once one is, it is the run's, whatever its init says. Each
// SteamAPI_Init after that checks the connection and starts Steam again
// through the same library (or reconnects to the service) when it had
// stopped or gone away.
//
// Everything runs on one thread, the caller's; nothing here starts a thread.
// Waiting without spinning: a wait loop calls waitForActivity between passes
// (it blocks on the connection for at most the bound given) and may end a
// call Steam has been silent about for too long (sinceLastHeard).
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "steam/steam_api.h"

namespace rookvale::steam {

class Backend;

// What the connection reads from the process's environment: read once, as
// the program starts, before any thread does.
struct SteamEnvironment {
    std::string namedLibrary;                   // ROOKVALE_STEAM_API_LIBRARY
    std::string socketPath;                     // the local Workshop service's socket
    std::optional<std::filesystem::path> home;  // where a Flatpak or Snap Steam keeps its data
    std::filesystem::path programFolder;        // the running program's own folder
    static SteamEnvironment fromProcess();
};

// A libsteam_api.so found in a game of the user's Steam libraries.
struct FoundLibrary {
    std::string path;          // absolute
    std::string game;          // the game folder it lies in ("Celeste")
    std::string steamLibrary;  // the Steam library that holds the game
    std::string origin;        // for people: "the game Celeste in /home/u/.local/share/Steam"
    int ugcVersion = 0;        // its SDK generation, by the accessors it exports
};

// Where the connection looks after the program's own places: the libraries of
// the games the user has installed. Given by the program (it knows where
// Steam keeps its games); without one, only the program's own places count.
// The connection asks it at most once for each of these.
class LibraryFinder {
public:
    virtual ~LibraryFinder() = default;
    // The library chosen in an earlier run and kept, when it is still there.
    virtual std::optional<FoundLibrary> remembered() = 0;
    // Every usable library in the games, newest generation first; `passedOver`
    // gets each file found but not usable, with why. Bounded in entries,
    // depth and time.
    virtual std::vector<FoundLibrary> search(std::vector<std::string>& passedOver) = 0;
    // The places searched, for the reason given when none was found
    // ("the games of the Steam library /home/u/.local/share/Steam").
    virtual std::string searchedPlaces() = 0;
    // The run took `library`: keep it for the next run.
    virtual void chosen(const FoundLibrary& library) = 0;
};

// How the Workshop is reached, as the last SteamAPI_Init found it.
struct SteamStatus {
    bool steamLibrary = false;  // real Steam through libsteam_api.so; false: the local service
    std::string library;        // the library's path; empty for the local service
    // Where the library came from: "ROOKVALE_STEAM_API_LIBRARY", "beside the
    // program", "the installed library folder", "found in the game Celeste
    // in /home/u/.local/share/Steam" (or "... , remembered from an earlier run").
    std::string origin;
    std::string game;         // the game whose library it is; empty when not from a game
    int ugcVersion = 0;       // the library's ISteamUGC interface version (17, 21, ...)
    bool answers = false;     // SteamAPI_Init succeeded
    AccountID_t account = 0;  // the logged-on account, 0 when Steam does not answer (or, with
                              // answers, while the local service's answer to the hello is to come)
    std::string steamError;   // Steam's own error text, if it gave one
    std::string steamOutput;  // what Steam's library printed while it started ("[S_API] ...")
    std::string reason;       // why Steam cannot be used; empty when it answers
    // Libraries tried or found and passed over before this one, each with why.
    std::vector<std::string> passedOver;
};

// The SDK generation a UGC interface version belongs to, for people
// ("UGC 021 (SDK 1.62 or later)").
std::string generationText(int ugcVersion);

class Connection {
public:
    // Makes no Steam call and loads nothing yet. Sets the game's app ID in
    // the environment, where Steam's library reads it at its init: made
    // before any thread starts, the connection changes the environment while
    // nothing else reads it.
    explicit Connection(SteamEnvironment environment, LibraryFinder* finder = nullptr);
    // Lets go of Steam: every call still pending completes with the
    // I/O-failure flag before the connection goes.
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // --- Steam's calls, on this connection ---------------------------------
    // Before each command that uses Steam: true when Steam (or the local
    // service) answers and the API is usable. The first call also finds,
    // checks and loads the library; later ones only check and reconnect.
    // With the local service it blocks at most a short bound (200 ms): true
    // also while the answer to its hello is still to come (the account 0
    // meanwhile); the calls started then wait for it in the caller's wait, go
    // out once it accepts and fail with its result when it refuses.
    bool SteamAPI_Init();
    // Lets go of Steam; pending calls complete with the I/O-failure flag at
    // the next SteamAPI_RunCallbacks. SteamAPI_Init may connect again later.
    void SteamAPI_Shutdown();
    // Collects what Steam has completed, without blocking, and runs the
    // handlers of the completed calls on the calling thread.
    void SteamAPI_RunCallbacks();
    // The interfaces; never null, usable before SteamAPI_Init (calls then fail).
    ISteamUser* SteamUser();
    ISteamFriends* SteamFriends();
    ISteamUGC* SteamUGC();

    // How the Workshop is reached, as the last SteamAPI_Init found it.
    const SteamStatus& status() const { return status_; }

    // --- For a wait loop that does not spin --------------------------------
    // How long a call may stay silent before a wait gives it up, unless the
    // caller sets a bound: 30 s for the local service (it keeps every call
    // alive), 2 min for real Steam (which says nothing until a call completes).
    std::chrono::milliseconds defaultSilenceBound() const;
    // Blocks until Steam sends something, the connection drops or `bound`
    // passes, whichever comes first; at once when there is something for
    // SteamAPI_RunCallbacks already. Real Steam gives nothing to block on:
    // there it sleeps for `bound` and returns true. True when
    // SteamAPI_RunCallbacks has something to read or run. Without a
    // connection it returns false at once unless completions are waiting.
    bool waitForActivity(std::chrono::milliseconds bound);
    // Time since Steam last said anything about `call` (its acceptance, a
    // keep-alive while it works, progress of a submission). The service keeps
    // talking about every call it works on, so a long silence means the call
    // will not complete. Real Steam sends no keep-alives: there a call counts
    // as heard from when it starts and whenever its submission progresses.
    // Zero for a handle that is not pending.
    std::chrono::steady_clock::duration sinceLastHeard(SteamAPICall_t call) const;
    // Time since Steam last said anything about the download of `item` that
    // DownloadItem started; zero when none is pending.
    std::chrono::steady_clock::duration sinceDownloadLastHeard(PublishedFileId_t item) const;
    // Time since the service last sent anything at all; zero without a connection.
    std::chrono::steady_clock::duration sinceLastHeard() const;
    // The connection's file descriptor for a toolkit's socket notifier
    // (readable when there is something for SteamAPI_RunCallbacks); -1
    // without a connection and with real Steam.
    int pollDescriptor() const;

private:
    void locate();
    void locateFoundLibraries();
    bool load(const std::string& path, const std::string& loadPath, std::string& problem);
    bool start();
    std::string noLibraryText() const;

    SteamEnvironment environment_;
    LibraryFinder* finder_;
    std::unique_ptr<Backend> service_;  // the local Workshop service's client
    std::unique_ptr<Backend> library_;  // the run's libsteam_api.so, once loaded
    Backend* active_;                   // the one the calls go to
    bool located_ = false;
    // Where the library came from, or why none can be used; the base of
    // every status.
    SteamStatus where_;
    std::optional<std::string> refusal_;  // a library was named or loaded but cannot be used
    std::optional<FoundLibrary> found_;   // the run's library came from the finder
    std::vector<std::string> untried_;    // the finder's libraries after it, never loaded
    bool kept_ = false;                   // the finder was told of the choice
    SteamStatus status_;
};

}  // namespace rookvale::steam
