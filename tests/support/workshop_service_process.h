#pragma once
// A real rookvale-workshop for one test: its own runtime folder (the socket)
// and store under a folder the test owns, started with the switches the test
// names, stopped with SIGTERM (or killed) at the end. Plain C++ and POSIX, so
// core tests (GoogleTest) and window tests (Qt Test) both use it.
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace rookvale::testing {

// Exit code (-1 when it did not exit normally) and standard output.
struct ProgramRun {
    int exitCode = -1;
    std::string out;
};

// Runs `program` with `args`, `extraEnv` ("NAME=value") added to this
// process's environment, and waits for it.
ProgramRun runProgram(const std::string& program, const std::vector<std::string>& args,
                      const std::vector<std::string>& extraEnv = {});

class WorkshopServiceProcess {
public:
    // Uses <folder>/run as XDG_RUNTIME_DIR and <folder>/store as the store.
    explicit WorkshopServiceProcess(const std::filesystem::path& folder);
    ~WorkshopServiceProcess();  // stops a running service
    WorkshopServiceProcess(const WorkshopServiceProcess&) = delete;
    WorkshopServiceProcess& operator=(const WorkshopServiceProcess&) = delete;

    // Starts the service with `switches` (e.g. {"--fail", "create"}) and
    // waits until it listens. False when it did not; `error` says why.
    bool start(const std::vector<std::string>& switches = {});
    // SIGTERM, then waits; the exit code (-1 when it did not exit normally).
    int stop();
    // SIGTERM, then waits at most `bound`; the exit code, or nothing when it
    // did not stop in time (it is then killed).
    std::optional<int> stopWithin(std::chrono::milliseconds bound);
    // SIGKILL, then waits.
    void kill();
    bool running() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }

    const std::filesystem::path& runtimeFolder() const { return runtime_; }
    const std::filesystem::path& storeFolder() const { return store_; }
    std::filesystem::path socketPath() const { return runtime_ / "rookvale-workshop.sock"; }
    // What `rookvale-workshop --list --json` prints for the store.
    std::string listJson() const;
    // What the service said on standard error, every start of it.
    std::string errorsSaid() const;
    std::filesystem::path errorsFile() const { return runtime_.parent_path() / "service-errors.log"; }

    std::string error;

private:
    std::filesystem::path runtime_;
    std::filesystem::path store_;
    pid_t pid_ = -1;
};

// The built service, as the build names it.
std::string workshopServiceBinary();

}  // namespace rookvale::testing
