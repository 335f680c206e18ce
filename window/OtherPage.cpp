/*
 * Builds the page with the author and notes boxes and carries their texts to and from the mod's
 * settings. The boxes are created by fill, which must run before settings are shown or collected
 * or the boxes are listed.
 */
#include "window/OtherPage.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "window/PageParts.h"
#include "window/QtText.h"

namespace Project1 {

OtherPage::OtherPage(QWidget* parent) : QWidget(parent) { setObjectName(QStringLiteral("Other")); }

void OtherPage::fill(const FontCell& cell) {
    QGridLayout* grid = centredColumn(cell, this);
    QWidget* body = grid->parentWidget();
    textBox_author = lineEdit(cell, "textBox_author", 230, body);
    textBox_description_optional = multiLine(cell, "textBox_description_optional", kWideBoxWidth, 243, body);
    labelAbove(grid, "Author:", textBox_author, 0, 0);
    // Row 2 is the gap between the two labelled boxes, which start at rows 0 and 3; row 5 takes
    // spare height.
    grid->setRowMinimumHeight(2, cell.y(6));
    labelAbove(grid, "Notes:", textBox_description_optional, 3, 0);
    grid->setRowStretch(5, 1);
    tabChain({textBox_author, textBox_description_optional});
}

void OtherPage::showSettings(const rookvale::ModSettings& settings) {
    textBox_author->setText(qs(settings.author));
    textBox_description_optional->setPlainText(qs(settings.descriptionOptional));
}

void OtherPage::collectSettings(rookvale::ModSettings& settings) const {
    settings.author = textBox_author->text().toStdString();
    settings.descriptionOptional = multiLineText(textBox_description_optional).toStdString();
}

// A box listed here gets marked while typing when it holds characters the files cannot keep.
std::vector<QWidget*> OtherPage::fileTextBoxes() const { return {textBox_author, textBox_description_optional}; }

}  // namespace Project1
