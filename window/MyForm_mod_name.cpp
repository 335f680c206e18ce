// The mod name box's handlers (textBox_mod_name): the characters it drops
// said, and the mod renamed when the box is left with another name. The
// Configuration page filters what reaches the box.
#include "app/use_cases.h"
#include "storage/naming.h"
#include "window/ConfigurationPage.h"
#include "window/MyForm.h"
#include "window/QtText.h"
#include "window/WindowFrontEnd.h"

namespace Project1 {

void MyForm::wireModNameBox() {
    ConfigurationPage* page = panel_configuration->configurationPage();
    connect(page, &ConfigurationPage::modNameKeyDropped, this,
            [this](QChar typed) { textBox_mod_name_KeyPress(typed); });
    connect(page, &ConfigurationPage::modNameBoxEntered, this, [this] { textBox_mod_name_GotFocus(); });
    connect(page, &ConfigurationPage::modNameBoxLeft, this, [this] { textBox_mod_name_LostFocus(); });
}

// Nothing disappears without a word.
void MyForm::textBox_mod_name_KeyPress(QChar dropped) {
    SetStatus(qs(rookvale::droppedCharacterText(QString(dropped).toStdString())));
}

void MyForm::textBox_mod_name_GotFocus() { panel_configuration->configurationPage()->keepModNameAsEntered(); }

void MyForm::textBox_mod_name_LostFocus() {
    const ConfigurationPage* page = panel_configuration->configurationPage();
    const QString text = page->modName();
    if (text == page->modNameAsEntered()) return;
    WindowFrontEnd ui(*this);
    session_->rename(text.toStdString(), ui);
}

}  // namespace Project1
