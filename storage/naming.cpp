#include "storage/naming.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <optional>
#include <system_error>
#include <vector>

#include "platform/files.h"
#include "platform/text.h"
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

namespace {

// One dropped character as the status line names it.
std::string characterInWords(char32_t c, std::string_view utf8) {
    switch (c) {
        case U' ': return "a blank";
        case U'\t': return "a tab";
        case U'\n':
        case U'\r': return "a line break";
        case U'\u00a0': return "a no-break space";
        default: break;
    }
    // These would show as nothing or garble the status line, so they are given by code point: a
    // zero-width space reads U+200B, a bell U+0007.
    if (c < 0x20 || c == 0x7f || (c >= 0x80 && c < 0xa0) || c == 0xfeff || (c >= 0x200b && c <= 0x200f)) {
        char code[16];
        std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
        return code;
    }
    return "\"" + std::string(utf8) + "\"";
}

}  // namespace

std::string droppedCharacterText(std::string_view dropped) {
    std::vector<std::string> named;
    for (std::size_t pos = 0; pos < dropped.size();) {
        const std::size_t start = pos;
        // The loop moves on only through decodeUtf8 advancing pos, and the bytes between start and
        // pos are the character as it was typed. A failed decode counts as U+FFFD, which has no
        // wording of its own, so those bytes are quoted unchanged.
        const char32_t c = platform::decodeUtf8(dropped, pos).value_or(U'\ufffd');
        std::string words = characterInWords(c, dropped.substr(start, pos - start));
        // Duplicates are found by wording, not by character, so "\r\n" gives a single "a line
        // break".
        if (std::find(named.begin(), named.end(), words) == named.end()) named.push_back(std::move(words));
    }
    std::string list;
    for (std::size_t i = 0; i < named.size(); ++i)
        list += (i == 0 ? "" : i + 1 == named.size() ? " and " : ", ") + named[i];
    return "Mod name: " + list + (named.size() > 1 ? " are" : " is") + " not allowed (only a-z, A-Z, 0-9 and _)";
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

bool ModsTxtRegistry::rename(const std::string& oldName, const std::string& newName) {
    oldName_ = oldName;
    newName_ = newName;
    result_ = renameInModsTxt(modsFolder_, oldName, newName, err_, &changedLines_, &droppedLines_);
    return result_.updated();
}

void ModsTxtRegistry::undoRename() {
    if (changedLines_.empty()) return;
    const ModsTxtResult undone = putBackInModsTxt(modsFolder_, changedLines_, oldName_, newName_, err_, droppedLines_);
    // A rename that did not update the file keeps its own result, so the undo cannot hide that
    // failure from result().
    if (result_.updated()) result_ = undone;
    // With the list empty, a second undoRename returns at once.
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
    // The mark for a name that an entry of the mods folder has.
    const auto taken = [&target]() -> std::optional<RenameResult> {
        std::error_code ec;
        if (!fs::exists(fs::symlink_status(target, ec))) return std::nullopt;
        if (fs::is_directory(fs::status(target, ec))) return RenameResult{RenameOutcome::FolderExists, kMarkNameExists};
        return RenameResult{RenameOutcome::NotAFolder, kMarkCannotSave};
    };
    if (const auto refused = taken()) return *refused;

    // Only a mod folder of the mods folder is ever renamed.
    if (!isValidModName(modName)) return {RenameOutcome::Refused, kMarkCannotSave};

    // Folder and line go together: a list that stays as it was keeps the
    // folder's old name too, so the game is never pointed at a folder that
    // is not there.
    if (!registry.rename(modName, newName)) return {RenameOutcome::Refused, kMarkCannotSave};
    // Never over an entry of the new name that appeared since the look above
    // (a plain rename would replace an empty folder another program made).
    if (const int err = platform::renameNoReplace(modsFolder / modName, target)) {
        registry.undoRename();
        if (err == EEXIST)
            if (const auto refused = taken()) return *refused;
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
    // With Plume and Plume_2 taken, n reaches 3 and Plume_3 is returned.
    for (unsigned n = 2;; ++n)
        if (const std::string candidate = name + "_" + std::to_string(n); !taken(candidate)) return candidate;
}

}  // namespace rookvale
