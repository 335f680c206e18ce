#pragma once
// A libsteam_api.so file judged before anything of it runs: what kind of
// file it is, whose, and which flat symbols its ELF dynamic symbol table
// exports (read from the file, never by loading it).
#include <set>
#include <string>

namespace rookvale::steam {

class LibraryFile {
public:
    LibraryFile() = default;
    LibraryFile(LibraryFile&& other) noexcept;
    LibraryFile& operator=(LibraryFile&& other) noexcept;
    ~LibraryFile();

    // Why the file cannot be used ("is a link", "is writable by others", "is
    // a 32-bit library", "is truncated", "lacks SteamAPI_ManualDispatch_Init");
    // empty when it can.
    std::string problem;
    // The newest ISteamUGC interface version whose accessor it exports: its
    // SDK generation (a Valve library exports exactly one).
    int ugcVersion = 0;
    // The file, held open (read only) from the checks on: loading it through
    // this descriptor loads what was checked, whatever happens to the path.
    // -1 when it could not be opened.
    int fd = -1;

    bool usable() const { return problem.empty(); }
    // The name through which the checked file itself is loaded. Once it is
    // loaded, keep() leaves the descriptor open for good: the loader knows
    // a library by this name, which no other file may then take.
    std::string loadPath() const;
    void keep() { fd = -1; }
};

// Checks `path` (an absolute path) as a library found outside the program's
// own places: a regular file, not a link, owned by this user or by root, not
// writable by group or others, a 64-bit x86-64 shared library that is whole
// and exports every flat symbol the editor calls. Runs none of its code.
LibraryFile inspectLibraryFile(const std::string& path);

// An interface version as Steam's names write it: 21 -> "021".
std::string threeDigits(int version);

// The names of the defined, visible functions and objects in the dynamic
// symbol table of the ELF image `bytes`; `problem` says why when it is no
// whole 64-bit x86-64 shared library (then nothing).
std::set<std::string> exportedSymbols(const std::string& bytes, std::string& problem);

}  // namespace rookvale::steam
