// Renaming a mod through the mod name box, and export.
#include "app/ui/MyForm.h"

namespace Project1 {

void MyForm::wireNamingControls() {}
bool MyForm::namingEventFilter(QObject*, QEvent*) { return false; }
bool MyForm::textBox_mod_name_KeyPress(QChar) { return false; }
void MyForm::textBox_mod_name_GotFocus() {}
void MyForm::textBox_mod_name_LostFocus() {}
void MyForm::button_save_locally_Click() {}

}  // namespace Project1
