#pragma once
// The mods folder that both front ends work on, chosen for the game from the
// environment read as the program started (locate/mods_location.h tells the
// order), and the choice the user makes in the window, kept for later runs.
#include <cstdint>
#include <filesystem>
#include <optional>

#include "locate/mods_location.h"
#include "platform/failure.h"

namespace rookvale::app {

// The choice, with the chosen folder made ready (the mods folder inside the
// game's prefix is created there when missing). `option` is --mods-dir.
locate::ModsFolderChoice findModsFolder(const locate::Environment& environment,
                                        const std::optional<std::filesystem::path>& option = std::nullopt);

// Keeps the candidate's folder as the user's choice, made ready first (a
// prefix's mods folder is created there); why not, when it could not be.
std::optional<Failure> keepModsFolderChoice(const locate::Environment& environment, const locate::Candidate& candidate);
// Drops the kept choice: the folder is chosen for the game again; why not,
// when it could not be.
std::optional<Failure> forgetModsFolderChoice(const locate::Environment& environment);

}  // namespace rookvale::app
