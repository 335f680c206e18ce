/*
 * Gathers the environment values of two modules into one returned struct.
 */
#include "app/process_environment.h"

namespace rookvale::app {

ProcessEnvironment ProcessEnvironment::read() {
    return {locate::Environment::fromProcess(), steam::SteamEnvironment::fromProcess()};
}

}  // namespace rookvale::app
