#include "cli/cli.h"

namespace rookvale::cli {

int runShow(Context&, const std::vector<std::string>&) { return kExitFailed; }
int runSet(Context&, const std::vector<std::string>&) { return kExitFailed; }
int runSave(Context&, const std::vector<std::string>&) { return kExitFailed; }
int runImport(Context&, const std::vector<std::string>&) { return kExitFailed; }

}  // namespace rookvale::cli
