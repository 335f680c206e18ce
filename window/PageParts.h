#pragma once
// The parts the configuration panel's pages are laid out from: named boxes,
// labels that name their fields, the asset rows' box and button, and the
// pages' grids.
#include <QComboBox>
#include <QSize>
#include <QWidget>
#include <array>
#include <cstddef>
#include <string_view>
#include <vector>

#include "window/FontCell.h"
#include "window/QtText.h"

class QGridLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace Project1 {

// The width of a page's wide text boxes, in pixels of the 6 x 13 font cell.
constexpr int kWideBoxWidth = 712;
// Room beside a field for its error mark icon.
constexpr int kMarkGap = 20;
// How narrow a box or list gets, in percent of its designed width, where its
// page has less room than designed, before the page scrolls across.
constexpr int kGiveWayPercent = 60;

template <class W>
W* named(W* widget, std::string_view name) {
    widget->setObjectName(qs(name));
    return widget;
}

// A box or list as wide as designed where its page has room, narrower (down
// to kGiveWayPercent) where it has not, never wider.
template <class W>
class DesignedWidth final : public W {
public:
    DesignedWidth(int width, QWidget* parent) : W(parent), width_(width) {
        W::setMinimumWidth(width * kGiveWayPercent / 100);
        W::setMaximumWidth(width);
    }
    QSize sizeHint() const override { return {width_, W::sizeHint().height()}; }

private:
    int width_;
};

// A new W of `parent` named `name`, `width` wide as designed (font cell pixels).
template <class W>
W* designedWidth(const FontCell& cell, std::string_view name, int width, QWidget* parent) {
    return named(new DesignedWidth<W>(cell.x(width), parent), name);
}

// A drop-down list of `entries`, `width` wide as designed, nothing chosen yet.
template <std::size_t N>
QComboBox* dropDownList(const FontCell& cell, std::string_view name, const std::array<std::string_view, N>& entries,
                        int width, QWidget* parent) {
    auto* combo = designedWidth<QComboBox>(cell, name, width, parent);
    for (std::string_view entry : entries) combo->addItem(qs(entry));
    combo->setCurrentIndex(-1);  // no selection until start-up chooses one
    return combo;
}

QLabel* label(std::string_view text, QWidget* parent);
// A one-line box without a length limit of its own, `width` wide as designed.
QLineEdit* lineEdit(const FontCell& cell, std::string_view name, int width, QWidget* parent);
// The label that names `field`, to screen readers too.
QLabel* labelOf(std::string_view text, QWidget* field);
// A label left of its field.
void labelBeside(QGridLayout* grid, std::string_view text, QWidget* field, int row, int column);
// A label above its field.
void labelAbove(QGridLayout* grid, std::string_view text, QWidget* field, int row, int column, int columnSpan = 1);
// A multi-line box `width` wide as designed and at least `height` tall (font
// cell pixels).
QPlainTextEdit* multiLine(const FontCell& cell, std::string_view name, int width, int height, QWidget* parent);
// The read-only path box of an asset of the table (rookvale::kAssets) and its
// "Import..." button, named after the asset ("Import the Idle sprite").
struct AssetRow {
    QLineEdit* box = nullptr;
    QPushButton* button = nullptr;
};
// Asset `asset`'s row, its box `boxWidth` wide (font cell pixels).
AssetRow assetRow(const FontCell& cell, std::size_t asset, int boxWidth, QWidget* parent);
// Sets the keyboard order of `chain`, first to last.
void tabChain(const std::vector<QWidget*>& chain);
// A column as wide as the page's wide text boxes (narrower where the page is),
// centred on the page; its fields stand below their labels.
QGridLayout* centredColumn(const FontCell& cell, QWidget* page);

}  // namespace Project1
