// HP and max HP: whenever either changes, the HP field's maximum follows max
// HP and HP comes down to it (editor/character_rules.h).
#include <string>

#include "editor/character_rules.h"
#include "window/DecimalSpinBox.h"
#include "window/MyForm.h"

namespace Project1 {

void MyForm::wireHpFields() {
    // Attached after the initial values, so that building the window runs no
    // coupling.
    connect(numeric_hp, &DecimalSpinBox::valueChanged, this, [this] { numeric_hp_ValueChanged(); });
    connect(numeric_max_hp, &DecimalSpinBox::valueChanged, this, [this] { numericUpDown2_ValueChanged(); });
}

namespace {
void coupleHpFields(MyForm& form) {
    const rookvale::Decimal hp = form.numeric_hp->value();
    const rookvale::HpCoupling coupling = rookvale::coupleHp(hp, form.numeric_max_hp->value());
    form.numeric_hp->setMaximum(coupling.hpMaximum);
    form.numeric_hp->setValue(coupling.hp);
    // HP brought down by the user's max HP is said; by a loaded mod it is not.
    if (form.numeric_max_hp->changingByUser())
        if (const std::string note = rookvale::hpFollowedNote(hp, coupling); !note.empty()) form.SetStatus(note);
}
}  // namespace

void MyForm::numeric_hp_ValueChanged() { coupleHpFields(*this); }
void MyForm::numericUpDown2_ValueChanged() { coupleHpFields(*this); }

}  // namespace Project1
