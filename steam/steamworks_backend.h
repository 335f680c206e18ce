#pragma once
// Real Steam: a libsteam_api.so loaded with dlopen, its flat C interface
// called through dlsym, completions taken by manual dispatch.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/failure.h"
#include "steam/backend.h"

namespace rookvale::steam {

// Loads the library at `path` (through `loadPath` when given: the checked
// file held open) and resolves every symbol the editor calls. Nothing, with
// `problem` saying why, when it is no usable libsteam_api.so; `loaded` says
// whether the loader took it all the same (it stays loaded). `home` is where
// a Flatpak or Snap Steam would keep its data.
std::unique_ptr<Backend> loadSteamworks(const std::string& path, std::string& problem, bool& loaded,
                                        const std::string& loadPath = {},
                                        const std::optional<std::filesystem::path>& home = std::nullopt);

// Makes the program run as the game: Steam's library reads the game's app ID
// from the environment at its init. No file is written.
void runAsTheGame();

// The flat functions, besides an init and the accessors, that a library must
// export for the editor.
std::vector<std::string> requiredSteamSymbols();

// What the last init of a back end made by loadSteamworks found.
struct SteamworksFacts {
    int ugcVersion = 0;
    std::string steamError;          // Steam's own text
    std::string steamOutput;         // what Steam's library printed while it started ("[S_API] ...")
    std::optional<Failure> failure;  // why Steam cannot be used; nothing after a good init
    bool steamNotRunning = false;    // the failure: no Steam to reach (not running, or sandboxed)
};
SteamworksFacts steamworksFacts(const Backend& backend);

}  // namespace rookvale::steam
