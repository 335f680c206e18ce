#include "steam/call_results.h"

#include <algorithm>

namespace rookvale::steam {

// Reads the k_iCallback constant of the type the variant holds, the number callbackKind() is
// compared with.
int recordKind(const Record& record) {
    return std::visit([](const auto& r) { return std::decay_t<decltype(r)>::k_iCallback; }, record);
}

void CallResults::registerCall(CCallbackBase* callback, SteamAPICall_t call) {
    if (call != k_uAPICallInvalid && callback) registered_[call] = callback;
}

void CallResults::unregisterCall(CCallbackBase* callback, SteamAPICall_t call) {
    const auto it = registered_.find(call);
    // The entry goes only if it still belongs to this callback, so a late withdrawal cannot remove
    // a handler registered since for the same call.
    if (it != registered_.end() && it->second == callback) registered_.erase(it);
}

void CallResults::registerCallback(CCallbackBase* callback) {
    if (callback) callbacks_.push_back(callback);
}

void CallResults::unregisterCallback(CCallbackBase* callback) { std::erase(callbacks_, callback); }

void CallResults::complete(SteamAPICall_t call, const Record& record, bool ioFailure) {
    completions_.push_back({call, record, ioFailure});
}

void CallResults::dropQueuedDownloads(PublishedFileId_t item) {
    std::erase_if(completions_, [item](const Completion& queued) {
        const auto* download = std::get_if<DownloadItemResult_t>(&queued.record);
        return download && download->m_nPublishedFileId == item;
    });
}

void CallResults::runCompleted() {
    // Only what has completed so far; a handler may start new calls.
    std::size_t count = completions_.size();
    // A handler may call dropQueuedDownloads() and shrink the queue below the count taken, so
    // emptiness is tested too.
    while (count-- > 0 && !completions_.empty()) {
        Completion done = std::move(completions_.front());
        completions_.pop_front();
        if (std::holds_alternative<DownloadItemResult_t>(done.record)) {
            // A handler may unregister callbacks, its own included.
            const std::vector<CCallbackBase*> listening = callbacks_;
            for (CCallbackBase* callback : listening)
                if (std::find(callbacks_.begin(), callbacks_.end(), callback) != callbacks_.end() &&
                    callback->callbackKind() == recordKind(done.record))
                    std::visit([&](auto& r) { callback->Run(&r, done.ioFailure, k_uAPICallInvalid); }, done.record);
            continue;
        }
        const auto it = registered_.find(done.call);
        if (it == registered_.end()) continue;  // withdrawn or never registered
        CCallbackBase* callback = it->second;
        // Removed before the handler runs, so that it may register anew from inside Run().
        registered_.erase(it);
        if (callback->callbackKind() != recordKind(done.record)) continue;
        std::visit([&](auto& r) { callback->Run(&r, done.ioFailure, done.call); }, done.record);
    }
}

CallResults& callResults() {
    static CallResults instance;
    return instance;
}

}  // namespace rookvale::steam

// Steam's registration calls, for CCallResult and CCallback: one registry for
// the process, as Steam has.
void SteamAPI_RegisterCallResult(CCallbackBase* callback, SteamAPICall_t call) {
    rookvale::steam::callResults().registerCall(callback, call);
}
void SteamAPI_UnregisterCallResult(CCallbackBase* callback, SteamAPICall_t call) {
    rookvale::steam::callResults().unregisterCall(callback, call);
}
void SteamAPI_RegisterCallback(CCallbackBase* callback) { rookvale::steam::callResults().registerCallback(callback); }
void SteamAPI_UnregisterCallback(CCallbackBase* callback) {
    rookvale::steam::callResults().unregisterCallback(callback);
}
