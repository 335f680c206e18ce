// HP and max HP: whenever either changes, the Configuration page brings the
// HP field's maximum to max HP and HP down to it (editor/character_rules.h).
#include "window/ConfigurationPage.h"
#include "window/MyForm.h"

namespace Project1 {

void MyForm::wireHpFields() {
    ConfigurationPage* page = panel_configuration->configurationPage();
    connect(page, &ConfigurationPage::hpChanged, this, [this] { numeric_hp_ValueChanged(); });
    connect(page, &ConfigurationPage::maxHpChanged, this, [this] { numericUpDown2_ValueChanged(); });
}

void MyForm::numeric_hp_ValueChanged() { panel_configuration->configurationPage()->coupleHp(); }
void MyForm::numericUpDown2_ValueChanged() { panel_configuration->configurationPage()->coupleHp(); }

}  // namespace Project1
