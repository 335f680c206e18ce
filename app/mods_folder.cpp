#include "app/mods_folder.h"

#include "platform/files.h"
#include "storage/mod_folder.h"
#include "workshop/CGameManager.h"

namespace rookvale::app {

locate::ModsFolderChoice findModsFolder(const std::optional<std::filesystem::path>& option) {
    locate::ModsFolderChoice choice =
        locate::chooseModsFolder(locate::Environment::fromProcess(), kConsumerAppId, option);
    std::string why;
    if (!locate::prepareChosenFolder(choice.chosen, why))
        choice.diagnostics.push_back(choice.chosen.folder.string() + ": cannot be made ready" +
                                     (why.empty() ? std::string() : " (" + why + ")"));
    return choice;
}

std::uint32_t keepModsFolderChoice(const locate::Candidate& candidate) {
    if (!locate::prepareChosenFolder(candidate)) return platform::error::kPathNotFound;
    // A kept folder that is not there would be passed over at every start:
    // the editor's own mods folder is made as "Create New Mod" makes it.
    std::error_code ec;
    if (candidate.source == locate::Source::AppData && !std::filesystem::is_directory(candidate.folder, ec) &&
        !createModFolder(candidate.folder))
        return platform::error::kPathNotFound;
    return locate::saveChoice(locate::Environment::fromProcess(), candidate.folder);
}

std::uint32_t forgetModsFolderChoice() { return locate::forgetChoice(locate::Environment::fromProcess()); }

}  // namespace rookvale::app
