#include "cli/cli.h"

namespace rookvale::cli {

int runNew(Context&, const std::vector<std::string>&) { return kExitFailed; }
int runRename(Context&, const std::vector<std::string>&) { return kExitFailed; }
int runExport(Context&, const std::vector<std::string>&) { return kExitFailed; }
int runDelete(Context&, const std::vector<std::string>&) { return kExitFailed; }
int runCheck(Context&, const std::vector<std::string>&) { return kExitFailed; }

}  // namespace rookvale::cli
