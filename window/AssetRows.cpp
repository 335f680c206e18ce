/*
 * Keeps its rows as (asset, row) pairs in the order they were added and answers each request by
 * walking them. Drops and picture tooltips go to two helpers that are told of each new row, and
 * the drops come back as signals passed straight on. Nothing is imported here: a click only emits
 * the asset's index, and the outcome returns through showImport.
 */
#include "window/AssetRows.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>

#include "window/AssetDropTargets.h"
#include "window/ErrorProvider.h"
#include "window/ImageToolTips.h"
#include "window/QtText.h"

namespace Project1 {
namespace {

// Hands the path's bytes to Qt's file name decoding, so the box shows the name as Qt's file
// functions would read it.
QString shownPath(const std::filesystem::path& path) {
    return QFile::decodeName(QByteArray::fromStdString(path.string()));
}

}  // namespace

AssetRows::AssetRows(QObject* parent)
    : QObject(parent), drops_(new AssetDropTargets(this)), toolTips_(new ImageToolTips(this)) {
    connect(drops_, &AssetDropTargets::fileDropped, this, &AssetRows::fileDropped);
    connect(drops_, &AssetDropTargets::filesDropped, this, &AssetRows::filesDropped);
}

AssetRow AssetRows::add(const FontCell& cell, std::size_t asset, int boxWidth, QWidget* parent, bool dropsByName) {
    const AssetRow row = assetRow(cell, asset, boxWidth, parent);
    rows_.emplace_back(asset, row);
    // The index is captured by value, so the handler doesn't depend on the local `row` or on
    // entries that move as `rows_` grows.
    connect(row.button, &QPushButton::clicked, this, [this, asset] { emit importRequested(asset); });
    drops_->watchAsset(row.box, asset, dropsByName);
    drops_->watchAsset(row.button, asset, dropsByName);
    // The table is indexed unchecked, so `asset` must be one of its indexes.
    if (rookvale::kAssets[asset].kind == rookvale::AssetKind::Image) toolTips_->watch(row.box);
    return row;
}

void AssetRows::takeDropsByName(QWidget* page) { drops_->watchPage(page); }

void AssetRows::readMarksByButtons(ErrorProvider& marks) const {
    for (const auto& [asset, row] : rows_) marks.readBy(row.box, row.button);
}

QLineEdit* AssetRows::box(std::size_t asset) const {
    for (const auto& [shown, row] : rows_)
        if (shown == asset) return row.box;
    return nullptr;
}

void AssetRows::showFiles(rookvale::AssetKind kind, const rookvale::AssetPresence& present,
                          const std::filesystem::path& modFolder, ErrorProvider& marks) {
    // Cleared first, so that a box whose file is no longer present doesn't keep its old path.
    for (const auto& [asset, row] : rows_)
        if (rookvale::kAssets[asset].kind == kind) row.box->clear();
    for (const auto& [asset, row] : rows_) {
        if (rookvale::kAssets[asset].kind != kind || !present[asset]) continue;
        row.box->setText(shownPath(rookvale::assetFilePath(modFolder, asset)));
        // A sound's mark, and that of an image not found, are left as they are.
        if (kind == rookvale::AssetKind::Image) marks.SetError(row.box, QString());
    }
}

void AssetRows::showImport(std::size_t asset, const QString& file, const rookvale::ImportResult& result,
                           ErrorProvider& marks) {
    QLineEdit* shown = box(asset);
    if (!shown) return;
    // A failed import leaves the box as it was and marks it with the reason,
    // for a sound as for an image.
    if (result.imported()) shown->setText(file);
    marks.SetError(shown, result.imported() ? QString() : qs(result.message));
}

}  // namespace Project1
