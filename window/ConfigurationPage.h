#pragma once
// The "Configuration" page: the mod name, the character's name, its
// descriptions ("+" and "-"), weapon and ability, HP and max HP, and the
// thirteen fields of "Multipliers" (`groupBox1`). It owns these controls and
// what the description list keeps beside them (its slots and the position
// shown before the last switch). It shows a loaded mod's values, collects
// them, names the control of a checked field, and runs the description rules
// (editor/descriptions.h) and the HP coupling (editor/character_rules.h)
// when MyForm's handlers ask; it signals the events those handlers react to.
#include <QString>
#include <QWidget>
#include <array>
#include <string>
#include <vector>

#include "base/mod_settings.h"
#include "base/tables.h"
#include "editor/descriptions.h"
#include "editor/validation.h"
#include "window/FontCell.h"

class QComboBox;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace Project1 {

class DecimalSpinBox;

class ConfigurationPage : public QWidget {
    Q_OBJECT

public:
    explicit ConfigurationPage(QWidget* parent = nullptr);
    // Makes the controls and lays them out, with the description list in its
    // first state ("Description1" shown, "-" disabled, every slot empty);
    // the panel calls it in the pages' order, which is the keyboard's order.
    void fill(const FontCell& cell);

    // A loaded mod's values, in the loader's order: the description list
    // rebuilt, the name, max HP before HP, weapon, ability, the multipliers.
    void showSettings(const rookvale::ModSettings& settings);
    void collectSettings(rookvale::ModSettings& settings) const;
    // As every launch check leaves them: the first weapon and ability.
    void selectFirstWeaponAndAbility();

    // ---- The mod name box --------------------------------------------------
    void showModName(const QString& name);
    QString modName() const;
    // The focus in the box, its text selected so that typing replaces it.
    void focusModName();
    // Remembers the box's text as it is when the box gets the focus.
    void keepModNameAsEntered();
    QString modNameAsEntered() const { return modNameAsEntered_; }
    // The box, for its mark.
    QWidget* modNameBox() const;

    // ---- The description list (editor/descriptions.h) -------------------------
    void switchDescription();  // the selected entry changed
    void storeDescription();   // the box was left
    void addDescription();     // "+"
    void removeDescription();  // "-"
    // Selects listed position `position`; its slot comes into view.
    void showDescription(int position);
    const rookvale::DescriptionSlots& descriptions() const { return descriptions_; }

    // ---- HP and max HP ----------------------------------------------------------
    // The HP field's maximum follows max HP, HP comes down to it; HP brought
    // down by the user's max HP is said.
    void coupleHp();

    // The control of a checked field shown here; nothing for the others.
    QWidget* fieldControl(rookvale::Field field) const;
    // The boxes whose text goes into the settings files.
    std::vector<QWidget*> fileTextBoxes() const;

signals:
    void modNameBoxEntered();
    void modNameBoxLeft();
    // A character typed into the mod name box that no mod name holds; the box
    // dropped it.
    void modNameKeyDropped(QChar typed);
    void descriptionSelectionChanged();
    void descriptionBoxLeft();
    void addDescriptionClicked();
    void removeDescriptionClicked();
    void hpChanged();
    void maxHpChanged();
    // A note for the status line: a value brought into its field's range, HP
    // following max HP, characters the mod name box dropped.
    void statusNote(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class DescriptionControls;  // the description rules' view of the controls
    void runDescriptionRule(void (*rule)(rookvale::DescriptionEditor&));

    DecimalSpinBox* makeNumericField(const FontCell& cell, rookvale::Numeric n, QWidget* parent);
    void say(const std::string& note);

    QLineEdit* textBox_mod_name = nullptr;
    QLineEdit* textBox_character_name = nullptr;
    QComboBox* comboBox_descriptions = nullptr;
    QPushButton* button_add_description = nullptr;
    QPushButton* button_remove_description = nullptr;
    QPlainTextEdit* textBox_character_description = nullptr;
    QComboBox* comboBox_weapons = nullptr;
    QComboBox* comboBox_abilities = nullptr;
    QGroupBox* groupBox1 = nullptr;  // "Multipliers"
    DecimalSpinBox* numeric_hp = nullptr;
    DecimalSpinBox* numeric_max_hp = nullptr;
    std::array<DecimalSpinBox*, rookvale::kNumericCount> numericFields{};  // indexed by rookvale::Numeric

    rookvale::DescriptionSlots descriptions_;  // description1..5, previousDescriptionIndex
    QString modNameAsEntered_;                 // tempModName
    // The note of a value typed into max HP and brought into its range,
    // until the change it makes has run the HP coupling.
    std::string maxHpTypedNote_;
};

}  // namespace Project1
