// Writing and loading the mod's config.ini and steam_metadata.ini.
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "app/use_cases.h"
#include "app/workshop_listing.h"
#include "config/loader.h"
#include "editor/validation.h"
#include "window/DecimalSpinBox.h"
#include "window/ErrorProvider.h"
#include "window/MyForm.h"
#include "window/OtherPage.h"
#include "window/QtText.h"
#include "window/SteamPage.h"
#include "window/WindowFrontEnd.h"

namespace Project1 {
namespace {

// The mark of a text that must not be empty.
void markIfEmpty(ErrorProvider* marks, QWidget* box, bool empty) {
    marks->SetError(box, empty ? qs(rookvale::kSymbolRequired) : QString());
}

}  // namespace

// The descriptions come from the slot strings, not from the box on screen, so an edit still in
// that box counts only once its slot has been filled. That is why saveInPlace takes the focus away
// before it calls this.
rookvale::ModSettings MyForm::collectSettings() const {
    rookvale::ModSettings s;
    s.characterName = textBox_character_name->text().toStdString();
    // Must hold a string for each element of s.descriptions, as the loop indexes both alike. Slots
    // beyond descriptionCount are copied too.
    const QString* slotTexts[] = {&description1, &description2, &description3, &description4, &description5};
    for (std::size_t i = 0; i < s.descriptions.size(); ++i) s.descriptions[i] = slotTexts[i]->toStdString();
    s.descriptionCount = comboBox_descriptions->count();
    for (std::size_t i = 0; i < rookvale::kNumericCount; ++i) s.numbers[i] = numericFields[i]->value();
    // With nothing selected, currentIndex() gives -1, which goes into the settings unchanged; the
    // same holds for the ability.
    s.weapon = comboBox_weapons->currentIndex();
    s.ability = comboBox_abilities->currentIndex();
    panel_configuration->steamPage()->collectSettings(s);
    panel_configuration->otherPage()->collectSettings(s);
    return s;
}

bool MyForm::saveIni() {
    WindowFrontEnd ui(*this);
    return session_->save(collectSettings(), ui, EditorSession::SaveKind::Leaving);
}

// Collects the controls afresh on each call, so the answer rests on their present values and not
// on a flag set by edits.
bool MyForm::editorChanged() const { return session_->changedSinceSave(collectSettings()); }

void MyForm::showLoadedMod(const rookvale::LoadedMod& loaded) {
    using rookvale::Numeric;
    const rookvale::ModSettings& s = loaded.settings;

    // The description list: only "Description1" stays, showing the first text.
    previousDescriptionIndex = 0;
    while (comboBox_descriptions->count() > 1) comboBox_descriptions->removeItem(comboBox_descriptions->count() - 1);
    textBox_character_description->setPlainText(qs(s.descriptions[0]));
    comboBox_descriptions->setCurrentIndex(0);
    description1 = qs(s.descriptions[0]);
    markIfEmpty(errorProvider, textBox_character_description, s.descriptions[0].empty());
    // Entry 0 stayed in the list, so adding starts at 1: three loaded entries add two, and
    // collectSettings then counts 3.
    for (std::size_t entry = 1; entry < loaded.descriptionEntries.size(); ++entry)
        comboBox_descriptions->addItem(qs(loaded.descriptionEntries[entry]));
    // Fills the remaining slots even where the list is shorter, so no text of the mod shown before
    // is left to be saved with this one.
    for (int slot = 1; slot < rookvale::kMaxDescriptions; ++slot)
        descriptionSlot(slot) = qs(s.descriptions[static_cast<std::size_t>(slot)]);

    textBox_character_name->setText(qs(s.characterName));
    markIfEmpty(errorProvider, textBox_character_name, s.characterName.empty());

    // Max HP before HP: the HP field's maximum follows max HP.
    numeric_max_hp->setValue(s.number(Numeric::MaxHp));
    numeric_hp->setValue(s.number(Numeric::Hp));
    comboBox_weapons->setCurrentIndex(s.weapon);
    comboBox_abilities->setCurrentIndex(s.ability);
    // The two HP fields are skipped because they were set above, in the order they need.
    for (const Numeric n : rookvale::kNumericLoadOrder)
        if (n != Numeric::MaxHp && n != Numeric::Hp) numericFields[rookvale::index(n)]->setValue(s.number(n));

    panel_configuration->otherPage()->showSettings(s);
    panel_configuration->steamPage()->showSettings(s);
    // Runs after the boxes are filled because the checks read the controls. Only the marks matter
    // here, so the result is dropped; a failed check can also move the list to the first empty
    // description.
    hasErrors();
    panel_configuration->steamPage()->showChangeNotes(s.changeNotes);
    updateDescriptionButtons();
}

}  // namespace Project1
