#include "window/PageParts.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <limits>

#include "base/assets.h"

namespace Project1 {
namespace {

// The width of an "Import..." button, in pixels of the 6 x 13 font cell.
constexpr int kImportButtonWidth = 72;

// "Import the Idle sprite", "Import the Die sound", "Import the Preview image".
QString importButtonName(const rookvale::AssetDef& asset) {
    QString what = qs(asset.label);
    if (what.endsWith(QLatin1Char(':'))) what.chop(1);
    if (asset.page == rookvale::AssetPage::Sprites) what += QStringLiteral(" sprite");
    if (asset.kind == rookvale::AssetKind::Sound) what += QStringLiteral(" sound");
    return QStringLiteral("Import the ") + what;
}

}  // namespace

QLabel* label(std::string_view text, QWidget* parent) { return new QLabel(qs(text), parent); }

// No box has a length limit of its own: a longer text would be cut, and a
// save would write the cut text.
QLineEdit* lineEdit(std::string_view name, QWidget* parent) {
    auto* box = named(new QLineEdit(parent), name);
    box->setMaxLength(std::numeric_limits<int>::max());
    return box;
}

// The label that names `field`, to screen readers too.
QLabel* labelOf(std::string_view text, QWidget* field) {
    QLabel* named = label(text, field->parentWidget());
    named->setBuddy(field);
    return named;
}

// A label left of its field.
void labelBeside(QGridLayout* grid, std::string_view text, QWidget* field, int row, int column) {
    grid->addWidget(labelOf(text, field), row, column);
    grid->addWidget(field, row, column + 1);
}

// A label above its field.
void labelAbove(QGridLayout* grid, std::string_view text, QWidget* field, int row, int column, int columnSpan) {
    grid->addWidget(labelOf(text, field), row, column, 1, columnSpan);
    grid->addWidget(field, row + 1, column, 1, columnSpan, Qt::AlignLeft);
}

QPlainTextEdit* multiLine(const FontCell& cell, std::string_view name, int width, int height, QWidget* parent) {
    auto* box = named(new QPlainTextEdit(parent), name);
    // As wide as designed; taller where the page has room, never shorter.
    box->setFixedWidth(cell.x(width));
    box->setMinimumHeight(cell.y(height));
    box->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    box->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    box->setTabChangesFocus(true);
    return box;
}

AssetRow assetRow(const FontCell& cell, std::size_t asset, int boxWidth, QWidget* parent) {
    const rookvale::AssetDef& def = rookvale::kAssets.at(asset);
    AssetRow row;
    row.box = lineEdit(def.textBox, parent);
    row.box->setReadOnly(true);
    // Shown on the window's colour, as read-only boxes are on the desktop, so
    // that nobody tries to type a path into it.
    QPalette palette = row.box->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Window));
    row.box->setPalette(palette);
    row.box->setFixedWidth(cell.x(boxWidth));
    // Its button imports; the box is read by clicking it, not a stop of its own.
    row.box->setFocusPolicy(Qt::ClickFocus);
    row.button = named(new QPushButton(QStringLiteral("Import..."), parent), def.button);
    row.button->setAccessibleName(importButtonName(def));
    row.button->setFixedWidth(cell.x(kImportButtonWidth));
    return row;
}

// Sets the keyboard order of `chain`, first to last.
void tabChain(const std::vector<QWidget*>& chain) {
    for (std::size_t i = 1; i < chain.size(); ++i) QWidget::setTabOrder(chain[i - 1], chain[i]);
}

// A column as wide as the page's wide text boxes, centred on the page;
// its fields stand below their labels.
QGridLayout* centredColumn(const FontCell& cell, QWidget* page) {
    auto* outer = new QHBoxLayout(page);
    outer->setContentsMargins(0, cell.y(6), 0, cell.y(6));
    auto* body = new QWidget(page);
    body->setFixedWidth(cell.x(kWideBoxWidth));
    outer->addStretch(1);
    outer->addWidget(body);
    outer->addStretch(1);
    auto* grid = new QGridLayout(body);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(cell.x(6));
    grid->setVerticalSpacing(cell.y(2));
    return grid;
}

}  // namespace Project1
