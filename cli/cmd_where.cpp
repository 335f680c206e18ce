/*
 * Reports which mods folder is in use and how it was chosen. The search is already done: its
 * result is read from context.folderChoice, and the folder itself from context.modsDir.
 * Diagnostics go to the error stream in both forms. The JSON form also carries them, together with
 * the refused folders and their system error texts, while the text form names only the folder, the
 * reason and the other candidates.
 */
#include <cstring>
#include <ostream>
#include <system_error>

#include "cli/cli.h"
#include "cli/json.h"
#include "cli/rows.h"

namespace rookvale::cli {

int runWhere(Context& context, const std::vector<std::string>& args) {
    std::vector<std::string> values;
    bool json = false;
    if (!readArguments(context, "where [--json]", args, 0, values, {{"--json", &json}})) return kExitUsage;
    const locate::ModsFolderChoice& choice = context.folderChoice;
    for (const std::string& line : choice.diagnostics) context.err << "rookvale-mods: " << line << '\n';
    // Equal paths settle it without touching the disk; otherwise equivalent() also recognises one
    // folder under two paths, such as through a symbolic link. With the error code passed in, a
    // folder that cannot be examined counts as not in use instead of throwing.
    const auto inUse = [&](const locate::Candidate& candidate) {
        std::error_code ec;
        return candidate.folder == context.modsDir ||
               std::filesystem::equivalent(candidate.folder, context.modsDir, ec);
    };
    if (json) {
        Json candidates = Json::array();
        for (const locate::Candidate& candidate : choice.candidates)
            candidates.push_back({{"folder", candidate.folder.string()},
                                  {"source", locate::sourceWord(candidate.source)},
                                  {"why", candidate.why},
                                  {"game_installed", candidate.gameInstalled},
                                  {"in_use", inUse(candidate)}});
        Json passedOver = Json::array();
        for (const locate::Refusal& refused : choice.refused)
            passedOver.push_back({{"folder", refused.folder.string()},
                                  {"source", locate::sourceWord(refused.source)},
                                  {"error", std::strerror(refused.error)}});
        Json skipped = Json::array();
        for (const std::string& line : choice.diagnostics) skipped.push_back(line);
        // The library makes an object of this list because each inner pair starts with a string.
        // The three arrays are moved in, so they must not be used afterwards.
        const Json document = {{"folder", context.modsDir.string()},
                               {"source", locate::sourceWord(choice.chosen.source)},
                               {"reason", choice.reason},
                               {"candidates", std::move(candidates)},
                               {"passed_over", std::move(passedOver)},
                               {"skipped", std::move(skipped)}};
        context.out << jsonText(document) << '\n';
        return kExitOk;
    }
    context.out << textCell(context.modsDir.string()) << '\n' << "why: " << textCell(choice.reason) << '\n';
    // The folder in use is left out, as the first line already gives it; the JSON form keeps it
    // and marks it with in_use.
    for (const locate::Candidate& candidate : choice.candidates)
        if (!inUse(candidate))
            context.out << "candidate: " << textCell(candidate.folder.string()) << " (" << textCell(candidate.why)
                        << ")\n";
    return kExitOk;
}

}  // namespace rookvale::cli
