#include "storage/naming.h"

#include <system_error>

#include "storage/mods_txt.h"

namespace rookvale {

namespace fs = std::filesystem;

bool isNameCharacter(char32_t c) {
    return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || (c >= U'0' && c <= U'9') || c == U'_';
}

bool isValidModName(std::string_view name) {
    if (name.empty()) return false;
    for (const char c : name)
        if (!isNameCharacter(static_cast<unsigned char>(c))) return false;
    return true;
}

std::string droppedCharacterText(std::string_view dropped) {
    const std::string shown = dropped == " " ? std::string("a blank") : "\"" + std::string(dropped) + "\"";
    return "Mod name: " + shown + " is not allowed (only a-z, A-Z, 0-9 and _)";
}

bool passesTypingFilter(char32_t typed) { return isNameCharacter(typed) || typed == U'\b'; }

std::string keepNamingCharacters(std::string_view text) {
    // Every naming character is ASCII, so a byte of a longer UTF-8 sequence
    // never passes.
    std::string kept;
    for (const char c : text)
        if (isNameCharacter(static_cast<unsigned char>(c))) kept.push_back(c);
    return kept;
}

ModsTxtRegistry::ModsTxtRegistry(fs::path modsFolder, std::ostream& err)
    : modsFolder_(std::move(modsFolder)), err_(err) {}

void ModsTxtRegistry::rename(const std::string& oldName, const std::string& newName) {
    oldName_ = oldName;
    newName_ = newName;
    result_ = renameInModsTxt(modsFolder_, oldName, newName, err_, &changedLines_, &droppedLines_);
}

void ModsTxtRegistry::undoRename() {
    if (changedLines_.empty()) return;
    const ModsTxtResult undone = putBackInModsTxt(modsFolder_, changedLines_, oldName_, newName_, err_, droppedLines_);
    if (result_.updated()) result_ = undone;
    changedLines_.clear();
}

RenameResult renameMod(const fs::path& modsFolder, std::string& modName, const std::string& newName,
                       ModRegistry& registry) {
    if (newName.empty()) return {RenameOutcome::Empty, kMarkNameEmpty};
    // Its own folder is no other mod's name.
    if (newName == modName) return {RenameOutcome::Unchanged, {}};
    // The name becomes a path: nothing but the naming characters may reach it.
    if (!isValidModName(newName)) return {RenameOutcome::BadSymbols, kMarkBadSymbols};

    const fs::path target = modsFolder / newName;
    std::error_code ec;
    const auto status = fs::symlink_status(target, ec);
    if (fs::exists(status)) {
        if (fs::is_directory(fs::status(target, ec))) return {RenameOutcome::FolderExists, kMarkNameExists};
        return {RenameOutcome::NotAFolder, kMarkCannotSave};
    }

    // Only a mod folder of the mods folder is ever renamed.
    if (!isValidModName(modName)) return {RenameOutcome::Refused, kMarkCannotSave};

    registry.rename(modName, newName);
    fs::rename(modsFolder / modName, target, ec);
    if (ec) {
        registry.undoRename();
        return {RenameOutcome::Refused, kMarkCannotSave};
    }
    modName = newName;
    return {RenameOutcome::Renamed, {}};
}

std::string freeModName(const fs::path& modsFolder, const std::string& name) {
    std::error_code ec;
    const auto taken = [&](const std::string& candidate) {
        return fs::exists(fs::symlink_status(modsFolder / candidate, ec));
    };
    if (!taken(name)) return name;
    for (unsigned n = 2;; ++n)
        if (const std::string candidate = name + "_" + std::to_string(n); !taken(candidate)) return candidate;
}

}  // namespace rookvale
