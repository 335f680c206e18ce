// The 23 asset rows (the 14 images of the Sprites page and the Steam page's
// preview, the 9 sounds): the "Import..." buttons and the asset checks that
// fill their boxes.
#include <QFile>
#include <QLineEdit>
#include <QPushButton>

#include "app/use_cases.h"
#include "editor/validation.h"
#include "storage/mod_folder.h"
#include "window/ErrorProvider.h"
#include "window/MyForm.h"
#include "window/QtText.h"
#include "window/WindowFrontEnd.h"

namespace Project1 {
namespace {

// A path chosen in a dialog, as the file system names it.
std::filesystem::path chosenPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

QString shownPath(const std::filesystem::path& path) {
    return QFile::decodeName(QByteArray::fromStdString(path.string()));
}

}  // namespace

void MyForm::wireAssetButtons() {
    for (std::size_t i = 0; i < assetButtons.size(); ++i)
        if (assetButtons[i]) connect(assetButtons[i], &QPushButton::clicked, this, [this, i] { importAsset(i); });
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
    // A failed import leaves the box as it was and marks it with the reason,
    // for a sound as for an image; the status line says it too.
    if (result.imported()) assetBoxes[asset]->setText(file);
    errorProvider->SetError(assetBoxes[asset], result.imported() ? QString() : qs(result.message));
    return result.imported();
}

void MyForm::showAssetFiles(rookvale::AssetKind kind, const rookvale::AssetPresence& present) {
    for (std::size_t i = 0; i < rookvale::kAssets.size(); ++i)
        if (rookvale::kAssets[i].kind == kind) assetBoxes[i]->clear();
    for (std::size_t i = 0; i < rookvale::kAssets.size(); ++i) {
        if (rookvale::kAssets[i].kind != kind || !present[i]) continue;
        assetBoxes[i]->setText(shownPath(rookvale::assetFilePath(modFolder(), i)));
        if (kind == rookvale::AssetKind::Image) errorProvider->SetError(assetBoxes[i], QString());
    }
}

void MyForm::checkImageFilesOfMod() {
    showAssetFiles(rookvale::AssetKind::Image, rookvale::findAssetFiles(modFolder()));
}

}  // namespace Project1
