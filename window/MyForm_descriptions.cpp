// The description list: one to five descriptions behind one text box
// (comboBox_descriptions, textBox_character_description, "+" and "-"). The
// handlers run the description rules of editor/descriptions.h over the
// window's controls and slots.
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QPlainTextEdit>
#include <QPushButton>

#include "editor/descriptions.h"
#include "window/MyForm.h"
#include "window/QtText.h"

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
    std::string boxText() const override { return multiLineText(f_.textBox_character_description).toStdString(); }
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

}  // namespace

void MyForm::wireDescriptionControls() {
    connect(comboBox_descriptions, &QComboBox::currentIndexChanged, this,
            [this] { comboBox_descriptions_SelectedIndexChanged(); });
    connect(button_add_description, &QPushButton::clicked, this, [this] { button_add_description_Click(); });
    connect(button_remove_description, &QPushButton::clicked, this, [this] { button_remove_description_Click(); });
    textBox_character_description->installEventFilter(this);
}

void MyForm::descriptionBoxEvent(QEvent* event) {
    // A context menu opened on the box leaves the focus with the box: storing
    // and validating then could switch the shown description under the menu.
    if (event->type() == QEvent::FocusOut && static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
        textBox_character_description_LostFocus();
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

}  // namespace Project1
