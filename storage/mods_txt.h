#pragma once
// mods.txt: the list of mod folder names beside the mod folders, one a line,
// kept in step with the editor's own actions for use outside the editor.
//
// Each operation reads the whole list, writes the new list into
// mods_temp.txt and renames that over mods.txt, so that mods.txt is always
// either the old list or the new one, never a half-written one. The whole
// read-modify-write holds a lock (on the file .mods.txt.lock beside it), so
// that two programs changing the list at once never lose a line.
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace rookvale {

enum class ModsTxtOutcome {
    Rewritten,   // the new list is in place
    Created,     // there was no mods.txt: a new one holds what the operation lists
    NotRead,     // mods.txt exists but could not be read; left as it was
    NotWritten,  // the new list could not be written in full; mods.txt left as it was
};

// What an operation did, with the Windows error code of a failed read or
// write. Compares like its outcome.
struct ModsTxtResult {
    ModsTxtOutcome outcome = ModsTxtOutcome::Rewritten;
    std::uint32_t code = 0;

    operator ModsTxtOutcome() const { return outcome; }
    // The list is as the operation meant it (a missing list counts: the new
    // one stands for it).
    bool updated() const { return outcome == ModsTxtOutcome::Rewritten || outcome == ModsTxtOutcome::Created; }
};

// "Could not update mods.txt: No space left on device"; empty when updated.
std::string modsTxtFailureText(const ModsTxtResult& result);

// The message written to `err` (with a line feed) when mods.txt cannot be
// opened, as the game's tools have always printed it.
inline constexpr std::string_view kModsTxtOpenError = "Error: coudn't open file";

// Lines of a mods.txt as read: split at each line feed, a CR right before it
// dropped; a last line without a line end counts too. (A UTF-8 byte-order
// mark that starts the file is taken off before, and written back by the
// operations below.)
std::vector<std::string> splitModsTxtLines(std::string_view bytes);

// Lists `name` as the last line unless a line equals it byte for byte.
[[nodiscard]] ModsTxtResult createInModsTxt(const std::filesystem::path& modsFolder, std::string_view name,
                                            std::ostream& err);
// Replaces every line equal to `oldName` by `newName`; when a line equals
// `newName` already, the lines of `oldName` are dropped instead, so that the
// name is never listed twice. `changedLines`, when given, receives the
// positions (from 0) of the lines replaced or dropped, and `dropped` which.
[[nodiscard]] ModsTxtResult renameInModsTxt(const std::filesystem::path& modsFolder, std::string_view oldName,
                                            std::string_view newName, std::ostream& err,
                                            std::vector<std::size_t>* changedLines = nullptr, bool* dropped = nullptr);
// Undoes such a rename: the lines at `lines` that read `newName` get
// `oldName` back (with `dropped`, `oldName` is put back at those positions);
// every other line stays, also one that read `newName` before the rename.
[[nodiscard]] ModsTxtResult putBackInModsTxt(const std::filesystem::path& modsFolder,
                                             const std::vector<std::size_t>& lines, std::string_view oldName,
                                             std::string_view newName, std::ostream& err, bool dropped = false);
// Drops every line equal to `name`.
[[nodiscard]] ModsTxtResult deleteInModsTxt(const std::filesystem::path& modsFolder, std::string_view name,
                                            std::ostream& err);

}  // namespace rookvale
