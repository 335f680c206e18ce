#include "workshop_service/staging.h"

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <iostream>
#include <memory>
#include <string_view>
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

// The deepest a content folder may go: one descriptor is held for each
// level while it is walked.
constexpr std::size_t kDeepestFolder = 128;

// A descriptor closed on every way out.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// A folder of the content as it was scanned: which folder it was, and the
// folders and regular files in it.
struct ScannedFolder {
    std::string name;
    dev_t device = 0;
    ino_t inode = 0;
    std::vector<ScannedFolder> folders;
    std::vector<std::string> files;
};

// Opens `name` in the folder open on `parent` as a folder, never through a link.
int openFolderAt(int parent, const char* name) {
    return ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// Reads the folder open on `fd` into `folder`, adding the sizes of its files
// to `total`. Only folders and regular files are taken; links are not
// followed, pipes and devices are left out. False when a folder cannot be
// read or the content goes too deep.
bool scanFolder(int fd, ScannedFolder& folder, std::uint64_t& total, std::size_t depth) {
    struct stat info {};
    if (::fstat(fd, &info) != 0) return false;
    folder.device = info.st_dev;
    folder.inode = info.st_ino;
    const int listed = ::dup(fd);
    if (listed < 0) return false;
    DIR* dir = ::fdopendir(listed);
    if (!dir) {
        ::close(listed);
        return false;
    }
    std::unique_ptr<DIR, int (*)(DIR*)> closing(dir, ::closedir);
    ::rewinddir(dir);
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..") continue;
        if (::fstatat(fd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) return false;
        if (S_ISREG(info.st_mode)) {
            folder.files.emplace_back(name);
            total += static_cast<std::uint64_t>(info.st_size);
        } else if (S_ISDIR(info.st_mode)) {
            if (depth + 1 > kDeepestFolder) return false;
            const Descriptor child(openFolderAt(fd, entry->d_name));
            if (child.get() < 0) return false;
            folder.folders.push_back({std::string(name), 0, 0, {}, {}});
            if (!scanFolder(child.get(), folder.folders.back(), total, depth + 1)) return false;
        }
    }
    return true;
}

// Copies what the scan found from the folder open on `from` into `to`,
// opening every folder and file again below it without following a link:
// a folder exchanged since the scan (for a link, or for another folder), or
// a file that is no longer a regular file, fails the copy.
bool copyFolder(int from, const ScannedFolder& scanned, const fs::path& to,
                const std::function<bool(int, const fs::path&)>& copy) {
    for (const std::string& name : scanned.files) {
        const Descriptor file(::openat(from, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
        struct stat info {};
        if (file.get() < 0 || ::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
        if (!copy(file.get(), to / name)) return false;
    }
    for (const ScannedFolder& child : scanned.folders) {
        const Descriptor folder(openFolderAt(from, child.name.c_str()));
        struct stat info {};
        if (folder.get() < 0 || ::fstat(folder.get(), &info) != 0 || info.st_dev != child.device ||
            info.st_ino != child.inode)
            return false;
        if (::mkdir((to / child.name).c_str(), 0700) != 0) return false;
        if (!copyFolder(folder.get(), child, to / child.name, copy)) return false;
    }
    return true;
}

// The preview's bytes as read now, never through a link; nothing when it
// cannot be read or its size is out of Steam's limits (checked on the
// bytes read, not on a size seen earlier).
std::optional<std::string> readPreview(const std::string& path) {
    const Descriptor file(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    struct stat info {};
    if (file.get() < 0 || ::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode) ||
        static_cast<std::uint64_t>(info.st_size) >= k_cubPreviewFileMax)
        return std::nullopt;
    std::string bytes(k_cubPreviewFileMax, '\0');
    std::size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::read(file.get(), bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::nullopt;
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    if (got < k_cubPreviewFileMin || got >= k_cubPreviewFileMax) return std::nullopt;
    bytes.resize(got);
    bytes.shrink_to_fit();
    return bytes;
}

// Writes `bytes` as the new file `to` of the staging folder.
bool writeStaged(const fs::path& to, std::string_view bytes) {
    const Descriptor file(::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (file.get() < 0) return false;
    for (std::size_t written = 0; written < bytes.size();) {
        const ssize_t n = ::write(file.get(), bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        written += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

EResult stageFiles(const std::optional<std::string>& content, const std::optional<std::string>& preview,
                   const fs::path& staged, const std::function<void(const StagingProgress&)>& report,
                   std::chrono::milliseconds pause) {
    StagingProgress progress;
    report(progress);
    const auto piece = [&](std::uint64_t done) {
        progress.done = done;
        report(progress);
        if (pause.count() > 0) std::this_thread::sleep_for(pause);
        return true;
    };
    // A file as it is now, through the descriptor it was opened on; flushed
    // with the whole staging folder below.
    const auto copy = [&](int from, const fs::path& to) {
        const std::uint64_t before = progress.done;
        platform::CopyOptions options;
        options.target = platform::CopyTarget::staged;
        options.mode = 0600;
        options.piece = 8 * 1024 * 1024;
        options.progress = [&](std::uint64_t copied) { return piece(before + copied); };
        return platform::copyFile(from, to, options).code == platform::error::kSuccess;
    };
    std::optional<std::string> previewBytes;
    if (preview) {
        previewBytes = readPreview(*preview);
        if (!previewBytes) return k_EResultLimitExceeded;
    }
    if (content) {
        progress.stage = k_EItemUpdateStatusPreparingContent;
        report(progress);
        // The folder named is taken as the client names it; below it no link
        // is followed.
        const Descriptor root(::open(content->c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (root.get() < 0) return k_EResultFileNotFound;
        ScannedFolder scanned;
        if (!scanFolder(root.get(), scanned, progress.total, 0)) return k_EResultFileNotFound;
        progress.stage = k_EItemUpdateStatusUploadingContent;
        report(progress);
        if (::mkdir((staged / "content").c_str(), 0700) != 0) return k_EResultFail;
        if (!copyFolder(root.get(), scanned, staged / "content", copy)) return k_EResultFail;
    }
    if (previewBytes) {
        progress = {k_EItemUpdateStatusUploadingPreview, 0, previewBytes->size()};
        report(progress);
        if (!writeStaged(staged / "preview", *previewBytes)) return k_EResultFail;
        piece(previewBytes->size());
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
    submissions_[call] = Running{std::move(submission), {}, {}, {}};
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
    try {
        running.staged = store_.newStagingFolder();
        running.outcome = std::make_shared<Outcome>();
        // The copying thread must not take the stop signals meant for this one.
        const SignalsBlocked blocked;
        const Submission& s = running.submission;
        running.thread = std::thread(
            [this, content = s.content, preview = s.preview, staged = running.staged, call, outcome = running.outcome] {
                // Whatever happens on this thread (memory running out included)
                // ends this submission alone, and the serving thread hears of it.
                EResult result = k_EResultFail;
                try {
                    result = stageFiles(
                        content, preview, staged,
                        [&](const StagingProgress& progress) {
                            try {
                                post({call, progress});
                            } catch (...) {
                                // progress not told: the next report tells it
                            }
                        },
                        pause_);
                } catch (...) {
                    result = k_EResultFail;
                }
                outcome->result.store(result);
                outcome->finished.store(true);
                const std::uint64_t one = 1;
                [[maybe_unused]] const ssize_t n = ::write(newsFd_, &one, sizeof(one));
            });
        return true;
    } catch (const std::exception& e) {
        std::cerr << "rookvale-workshop: cannot start a submission: " << e.what() << '\n';
        store_.removeLater(running.staged);
        return false;
    }
}

void SubmissionQueue::handleNews() {
    std::uint64_t count = 0;
    [[maybe_unused]] const ssize_t n = ::read(newsFd_, &count, sizeof(count));
    std::vector<News> news;
    {
        std::lock_guard lock(newsMutex_);
        news.swap(news_);
    }
    for (const News& one : news) {
        const auto it = submissions_.find(one.call);
        if (it != submissions_.end()) listener_.progressed(one.call, it->second.submission, one.progress);
    }
    for (auto it = submissions_.begin(); it != submissions_.end();) {
        const std::shared_ptr<Outcome> outcome = it->second.outcome;
        if (!outcome || !outcome->finished.load()) {
            ++it;
            continue;
        }
        it->second.thread.join();
        --running_;
        const SteamAPICall_t call = it->first;
        const Running ended = std::move(it->second);
        it = submissions_.erase(it);
        listener_.ended(call, ended.submission, outcome->result.load(), ended.staged);
        store_.removeLater(ended.staged);  // whatever was not put in place
    }
    startWaiting();
}

}  // namespace rookvale::workshop
