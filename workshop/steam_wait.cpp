/*
 * Drives a started operation to its end by running Steam's callbacks until a handler sets
 * queryFinished. Refusal, silence and cancellation are passed to abandon, so the caller finds
 * every outcome in the manager.
 */
#include "workshop/steam_wait.h"

namespace rookvale {

void waitForSteam(CGameManager& manager, WaitFrontEnd& frontEnd, const WaitOptions& options, bool showStatus) {
    bool progressShown = false;
    steam::Connection& steam = manager.steam();
    // A bound of 0 or less selects the connection's default.
    const std::chrono::milliseconds silenceBound =
        options.silenceBound.count() > 0 ? options.silenceBound : steam.defaultSilenceBound();
    while (!manager.queryFinished) {
        if (showStatus) frontEnd.showStatus(manager.statusMessage);
        steam.SteamAPI_RunCallbacks();
        // A handler may just have finished the operation; silence() then has no value, which would
        // look like a refusal.
        if (manager.queryFinished) break;

        const auto silence = manager.silence();
        if (!silence) {
            // Refused outright: nothing will ever complete it.
            manager.abandon(WorkshopFailure::Kind::Refused);
            break;
        }
        if (*silence >= silenceBound) {
            manager.abandon(WorkshopFailure::Kind::Silence, silenceBound);
            break;
        }
        const SubmissionProgress progress = manager.progress();
        if (progress.stage != k_EItemUpdateStatusInvalid) {
            frontEnd.showProgress(progress);
            progressShown = true;
        }
        frontEnd.keepPainted();
        if (frontEnd.waitCancelled()) {
            manager.abandon(WorkshopFailure::Kind::Cancelled);
            break;
        }
        steam.waitForActivity(options.passBound);
    }
    // Sends stage Invalid to close the display, only if progress was shown.
    if (progressShown) frontEnd.showProgress(SubmissionProgress{});
}

}  // namespace rookvale
