// Writing and loading the mod's config.ini and steam_metadata.ini.
#include "app/ui/MyForm.h"

namespace Project1 {

bool MyForm::saveIni() { return true; }
void MyForm::loadConfigData() {}
rookvale::ModSettings MyForm::collectSettings() const { return {}; }

}  // namespace Project1
