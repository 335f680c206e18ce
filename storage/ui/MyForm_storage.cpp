// Mod folder, asset imports and checks, mods.txt, renaming and export.
#include "app/ui/MyForm.h"

namespace Project1 {

void MyForm::wireStorageControls() {}
bool MyForm::storageEventFilter(QObject*, QEvent*) { return false; }
void MyForm::CreateModFolder() {}
void MyForm::importAsset(std::size_t) {}
void MyForm::checkImageFilesOfMod() {}
void MyForm::checkSoundFilesOfMod() {}
void MyForm::createInModsTxt(const std::string&) {}
void MyForm::renameInModsTxt(const std::string&, const std::string&) {}
void MyForm::deleteInModsTxt(const std::string&) {}
bool MyForm::textBox_mod_name_KeyPress(QChar) { return false; }
void MyForm::textBox_mod_name_GotFocus() {}
void MyForm::textBox_mod_name_LostFocus() {}
void MyForm::button_save_locally_Click() {}
bool MyForm::hasErrorsExport() { return false; }

}  // namespace Project1
