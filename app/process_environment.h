#pragma once
// What the core reads of the process's environment, read once as the program
// starts, before any thread does: each front end's main reads it first and
// hands it on, so that nothing reads the environment while something else
// (the toolkit, Steam's library) may change it.
#include "locate/mods_location.h"
#include "steam/connection.h"

namespace rookvale::app {

struct ProcessEnvironment {
    locate::Environment locate;     // the mods folder, the Steam installations, the configuration folder
    steam::SteamEnvironment steam;  // the Steam library named, the local service's socket, the program's folder
    static ProcessEnvironment read();
};

}  // namespace rookvale::app
