/*
 * Builds the Workshop fields once, in fill, and from then on moves their text to and from a
 * ModSettings. Until fill has run the field pointers are null, so it must come before the methods
 * that show or collect text or use the visibility list. Visibility travels apart from the
 * settings, as an index into kVisibilities.
 */
#include "window/SteamPage.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "base/assets.h"
#include "base/tables.h"
#include "window/AssetRows.h"
#include "window/PageParts.h"
#include "window/QtText.h"

namespace Project1 {
namespace {

// The asset the table puts on this page: the Workshop preview.
std::size_t previewAsset() {
    // The first entry on the Steam page is taken. The loop has no end test of its own, so the
    // table must hold such an entry.
    std::size_t i = 0;
    while (rookvale::kAssets.at(i).page != rookvale::AssetPage::Steam) ++i;
    return i;
}

}  // namespace

// The row holder is made here, not in fill, because assetRows() dereferences it and may be called
// on a page not yet filled.
SteamPage::SteamPage(QWidget* parent) : QWidget(parent), previewRow_(new AssetRows(this)) {
    setObjectName(QStringLiteral("Steam"));
}

void SteamPage::fill(const FontCell& cell) {
    QGridLayout* grid = centredColumn(cell, this);
    QWidget* body = grid->parentWidget();

    // The preview's row takes one file dropped on it; the grid puts it into
    // the column.
    const std::size_t preview = previewAsset();
    const AssetRow previewRow = previewRow_->add(cell, preview, 220, this, false);
    QLineEdit* previewBox = previewRow.box;
    QPushButton* previewButton = previewRow.button;

    textBox_steam_name = lineEdit(cell, "textBox_steam_name", 230, body);
    comboBox1 = dropDownList(cell, "comboBox1", rookvale::kVisibilities, 130, body);
    textBox_steam_description = multiLine(cell, "textBox_steam_description", kWideBoxWidth, 110, body);
    textBox_patch = multiLine(cell, "textBox_patch", kWideBoxWidth, 110, body);

    labelAbove(grid, "Workshop item title:", textBox_steam_name, 0, 0);
    grid->setColumnStretch(1, 1);
    labelAbove(grid, rookvale::kAssets[preview].label, previewBox, 0, 2);
    // kMarkGap less the grid's horizontal spacing of 6, so 20 - 6 = 14: the spacing already gives
    // part of the mark's room.
    grid->setColumnMinimumWidth(3, cell.x(kMarkGap - 6));
    // labelAbove puts the label in the given row and the field one below, so row 1 sets the button
    // level with the preview's box.
    grid->addWidget(previewButton, 1, 4);
    grid->setColumnStretch(5, 1);
    labelAbove(grid, "Visibility:", comboBox1, 0, 6);
    grid->setRowMinimumHeight(2, cell.y(6));
    labelAbove(grid, "Workshop item description:", textBox_steam_description, 3, 0, 7);
    grid->setRowMinimumHeight(5, cell.y(6));
    labelAbove(grid, "Change notes:", textBox_patch, 6, 0, 7);
    grid->setRowStretch(8, 1);

    // The preview's row was made before the other fields, so without this chain the keyboard order
    // would begin there instead of at the title.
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

// -1 while nothing is chosen, as dropDownList leaves it until selectVisibility is called.
int SteamPage::visibility() const { return comboBox1->currentIndex(); }

void SteamPage::selectVisibility(int entry) { comboBox1->setCurrentIndex(entry); }

QWidget* SteamPage::fieldControl(rookvale::Field field) const {
    switch (field) {
        case rookvale::Field::Title: return textBox_steam_name;
        case rookvale::Field::SteamDescription: return textBox_steam_description;
        case rookvale::Field::ChangeNotes: return textBox_patch;
        // Field::Asset ends here too, so the preview's box cannot be reached through this method.
        default: return nullptr;
    }
}

std::vector<QWidget*> SteamPage::fileTextBoxes() const {
    return {textBox_steam_name, textBox_steam_description, textBox_patch};
}

}  // namespace Project1
