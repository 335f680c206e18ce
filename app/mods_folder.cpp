#include "app/mods_folder.h"

#include "platform/files.h"
#include "storage/mod_folder.h"
#include "workshop/CGameManager.h"

namespace rookvale::app {

namespace {

std::string notReady(const locate::Candidate& candidate, const std::string& why) {
    return candidate.folder.string() + ": cannot be made ready" + (why.empty() ? std::string() : " (" + why + ")");
}

}  // namespace

locate::ModsFolderChoice findModsFolder(const locate::Environment& environment,
                                        const std::optional<std::filesystem::path>& option) {
    locate::ModsFolderChoice choice = locate::chooseModsFolder(environment, kConsumerAppId, option);
    std::string why;
    if (locate::prepareChosenFolder(choice.chosen, why)) return choice;
    choice.diagnostics.push_back(notReady(choice.chosen, why));
    if (choice.chosen.source != locate::Source::ProtonPrefix) return choice;
    // The game's folder that cannot be made ready is never written: the next
    // usable one is taken (another prefix of the installed game, else the
    // local application-data folder), and the reason says why.
    for (const locate::Candidate& candidate : choice.candidates) {
        if (candidate.folder == choice.chosen.folder ||
            (candidate.source == locate::Source::ProtonPrefix && !candidate.gameInstalled))
            continue;
        std::string whyNot;
        if (!locate::prepareChosenFolder(candidate, whyNot)) {
            choice.diagnostics.push_back(notReady(candidate, whyNot));
            continue;
        }
        choice.reason = "the game's Proton prefix cannot be used (" + why + "), so " +
                        (candidate.source == locate::Source::ProtonPrefix ? "another prefix of the game"
                                                                          : "the local application-data folder") +
                        " is used";
        choice.chosen = candidate;
        return choice;
    }
    // None can be made ready: the local application-data folder is named, so
    // that a command fails there with its own reason, never writing into the
    // prefix.
    choice.reason = "the game's Proton prefix cannot be used (" + why +
                    "), and the local application-data folder cannot be made ready either";
    choice.chosen = choice.candidates.back();
    return choice;
}

namespace {

// Why the choice was not changed, in words; nothing when it was.
std::optional<Failure> choiceFailure(std::uint32_t code) {
    if (code == platform::error::kSuccess) return std::nullopt;
    return Failure{code, "The mods folder could not be changed: " + platform::errorText(code)};
}

}  // namespace

std::optional<Failure> keepModsFolderChoice(const locate::Environment& environment,
                                            const locate::Candidate& candidate) {
    if (!locate::prepareChosenFolder(candidate)) return choiceFailure(platform::error::kPathNotFound);
    // A kept folder that is not there would be passed over at every start:
    // the editor's own mods folder is made as "Create New Mod" makes it.
    std::error_code ec;
    if (candidate.source == locate::Source::AppData && !std::filesystem::is_directory(candidate.folder, ec) &&
        !createModFolder(candidate.folder))
        return choiceFailure(platform::error::kPathNotFound);
    return choiceFailure(locate::saveChoice(environment, candidate.folder));
}

std::optional<Failure> forgetModsFolderChoice(const locate::Environment& environment) {
    return choiceFailure(locate::forgetChoice(environment));
}

}  // namespace rookvale::app
