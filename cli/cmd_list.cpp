#include "cli/cli.h"

namespace rookvale::cli {

int runList(Context&, const std::vector<std::string>&) { return kExitFailed; }

}  // namespace rookvale::cli
