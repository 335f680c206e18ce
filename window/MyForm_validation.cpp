// The checks before an upload (hasErrors) and an export (hasErrorsExport)
// over the controls' values, and their error marks (editor/validation.h).
#include <QComboBox>
#include <QLineEdit>

#include "editor/validation.h"
#include "window/ErrorProvider.h"
#include "window/MyForm.h"
#include "window/QtText.h"

namespace Project1 {
namespace {

rookvale::TextsToCheck textsToCheck(MyForm& form) {
    rookvale::TextsToCheck texts;
    texts.characterName = form.textBox_character_name->text().toStdString();
    for (int i = 0; i < rookvale::kMaxDescriptions; ++i) texts.descriptions[i] = form.descriptionSlot(i).toStdString();
    texts.descriptionCount = form.comboBox_descriptions->count();
    return texts;
}

}  // namespace

bool MyForm::showCheckResults(const rookvale::ValidationResult& result) {
    for (const rookvale::CheckResult& check : result.checks) {
        QWidget* control = findChild<QWidget*>(qs(check.control));
        if (control && errorProvider) errorProvider->SetError(control, check.passed ? QString() : qs(check.message));
    }
    if (result.firstEmptyDescription) comboBox_descriptions->setCurrentIndex(*result.firstEmptyDescription);
    return result.hasErrors();
}

bool MyForm::hasErrors() { return showCheckResults(rookvale::checkUpload(modFolder(), textsToCheck(*this))); }

bool MyForm::hasErrorsExport() { return showCheckResults(rookvale::checkExport(textsToCheck(*this))); }

}  // namespace Project1
