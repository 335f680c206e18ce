/*
 * Names a new mod after the clock, claims its folder, and words the result of a local deletion.
 * claimNewModFolder draws names from newTemporaryModName, which keeps one TemporaryModNames for
 * the whole process. The number remembered there makes each name later than the last, even when
 * the clock stands still or goes back.
 */
#include "app/mod_commands.h"

#include <chrono>
#include <system_error>

#include "platform/files.h"
#include "storage/mod_folder.h"

namespace rookvale {

namespace fs = std::filesystem;

std::int64_t millisecondsSinceEpoch() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::string TemporaryModNames::next(const fs::path& modsFolder, std::int64_t nowMilliseconds) {
    // With last_ at 1000, a clock of 990 or 1000 gives 1001, and a clock of 1005 gives 1005.
    std::int64_t number = nowMilliseconds > last_ ? nowMilliseconds : last_ + 1;
    for (;; ++number) {
        std::string name = "temp_" + std::to_string(number);
        std::error_code ec;
        if (!fs::exists(fs::symlink_status(modsFolder / name, ec))) {
            last_ = number;
            return name;
        }
    }
}

std::string newTemporaryModName(const fs::path& modsFolder) {
    static TemporaryModNames names;
    return names.next(modsFolder, millisecondsSinceEpoch());
}

NewModFolder claimNewModFolder(const fs::path& modsFolder) {
    NewModFolder claimed;
    // A name taken meanwhile by another program is passed over; each try
    // moves on to a later number.
    for (int tries = 0; tries < 1000; ++tries) {
        claimed.name = newTemporaryModName(modsFolder);
        claimed.code = claimModFolder(modsFolder / claimed.name);
        // Success and errors other than a taken name end the loop; after 1000 taken names the code
        // is still kFileExists.
        if (claimed.code != platform::error::kFileExists) break;
    }
    return claimed;
}

std::string deleteStatusText(const std::optional<Failure>& folderFailure) {
    if (!folderFailure) return "Deleted mod successfully";
    return "Deleting mod failed (error " + std::to_string(folderFailure->code) + ")";
}

}  // namespace rookvale
