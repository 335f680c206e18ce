// Steam and Proton prefix discovery on generated trees. The input is a small
// program that builds a home with Steam installations, libraries, lists of
// libraries (well-formed or the input's own bytes), app manifests, prefixes,
// links between all of these and parts given to another user. Whatever the
// tree: choosing creates nothing, the folder chosen is one of the
// candidates, each prefix candidate lies in a prefix of this user, and
// preparing the chosen folder creates folders only below its own
// application-data folder, never through a link and never in another user's
// folder.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "locate/mods_location.h"
#include "temp_folder.h"

namespace fs = std::filesystem;
namespace locate = rookvale::locate;

namespace {

constexpr std::uint32_t kApp = 2450001;
constexpr uid_t kOtherUser = 65534;

void check(bool ok, int line = __builtin_LINE()) {
    if (ok) return;
    std::fprintf(stderr, "steam_discovery_fuzz.cpp:%d: check failed\n", line);
    std::abort();
}

// The places the program names by a number.
const char* const kPlaces[] = {
    "home/.local/share/Steam",
    "home/.steam/steam",
    "home/.var/app/com.valvesoftware.Steam/.local/share/Steam",
    "lib/a",
    "lib/b",
    "lib/c",
    "home/.local/share/Steam/steamapps/compatdata/2450001/pfx/drive_c/users/steamuser/AppData/Local",
    "elsewhere",
};
constexpr std::size_t kPlaceCount = sizeof(kPlaces) / sizeof(kPlaces[0]);
// The parts of the way from a library's prefix down to the mods folder.
const char* const kPrefixParts[] = {"pfx", "drive_c", "users", "steamuser", "AppData", "Local", "Rookvale", "mods"};

class Program {
public:
    Program(const fs::path& root, std::string_view input) : root_(root), input_(input) {}

    void run() {
        while (at_ < input_.size()) {
            const int op = byte() % 9;
            const fs::path a = place(byte()), b = place(byte());
            std::error_code ec;
            switch (op) {
                case 0: fs::create_directories(a / "steamapps", ec); break;
                case 1:
                    fs::create_directories(a.parent_path(), ec);
                    fs::create_directory_symlink(b, a, ec);
                    break;
                case 2: write(a / "steamapps" / "libraryfolders.vdf", libraryList(byte())); break;
                case 3:
                    write(a / "steamapps" / ("appmanifest_" + std::to_string(kApp) + ".acf"),
                          "\"AppState\"\n{\n\t\"appid\"\t\"2450001\"\n\t\"StateFlags\"\t\"" + std::to_string(byte()) +
                              "\"\n}\n");
                    break;
                case 4: {
                    fs::path folder = compat(a);
                    const int parts = byte() % 7;
                    for (int i = 0; i < parts; ++i) folder /= kPrefixParts[i];
                    fs::create_directories(folder, ec);
                    write(compat(a) / "pfx.lock", "");
                    break;
                }
                case 5: write(a / "steamapps" / ("appmanifest_" + std::to_string(kApp) + ".acf"), text()); break;
                case 6: write(a / (byte() % 2 ? "config" : "steamapps") / "libraryfolders.vdf", text()); break;
                case 7: {
                    // A part of the way down the prefix replaced by a link.
                    const fs::path part = prefixPart(a, byte());
                    fs::create_directories(part.parent_path(), ec);
                    if (!fs::exists(fs::symlink_status(part, ec))) fs::create_directory_symlink(b, part, ec);
                    break;
                }
                case 8: {
                    // A part of the way down the prefix given to another user.
                    const fs::path part = prefixPart(a, byte());
                    fs::create_directories(part, ec);
                    [[maybe_unused]] const int r = ::lchown(part.c_str(), kOtherUser, kOtherUser);
                    break;
                }
            }
        }
    }

private:
    unsigned char byte() { return at_ < input_.size() ? static_cast<unsigned char>(input_[at_++]) : 0; }
    std::string text() {
        const std::size_t n = std::min<std::size_t>(byte() * 4u, input_.size() - std::min(at_, input_.size()));
        std::string t(input_.substr(at_, n));
        at_ += n;
        return t;
    }
    fs::path place(unsigned char n) const { return root_ / kPlaces[n % kPlaceCount]; }
    static fs::path compat(const fs::path& library) {
        return library / "steamapps" / "compatdata" / std::to_string(kApp);
    }
    static fs::path prefixPart(const fs::path& library, unsigned char n) {
        fs::path part = compat(library);
        for (unsigned i = 0; i <= n % 8u; ++i) part /= kPrefixParts[i];
        return part;
    }
    // The places whose bits are set, in the new format or (high bit) the old.
    std::string libraryList(unsigned char bits) const {
        std::string text = bits & 0x80 ? "\"LibraryFolders\"\n{\n" : "\"libraryfolders\"\n{\n";
        for (std::size_t i = 0; i < 7; ++i) {
            if (!(bits & (1u << i))) continue;
            const std::string path = "\"" + (root_ / kPlaces[i]).string() + "\"";
            text += "\t\"" + std::to_string(i) + "\"\t" +
                    (bits & 0x80 ? path + "\n" : "{\n\t\t\"path\"\t" + path + "\n\t}\n");
        }
        return text + "}\n";
    }
    static void write(const fs::path& file, const std::string& bytes) {
        std::error_code ec;
        fs::create_directories(file.parent_path(), ec);
        if (fs::is_symlink(fs::symlink_status(file, ec))) return;
        std::ofstream(file, std::ios::binary) << bytes;
    }

    fs::path root_;
    std::string_view input_;
    std::size_t at_ = 0;
};

// Every entry below `root` (links not followed), with its owner.
std::map<std::string, uid_t> snapshot(const fs::path& root) {
    std::map<std::string, uid_t> entries;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
        struct stat st {};
        ::lstat(it->path().c_str(), &st);
        entries[it->path().string()] = st.st_uid;
    }
    return entries;
}

bool below(const fs::path& inner, const fs::path& outer) {
    const auto [o, i] = std::mismatch(outer.begin(), outer.end(), inner.begin(), inner.end());
    return o == outer.end();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const rookvale::fuzz::TempFolder sandbox;
    Program(sandbox.root, std::string_view(reinterpret_cast<const char*>(data), size)).run();
    locate::Environment environment;
    environment.home = sandbox.root / "home";
    environment.xdgDataHome = (sandbox.root / "data").string();
    if (size > 0 && data[0] & 0x80) environment.steamDir = (sandbox.root / kPlaces[3]).string();

    const auto before = snapshot(sandbox.root);
    const locate::ModsFolderChoice choice = locate::chooseModsFolder(environment, kApp);
    check(snapshot(sandbox.root) == before);
    check(!choice.candidates.empty() && choice.candidates.back().source == locate::Source::AppData);
    bool chosenIsCandidate = false;
    for (const locate::Candidate& candidate : choice.candidates) {
        chosenIsCandidate = chosenIsCandidate || candidate.folder == choice.chosen.folder;
        if (candidate.source != locate::Source::ProtonPrefix) continue;
        check(below(candidate.folder, candidate.appData));
    }
    check(chosenIsCandidate);

    const bool inPrefix = choice.chosen.source == locate::Source::ProtonPrefix;
    if (locate::prepareChosenFolder(choice.chosen)) {
        std::error_code ec;
        // In a prefix the mods folder itself; else its application-data folder.
        check(fs::is_directory(inPrefix ? choice.chosen.folder : choice.chosen.appData, ec));
    }
    // Made by the preparation: only folders on the chosen folder's own way
    // down from the Windows user's profile (a prefix) or the application-data
    // folder, as this user's. Links above those (a library that is a link to
    // another disk) are the system's business: where they lead counts.
    std::error_code ec;
    const fs::path top =
        fs::weakly_canonical(inPrefix ? choice.chosen.appData.parent_path().parent_path() : choice.chosen.appData, ec);
    const fs::path chosen = fs::weakly_canonical(choice.chosen.folder, ec);
    for (const auto& [path, owner] : snapshot(sandbox.root)) {
        if (before.count(path)) continue;
        if (!(below(path, top) && below(chosen, path)))
            std::fprintf(stderr, "made outside the chosen folder's way: %s (chosen %s)\n", path.c_str(),
                         chosen.c_str());
        check(below(path, top) && below(chosen, path));
        check(owner == ::geteuid());
    }
    return 0;
}
