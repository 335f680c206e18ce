#pragma once
// The staging of submissions: each submission's content folder and preview
// are copied into a staging folder of the store on a thread of its own, so a
// large one never holds up the others. A few copy at once; more wait their
// turn in order, and past that a submission is refused. The serving thread
// hears of each copy's progress and end through one descriptor.
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "steam/steam_api.h"
#include "workshop_service/server.h"
#include "workshop_service/store.h"

namespace rookvale::workshop {

// Submissions copying at once, each on a thread of its own; more wait their
// turn in order, and past that a submission is refused as Busy.
inline constexpr std::size_t kRunningSubmissions = 4;
inline constexpr std::size_t kWaitingSubmissions = 32;

struct Submission {
    ConnectionId connection = 0;
    std::uint64_t item = 0;
    std::optional<std::string> content, preview;  // the folder and the file to copy, as given
    ItemChanges changes;
};

struct StagingProgress {
    EItemUpdateStatus stage = k_EItemUpdateStatusPreparingConfig;
    std::uint64_t done = 0;
    std::uint64_t total = 0;
};

// Copies the content folder and the preview into `staged` (content/ and
// preview), whole or not at all, telling `report` how far it is; the result
// code of the submission. Only folders and regular files are taken: the
// content is walked through descriptors, every folder and file below the one
// named opened without following a link, so a folder exchanged while it is
// copied fails the submission. The preview is read once, and Steam's limits
// are checked on the bytes read.
EResult stageFiles(const std::optional<std::string>& content, const std::optional<std::string>& preview,
                   const std::filesystem::path& staged, const std::function<void(const StagingProgress&)>& report,
                   std::chrono::milliseconds pause);

class SubmissionQueue {
public:
    // What the serving thread hears of the submissions.
    class Listener {
    public:
        virtual ~Listener() = default;
        virtual void progressed(SteamAPICall_t call, const Submission& submission, const StagingProgress& progress) = 0;
        // The submission has ended with `result`. On k_EResultOK `staged`
        // holds its files, to be put in place now; whatever is left there is
        // removed afterwards. A submission that could not start, or that
        // never did because the service stops, ends with k_EResultFail.
        virtual void ended(SteamAPICall_t call, const Submission& submission, EResult result,
                           const std::filesystem::path& staged) = 0;
    };

    // `pause` follows each piece a copy writes (--copy-pause-ms).
    SubmissionQueue(Store& store, std::chrono::milliseconds pause, Listener& listener);
    ~SubmissionQueue();
    SubmissionQueue(const SubmissionQueue&) = delete;
    SubmissionQueue& operator=(const SubmissionQueue&) = delete;

    // Takes a submission as the call `call`, started at once or when its turn
    // comes; false when the queue is full.
    bool add(SteamAPICall_t call, Submission submission);
    // Readable when the copying threads have news; handleNews passes it on
    // to the listener and starts the submissions whose turn has come.
    int descriptor() const { return newsFd_; }
    void handleNews();
    // The submissions that have not started never do: each ends at once, so
    // that a stop waits only for those copying.
    void dropWaiting();
    bool empty() const { return submissions_.empty(); }

private:
    // Progress of a copy, passed on in order.
    struct News {
        SteamAPICall_t call = 0;
        StagingProgress progress;
    };
    // How a copy ended; set by its thread without allocating, so that it is
    // heard even when memory has run out.
    struct Outcome {
        std::atomic<bool> finished{false};
        std::atomic<EResult> result{k_EResultFail};
    };
    struct Running {
        Submission submission;
        std::filesystem::path staged;  // once it runs
        std::shared_ptr<Outcome> outcome;
        std::thread thread;
    };

    void post(const News& news);
    void startWaiting();
    bool start(SteamAPICall_t call, Running& running);

    Store& store_;
    std::chrono::milliseconds pause_;
    Listener& listener_;
    int newsFd_;
    std::mutex newsMutex_;
    std::vector<News> news_;
    std::map<SteamAPICall_t, Running> submissions_;
    std::deque<SteamAPICall_t> waiting_;  // not started yet, in order
    std::size_t running_ = 0;             // copying
};

}  // namespace rookvale::workshop
