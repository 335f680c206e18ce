/*
 * Runs a real service binary as a child process and talks to it through a pipe, signals and files.
 * spawn() is the common base: runProgram() reads a child's output to its end and then collects it,
 * while start() leaves the child running once it has announced itself. From then on pid_ holds the
 * state: it is positive while a child is owned, and stop(), stopWithin() and kill() each collect
 * the child before setting it back to -1.
 */
#include "workshop_service_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>

extern char** environ;

namespace rookvale::testing {

namespace {

constexpr auto kStartBound = std::chrono::seconds(20);

// An inherited entry is dropped when `extra` has the same name, so the child never sees two values
// for it. With XDG_RUNTIME_DIR=/a inherited and XDG_RUNTIME_DIR=/b in `extra`, only /b is passed
// on.
std::vector<std::string> environmentWith(const std::vector<std::string>& extra) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        bool replaced = false;
        for (const auto& x : extra) replaced = replaced || x.substr(0, x.find('=')) == name;
        if (!replaced) env.push_back(entry);
    }
    env.insert(env.end(), extra.begin(), extra.end());
    return env;
}

// The result points into `strings`, which must outlive it unchanged. The closing null is how
// posix_spawn finds the end of the list.
std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> out;
    for (auto& s : strings) out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

// Starts `program`; its standard output goes to `*outFd` (read end), its
// standard error to the end of the file `errors` when one is named.
pid_t spawn(const std::string& program, const std::vector<std::string>& args, const std::vector<std::string>& extraEnv,
            int* outFd, const std::filesystem::path& errors = {}) {
    int pipeFds[2];
    // Close-on-exec keeps both pipe ends out of the child; the copy that dup2 makes on standard
    // output does not inherit the flag and stays open. On failure `*outFd` keeps the caller's
    // value.
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    if (!errors.empty())
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errors.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<std::string> env = environmentWith(extraEnv);
    auto argvPointers = pointers(argv);
    auto envPointers = pointers(env);
    pid_t pid = -1;
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argvPointers.data(), envPointers.data()) != 0) pid = -1;
    // The parent must give up its write end, or reading would never reach end of file after the
    // child exits.
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    *outFd = pipeFds[0];
    return pid;
}

// Collects the child, retrying when a signal interrupts the wait. Death by a signal gives -1, like
// a failed wait.
int waitFor(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

std::string workshopServiceBinary() { return ROOKVALE_WORKSHOP_SERVICE; }

ProgramRun runProgram(const std::string& program, const std::vector<std::string>& args,
                      const std::vector<std::string>& extraEnv) {
    int out = -1;
    const pid_t pid = spawn(program, args, extraEnv, &out);
    ProgramRun run;
    char chunk[65536];
    // Output is drained before waiting: a child that fills the pipe would block on writing and
    // never exit. After a failed spawn the loop ends at once and exitCode stays -1.
    for (ssize_t n; (n = ::read(out, chunk, sizeof(chunk))) != 0;) {
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) break;
        run.out.append(chunk, static_cast<std::size_t>(n));
    }
    ::close(out);
    if (pid > 0) run.exitCode = waitFor(pid);
    return run;
}

WorkshopServiceProcess::WorkshopServiceProcess(const std::filesystem::path& folder)
    : runtime_(folder / "run"), store_(folder / "store") {
    std::filesystem::create_directories(runtime_);
    ::chmod(runtime_.c_str(), 0700);
}

WorkshopServiceProcess::~WorkshopServiceProcess() {
    if (running()) stop();
}

bool WorkshopServiceProcess::start(const std::vector<std::string>& switches) {
    std::vector<std::string> args{"--store", store_.string()};
    args.insert(args.end(), switches.begin(), switches.end());
    int out = -1;
    pid_ = spawn(workshopServiceBinary(), args, {"XDG_RUNTIME_DIR=" + runtime_.string()}, &out, errorsFile());
    if (pid_ <= 0) {
        error = "cannot start " + workshopServiceBinary();
        ::close(out);
        return false;
    }
    std::string said;
    const auto deadline = std::chrono::steady_clock::now() + kStartBound;
    // Polling in slices of 100 ms lets the deadline be checked while the service is silent. The
    // loop ends on a full line, end of output or the 20 second bound.
    while (said.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        pollfd p{out, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0) continue;
        char chunk[512];
        const ssize_t n = ::read(out, chunk, sizeof(chunk));
        if (n <= 0) break;  // it ended
        said.append(chunk, static_cast<std::size_t>(n));
    }
    ::close(out);
    if (said.rfind("listening on ", 0) == 0) return true;
    error = "service did not start: \"" + said + "\"";
    ::kill(pid_, SIGKILL);
    // A service that ended by itself still has its status waiting, so an exit with 2 reads "exit
    // 2"; one killed here reads "exit -1".
    error += ", exit " + std::to_string(waitFor(pid_)) + ", said: " + errorsSaid();
    pid_ = -1;
    return false;
}

int WorkshopServiceProcess::stop() {
    if (!running()) return -1;
    ::kill(pid_, SIGTERM);
    const int code = waitFor(pid_);
    pid_ = -1;
    return code;
}

std::optional<int> WorkshopServiceProcess::stopWithin(std::chrono::milliseconds bound) {
    if (!running()) return std::nullopt;
    ::kill(pid_, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + bound;
    int status = 0;
    // WNOHANG makes waitpid return 0 while the child still runs, so this looks about every 10 ms.
    while (::waitpid(pid_, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill();
            return std::nullopt;
        }
        ::usleep(10000);
    }
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void WorkshopServiceProcess::kill() {
    if (!running()) return;
    ::kill(pid_, SIGKILL);
    waitFor(pid_);
    pid_ = -1;
}

std::string WorkshopServiceProcess::listJson() const {
    return runProgram(workshopServiceBinary(), {"--store", store_.string(), "--list", "--json"}).out;
}

std::string WorkshopServiceProcess::errorsSaid() const {
    std::ifstream in(errorsFile(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace rookvale::testing
