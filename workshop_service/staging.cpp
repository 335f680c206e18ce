#include "workshop_service/staging.h"

#include <pthread.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <iostream>
#include <utility>
#include <vector>

#include "platform/files.h"

namespace rookvale::workshop {

namespace {

// Blocks every signal on this thread while it lives (so that a thread
// started meanwhile never takes the stop signals), and restores the mask on
// every way out.
class SignalsBlocked {
public:
    SignalsBlocked() {
        sigset_t all;
        sigfillset(&all);
        pthread_sigmask(SIG_SETMASK, &all, &previous_);
    }
    ~SignalsBlocked() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
    SignalsBlocked(const SignalsBlocked&) = delete;
    SignalsBlocked& operator=(const SignalsBlocked&) = delete;

private:
    sigset_t previous_;
};

}  // namespace

EResult stageFiles(const std::optional<std::string>& content, const std::optional<std::string>& preview,
                   const fs::path& staged, const std::function<void(const StagingProgress&)>& report,
                   std::chrono::milliseconds pause) {
    StagingProgress progress;
    report(progress);
    // A file as it is now: never through a link, never a pipe or device put
    // in its place since the folder was scanned; flushed with the whole
    // staging folder below.
    const auto copy = [&](const fs::path& from, const fs::path& to) {
        const std::uint64_t before = progress.done;
        platform::CopyOptions options;
        options.target = platform::CopyTarget::staged;
        options.followLinks = false;
        options.mode = 0600;
        options.piece = 8 * 1024 * 1024;
        options.progress = [&](std::uint64_t copied) {
            progress.done = before + copied;
            report(progress);
            if (pause.count() > 0) std::this_thread::sleep_for(pause);
            return true;
        };
        return platform::copyFile(from, to, options).code == platform::error::kSuccess;
    };
    std::error_code ec;
    if (preview) {
        const auto status = fs::status(*preview, ec);
        if (ec || !fs::is_regular_file(status)) return k_EResultLimitExceeded;
        const auto size = fs::file_size(*preview, ec);
        if (ec || size < k_cubPreviewFileMin || size >= k_cubPreviewFileMax) return k_EResultLimitExceeded;
    }
    if (content) {
        progress.stage = k_EItemUpdateStatusPreparingContent;
        report(progress);
        if (!fs::is_directory(fs::status(*content, ec)) || ec) return k_EResultFileNotFound;
        // Only folders and regular files are taken; links are not followed out
        // of the folder, and pipes or devices would never end.
        std::vector<fs::path> folders, files;
        for (fs::recursive_directory_iterator it(*content, ec), end; !ec && it != end; it.increment(ec)) {
            const auto type = it->symlink_status(ec).type();
            const fs::path relative = fs::relative(it->path(), *content, ec);
            if (type == fs::file_type::directory) {
                folders.push_back(relative);
            } else if (type == fs::file_type::regular) {
                files.push_back(relative);
                progress.total += it->file_size(ec);
            }
        }
        if (ec) return k_EResultFileNotFound;
        progress.stage = k_EItemUpdateStatusUploadingContent;
        report(progress);
        fs::create_directory(staged / "content", ec);
        for (const auto& folder : folders) fs::create_directories(staged / "content" / folder, ec);
        for (const auto& file : files)
            if (!copy(fs::path(*content) / file, staged / "content" / file)) return k_EResultFail;
    }
    if (preview) {
        progress = {k_EItemUpdateStatusUploadingPreview, 0, fs::file_size(*preview, ec)};
        report(progress);
        if (!copy(*preview, staged / "preview")) return k_EResultFail;
    }
    // Everything on disk, at once, before it is put in place.
    if (!platform::flushFolderTree(staged)) return k_EResultFail;
    progress.stage = k_EItemUpdateStatusCommittingChanges;
    report(progress);
    return k_EResultOK;
}

SubmissionQueue::SubmissionQueue(Store& store, std::chrono::milliseconds pause, Listener& listener)
    : store_(store), pause_(pause), listener_(listener), newsFd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

SubmissionQueue::~SubmissionQueue() {
    for (auto& [call, running] : submissions_)
        if (running.thread.joinable()) running.thread.join();
    ::close(newsFd_);
}

void SubmissionQueue::post(const News& news) {
    {
        std::lock_guard lock(newsMutex_);
        news_.push_back(news);
    }
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(newsFd_, &one, sizeof(one));
}

bool SubmissionQueue::add(SteamAPICall_t call, Submission submission) {
    if (running_ + waiting_.size() >= kRunningSubmissions + kWaitingSubmissions) return false;
    submissions_[call] = Running{std::move(submission), {}, {}};
    waiting_.push_back(call);
    startWaiting();
    return true;
}

// Starts waiting submissions while fewer than the bound copy at once.
void SubmissionQueue::startWaiting() {
    while (running_ < kRunningSubmissions && !waiting_.empty()) {
        const SteamAPICall_t call = waiting_.front();
        waiting_.pop_front();
        const auto it = submissions_.find(call);
        if (it == submissions_.end()) continue;
        if (start(call, it->second)) {
            ++running_;
        } else {
            const Submission submission = std::move(it->second.submission);
            submissions_.erase(it);
            listener_.ended(call, submission, k_EResultFail, {});
        }
    }
}

void SubmissionQueue::dropWaiting() {
    for (const SteamAPICall_t call : std::exchange(waiting_, {})) {
        const auto it = submissions_.find(call);
        if (it == submissions_.end()) continue;
        const Submission submission = std::move(it->second.submission);
        submissions_.erase(it);
        listener_.ended(call, submission, k_EResultFail, {});
    }
}

// Its staging folder and copying thread; false (and nothing left) when
// either cannot be had.
bool SubmissionQueue::start(SteamAPICall_t call, Running& running) {
    std::error_code ec;
    try {
        running.staged = store_.newStagingFolder();
        // The copying thread must not take the stop signals meant for this one.
        const SignalsBlocked blocked;
        const Submission& s = running.submission;
        running.thread = std::thread([this, content = s.content, preview = s.preview, staged = running.staged, call] {
            const EResult result = stageFiles(
                content, preview, staged,
                [&](const StagingProgress& progress) {
                    post({call, false, progress});
                },
                pause_);
            post({call, true, {}, result});
        });
        return true;
    } catch (const std::exception& e) {
        std::cerr << "rookvale-workshop: cannot start a submission: " << e.what() << '\n';
        if (!running.staged.empty()) fs::remove_all(running.staged, ec);
        return false;
    }
}

void SubmissionQueue::handleNews() {
    std::uint64_t count = 0;
    [[maybe_unused]] const ssize_t n = ::read(newsFd_, &count, sizeof(count));
    std::deque<News> news;
    {
        std::lock_guard lock(newsMutex_);
        news = std::exchange(news_, {});
    }
    for (const News& one : news) {
        const auto it = submissions_.find(one.call);
        if (it == submissions_.end()) continue;
        Running& running = it->second;
        if (!one.finished) {
            listener_.progressed(one.call, running.submission, one.progress);
            continue;
        }
        running.thread.join();
        --running_;
        const Running ended = std::move(running);
        submissions_.erase(it);
        listener_.ended(one.call, ended.submission, one.result, ended.staged);
        std::error_code ec;
        fs::remove_all(ended.staged, ec);  // whatever was not put in place
    }
    startWaiting();
}

}  // namespace rookvale::workshop
