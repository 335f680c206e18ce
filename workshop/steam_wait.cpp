#include "workshop/steam_wait.h"

#include <string>

namespace rookvale {

std::string silenceReasonText(std::chrono::milliseconds bound) {
    const auto seconds = std::chrono::duration_cast<std::chrono::duration<double>>(bound).count();
    std::string text = std::to_string(seconds);
    // "30", "0.5": no trailing zeros.
    text.erase(text.find_last_not_of('0') + 1);
    if (!text.empty() && text.back() == '.') text.pop_back();
    return "Steam stopped answering (nothing heard for " + text + " s).";
}

void waitForSteam(CGameManager& manager, WaitFrontEnd& frontEnd, const WaitOptions& options, bool showStatus) {
    bool progressShown = false;
    const std::chrono::milliseconds silenceBound =
        options.silenceBound.count() > 0 ? options.silenceBound : rookvale::steam::defaultSilenceBound();
    while (!manager.queryFinished) {
        if (showStatus) frontEnd.showStatus(manager.statusMessage);
        SteamAPI_RunCallbacks();
        if (manager.queryFinished) break;

        const auto silence = manager.silence();
        if (!silence) {
            // Refused outright: nothing will ever complete it.
            manager.abandon(std::string(kReasonRefused));
            break;
        }
        if (*silence >= silenceBound) {
            manager.abandon(silenceReasonText(silenceBound));
            break;
        }
        const SubmissionProgress progress = manager.progress();
        if (progress.stage != k_EItemUpdateStatusInvalid) {
            frontEnd.showProgress(progress);
            progressShown = true;
        }
        frontEnd.keepPainted();
        if (frontEnd.waitCancelled()) {
            manager.abandon(std::string(kReasonCancelled));
            break;
        }
        rookvale::steam::waitForActivity(options.passBound);
    }
    if (progressShown) frontEnd.showProgress(SubmissionProgress{});
}

}  // namespace rookvale
