// steam: how the Workshop is reached, as the run's connection finds it.
#include <algorithm>
#include <chrono>
#include <ostream>

#include "cli/cli.h"
#include "cli/json.h"
#include "steam/connection.h"
#include "workshop/CGameManager.h"

namespace rookvale::cli {

// The full report is printed whether or not Steam answers; the exit code tells the two apart,
// kExitOk only if it does. An unknown argument ends the run before Steam is touched.
int runSteam(Context& context, const std::vector<std::string>& args) {
    bool asJson = false;
    for (const std::string& arg : args) {
        if (arg != "--json") {
            context.err << "rookvale-mods: steam: unknown argument '" << arg << "'\nTry 'rookvale-mods --help'.\n";
            return kExitUsage;
        }
        asJson = true;
    }
    bool answers = context.steam.SteamAPI_Init();
    // SteamAPI_Init blocks only briefly: the local service's answer to its
    // hello may still be on its way (answering, with no account yet). With
    // no window to keep painted, this command waits for it, as long as a
    // wait waits for a silent call.
    const std::chrono::milliseconds bound =
        context.timeout.count() > 0 ? context.timeout : context.steam.defaultSilenceBound();
    // Compared only between calls, so the last SteamAPI_Init may return after it.
    const auto deadline = std::chrono::steady_clock::now() + bound;
    // Reads the status afresh at each test, since every SteamAPI_Init may change it. A Steam
    // library, a service that does not answer or an account other than 0 ends the wait at once.
    const auto answerToCome = [&] {
        const steam::SteamStatus& now = context.steam.status();
        return !now.steamLibrary && now.answers && now.account == 0;
    };
    while (answerToCome() && std::chrono::steady_clock::now() < deadline) answers = context.steam.SteamAPI_Init();
    const steam::SteamStatus& s = context.steam.status();
    // A copy, so that the text can be replaced below while the connection's status stays as it is.
    std::string reason = s.reason;
    // Still no account at the deadline: the status itself says that the service answers, so both
    // the result and its reason are set here.
    if (answerToCome()) {
        answers = false;
        reason = silenceReasonText(bound);
    }
    // Without a version this stays empty: null in the JSON, no line in the text.
    const std::string generation = s.ugcVersion ? steam::generationText(s.ugcVersion) : std::string();
    if (asJson) {
        // Keys stay in the document even without a value, as null, so a reader finds the same set
        // each time.
        const auto textOrNull = [](const std::string& text) { return text.empty() ? Json() : Json(text); };
        Json document = Json::object();
        document["backend"] = s.steamLibrary ? "steam-library" : "local-service";
        document["library"] = textOrNull(s.library);
        document["origin"] = textOrNull(s.origin);
        document["game"] = textOrNull(s.game);
        document["generation"] = textOrNull(generation);
        document["ugc_version"] = s.ugcVersion ? Json(s.ugcVersion) : Json();
        document["answers"] = answers;
        // Null and not 0 when Steam does not answer.
        document["account"] = answers ? Json(s.account) : Json();
        document["reason"] = textOrNull(reason);
        document["steam_error"] = textOrNull(s.steamError);
        document["steam_output"] = textOrNull(s.steamOutput);
        document["passed_over"] = s.passedOver;
        context.out << jsonText(document) << '\n';
    } else {
        context.out << "backend: " << (s.steamLibrary ? "Steam library" : "local service") << '\n';
        if (s.steamLibrary) context.out << "library: " << s.library << '\n';
        if (!s.origin.empty()) context.out << "from: " << s.origin << '\n';
        if (!generation.empty()) context.out << "generation: " << generation << '\n';
        context.out << "steam: " << (answers ? "answers" : "does not answer") << '\n';
        if (answers) context.out << "account: " << s.account << '\n';
        if (!reason.empty()) context.out << "reason: " << reason << '\n';
        if (!s.steamError.empty()) context.out << "steam error: " << s.steamError << '\n';
        for (const std::string& passed : s.passedOver) context.out << "passed over: " << passed << '\n';
        // What Steam's library printed while it started, only here.
        std::size_t start = 0;
        while (start < s.steamOutput.size()) {
            // Without a closing newline find gives npos, which min turns into the size. For
            // "a\n\nb" (size 4) the ends are 1, 2 and 4: "a" is printed, the empty line skipped,
            // "b" printed, and start = 5 ends the loop.
            const std::size_t end = std::min(s.steamOutput.find('\n', start), s.steamOutput.size());
            if (end > start) context.out << "steam said: " << s.steamOutput.substr(start, end - start) << '\n';
            start = end + 1;
        }
    }
    // Repeated on the error stream, which keeps the JSON alone on the output.
    if (!answers) context.err << "rookvale-mods: " << reason << '\n';
    return answers ? kExitOk : kExitFailed;
}

}  // namespace rookvale::cli
