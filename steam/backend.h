#pragma once
// What a back end behind the run's Connection (connection.h) gives: the
// interfaces, and the calls the connection hands on to the back end in use.
// Completions go to the shared registry (call_results.h), never to a
// CCallResult directly.
#include <chrono>
#include <memory>
#include <string>

#include "steam/steam_api.h"

namespace rookvale::steam {

class Backend : public ISteamUser, public ISteamFriends, public ISteamUGC {
public:
    // Connects or initialises (again); true when Steam answers.
    virtual bool init() = 0;
    // Lets go of Steam; every pending call completes with the I/O-failure
    // flag at the next SteamAPI_RunCallbacks.
    virtual void shutdown() = 0;
    // Collects what Steam has completed so far into the registry, without
    // blocking.
    virtual void pump() = 0;
    virtual bool waitForActivity(std::chrono::milliseconds bound) = 0;
    virtual std::chrono::steady_clock::duration sinceLastHeard(SteamAPICall_t call) const = 0;
    virtual std::chrono::steady_clock::duration sinceLastHeard() const = 0;
    // Since Steam last said anything about the download of `item` that
    // DownloadItem started; zero when none was started.
    virtual std::chrono::steady_clock::duration sinceDownloadLastHeard(PublishedFileId_t item) const = 0;
    virtual int descriptor() const = 0;
    virtual std::chrono::milliseconds silenceBound() const = 0;
};

// A client of the local Workshop service on the socket `socketPath`
// (service_client.cpp); it connects at its first init.
std::unique_ptr<Backend> makeServiceClient(std::string socketPath);

}  // namespace rookvale::steam
