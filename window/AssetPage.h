#pragma once
// The "Sprites" page (the sprite sheets, rookvale::AssetKind::Image) or the
// "Sounds" page (AssetKind::Sound): one row of label, read-only path box and
// "Import..." button per asset of the table shown there, in the table's
// columns. It owns its rows; files dropped on it are taken by their names.
#include <QWidget>

#include "base/assets.h"
#include "window/FontCell.h"

namespace Project1 {

class AssetRows;

class AssetPage : public QWidget {
    Q_OBJECT

public:
    explicit AssetPage(rookvale::AssetKind kind, QWidget* parent = nullptr);
    // Makes the rows and lays them out; called in the pages' order, which is
    // the keyboard's order.
    void fill(const FontCell& cell);
    // What the page's rows show and the imports they ask for.
    AssetRows& assetRows() const { return *rows_; }

private:
    rookvale::AssetKind kind_;
    AssetRows* rows_ = nullptr;
};

}  // namespace Project1
