// Mod folder, asset imports and checks, mods.txt.
#include "app/ui/MyForm.h"

namespace Project1 {

void MyForm::wireStorageControls() {}
void MyForm::CreateModFolder() {}
void MyForm::importAsset(std::size_t) {}
void MyForm::checkImageFilesOfMod() {}
void MyForm::checkSoundFilesOfMod() {}
void MyForm::createInModsTxt(const std::string&) {}
void MyForm::renameInModsTxt(const std::string&, const std::string&) {}
void MyForm::deleteInModsTxt(const std::string&) {}

}  // namespace Project1
