#pragma once
// config.ini and steam_metadata.ini: their exact bytes, the Workshop item ID
// kept across saves, and the save of both files.
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/mod_settings.h"
#include "platform/failure.h"

namespace rookvale::platform {
class OpenFolder;
}

namespace rookvale {

inline constexpr std::string_view kConfigIniName = "config.ini";
inline constexpr std::string_view kSteamMetadataName = "steam_metadata.ini";

// The two addresses of the config.ini header, the same in every file.
inline constexpr std::string_view kModsPageAddress = "https://rookvale.example/mods/";
inline constexpr std::string_view kWikiAddress = "https://wiki.rookvale.example/";

// Keys of the two combo box positions in config.ini's [stats] section (the
// numeric keys live in kNumericFields).
struct PositionKey {
    std::string_view key;
    std::string_view comment;
};
inline constexpr PositionKey kWeaponKey{"weapon", "Weapon number [0-46]"};
inline constexpr PositionKey kAbilityKey{"ability", "Ability number [0-8]"};

// The whole content of steam_metadata.ini: nine lines, Windows-1252, CR LF.
// A text with line breaks is written escaped on its one line.
std::string steamMetadataBytes(std::uint64_t workshopId, const ModSettings& settings);

// The texts of steam_metadata.ini (UTF-8; written as Windows-1252).
struct SteamMetadataTexts {
    std::string title;
    std::string description;
    std::string changeNotes;
    std::string author;
    std::string descriptionOptional;
};
std::string steamMetadataBytes(std::uint64_t workshopId, const SteamMetadataTexts& texts);
// Replaces the steam_metadata.ini of `modFolder` whole with the item
// `workshopId` and `texts`: the one writer of a mod's Workshop item ID
// besides the save. A Windows error code (0: written).
[[nodiscard]] std::uint32_t writeSteamMetadata(const std::filesystem::path& modFolder, std::uint64_t workshopId,
                                               const SteamMetadataTexts& texts);
// The whole content of config.ini, Windows-1252, CR LF, conditional lines
// left out when their condition fails. No text starts a line of its own:
// line breaks become blanks in one-line texts and "#" in descriptions, and
// each line of the notes is a comment line.
std::string configIniBytes(const ModSettings& settings);

// One text of steam_metadata.ini by the reading rule, as UTF-8, "" when
// missing; a text written escaped (it holds line breaks) comes back whole,
// line breaks included.
std::string readSteamMetadataText(const std::filesystem::path& file, std::string_view section, std::string_view key);

// The one reading of the Workshop item ID, wherever it is read (the mod
// list's ID cells, opening a mod, saving it): like the standard unsigned
// conversion, leading blanks, an optional sign, then digits up to the first
// other character ("123 " and "123abc" give 123), the whole unsigned 64-bit
// range. Nothing without digits, for a number beyond 64 bits, or for a
// negative one.
std::optional<std::uint64_t> parseWorkshopId(std::string_view text);

// The text of [steamID] id of the mod folder's steam_metadata.ini by the
// reading rule (UTF-8), "0" when the file or key is missing.
std::string readWorkshopIdText(const std::filesystem::path& modFolder);
// The same for the mod `modName` of a mods folder held open (the mod list).
std::string readWorkshopIdText(platform::OpenFolder& modsFolder, std::string_view modName);

struct WorkshopIdRead {
    std::uint64_t id = 0;    // 0 without file or key, and for a value that is no ID
    bool malformed = false;  // the file holds an id that is no 64-bit decimal number
};
// Reads [steamID] id of the mod folder's steam_metadata.ini (default "0").
WorkshopIdRead readWorkshopId(const std::filesystem::path& modFolder);

// A settings file that is there but cannot be read (no permission, a folder
// or a pipe in its place). Its values load as the defaults, and a save never
// replaces it: the user's values in it would be lost.
bool settingsFileUnreadable(const std::filesystem::path& file);

struct SaveOutcome {
    WorkshopIdRead workshopId;  // the ID written back into steam_metadata.ini
    bool steamMetadataWritten = false;
    bool configWritten = false;
    std::uint32_t steamMetadataCode = 0;  // Windows error code of a file that was not written
    std::uint32_t configCode = 0;
    bool steamMetadataUnreadable = false;  // left as it was: it could not be read
    bool configUnreadable = false;
    // Why neither file was written: the mod folder was not the mod's to write.
    std::optional<Failure> refusal;

    bool ok() const { return steamMetadataWritten && configWritten; }
    // The names of the files that were not written, in writing order.
    std::vector<std::string_view> failedFiles() const;
};

// "steam_metadata.ini and config.ini": names joined for a message.
std::string joinFileNames(const std::vector<std::string_view>& names);

// "Could not write config.ini (No space left on device)." (both files joined
// by "and" when both failed), each with the system's reason; "Cannot read
// config.ini, so it was not replaced." for a file left as it was because it
// could not be read; empty when the save succeeded.
std::string saveFailureText(const SaveOutcome& outcome);
// The same as a Failure: the code of the first file that was not written (0
// for one left as it was because it could not be read) and that text;
// nothing when the save succeeded.
std::optional<Failure> saveFailure(const SaveOutcome& outcome);

// The two files as saveModFiles writes them into `modFolder`, in writing
// order: steam_metadata.ini (with the Workshop item ID that the folder's file
// holds, or `keptItemId` when not 0: an item the mod got whose ID could not
// be written then; also stored in `workshopId`), then config.ini.
struct SettingsFile {
    std::string_view name;
    std::string bytes;
};
std::array<SettingsFile, 2> settingsFiles(const std::filesystem::path& modFolder, const ModSettings& settings,
                                          WorkshopIdRead& workshopId, std::uint64_t keptItemId = 0);

// Writes steam_metadata.ini (keeping the Workshop item ID it already holds)
// and then config.ini into `modFolder`. Each file is replaced whole or not at
// all; a failure of the first does not stop the second. A file that is there
// but cannot be read is not replaced. `keptItemId`: as for settingsFiles.
[[nodiscard]] SaveOutcome saveModFiles(const std::filesystem::path& modFolder, const ModSettings& settings,
                                       std::uint64_t keptItemId = 0);

}  // namespace rookvale
