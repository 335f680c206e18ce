#pragma once
// Core of the mod commands: the temporary name of a new mod and the report
// of a deletion.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/failure.h"

namespace rookvale {

// Milliseconds since 1 January 1970, 00:00 UTC, by the system clock.
std::int64_t millisecondsSinceEpoch();

// Temporary names of new mods: "temp_" and a number of milliseconds. Two
// names made in the same millisecond still differ: the number is the later of
// the clock and one past the last number given, and a number whose name is
// already taken in the mods folder is passed over.
class TemporaryModNames {
public:
    std::string next(const std::filesystem::path& modsFolder, std::int64_t nowMilliseconds);

private:
    std::int64_t last_ = 0;
};

// The next temporary name for `modsFolder`, from the clock, unique within
// this process.
std::string newTemporaryModName(const std::filesystem::path& modsFolder);

// The folder of a new mod, as "Create New Mod" makes it: a temporary name
// whose folder this call created (claimModFolder), so that no two programs
// creating mods at once are given the same one. `code` is 0 when the folder
// was created, else the Windows error code (the name is then still a fresh
// temporary name, with no folder).
struct NewModFolder {
    std::string name;
    std::uint32_t code = 0;
};
NewModFolder claimNewModFolder(const std::filesystem::path& modsFolder);

// The text of the box "Delete Status" after the local deletion: "Deleted
// mod successfully" when it went, otherwise a failure with its code
// ("Deleting mod failed (error 145)").
std::string deleteStatusText(const std::optional<Failure>& folderFailure);

}  // namespace rookvale
