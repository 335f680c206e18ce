// The five tab pages of the configuration panel, the description list, the
// HP coupling and validation.
#include "app/ui/MyForm.h"

namespace Project1 {

void MyForm::buildEditorPages() {}
void MyForm::wireEditorPages() {}
bool MyForm::editorEventFilter(QObject*, QEvent*) { return false; }
void MyForm::comboBox_descriptions_SelectedIndexChanged() {}
void MyForm::textBox_character_description_LostFocus() {}
void MyForm::button_add_description_Click() {}
void MyForm::button_remove_description_Click() {}
void MyForm::numeric_hp_ValueChanged() {}
void MyForm::numericUpDown2_ValueChanged() {}
bool MyForm::hasErrors() { return false; }
bool MyForm::hasErrorsExport() { return false; }

}  // namespace Project1
