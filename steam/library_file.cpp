/*
 * Judges a library file by reading it, without loading it. inspectLibraryFile() opens the path
 * once and makes the later checks through that descriptor: type, owner, mode and size first, then
 * the content, which exportedSymbols() parses as ELF and missingSymbols() compares with the names
 * the program needs. The first check that fails leaves its reason in `problem` and ends the
 * inspection. A LibraryFile owns its descriptor, and moving from it leaves -1 behind, so the
 * descriptor is closed once.
 */
#include "steam/library_file.h"

#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "steam/steamworks_abi.h"
#include "steam/steamworks_backend.h"

namespace rookvale::steam {

namespace {

// A libsteam_api.so is well under a megabyte; anything far larger is not one.
constexpr off_t kMaxLibraryBytes = 64 * 1024 * 1024;

template <class T>
bool readAt(const std::string& bytes, std::uint64_t offset, T& value) {
    // The offset is tested first so that the subtraction cannot wrap; adding sizeof(T) to an
    // offset read from the file could overflow.
    if (offset > bytes.size() || bytes.size() - offset < sizeof(T)) return false;
    std::memcpy(&value, bytes.data() + offset, sizeof(T));
    return true;
}

// Whether `size` bytes from `offset` lie inside the image, without forming their sum: in 100
// bytes, offset 90 with size 20 fails because 20 exceeds the 10 left.
bool fits(const std::string& bytes, std::uint64_t offset, std::uint64_t size) {
    return offset <= bytes.size() && size <= bytes.size() - offset;
}

// The newest version of `interfaceName` whose accessor is exported; 0: none.
template <std::size_t N>
int newestAccessor(const std::set<std::string>& symbols, const char* interfaceName, const int (&versions)[N]) {
    // The first hit wins, so the array has to run from the newest version to the oldest.
    for (const int version : versions)
        if (symbols.count(std::string("SteamAPI_Steam") + interfaceName + "_v" + threeDigits(version))) return version;
    return 0;
}

// Why the exported symbols are not those of a usable libsteam_api.so.
std::string missingSymbols(const std::set<std::string>& symbols, int& ugcVersion) {
    // Filled in before the other checks, so the version can be set even though a problem is
    // returned.
    ugcVersion = newestAccessor(symbols, "UGC", abi::kUgcVersions);
    if (!ugcVersion) return "exports no SteamAPI_SteamUGC_v0NN: it is no libsteam_api.so of a known SDK";
    if (!newestAccessor(symbols, "User", abi::kUserVersions)) return "lacks SteamAPI_SteamUser_v0NN";
    if (!newestAccessor(symbols, "Friends", abi::kFriendsVersions)) return "lacks SteamAPI_SteamFriends_v0NN";
    bool anInit = false;
    for (const char* init : abi::kInitSymbols) anInit = anInit || symbols.count(init);
    if (!anInit) return "lacks SteamAPI_InitFlat and SteamAPI_Init";
    for (const std::string& name : requiredSteamSymbols())
        if (!symbols.count(name)) return "lacks " + name;
    return {};
}

}  // namespace

std::string threeDigits(int version) {
    char text[8];
    std::snprintf(text, sizeof(text), "%03d", version);
    return text;
}

LibraryFile::LibraryFile(LibraryFile&& other) noexcept
    : problem(std::move(other.problem)), ugcVersion(other.ugcVersion), fd(std::exchange(other.fd, -1)) {}

LibraryFile& LibraryFile::operator=(LibraryFile&& other) noexcept {
    if (this != &other) {
        // The descriptor held so far would leak if it were merely overwritten.
        if (fd >= 0) ::close(fd);
        problem = std::move(other.problem);
        ugcVersion = other.ugcVersion;
        fd = std::exchange(other.fd, -1);
    }
    return *this;
}

LibraryFile::~LibraryFile() {
    if (fd >= 0) ::close(fd);
}

// To be read before keep(), which sets fd to -1 and would turn this into /proc/self/fd/-1.
std::string LibraryFile::loadPath() const { return "/proc/self/fd/" + std::to_string(fd); }

std::set<std::string> exportedSymbols(const std::string& bytes, std::string& problem) {
    std::set<std::string> names;
    Elf64_Ehdr header;
    if (bytes.size() < EI_NIDENT || std::memcmp(bytes.data(), ELFMAG, SELFMAG) != 0) {
        problem = "is not an ELF library";
        return names;
    }
    // Tested on the identification bytes alone, since a 32-bit header has another layout than the
    // Elf64_Ehdr read next.
    if (static_cast<unsigned char>(bytes[EI_CLASS]) != ELFCLASS64) {
        problem = "is a 32-bit library (a 64-bit x86-64 one is needed)";
        return names;
    }
    if (!readAt(bytes, 0, header)) {
        problem = "is truncated";
        return names;
    }
    if (header.e_ident[EI_DATA] != ELFDATA2LSB || header.e_machine != EM_X86_64) {
        problem = "is a library for another processor (an x86-64 one is needed)";
        return names;
    }
    if (header.e_type != ET_DYN) {
        problem = "is not a shared library";
        return names;
    }
    if (header.e_shentsize != sizeof(Elf64_Shdr) || header.e_shnum == 0 ||
        !fits(bytes, header.e_shoff, std::uint64_t(header.e_shnum) * sizeof(Elf64_Shdr))) {
        problem = "is truncated";
        return names;
    }
    bool found = false;
    for (std::uint16_t i = 0; i < header.e_shnum; ++i) {
        Elf64_Shdr section;
        // The whole section table was found to fit above, so this read cannot fail.
        readAt(bytes, header.e_shoff + std::uint64_t(i) * sizeof(Elf64_Shdr), section);
        if (section.sh_type != SHT_DYNSYM) continue;
        Elf64_Shdr strings;
        // sh_link is the index of the string table that holds this table's names. It comes from
        // the file, so it is bounded before an offset is computed from it.
        if (section.sh_link >= header.e_shnum ||
            !readAt(bytes, header.e_shoff + std::uint64_t(section.sh_link) * sizeof(Elf64_Shdr), strings) ||
            section.sh_entsize != sizeof(Elf64_Sym) || !fits(bytes, section.sh_offset, section.sh_size) ||
            !fits(bytes, strings.sh_offset, strings.sh_size)) {
            problem = "is truncated";
            // Names gathered from an earlier symbol table are discarded too, so a problem comes
            // with an empty set.
            return {};
        }
        found = true;
        const char* table = bytes.data() + strings.sh_offset;
        for (std::uint64_t at = 0; at + sizeof(Elf64_Sym) <= section.sh_size; at += sizeof(Elf64_Sym)) {
            Elf64_Sym symbol;
            readAt(bytes, section.sh_offset + at, symbol);
            const int binding = ELF64_ST_BIND(symbol.st_info);
            const int type = ELF64_ST_TYPE(symbol.st_info);
            // Undefined entries are imports, and local or non-default-visibility ones are not
            // offered to users of the library, so none of them counts as an export.
            if (symbol.st_shndx == SHN_UNDEF || (binding != STB_GLOBAL && binding != STB_WEAK) ||
                (type != STT_FUNC && type != STT_OBJECT) || ELF64_ST_VISIBILITY(symbol.st_other) != STV_DEFAULT ||
                symbol.st_name >= strings.sh_size)
                continue;
            // The last name may lack its terminator, so the scan stops at the table's end: a name
            // at offset 95 of 100 bytes is read for at most 5.
            const std::size_t room = strings.sh_size - symbol.st_name;
            names.emplace(table + symbol.st_name, ::strnlen(table + symbol.st_name, room));
        }
    }
    if (!found) problem = "has no dynamic symbol table";
    return names;
}

LibraryFile inspectLibraryFile(const std::string& path) {
    LibraryFile file;
    // O_NOFOLLOW: a link is refused, never followed out of where it was found.
    file.fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (file.fd < 0) {
        file.problem = errno == ELOOP ? "is a link" : std::string("cannot be opened (") + std::strerror(errno) + ")";
        return file;
    }
    struct stat info {};
    // O_NONBLOCK let a FIFO be opened without waiting for a writer; it is refused here.
    if (::fstat(file.fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        file.problem = "is not a regular file";
        return file;
    }
    if (info.st_uid != ::geteuid() && info.st_uid != 0) {
        file.problem = "belongs to another user";
        return file;
    }
    if (info.st_mode & (S_IWGRP | S_IWOTH)) {
        file.problem = "is writable by others";
        return file;
    }
    if (info.st_size > kMaxLibraryBytes) {
        file.problem = "is too large for a libsteam_api.so";
        return file;
    }
    std::string bytes(static_cast<std::size_t>(info.st_size), '\0');
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t got = ::pread(file.fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
        // A read error or a file that has shrunk ends the loop early, and the parser then judges
        // just the bytes that were read.
        if (got <= 0) break;
        done += static_cast<std::size_t>(got);
    }
    bytes.resize(done);
    const std::set<std::string> symbols = exportedSymbols(bytes, file.problem);
    // Skipped when parsing failed, so that the first reason is not replaced by a missing symbol.
    if (file.problem.empty()) file.problem = missingSymbols(symbols, file.ugcVersion);
    return file;
}

}  // namespace rookvale::steam
