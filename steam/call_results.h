#pragma once
// The call-result registry both back ends feed: which CCallResult waits for
// which call, and the completions waiting for SteamAPI_RunCallbacks. A
// completion runs the handler registered for its call once, only when the
// handler was declared for a record of that kind, and never for a withdrawn
// call.
#include <deque>
#include <map>
#include <variant>
#include <vector>

#include "steam/steam_api.h"

namespace rookvale::steam {

using Record = std::variant<CreateItemResult_t, SubmitItemUpdateResult_t, SteamUGCQueryCompleted_t, DeleteItemResult_t,
                            DownloadItemResult_t>;

int recordKind(const Record& record);

class CallResults {
public:
    void registerCall(CCallbackBase* callback, SteamAPICall_t call);
    void unregisterCall(CCallbackBase* callback, SteamAPICall_t call);
    // A CCallback: every record of its kind that Steam sends on its own.
    void registerCallback(CCallbackBase* callback);
    void unregisterCallback(CCallbackBase* callback);
    // A call has completed; its handler runs at the next runCompleted().
    // A record Steam sends on its own (DownloadItemResult_t) has no call: it
    // goes to every callback of its kind.
    void complete(SteamAPICall_t call, const Record& record, bool ioFailure);
    // A new download of `item` was asked for: what an earlier download of it
    // left waiting to be run is of no use to whoever waits now (it may come
    // from a Steam that has since restarted and forgotten it), so it goes.
    void dropQueuedDownloads(PublishedFileId_t item);
    bool hasCompletions() const { return !completions_.empty(); }
    // Runs the handlers of what has completed so far; a handler may start
    // new calls, whose completions wait for the next pass.
    void runCompleted();
    // A call handle that no other call of the process has had, for a back
    // end that numbers its calls itself: a completion left over from another
    // connection never meets a newer call.
    SteamAPICall_t newHandle() { return nextHandle_++; }

private:
    struct Completion {
        SteamAPICall_t call;
        Record record;
        bool ioFailure;
    };
    std::map<SteamAPICall_t, CCallbackBase*> registered_;
    std::vector<CCallbackBase*> callbacks_;
    std::deque<Completion> completions_;
    SteamAPICall_t nextHandle_ = 1;
};

CallResults& callResults();

}  // namespace rookvale::steam
