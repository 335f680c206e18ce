/*
 * Names description entries by adding one to the position, so 4 gives "Description5".
 */
#include "base/mod_settings.h"

namespace rookvale {

std::string descriptionEntryName(int position) { return "Description" + std::to_string(position + 1); }

}  // namespace rookvale
