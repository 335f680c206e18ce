#include "window/AssetPage.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <vector>

#include "window/AssetRows.h"
#include "window/PageParts.h"

namespace Project1 {
namespace {

// How each kind's page looks, in pixels of the 6 x 13 font cell.
struct PageLook {
    const char* name;
    rookvale::AssetPage page;  // where the table puts its rows
    int boxWidth;
    int spacing;  // between label, box and button
};

PageLook lookOf(rookvale::AssetKind kind) {
    if (kind == rookvale::AssetKind::Image) return {"Sprites", rookvale::AssetPage::Sprites, 161, 4};
    return {"Sounds", rookvale::AssetPage::Sounds, 333, 6};
}

// The assets of `page`'s column `column`, top to bottom.
std::vector<std::size_t> assetColumn(rookvale::AssetPage page, int column) {
    std::vector<std::size_t> rows;
    for (std::size_t i = 0; i < rookvale::kAssets.size(); ++i)
        if (rookvale::kAssets[i].page == page && rookvale::kAssets[i].column == column) rows.push_back(i);
    std::sort(rows.begin(), rows.end(),
              [](std::size_t a, std::size_t b) { return rookvale::kAssets[a].row < rookvale::kAssets[b].row; });
    return rows;
}

// Grid columns of one column of rows: label, box, room for the box's mark,
// button, and a gap before the next column.
constexpr int kGridColumnsPerColumn = 5;

}  // namespace

AssetPage::AssetPage(rookvale::AssetKind kind, QWidget* parent)
    : QWidget(parent), kind_(kind), rows_(new AssetRows(this)) {
    setObjectName(QString::fromLatin1(lookOf(kind).name));
}

void AssetPage::fill(const FontCell& cell) {
    const PageLook look = lookOf(kind_);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(cell.x(8), cell.y(8), cell.x(8), cell.y(6));
    grid->setHorizontalSpacing(cell.x(look.spacing));
    grid->setVerticalSpacing(cell.y(6));
    std::vector<QWidget*> chain;
    int column = 0;
    int longest = 0;
    for (std::vector<std::size_t> assets; !(assets = assetColumn(look.page, column)).empty(); ++column) {
        const int first = column * kGridColumnsPerColumn;
        if (column > 0) grid->setColumnMinimumWidth(first - 1, cell.x(8));
        int row = 0;
        for (std::size_t asset : assets) {
            const AssetRow made = rows_->add(cell, asset, look.boxWidth, this, true);
            labelBeside(grid, rookvale::kAssets[asset].label, made.box, row, first);
            grid->addWidget(made.button, row, first + 3);
            chain.push_back(made.box);
            chain.push_back(made.button);
            ++row;
        }
        // Room beside each box for its error mark (a failed import marks a
        // sound's box too), clear of the button.
        grid->setColumnMinimumWidth(first + 2, cell.x(kMarkGap));
        longest = std::max(longest, row);
    }
    grid->setColumnStretch(column * kGridColumnsPerColumn - 1, 1);
    grid->setRowStretch(longest, 1);
    tabChain(chain);
    rows_->takeDropsByName(this);
}

}  // namespace Project1
