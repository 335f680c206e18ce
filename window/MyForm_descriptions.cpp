// The description list's handlers (comboBox_descriptions,
// textBox_character_description, "+" and "-"): each a call into the
// Configuration page, which runs the rules of editor/descriptions.h over its
// controls and slots.
#include "window/ConfigurationPage.h"
#include "window/MyForm.h"

namespace Project1 {

void MyForm::wireDescriptionControls() {
    ConfigurationPage* page = panel_configuration->configurationPage();
    connect(page, &ConfigurationPage::descriptionSelectionChanged, this,
            [this] { comboBox_descriptions_SelectedIndexChanged(); });
    connect(page, &ConfigurationPage::descriptionBoxLeft, this, [this] { textBox_character_description_LostFocus(); });
    connect(page, &ConfigurationPage::addDescriptionClicked, this, [this] { button_add_description_Click(); });
    connect(page, &ConfigurationPage::removeDescriptionClicked, this, [this] { button_remove_description_Click(); });
}

void MyForm::comboBox_descriptions_SelectedIndexChanged() {
    panel_configuration->configurationPage()->switchDescription();
}

void MyForm::textBox_character_description_LostFocus() {
    panel_configuration->configurationPage()->storeDescription();
    hasErrors();
}

void MyForm::button_add_description_Click() { panel_configuration->configurationPage()->addDescription(); }

void MyForm::button_remove_description_Click() { panel_configuration->configurationPage()->removeDescription(); }

}  // namespace Project1
