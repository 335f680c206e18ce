// The service's line handling: whatever a client sends, every line the
// service writes back is one JSON object, and nothing ends the service.
// Submissions fail at once (no files are copied from wherever a path points).
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "steam/wire.h"
#include "workshop_service/service.h"
#include "workshop_service/store.h"

namespace ws = rookvale::workshop;

namespace {

struct Setup {
    Setup() {
        std::string pattern = (std::filesystem::temp_directory_path() / "rookvale_fuzz_XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        folder = pattern;
        options.store = folder / "store";
        options.account = ws::kDefaultAccount;
        options.faults[std::string(rookvale::steam::wire::kOpSubmit)].failCode = 2;
        store.emplace(options.store, false);
    }
    ~Setup() {
        store.reset();
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    std::filesystem::path folder;
    ws::Options options;
    std::optional<ws::Store> store;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Setup setup;
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, ends) != 0) std::abort();
    ws::answerLines(setup.options, *setup.store, ends[0], std::string_view(reinterpret_cast<const char*>(data), size));
    std::string said;
    char chunk[65536];
    for (ssize_t n; (n = ::recv(ends[1], chunk, sizeof(chunk), MSG_DONTWAIT)) > 0;)
        said.append(chunk, static_cast<std::size_t>(n));
    ::close(ends[1]);
    for (std::size_t start = 0, end; (end = said.find('\n', start)) != std::string::npos; start = end + 1)
        if (!nlohmann::json::parse(said.substr(start, end - start), nullptr, false).is_object()) std::abort();
    return 0;
}
