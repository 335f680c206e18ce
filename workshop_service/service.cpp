// The Workshop service: the store, the socket server and the operations
// put together.
#include "workshop_service/service.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <iostream>
#include <optional>

#include "steam/wire.h"
#include "workshop_service/operations.h"
#include "workshop_service/server.h"
#include "workshop_service/store.h"

namespace rookvale::workshop {

namespace wire = rookvale::steam::wire;

void answerLines(const Options& options, Store& store, int fd, std::string_view bytes) {
    Server server(options);
    // Declared after the server it refers to, so it is destroyed first.
    Operations operations(options, store, server);
    server.answer(fd, bytes, operations);
}

int runService(const Options& options) {
    std::string socketPath = options.socket;
    if (socketPath.empty()) {
        socketPath = wire::defaultSocketPath();
        const char* runtime = ::getenv("XDG_RUNTIME_DIR");
        std::string why;
        const std::string folder = fs::path(socketPath).parent_path().string();
        // An empty XDG_RUNTIME_DIR counts as unset. Only then is the default socket's folder
        // prepared here; a path given in the options skips this block altogether.
        if (!(runtime && *runtime) && !wire::preparePrivateFolder(folder, why)) {
            std::cerr << "rookvale-workshop: unsafe socket folder " << folder << ": " << why << '\n';
            return 1;
        }
    }
    // Empty at first, so that construction can fail inside the try while the store itself lives
    // until the function returns.
    std::optional<Store> store;
    try {
        store.emplace(options.store, false, options.startAfresh);
        for (const std::string& said : store->removeLeftovers()) std::cerr << "rookvale-workshop: " << said << '\n';
    } catch (const std::exception& e) {
        std::cerr << "rookvale-workshop: " << e.what() << '\n';
        return 1;
    }
    // Set up before listening, so a stop signal that comes once clients can connect still ends
    // run() in order.
    if (!installStopSignals()) return 1;

    const int listenFd = listenOn(socketPath);
    if (listenFd < 0) return 1;
    // Remembers which file was bound, for the check before the unlink at the end.
    struct stat ours {};
    ::stat(socketPath.c_str(), &ours);
    // The flush lets a waiting parent process see the line at once; by now clients can already
    // connect.
    std::cout << "listening on " << socketPath << std::endl;

    Server server(options);
    Operations operations(options, *store, server);
    const int code = server.run(listenFd, operations);
    ::close(listenFd);
    struct stat now {};
    // Another service may have put its own socket at this path meanwhile; a different inode or
    // device leaves it alone.
    if (::stat(socketPath.c_str(), &now) == 0 && now.st_ino == ours.st_ino && now.st_dev == ours.st_dev)
        ::unlink(socketPath.c_str());
    return code;
}

}  // namespace rookvale::workshop
