#pragma once
// The Steam wait: runs the SteamAPI_RunCallbacks of the manager's connection
// until the manager's operation has finished, in the usual order (the flag
// tested first; the status text, when shown, copied before each pass), but
// without spinning: between passes it blocks on the connection to Steam for
// at most a short bound, and lets the front end keep its window painted. A
// call that hears nothing from Steam for `silenceBound`, or that Steam
// refused outright (handle 0), ends as a failure of that call (the
// manager's `failure` says which and how). What the Workshop service did not
// answer within the short bound a request may block (the hello of
// SteamAPI_Init, a call's start, the install info) is answered here, between
// passes.
#include <chrono>
#include <string_view>

#include "workshop/CGameManager.h"

namespace rookvale {

struct WaitOptions {
    // A call that Steam has been silent about for this long has failed;
    // 0: the back end's own bound (steam::Connection::defaultSilenceBound).
    std::chrono::milliseconds silenceBound{0};
    // The longest block between two passes.
    std::chrono::milliseconds passBound{50};
};

// What a front end does while a command waits for Steam.
class WaitFrontEnd {
public:
    virtual ~WaitFrontEnd() = default;
    // The manager's status text, before each pass of a wait that shows it.
    virtual void showStatus(std::string_view /*text*/) {}
    // The progress of a submission, after each pass while one runs; stage
    // Invalid once it has ended.
    virtual void showProgress(const SubmissionProgress& /*progress*/) {}
    // Between passes: repaint, but take no user input.
    virtual void keepPainted() {}
    // True once the user has asked to stop waiting (closed the window): the
    // call is withdrawn and ends as a failure.
    virtual bool waitCancelled() { return false; }
};

// Waits until `manager.queryFinished`. With `showStatus`, copies the
// manager's status text to the front end before every pass.
void waitForSteam(CGameManager& manager, WaitFrontEnd& frontEnd, const WaitOptions& options, bool showStatus);

}  // namespace rookvale
