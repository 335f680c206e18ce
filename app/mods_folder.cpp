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

namespace {

// Why the choice was not changed, in words; nothing when it was.
std::optional<Failure> choiceFailure(std::uint32_t code) {
    if (code == platform::error::kSuccess) return std::nullopt;
    return Failure{code, "The mods folder could not be changed: " + platform::errorText(code)};
}

}  // namespace

std::optional<Failure> keepModsFolderChoice(const locate::Candidate& candidate) {
    if (!locate::prepareChosenFolder(candidate)) return choiceFailure(platform::error::kPathNotFound);
    // A kept folder that is not there would be passed over at every start:
    // the editor's own mods folder is made as "Create New Mod" makes it.
    std::error_code ec;
    if (candidate.source == locate::Source::AppData && !std::filesystem::is_directory(candidate.folder, ec) &&
        !createModFolder(candidate.folder))
        return choiceFailure(platform::error::kPathNotFound);
    return choiceFailure(locate::saveChoice(locate::Environment::fromProcess(), candidate.folder));
}

std::optional<Failure> forgetModsFolderChoice() {
    return choiceFailure(locate::forgetChoice(locate::Environment::fromProcess()));
}

}  // namespace rookvale::app
