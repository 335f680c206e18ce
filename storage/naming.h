#pragma once
// Mod names: the characters a name may hold, and giving a mod another name
// (its folder and its line in mods.txt).
#include <filesystem>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "storage/mods_txt.h"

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
// What the status line says when the filter dropped the characters of
// `dropped` (UTF-8, one or several): "Mod name: \"-\" is not allowed (only
// a-z, A-Z, 0-9 and _)". Each character is named once; blanks, tabs, line
// breaks and other invisible characters in words ("a blank, a line break and
// \"/\" are not allowed").
std::string droppedCharacterText(std::string_view dropped);

// What of `text` (UTF-8) may stand in a mod name: the characters the typing
// filter lets through, backspace excepted, in their order. Text that reaches
// the box without typing (pasted, dropped) is cleaned with this.
std::string keepNamingCharacters(std::string_view text);

enum class RenameOutcome {
    Renamed,
    Unchanged,     // the mod's own name: nothing to rename, no mark
    Empty,         // kMarkNameEmpty
    BadSymbols,    // kMarkBadSymbols
    FolderExists,  // kMarkNameExists
    NotAFolder,    // kMarkCannotSave: the name is taken by a file
    Refused,       // kMarkCannotSave: the file system refused the folder rename
};

struct RenameResult {
    RenameOutcome outcome;
    std::string_view errorMark;  // empty when renamed or unchanged
    bool renamed() const { return outcome == RenameOutcome::Renamed; }
    bool refused() const { return !errorMark.empty(); }
};

// The list of mod names that a rename keeps in step with the folder.
class ModRegistry {
public:
    virtual ~ModRegistry() = default;
    // Gives every line of `oldName` the name `newName`; false when the list
    // could not be brought up to date (it is then left as it was).
    virtual bool rename(const std::string& oldName, const std::string& newName) = 0;
    // Undoes the last rename: exactly the lines it changed get their old name
    // back, lines that held the new name before keep it.
    virtual void undoRename() = 0;
};

// mods.txt of a mods folder as that list; messages go to `err`.
class ModsTxtRegistry final : public ModRegistry {
public:
    ModsTxtRegistry(std::filesystem::path modsFolder, std::ostream& err);
    bool rename(const std::string& oldName, const std::string& newName) override;
    void undoRename() override;
    // What the last rename (or its undoing) did to mods.txt.
    const ModsTxtResult& result() const { return result_; }

private:
    std::filesystem::path modsFolder_;
    std::ostream& err_;
    ModsTxtResult result_;
    std::string oldName_, newName_;
    std::vector<std::size_t> changedLines_;
    bool droppedLines_ = false;
};

// Gives the mod `modName` of `modsFolder` the name `newName` (UTF-8), as
// leaving the mod name box with a changed text does: the registry line is
// renamed first, then the folder, then `modName` becomes `newName`.
//
// The mod's own name renames nothing (outcome Unchanged, no mark). A refused
// name changes nothing. The folder and its registry line change together or
// not at all: a registry that cannot be updated keeps the folder on its old
// name (outcome Refused); when the file system refuses the folder rename, the
// registry rename is undone, so folder, mods.txt and `modName` all stay on
// the old name (outcome Refused, or FolderExists / NotAFolder for an entry of
// the new name that appeared meanwhile, which is never replaced).
[[nodiscard]] RenameResult renameMod(const std::filesystem::path& modsFolder, std::string& modName,
                                     const std::string& newName, ModRegistry& registry);

// `name` when no entry of the mods folder has it, else the first of
// `name`_2, `name`_3, ... that none has: a free name for a second mod of
// that name.
std::string freeModName(const std::filesystem::path& modsFolder, const std::string& name);

}  // namespace rookvale
