// The mod commands: Create New Mod, Edit Mod, Back, Delete Mod.
#include "app/ui/MyForm.h"

namespace Project1 {

void MyForm::button_create_new_mod_Click() {}
void MyForm::button_edit_mod1_Click() {}
void MyForm::button_back_Click() {}
void MyForm::button_delete_mod_Click() {}
void MyForm::checkEditId() {}
std::int32_t MyForm::DeleteDirectory(const std::filesystem::path&) { return 0; }

}  // namespace Project1
