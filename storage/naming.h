#pragma once
// Mod names: the characters a name may hold, and giving a mod another name
// (its folder and its line in mods.txt).
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace rookvale {

// Error marks of the mod name box.
inline constexpr std::string_view kMarkNameEmpty = "At least 1 symbol required";
inline constexpr std::string_view kMarkNameExists = "Such mod name already exists!";
inline constexpr std::string_view kMarkCannotSave = "Cannot save, choose another name!";
inline constexpr std::string_view kMarkBadSymbols = "Only a-z, A-Z, 0-9 and _ symbols allowed";

// The characters of a mod name: a-z, A-Z, 0-9 and _.
bool isNameCharacter(char32_t c);

// The name rule: the whole name matches ^[a-zA-Z0-9_]+$.
bool isValidModName(std::string_view name);

// The typing filter of the mod name box: letters a-z and A-Z, digits, "_" and
// backspace (U+0008) pass; every other character is dropped.
bool passesTypingFilter(char32_t typed);

// What of `text` (UTF-8) may stand in a mod name: the characters the typing
// filter lets through, backspace excepted, in their order. Text that reaches
// the box without typing (pasted, dropped) is cleaned with this.
std::string keepNamingCharacters(std::string_view text);

enum class RenameOutcome {
    Renamed,
    Empty,         // kMarkNameEmpty
    BadSymbols,    // kMarkBadSymbols
    FolderExists,  // kMarkNameExists
    NotAFolder,    // kMarkCannotSave: the name is taken by a file
    Refused,       // kMarkCannotSave: the file system refused the folder rename
};

struct RenameResult {
    RenameOutcome outcome;
    std::string_view errorMark;  // empty when renamed
    bool renamed() const { return outcome == RenameOutcome::Renamed; }
};

// Rewrites the mods.txt lines of one name to another name.
using RegistryRename = std::function<void(const std::string& oldName, const std::string& newName)>;

// Gives the mod `modName` of `modsFolder` the name `newName` (narrow text), as
// leaving the mod name box with a changed text does: the registry line is
// renamed first, then the folder, then `modName` becomes `newName`.
//
// A refused name changes nothing. When the file system refuses the folder
// rename, the registry line is renamed back, so folder, mods.txt and
// `modName` all stay on the old name (outcome Refused).
[[nodiscard]] RenameResult renameMod(const std::filesystem::path& modsFolder, std::string& modName, const std::string& newName,
                       const RegistryRename& renameInRegistry);

}  // namespace rookvale
