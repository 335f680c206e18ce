#pragma once
// The asset rows of one page (the Sprites and Sounds pages, the Steam page's
// preview): for each asset of the table shown there its read-only path box
// and its "Import..." button. It shows which of their files the mod folder
// holds and how an import went (the path, or the box's mark with the reason),
// takes files dropped on its rows (and on its page, where the page takes
// them by their names), shows an image box's picture in its tooltip, and
// signals the imports asked for; the window imports.
#include <QObject>
#include <QStringList>
#include <cstddef>
#include <filesystem>
#include <utility>
#include <vector>

#include "base/assets.h"
#include "storage/mod_folder.h"
#include "window/FontCell.h"
#include "window/PageParts.h"

class QLineEdit;
class QWidget;

namespace Project1 {

class AssetDropTargets;
class ErrorProvider;
class ImageToolTips;

class AssetRows : public QObject {
    Q_OBJECT

public:
    explicit AssetRows(QObject* parent);
    // Makes the row of asset `asset` (an index of rookvale::kAssets) in
    // `parent`, its box `boxWidth` wide (font cell pixels). `dropsByName`:
    // more than one file dropped on the row is taken by names, as its page
    // takes them.
    AssetRow add(const FontCell& cell, std::size_t asset, int boxWidth, QWidget* parent, bool dropsByName);
    // Files dropped on `page` are taken by their names.
    void takeDropsByName(QWidget* page);
    // Each row's button reads its box's mark and file (the boxes are no Tab
    // stops).
    void readMarksByButtons(ErrorProvider& marks) const;
    // The box of `asset`; nothing when its row is not here.
    QLineEdit* box(std::size_t asset) const;
    // Empties the boxes of `kind`, then shows the files of `present` in
    // `modFolder` and clears the marks of the images found.
    void showFiles(rookvale::AssetKind kind, const rookvale::AssetPresence& present,
                   const std::filesystem::path& modFolder, ErrorProvider& marks);
    // The outcome of importing `file` as `asset`: the file in its box, or
    // the box as it was with the reason as its mark.
    void showImport(std::size_t asset, const QString& file, const rookvale::ImportResult& result, ErrorProvider& marks);

signals:
    void importRequested(std::size_t asset);  // its "Import..." button
    void fileDropped(std::size_t asset, const QString& file);
    // Files dropped to be taken by their names; `remote`: the names of links
    // to elsewhere, which no asset takes.
    void filesDropped(const QStringList& files, const QStringList& remote);

private:
    std::vector<std::pair<std::size_t, AssetRow>> rows_;  // asset, its box and button
    AssetDropTargets* drops_ = nullptr;
    ImageToolTips* toolTips_ = nullptr;
};

}  // namespace Project1
