// The five tab pages of the configuration panel, the description list, the
// HP coupling and validation. The handlers adapt the editor rules of
// editor/ (descriptions, character_rules, validation) to the controls.
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <algorithm>
#include <array>

#include "window/MyForm.h"
#include "editor/character_rules.h"
#include "editor/descriptions.h"
#include "window/DecimalSpinBox.h"
#include "window/EditorPages.h"
#include "window/ErrorProvider.h"
#include "editor/validation.h"

namespace Project1 {
namespace {

// The description rules over the window's list, text box, buttons and slots.
class WindowDescriptions final : public rookvale::DescriptionEditor {
public:
    explicit WindowDescriptions(MyForm& form) : f_(form) {}

    int count() const override { return f_.comboBox_descriptions->count(); }
    int selected() const override { return f_.comboBox_descriptions->currentIndex(); }
    // The list's selection-changed signal runs the switch before this returns.
    void select(int position) override { f_.comboBox_descriptions->setCurrentIndex(position); }
    void appendEntry(const std::string& name) override {
        f_.comboBox_descriptions->addItem(QString::fromStdString(name));
    }
    void removeLastEntry() override { f_.comboBox_descriptions->removeItem(count() - 1); }
    std::string boxText() const override { return editorpages::multiLineText(f_.textBox_character_description).toStdString(); }
    void setBoxText(const std::string& text) override {
        f_.textBox_character_description->setPlainText(QString::fromStdString(text));
    }
    std::string slot(int position) const override { return f_.descriptionSlot(position).toStdString(); }
    void setSlot(int position, const std::string& text) override {
        f_.descriptionSlot(position) = QString::fromStdString(text);
    }
    int previousIndex() const override { return f_.previousDescriptionIndex; }
    void setPreviousIndex(int position) override { f_.previousDescriptionIndex = position; }
    void setAddEnabled(bool enabled) override { f_.button_add_description->setEnabled(enabled); }
    void setRemoveEnabled(bool enabled) override { f_.button_remove_description->setEnabled(enabled); }

private:
    MyForm& f_;
};

QString qs(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

rookvale::TextsToCheck textsToCheck(MyForm& form) {
    rookvale::TextsToCheck texts;
    texts.characterName = form.textBox_character_name->text().toStdString();
    for (int i = 0; i < rookvale::kMaxDescriptions; ++i) texts.descriptions[i] = form.descriptionSlot(i).toStdString();
    texts.descriptionCount = form.comboBox_descriptions->count();
    return texts;
}

// The boxes whose text goes into the settings files.
std::array<QWidget*, 7> fileTextBoxes(const MyForm& f) {
    return {f.textBox_character_name, f.textBox_character_description, f.textBox_steam_name,
            f.textBox_steam_description, f.textBox_patch,    f.textBox_author,
            f.textBox_description_optional};
}

// The mark of such a box when nothing is missing: the characters that the
// files will get as "?". Empty for every other control.
QString replacedCharactersMark(const MyForm& f, QWidget* control) {
    const auto boxes = fileTextBoxes(f);
    if (std::find(boxes.begin(), boxes.end(), control) == boxes.end()) return {};
    QString text;
    if (const auto* line = qobject_cast<const QLineEdit*>(control)) text = line->text();
    if (const auto* multi = qobject_cast<const QPlainTextEdit*>(control)) text = editorpages::multiLineText(multi);
    return qs(rookvale::replacedCharactersMark(text.toStdString()));
}

// As the text of a file's box changes: marks the characters it holds that
// will be saved as "?", before anything is saved. A missing text's mark on
// the box stays until the checks run again, unless the box holds such
// characters now.
void markReplacedCharacters(MyForm& f, QWidget* box) {
    const QString mark = replacedCharactersMark(f, box);
    const QString current = f.errorProvider->error(box);
    if (mark.isEmpty() && !current.startsWith(qs(rookvale::kReplacedCharactersMark))) return;
    f.errorProvider->SetError(box, mark);
}

}  // namespace

void MyForm::buildEditorPages() {
    // The frame normally provides the tab control and its five pages.
    if (!tabControl1) tabControl1 = new QTabWidget(this);
    const std::pair<QWidget* MyForm::*, const char*> pages[] = {
        {&MyForm::Configuration, "Configuration"}, {&MyForm::Sprites, "Sprites"}, {&MyForm::Sounds, "Sounds"},
        {&MyForm::Steam, "Steam"}, {&MyForm::Other, "Other"}};
    for (const auto& [member, name] : pages) {
        if (this->*member) continue;
        this->*member = new QWidget;
        (this->*member)->setObjectName(QString::fromLatin1(name));
        tabControl1->addTab(this->*member, QString::fromLatin1(name));
    }

    editorpages::buildConfigurationPage(*this);
    editorpages::buildSpritesPage(*this);
    editorpages::buildSoundsPage(*this);
    editorpages::buildSteamPage(*this);
    editorpages::buildOtherPage(*this);
    editorpages::applyTooltips(*this);

    // Initial state of the description list: "Description1" shown, "-" off.
    comboBox_descriptions->setCurrentIndex(0);
    previousDescriptionIndex = 0;
    updateDescriptionButtons();
}

void MyForm::wireEditorPages() {
    connect(comboBox_descriptions, &QComboBox::currentIndexChanged, this,
            [this] { comboBox_descriptions_SelectedIndexChanged(); });
    connect(button_add_description, &QPushButton::clicked, this, [this] { button_add_description_Click(); });
    connect(button_remove_description, &QPushButton::clicked, this, [this] { button_remove_description_Click(); });
    textBox_character_description->installEventFilter(this);
    // Attached after the initial values, so that building the window runs no
    // coupling.
    connect(numeric_hp, &DecimalSpinBox::valueChanged, this, [this] { numeric_hp_ValueChanged(); });
    connect(numeric_max_hp, &DecimalSpinBox::valueChanged, this, [this] { numericUpDown2_ValueChanged(); });
    for (QWidget* box : fileTextBoxes(*this)) {
        const auto mark = [this, box] { markReplacedCharacters(*this, box); };
        if (auto* line = qobject_cast<QLineEdit*>(box)) connect(line, &QLineEdit::textChanged, this, mark);
        if (auto* multi = qobject_cast<QPlainTextEdit*>(box)) connect(multi, &QPlainTextEdit::textChanged, this, mark);
    }
}

bool MyForm::editorEventFilter(QObject* watched, QEvent* event) {
    // A context menu opened on the box leaves the focus with the box: storing
    // and validating then could switch the shown description under the menu.
    if (watched == textBox_character_description && event->type() == QEvent::FocusOut &&
        static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
        textBox_character_description_LostFocus();
    return false;
}

void MyForm::comboBox_descriptions_SelectedIndexChanged() {
    WindowDescriptions descriptions(*this);
    rookvale::switchDescription(descriptions);
}

void MyForm::textBox_character_description_LostFocus() {
    WindowDescriptions descriptions(*this);
    rookvale::storeDescription(descriptions);
    hasErrors();
}

void MyForm::button_add_description_Click() {
    WindowDescriptions descriptions(*this);
    rookvale::addDescription(descriptions);
}

void MyForm::button_remove_description_Click() {
    WindowDescriptions descriptions(*this);
    rookvale::removeDescription(descriptions);
}

void MyForm::updateDescriptionButtons() {
    WindowDescriptions descriptions(*this);
    rookvale::updateDescriptionButtons(descriptions);
}

namespace {
void coupleHpFields(MyForm& form) {
    const rookvale::HpCoupling coupling = rookvale::coupleHp(form.numeric_hp->value(), form.numeric_max_hp->value());
    form.numeric_hp->setMaximum(coupling.hpMaximum);
    form.numeric_hp->setValue(coupling.hp);
}
}  // namespace

void MyForm::numeric_hp_ValueChanged() { coupleHpFields(*this); }
void MyForm::numericUpDown2_ValueChanged() { coupleHpFields(*this); }

// A passed check's box keeps the mark of its replaced characters.
bool MyForm::showCheckResults(const rookvale::ValidationResult& result) {
    for (const rookvale::CheckResult& check : result.checks) {
        QWidget* control = findChild<QWidget*>(qs(check.control));
        if (control && errorProvider)
            errorProvider->SetError(control, check.passed ? replacedCharactersMark(*this, control) : qs(check.message));
    }
    if (result.firstEmptyDescription) comboBox_descriptions->setCurrentIndex(*result.firstEmptyDescription);
    return result.hasErrors();
}

bool MyForm::hasErrors() { return showCheckResults(rookvale::checkUpload(modFolder(), textsToCheck(*this))); }

bool MyForm::hasErrorsExport() { return showCheckResults(rookvale::checkExport(textsToCheck(*this))); }

}  // namespace Project1
