/*
 * Builds the character's controls from the field tables and joins them to rules that are written
 * without Qt. The description rules work through an adapter, DescriptionControls, which maps their
 * calls to the list, the text box and the page's slots; a change of selection goes out as a signal
 * and comes back through switchDescription. The HP coupling takes the same way round: valueChanged
 * is signalled, and the handler calls coupleHp. The controls are made by fill, not by the
 * constructor, and the methods use them unchecked, so fill has to run before them.
 */
#include "window/ConfigurationPage.h"

#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QValidator>
#include <functional>
#include <utility>

#include "editor/character_rules.h"
#include "storage/naming.h"
#include "window/DecimalSpinBox.h"
#include "window/PageParts.h"
#include "window/QtText.h"

namespace Project1 {
namespace {

using rookvale::Numeric;

// Whatever way text reaches the mod name box (typed, pasted, dropped, put in
// by an input method), only the characters of a mod name stay in it.
// Every character dropped is said, blanks and line breaks in words.
class ModNameValidator final : public QValidator {
public:
    ModNameValidator(std::function<void(const std::string&)> say, QObject* parent)
        : QValidator(parent), say_(std::move(say)) {}

    // Edits the text in place and accepts whatever is left, so a paste with a few wrong characters
    // loses those and keeps the rest. The cursor moves back by the number of characters cut before
    // it: with "a", a refused character and "b", and the cursor at 3, two kept characters lie
    // before it, so the text becomes "ab" and the cursor 2.
    State validate(QString& input, int& pos) const override {
        QString kept;
        kept.reserve(input.size());
        int keptBeforeCursor = 0;
        QString dropped;
        for (qsizetype i = 0; i < input.size(); ++i) {
            const QChar c = input.at(i);
            // A backspace character is cut whatever the filter says of it, and without being
            // listed among the dropped ones.
            if (c == QLatin1Char('\b') || !rookvale::passesTypingFilter(c.unicode())) {
                if (c != QLatin1Char('\b')) dropped += c;
                continue;
            }
            kept.append(c);
            if (i < pos) ++keptBeforeCursor;
        }
        // Characters are only left out, not replaced, so equal lengths mean equal text, and
        // `input` and `pos` can stay untouched.
        if (kept.size() != input.size()) {
            input = kept;
            pos = keptBeforeCursor;
        }
        if (!dropped.isEmpty()) say_(rookvale::droppedCharacterText(dropped.toStdString()));
        return Acceptable;
    }

private:
    std::function<void(const std::string&)> say_;
};

// The focus coming (FocusIn) or going (FocusOut); a context menu taking it
// for a moment is neither.
bool focusMoved(QEvent* event, QEvent::Type type) {
    // The type is tested before the cast, which is valid only for focus events, so `type` has to
    // be FocusIn or FocusOut.
    return event->type() == type && static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason;
}

}  // namespace

// The description rules over the list, the text box, "+", "-" and the slots.
class ConfigurationPage::DescriptionControls final : public rookvale::DescriptionEditor {
public:
    // Holds nothing but the page, so each rule call can have its own, even one that runs inside
    // another's select.
    explicit DescriptionControls(ConfigurationPage& page) : p_(page) {}

    int count() const override { return p_.comboBox_descriptions->count(); }
    int selected() const override { return p_.comboBox_descriptions->currentIndex(); }
    // The list's selection-changed signal runs the switch before this returns.
    void select(int position) override { p_.comboBox_descriptions->setCurrentIndex(position); }
    void appendEntry(const std::string& name) override { p_.comboBox_descriptions->addItem(qs(name)); }
    // When the last entry is the selected one, Qt moves the selection to the entry before it, so
    // the selection signal can run from here as well as from select.
    void removeLastEntry() override { p_.comboBox_descriptions->removeItem(count() - 1); }
    std::string boxText() const override { return multiLineText(p_.textBox_character_description).toStdString(); }
    // setPlainText also clears the undo history, so Undo in the box can't bring back the text of
    // another slot.
    void setBoxText(const std::string& text) override { p_.textBox_character_description->setPlainText(qs(text)); }
    std::string slot(int position) const override { return p_.descriptions_.text(position); }
    void setSlot(int position, const std::string& text) override { p_.descriptions_.setText(position, text); }
    // The list already shows the new position when its signal runs, so the position being left
    // must be kept apart from it for the rules to know whose text the box still holds.
    int previousIndex() const override { return p_.descriptions_.previous; }
    void setPreviousIndex(int position) override { p_.descriptions_.previous = position; }
    void setAddEnabled(bool enabled) override { p_.button_add_description->setEnabled(enabled); }
    void setRemoveEnabled(bool enabled) override { p_.button_remove_description->setEnabled(enabled); }

private:
    ConfigurationPage& p_;
};

ConfigurationPage::ConfigurationPage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Configuration"));
}

// Sets the field up from its table entry and records it under its index. Collecting the settings
// and building the Tab chain use the pointer of every index, so each Numeric has to come through
// here.
DecimalSpinBox* ConfigurationPage::makeNumericField(const FontCell& cell, Numeric n, QWidget* parent) {
    const rookvale::NumericFieldDef& def = rookvale::numericField(n);
    auto* field = named(new DecimalSpinBox(parent), def.name);
    field->setRange(def.minimum, def.maximum);
    field->setSingleStep(def.step);
    field->setDecimals(def.decimals);
    field->setValue(def.initial);
    field->setFixedWidth(cell.x(56));
    numericFields[rookvale::index(n)] = field;
    // A typed value the field brought into its range is said, never changed
    // silently. Max HP's note is said again with what its change brings
    // about, HP following it down (coupleHp).
    connect(field, &DecimalSpinBox::typedOutOfRange, this,
            [this, n, field](rookvale::Decimal typed, rookvale::Decimal kept, rookvale::Decimal minimum,
                             rookvale::Decimal maximum) {
                const std::string note = rookvale::rangeNote(n, typed, kept, {minimum, maximum});
                // The note is kept only if the field's value is still going to change, because it
                // is that change which runs coupleHp and takes the note. With a maximum of 100,
                // typing 500 over 40 keeps it; typing 500 over 100 changes nothing, and a kept
                // note would wait and turn up with some later, unrelated change.
                if (n == Numeric::MaxHp && !(kept == field->value())) maxHpTypedNote_ = note;
                say(note);
            });
    return field;
}

void ConfigurationPage::fill(const FontCell& cell) {
    auto* columns = new QHBoxLayout(this);
    columns->setContentsMargins(cell.x(8), cell.y(8), cell.x(8), cell.y(6));
    columns->setSpacing(0);

    // Left area: mod name, character name, descriptions.
    textBox_mod_name = lineEdit(cell, "textBox_mod_name", 171, this);
    textBox_character_name = lineEdit(cell, "textBox_character_name", 171, this);
    // The list gives up the width of two buttons of 21 and two gaps of 3: 171 - 42 - 6 = 123. The
    // row then ends level with the boxes of 171 above and below it.
    comboBox_descriptions = designedWidth<QComboBox>(cell, "comboBox_descriptions", 171 - 2 * 21 - 2 * 3, this);
    comboBox_descriptions->addItem(qs(rookvale::descriptionEntryName(0)));
    button_add_description = named(new QPushButton(QStringLiteral("+"), this), "button_add_description");
    button_add_description->setFixedSize(cell.size(21, 21));
    button_remove_description = named(new QPushButton(QStringLiteral("-"), this), "button_remove_description");
    button_remove_description->setFixedSize(cell.size(21, 21));
    textBox_character_description = multiLine(cell, "textBox_character_description", 171, 192, this);

    auto* descriptionRow = new QHBoxLayout;
    descriptionRow->setSpacing(cell.x(3));
    descriptionRow->addWidget(comboBox_descriptions);
    descriptionRow->addWidget(button_add_description);
    descriptionRow->addWidget(button_remove_description);

    auto* left = new QGridLayout;
    left->setHorizontalSpacing(cell.x(6));
    left->setVerticalSpacing(cell.y(6));
    labelBeside(left, "Mod name:", textBox_mod_name, 0, 0);
    labelBeside(left, "Name:", textBox_character_name, 1, 0);
    left->addWidget(labelOf("Descriptions:", comboBox_descriptions), 2, 0);
    textBox_character_description->setAccessibleName(QStringLiteral("Description text"));
    button_add_description->setAccessibleName(QStringLiteral("Add a description"));
    button_remove_description->setAccessibleName(QStringLiteral("Remove the last description"));
    left->addLayout(descriptionRow, 2, 1);
    left->addWidget(textBox_character_description, 3, 1);
    left->setRowStretch(4, 1);
    columns->addLayout(left);
    columns->addSpacing(cell.x(kMarkGap + 4));

    // Middle area (weapon, ability) and right area (HP, max HP), sharing the
    // first two rows with the left area.
    comboBox_weapons = dropDownList(cell, "comboBox_weapons", rookvale::kWeapons, 165, this);
    comboBox_abilities = dropDownList(cell, "comboBox_abilities", rookvale::kAbilities, 165, this);
    auto* top = new QGridLayout;
    top->setHorizontalSpacing(cell.x(6));
    top->setVerticalSpacing(cell.y(6));
    labelBeside(top, "Weapon:", comboBox_weapons, 0, 0);
    labelBeside(top, "Ability:", comboBox_abilities, 1, 0);
    // Columns 0 and 1 hold a label and its control, column 2 is the gap, 3 and 4 are the next
    // pair, and column 5 takes the spare width.
    top->setColumnMinimumWidth(2, cell.x(12));
    numeric_hp = makeNumericField(cell, Numeric::Hp, this);
    labelBeside(top, rookvale::numericField(Numeric::Hp).label, numeric_hp, 0, 3);
    numeric_max_hp = makeNumericField(cell, Numeric::MaxHp, this);
    labelBeside(top, rookvale::numericField(Numeric::MaxHp).label, numeric_max_hp, 1, 3);
    top->setColumnStretch(5, 1);
    // The two grids are laid out independently, so both get the same least height for rows 0 and
    // 1; otherwise the weapon and HP rows could drift from the name rows beside them.
    for (QGridLayout* grid : {left, top})
        for (int row = 0; row < 2; ++row) grid->setRowMinimumHeight(row, textBox_mod_name->sizeHint().height());

    // "Multipliers" below the middle and right areas, in two columns.
    groupBox1 = named(new QGroupBox(QStringLiteral("Multipliers"), this), "groupBox1");
    auto* multipliers = new QGridLayout(groupBox1);
    multipliers->setContentsMargins(cell.x(6), cell.y(6), cell.x(6), cell.y(6));
    multipliers->setHorizontalSpacing(cell.x(4));
    multipliers->setVerticalSpacing(cell.y(4));
    multipliers->setColumnMinimumWidth(2, cell.x(8));
    multipliers->setColumnStretch(2, 1);
    for (std::size_t i = 0; i < rookvale::kNumericCount; ++i) {
        const rookvale::NumericFieldDef& def = rookvale::kNumericFields[i];
        // A field with a negative column has no place in this group and has to be made elsewhere,
        // as HP and max HP are above, or its entry in `numericFields` stays null.
        if (def.groupColumn < 0) continue;
        // Each group column takes three grid columns, for label, field and gap, so group column 1
        // starts at grid column 3.
        labelBeside(multipliers, def.label, makeNumericField(cell, static_cast<Numeric>(i), groupBox1), def.groupRow,
                    def.groupColumn * 3);
    }

    auto* right = new QVBoxLayout;
    right->setSpacing(cell.y(6));
    right->addLayout(top);
    right->addWidget(groupBox1);
    right->addStretch(1);
    columns->addLayout(right, 1);

    // Built after the last field is made, since it copies the pointers as they are now.
    std::vector<QWidget*> chain = {textBox_mod_name,       textBox_character_name,    comboBox_descriptions,
                                   button_add_description, button_remove_description, textBox_character_description,
                                   comboBox_weapons,       comboBox_abilities};
    for (DecimalSpinBox* field : numericFields) chain.push_back(field);  // HP, max HP, then coins..invincibility
    tabChain(chain);

    // The description list's first state: "Description1" shown, "-" off.
    runDescriptionRule(rookvale::updateDescriptionButtons);

    // Wired after the initial values, so that building the page runs no
    // handler.
    textBox_mod_name->setValidator(
        new ModNameValidator([this](const std::string& note) { say(note); }, textBox_mod_name));
    // The page sees the events of these two boxes before the boxes do, which is what lets
    // eventFilter hold a key back.
    textBox_mod_name->installEventFilter(this);
    textBox_character_description->installEventFilter(this);
    connect(comboBox_descriptions, &QComboBox::currentIndexChanged, this,
            &ConfigurationPage::descriptionSelectionChanged);
    connect(button_add_description, &QPushButton::clicked, this, &ConfigurationPage::addDescriptionClicked);
    connect(button_remove_description, &QPushButton::clicked, this, &ConfigurationPage::removeDescriptionClicked);
    connect(numeric_hp, &DecimalSpinBox::valueChanged, this, &ConfigurationPage::hpChanged);
    connect(numeric_max_hp, &DecimalSpinBox::valueChanged, this, &ConfigurationPage::maxHpChanged);
}

// Only a refused key is swallowed. Focus events are signalled and then go on to the box, so the
// handlers run before the box has dealt with the event itself.
bool ConfigurationPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == textBox_character_description) {
        // A context menu opened on the box leaves the focus with the box:
        // storing and validating then could switch the shown description
        // under the menu.
        if (focusMoved(event, QEvent::FocusOut)) emit descriptionBoxLeft();
    } else if (watched == textBox_mod_name) {
        if (event->type() == QEvent::KeyPress) {
            // Keys that insert no printable character (shortcuts such as
            // Ctrl+V, Tab, the arrows) go on to the box; the pasted text
            // itself passes the validator.
            for (const QChar c : static_cast<QKeyEvent*>(event)->text()) {
                // Half of a surrogate pair doesn't count as printable, so it is tested for by
                // name; otherwise a character typed as such a pair would skip the filter like a
                // shortcut.
                if ((c.isPrint() || c.isSurrogate()) && !rookvale::passesTypingFilter(c.unicode())) {
                    // The first refused character drops the whole key press. As the box doesn't
                    // get it, the validator doesn't report the same character a second time.
                    emit modNameKeyDropped(c);
                    return true;
                }
            }
        }
        if (focusMoved(event, QEvent::FocusIn)) emit modNameBoxEntered();
        if (focusMoved(event, QEvent::FocusOut)) emit modNameBoxLeft();
    }
    return QWidget::eventFilter(watched, event);
}

// An empty note sends nothing, so callers can pass on what a rule returned without testing it.
void ConfigurationPage::say(const std::string& note) {
    if (!note.empty()) emit statusNote(qs(note));
}

// The signals stay connected while the values are set, so each change runs its handlers before the
// next value goes in. The order of these steps therefore matters.
void ConfigurationPage::showSettings(const rookvale::ModSettings& s) {
    DescriptionControls controls(*this);
    rookvale::loadDescriptions(controls, s);
    textBox_character_name->setText(qs(s.characterName));
    // Max HP before HP: the HP field's maximum follows max HP.
    numeric_max_hp->setValue(s.number(Numeric::MaxHp));
    // Relies on the change of max HP having run coupleHp through its signal. When max HP goes from
    // 100 to 200, a loaded HP of 150 fits only once the HP field's maximum has been raised.
    numeric_hp->setValue(s.number(Numeric::Hp));
    comboBox_weapons->setCurrentIndex(s.weapon);
    comboBox_abilities->setCurrentIndex(s.ability);
    for (const Numeric n : rookvale::kNumericLoadOrder)
        if (n != Numeric::MaxHp && n != Numeric::Hp) numericFields[rookvale::index(n)]->setValue(s.number(n));
}

// The descriptions come from the slots, not from the text box, so text still being edited is
// included only after storeDescription has run.
void ConfigurationPage::collectSettings(rookvale::ModSettings& s) const {
    s.characterName = textBox_character_name->text().toStdString();
    s.descriptions = descriptions_.texts;
    // All slots are copied above, listed or not; the count tells how many of them the list shows.
    s.descriptionCount = comboBox_descriptions->count();
    for (std::size_t i = 0; i < rookvale::kNumericCount; ++i) s.numbers[i] = numericFields[i]->value();
    // Weapon and ability are kept as positions in their lists, so the order of kWeapons and
    // kAbilities is part of what the settings mean.
    s.weapon = comboBox_weapons->currentIndex();
    s.ability = comboBox_abilities->currentIndex();
}

void ConfigurationPage::selectFirstWeaponAndAbility() {
    comboBox_abilities->setCurrentIndex(0);
    comboBox_weapons->setCurrentIndex(0);
}

void ConfigurationPage::showModName(const QString& name) { textBox_mod_name->setText(name); }

QString ConfigurationPage::modName() const { return textBox_mod_name->text(); }

void ConfigurationPage::focusModName() {
    // This reason is not the popup one, so focusMoved counts it and modNameBoxEntered is sent if
    // the box gains the focus here.
    textBox_mod_name->setFocus(Qt::OtherFocusReason);
    textBox_mod_name->selectAll();
}

void ConfigurationPage::keepModNameAsEntered() { modNameAsEntered_ = textBox_mod_name->text(); }

QWidget* ConfigurationPage::modNameBox() const { return textBox_mod_name; }

// A rule that selects another entry sets off the selection signal, so switchDescription can run
// nested in it. Both work on the same page and slots, and the inner one is finished when select
// returns.
void ConfigurationPage::runDescriptionRule(void (*rule)(rookvale::DescriptionEditor&)) {
    DescriptionControls controls(*this);
    rule(controls);
}

void ConfigurationPage::switchDescription() { runDescriptionRule(rookvale::switchDescription); }
void ConfigurationPage::storeDescription() { runDescriptionRule(rookvale::storeDescription); }
void ConfigurationPage::addDescription() { runDescriptionRule(rookvale::addDescription); }
void ConfigurationPage::removeDescription() { runDescriptionRule(rookvale::removeDescription); }

void ConfigurationPage::showDescription(int position) { comboBox_descriptions->setCurrentIndex(position); }

void ConfigurationPage::coupleHp() {
    // Taken first: the coupling runs again inside, for HP's own change.
    const std::string typedNote = std::exchange(maxHpTypedNote_, {});
    // Read before the maximum is lowered, since that alone may pull the value down and hide the
    // change from hpFollowedNote. With HP at 80 and max HP typed down to 50, the note needs the
    // 80, while the field ends at 50.
    const rookvale::Decimal hp = numeric_hp->value();
    const rookvale::HpCoupling coupling = rookvale::coupleHp(hp, numeric_max_hp->value());
    // The maximum goes first, so that when max HP was raised the field already has its new range
    // when the value is set.
    numeric_hp->setMaximum(coupling.hpMaximum);
    numeric_hp->setValue(coupling.hp);
    // HP brought down by the user's max HP is said, with the note of what
    // was typed into max HP; by a loaded mod it is not.
    if (numeric_max_hp->changingByUser())
        if (const std::string followed = rookvale::hpFollowedNote(hp, coupling); !followed.empty())
            say(rookvale::noteLine({typedNote, followed}));
}

// The mod name has no case here; its box is reached through modNameBox.
QWidget* ConfigurationPage::fieldControl(rookvale::Field field) const {
    switch (field) {
        case rookvale::Field::Descriptions: return textBox_character_description;
        case rookvale::Field::CharacterName: return textBox_character_name;
        default: return nullptr;
    }
}

// The mod name box is not among them, just as collectSettings does not take its text.
std::vector<QWidget*> ConfigurationPage::fileTextBoxes() const {
    return {textBox_character_name, textBox_character_description};
}

}  // namespace Project1
