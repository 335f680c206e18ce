// The checks before an upload (hasErrors) and an export (hasErrorsExport)
// over the controls' values, and their error marks (editor/validation.h);
// the marks of characters that the files will get as "?".
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStyle>
#include <QTabWidget>
#include <algorithm>
#include <array>
#include <vector>

#include "editor/validation.h"
#include "window/ConfigurationPage.h"
#include "window/ConfigurationPanel.h"
#include "window/ErrorProvider.h"
#include "window/MyForm.h"
#include "window/OtherPage.h"
#include "window/QtText.h"
#include "window/SteamPage.h"

namespace Project1 {
namespace {

rookvale::TextsToCheck textsToCheck(const MyForm& form) {
    rookvale::ModSettings settings;
    form.configurationPanel().configurationPage()->collectSettings(settings);
    return rookvale::textsToCheck(settings);
}

// The boxes whose text goes into the settings files.
std::vector<QWidget*> fileTextBoxes(const MyForm& f) {
    std::vector<QWidget*> boxes = f.configurationPanel().configurationPage()->fileTextBoxes();
    for (QWidget* box : f.configurationPanel().steamPage()->fileTextBoxes()) boxes.push_back(box);
    for (QWidget* box : f.configurationPanel().otherPage()->fileTextBoxes()) boxes.push_back(box);
    return boxes;
}

// The mark of such a box when nothing is missing: the characters that the
// files will get as "?". Empty for every other control.
QString replacedCharactersMark(const MyForm& f, QWidget* control) {
    const auto boxes = fileTextBoxes(f);
    if (std::find(boxes.begin(), boxes.end(), control) == boxes.end()) return {};
    QString text;
    if (const auto* line = qobject_cast<const QLineEdit*>(control)) text = line->text();
    if (const auto* multi = qobject_cast<const QPlainTextEdit*>(control)) text = multiLineText(multi);
    return qs(rookvale::replacedCharactersMark(text.toStdString()));
}

// As the text of a file's box changes: marks the characters it holds that
// will be saved as "?", before anything is saved. A missing text's mark on
// the box stays until the checks run again, unless the box holds such
// characters now.
void markReplacedCharacters(MyForm& f, QWidget* box) {
    const QString mark = replacedCharactersMark(f, box);
    const QString current = f.marks().error(box);
    if (mark.isEmpty() && !current.startsWith(qs(rookvale::kReplacedCharactersMark))) return;
    f.marks().SetError(box, mark);
}

}  // namespace

void MyForm::wireFileTextBoxes() {
    for (QWidget* box : fileTextBoxes(*this)) {
        const auto mark = [this, box] { markReplacedCharacters(*this, box); };
        if (auto* line = qobject_cast<QLineEdit*>(box)) connect(line, &QLineEdit::textChanged, this, mark);
        if (auto* multi = qobject_cast<QPlainTextEdit*>(box)) connect(multi, &QPlainTextEdit::textChanged, this, mark);
    }
    connect(errorProvider, &ErrorProvider::marksChanged, this,
            [this] { panel_configuration->showMarkedPages(errorProvider->markedControls()); });
    panel_configuration->showMarkedPages(errorProvider->markedControls());
}

QWidget* MyForm::fieldControl(rookvale::Field field, std::size_t asset) const {
    switch (field) {
        case rookvale::Field::Asset: return assetBox(asset);
        case rookvale::Field::Descriptions:
        case rookvale::Field::CharacterName: return panel_configuration->configurationPage()->fieldControl(field);
        case rookvale::Field::Title:
        case rookvale::Field::SteamDescription:
        case rookvale::Field::ChangeNotes: return panel_configuration->steamPage()->fieldControl(field);
    }
    return nullptr;
}

// A passed check's box keeps the mark of its replaced characters.
bool MyForm::showCheckResults(const rookvale::ValidationResult& result) {
    for (const rookvale::CheckResult& check : result.checks) {
        QWidget* control = fieldControl(check.field, check.asset);
        if (control && errorProvider)
            errorProvider->SetError(control, check.passed ? replacedCharactersMark(*this, control) : qs(check.message));
    }
    if (result.firstEmptyDescription)
        panel_configuration->configurationPage()->showDescription(*result.firstEmptyDescription);
    return result.hasErrors();
}

bool MyForm::hasErrors() { return showCheckResults(rookvale::checkUpload(modFolder(), textsToCheck(*this))); }

bool MyForm::hasErrorsExport() { return showCheckResults(rookvale::checkExport(textsToCheck(*this))); }

}  // namespace Project1
