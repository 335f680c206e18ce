#pragma once
// Real Steam: a libsteam_api.so loaded with dlopen, its flat C interface
// called through dlsym, completions taken by manual dispatch.
#include <memory>
#include <string>

#include "steam/backend.h"

namespace rookvale::steam {

// Loads the library at `path` and resolves every symbol the editor calls.
// Nothing, with `problem` saying why, when it is no usable libsteam_api.so.
std::unique_ptr<Backend> loadSteamworks(const std::string& path, std::string& problem);

// What the last init of a back end made by loadSteamworks found.
struct SteamworksFacts {
    int ugcVersion = 0;
    std::string steamError;  // Steam's own text
    std::string reason;      // why Steam cannot be used; empty after a good init
};
SteamworksFacts steamworksFacts(const Backend& backend);

}  // namespace rookvale::steam
