// The 23 asset files (the 14 images of the Sprites page and the Steam page's
// preview, the 9 sounds): the imports their rows ask for, by their
// "Import..." buttons or by files dropped, and the asset checks that fill
// their boxes. The rows themselves are the pages' (AssetRows).
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>

#include "app/use_cases.h"
#include "storage/mod_folder.h"
#include "window/AssetPage.h"
#include "window/AssetRows.h"
#include "window/ErrorProvider.h"
#include "window/MyForm.h"
#include "window/SteamPage.h"
#include "window/WindowFrontEnd.h"

namespace Project1 {
namespace {

// A path chosen in a dialog, as the file system names it.
std::filesystem::path chosenPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

}  // namespace

std::vector<AssetRows*> MyForm::assetRows() const {
    if (!panel_configuration->built()) return {};
    return {&panel_configuration->spritesPage()->assetRows(), &panel_configuration->soundsPage()->assetRows(),
            &panel_configuration->steamPage()->assetRows()};
}

QLineEdit* MyForm::assetBox(std::size_t asset) const {
    for (AssetRows* rows : assetRows())
        if (QLineEdit* box = rows->box(asset)) return box;
    return nullptr;
}

void MyForm::wireAssetButtons() {
    for (AssetRows* rows : assetRows()) {
        connect(rows, &AssetRows::importRequested, this, [this](std::size_t asset) { importAsset(asset); });
        connect(rows, &AssetRows::fileDropped, this,
                [this](std::size_t asset, const QString& file) { importAssetFrom(asset, file); });
        connect(rows, &AssetRows::filesDropped, this, &MyForm::importDroppedFiles);
        rows->readMarksByButtons(*errorProvider);
    }
}

void MyForm::importAsset(std::size_t asset) {
    const bool image = rookvale::kAssets.at(asset).kind == rookvale::AssetKind::Image;
    const std::optional<QString> chosen = dialogs().openFile(this, image ? import_image : import_sound);
    if (!chosen) return;
    importAssetFrom(asset, *chosen);
}

bool MyForm::importAssetFrom(std::size_t asset, const QString& file) {
    WindowFrontEnd ui(*this);
    const rookvale::ImportResult result = session_->importAsset(asset, chosenPath(file), ui);
    // The status line has said how it went.
    for (AssetRows* rows : assetRows()) rows->showImport(asset, file, result, *errorProvider);
    return result.imported();
}

void MyForm::importDroppedFiles(const QStringList& files, const QStringList& remote) {
    int taken = 0;
    std::vector<std::string> unnamed, notImported;
    for (const QString& name : remote) unnamed.push_back(name.toStdString());
    for (const QString& file : files) {
        const QString name = QFileInfo(file).fileName();
        const auto asset = QFileInfo(file).isFile() ? rookvale::findAssetByFileName(name.toStdString()) : std::nullopt;
        if (!asset)
            unnamed.push_back(name.toStdString());
        else if (importAssetFrom(*asset, file))
            ++taken;
        else
            notImported.push_back(name.toStdString());
    }
    SetStatus(rookvale::app::importedFilesText(taken, notImported, unnamed));
}

void MyForm::showAssetFiles(rookvale::AssetKind kind, const rookvale::AssetPresence& present) {
    for (AssetRows* rows : assetRows()) rows->showFiles(kind, present, modFolder(), *errorProvider);
}

void MyForm::checkImageFilesOfMod() {
    showAssetFiles(rookvale::AssetKind::Image, rookvale::findAssetFiles(modFolder()));
}

}  // namespace Project1
