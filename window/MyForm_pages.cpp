// The controls of the configuration panel's five tab pages, laid out from the
// field, asset and tooltip tables.
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <limits>
#include <vector>

#include "base/tables.h"
#include "editor/character_rules.h"
#include "window/AssetPage.h"
#include "window/ConfigurationPanel.h"
#include "window/DecimalSpinBox.h"
#include "window/MyForm.h"
#include "window/OtherPage.h"
#include "window/PageParts.h"
#include "window/QtText.h"
#include "window/SteamPage.h"

namespace Project1 {
namespace {

using rookvale::Numeric;

// MyForm's member for each numeric field, in the order of rookvale::Numeric.
using NumericMember = DecimalSpinBox* MyForm::*;
const std::array<NumericMember, rookvale::kNumericCount> kNumericMembers = {
    &MyForm::numeric_hp,       &MyForm::numeric_max_hp,     &MyForm::numeric_coins,         &MyForm::numeric_keys,
    &MyForm::numeric_hearts,   &MyForm::numeric_items,      &MyForm::numeric_artefacts,     &MyForm::numeric_abilities,
    &MyForm::numeric_cooldown, &MyForm::numeric_shop_price, &MyForm::numeric_reload,        &MyForm::numeric_range,
    &MyForm::numeric_damage,   &MyForm::numeric_speed,      &MyForm::numeric_invincibility,
};

DecimalSpinBox* numericField(MyForm& form, Numeric n, QWidget* parent) {
    const rookvale::NumericFieldDef& def = rookvale::numericField(n);
    auto* field = named(new DecimalSpinBox(parent), def.name);
    field->setRange(def.minimum, def.maximum);
    field->setSingleStep(def.step);
    field->setDecimals(def.decimals);
    field->setValue(def.initial);
    field->setFixedWidth(form.fontCell().x(56));
    form.*kNumericMembers[rookvale::index(n)] = field;
    form.numericFields[rookvale::index(n)] = field;
    // A typed value the field brought into its range is said, never changed silently.
    QObject::connect(field, &DecimalSpinBox::typedOutOfRange, &form,
                     [&form, n, field](rookvale::Decimal typed, rookvale::Decimal minimum, rookvale::Decimal maximum) {
                         form.SetStatus(qs(rookvale::rangeNote(n, typed, field->value(), {minimum, maximum})));
                     });
    return field;
}

void buildConfigurationPage(MyForm& f) {
    const FontCell& cell = f.fontCell();
    QWidget* page = f.panel_configuration->page(ConfigurationPanel::Page::Configuration);
    auto* columns = new QHBoxLayout(page);
    columns->setContentsMargins(cell.x(8), cell.y(8), cell.x(8), cell.y(6));
    columns->setSpacing(0);

    // Left area: mod name, character name, descriptions.
    f.textBox_mod_name = lineEdit("textBox_mod_name", page);
    f.textBox_mod_name->setFixedWidth(cell.x(171));
    f.textBox_character_name = lineEdit("textBox_character_name", page);
    f.textBox_character_name->setFixedWidth(cell.x(171));
    f.comboBox_descriptions = named(new QComboBox(page), "comboBox_descriptions");
    f.comboBox_descriptions->addItem(QStringLiteral("Description1"));
    f.comboBox_descriptions->setFixedWidth(cell.x(171) - 2 * cell.x(21) - 2 * cell.x(3));
    f.button_add_description = named(new QPushButton(QStringLiteral("+"), page), "button_add_description");
    f.button_add_description->setFixedSize(cell.size(21, 21));
    f.button_remove_description = named(new QPushButton(QStringLiteral("-"), page), "button_remove_description");
    f.button_remove_description->setFixedSize(cell.size(21, 21));
    f.textBox_character_description = multiLine(cell, "textBox_character_description", 171, 192, page);

    auto* descriptionRow = new QHBoxLayout;
    descriptionRow->setSpacing(cell.x(3));
    descriptionRow->addWidget(f.comboBox_descriptions);
    descriptionRow->addWidget(f.button_add_description);
    descriptionRow->addWidget(f.button_remove_description);

    auto* left = new QGridLayout;
    left->setHorizontalSpacing(cell.x(6));
    left->setVerticalSpacing(cell.y(6));
    labelBeside(left, "Mod name:", f.textBox_mod_name, 0, 0);
    labelBeside(left, "Name:", f.textBox_character_name, 1, 0);
    left->addWidget(labelOf("Descriptions:", f.comboBox_descriptions), 2, 0);
    f.textBox_character_description->setAccessibleName(QStringLiteral("Description text"));
    f.button_add_description->setAccessibleName(QStringLiteral("Add a description"));
    f.button_remove_description->setAccessibleName(QStringLiteral("Remove the last description"));
    left->addLayout(descriptionRow, 2, 1);
    left->addWidget(f.textBox_character_description, 3, 1);
    left->setRowStretch(4, 1);
    columns->addLayout(left);
    columns->addSpacing(cell.x(kMarkGap + 4));

    // Middle area (weapon, ability) and right area (HP, max HP), sharing the
    // first two rows with the left area.
    f.comboBox_weapons = dropDownList("comboBox_weapons", rookvale::kWeapons, page);
    f.comboBox_abilities = dropDownList("comboBox_abilities", rookvale::kAbilities, page);
    f.comboBox_weapons->setFixedWidth(cell.x(165));
    f.comboBox_abilities->setFixedWidth(cell.x(165));
    auto* top = new QGridLayout;
    top->setHorizontalSpacing(cell.x(6));
    top->setVerticalSpacing(cell.y(6));
    labelBeside(top, "Weapon:", f.comboBox_weapons, 0, 0);
    labelBeside(top, "Ability:", f.comboBox_abilities, 1, 0);
    top->setColumnMinimumWidth(2, cell.x(12));
    labelBeside(top, rookvale::numericField(Numeric::Hp).label, numericField(f, Numeric::Hp, page), 0, 3);
    labelBeside(top, rookvale::numericField(Numeric::MaxHp).label, numericField(f, Numeric::MaxHp, page), 1, 3);
    top->setColumnStretch(5, 1);
    for (QGridLayout* grid : {left, top})
        for (int row = 0; row < 2; ++row) grid->setRowMinimumHeight(row, f.textBox_mod_name->sizeHint().height());

    // "Multipliers" below the middle and right areas, in two columns.
    f.groupBox1 = named(new QGroupBox(QStringLiteral("Multipliers"), page), "groupBox1");
    auto* multipliers = new QGridLayout(f.groupBox1);
    multipliers->setContentsMargins(cell.x(6), cell.y(6), cell.x(6), cell.y(6));
    multipliers->setHorizontalSpacing(cell.x(4));
    multipliers->setVerticalSpacing(cell.y(4));
    multipliers->setColumnMinimumWidth(2, cell.x(8));
    multipliers->setColumnStretch(2, 1);
    for (std::size_t i = 0; i < rookvale::kNumericCount; ++i) {
        const rookvale::NumericFieldDef& def = rookvale::kNumericFields[i];
        if (def.groupColumn < 0) continue;
        labelBeside(multipliers, def.label, numericField(f, static_cast<Numeric>(i), f.groupBox1), def.groupRow,
                    def.groupColumn * 3);
    }

    auto* right = new QVBoxLayout;
    right->setSpacing(cell.y(6));
    right->addLayout(top);
    right->addWidget(f.groupBox1);
    right->addStretch(1);
    columns->addLayout(right, 1);

    std::vector<QWidget*> chain = {
        f.textBox_mod_name,          f.textBox_character_name,        f.comboBox_descriptions, f.button_add_description,
        f.button_remove_description, f.textBox_character_description, f.comboBox_weapons,      f.comboBox_abilities};
    for (DecimalSpinBox* field : f.numericFields) chain.push_back(field);  // HP, max HP, then coins..invincibility
    tabChain(chain);
}

void applyTooltips(MyForm& form) {
    for (const rookvale::TooltipDef& tip : rookvale::kTooltips) {
        if (auto* widget = form.findChild<QWidget*>(qs(tip.control))) {
            QString text = qs(tip.text);
            text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
            widget->setToolTip(text);
        }
    }
}

}  // namespace

void MyForm::buildEditorPages() {
    buildConfigurationPage(*this);
    panel_configuration->spritesPage()->fill(fontCell_);
    panel_configuration->soundsPage()->fill(fontCell_);
    panel_configuration->steamPage()->fill(fontCell_);
    panel_configuration->otherPage()->fill(fontCell_);
    applyTooltips(*this);

    // Initial state of the description list: "Description1" shown, "-" off.
    comboBox_descriptions->setCurrentIndex(0);
    previousDescriptionIndex = 0;
    updateDescriptionButtons();
}

}  // namespace Project1
