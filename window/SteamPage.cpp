/*
 * Lays out the fields of a Workshop item and carries their text to and from the mod settings. The
 * boxes exist only once fill has run, so it must come before the other methods. Title and
 * description are shown together, while the change notes have their own call, which lets MyForm
 * set them after its checks. The visibility stays outside the settings and is read separately for
 * an upload.
 */
#include "window/SteamPage.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "base/tables.h"
#include "window/PageParts.h"
#include "window/QtText.h"

namespace Project1 {
SteamPage::SteamPage(QWidget* parent) : QWidget(parent) { setObjectName(QStringLiteral("Steam")); }

// The preview box and button are made by the caller; adding them to the grid makes them children
// of this page's body.
void SteamPage::fill(const FontCell& cell, std::string_view previewLabel, QLineEdit* previewBox,
                     QPushButton* previewButton) {
    QGridLayout* grid = centredColumn(cell, this);
    QWidget* body = grid->parentWidget();

    textBox_steam_name = lineEdit("textBox_steam_name", body);
    textBox_steam_name->setFixedWidth(cell.x(230));
    comboBox1 = dropDownList("comboBox1", rookvale::kVisibilities, body);
    comboBox1->setFixedWidth(cell.x(130));
    textBox_steam_description = multiLine(cell, "textBox_steam_description", kWideBoxWidth, 110, body);
    textBox_patch = multiLine(cell, "textBox_patch", kWideBoxWidth, 110, body);

    labelAbove(grid, "Workshop item title:", textBox_steam_name, 0, 0);
    // Columns 1 and 5 stretch alike, so spare width is shared between the gaps on either side of
    // the preview controls.
    grid->setColumnStretch(1, 1);
    labelAbove(grid, previewLabel, previewBox, 0, 2);
    // The grid's spacing of 6 already lies before this column, so 14 more gives the mark its 20.
    grid->setColumnMinimumWidth(3, cell.x(kMarkGap - 6));
    grid->addWidget(previewButton, 1, 4);
    grid->setColumnStretch(5, 1);
    labelAbove(grid, "Visibility:", comboBox1, 0, 6);
    grid->setRowMinimumHeight(2, cell.y(6));
    labelAbove(grid, "Workshop item description:", textBox_steam_description, 3, 0, 7);
    grid->setRowMinimumHeight(5, cell.y(6));
    labelAbove(grid, "Change notes:", textBox_patch, 6, 0, 7);
    grid->setRowStretch(8, 1);

    // Comes after the grid has taken in the preview controls, since Qt's tab order links only
    // widgets of one window.
    tabChain({textBox_steam_name, previewBox, previewButton, comboBox1, textBox_steam_description, textBox_patch});
}

void SteamPage::showSettings(const rookvale::ModSettings& settings) {
    textBox_steam_name->setText(qs(settings.title));
    textBox_steam_description->setPlainText(qs(settings.description));
}

void SteamPage::showChangeNotes(const std::string& notes) { textBox_patch->setPlainText(qs(notes)); }

void SteamPage::clearChangeNotes() { textBox_patch->clear(); }

void SteamPage::collectSettings(rookvale::ModSettings& settings) const {
    settings.title = textBox_steam_name->text().toStdString();
    settings.description = multiLineText(textBox_steam_description).toStdString();
    settings.changeNotes = multiLineText(textBox_patch).toStdString();
}

// Gives -1 until an entry is selected, as dropDownList starts without a choice.
int SteamPage::visibility() const { return comboBox1->currentIndex(); }

void SteamPage::selectVisibility(int entry) { comboBox1->setCurrentIndex(entry); }

// Null means the field has no box on this page; showCheckResults sets no mark then.
QWidget* SteamPage::fieldControl(rookvale::Field field) const {
    switch (field) {
        case rookvale::Field::Title: return textBox_steam_name;
        case rookvale::Field::SteamDescription: return textBox_steam_description;
        case rookvale::Field::ChangeNotes: return textBox_patch;
        default: return nullptr;
    }
}

std::vector<QWidget*> SteamPage::fileTextBoxes() const {
    return {textBox_steam_name, textBox_steam_description, textBox_patch};
}

}  // namespace Project1
