// Mod folder, asset imports and checks, mods.txt.
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <iostream>

#include "window/MyForm.h"
#include "window/ErrorProvider.h"
#include "editor/validation.h"
#include "platform/appdata.h"
#include "storage/mod_folder.h"
#include "storage/mods_txt.h"

namespace Project1 {
namespace {

QString qs(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// A path chosen in a dialog, as the file system names it.
std::filesystem::path chosenPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

QString shownPath(const std::filesystem::path& path) { return QFile::decodeName(QByteArray::fromStdString(path.string())); }

}  // namespace

void MyForm::wireStorageControls() {
    for (std::size_t i = 0; i < assetButtons.size(); ++i)
        if (assetButtons[i]) connect(assetButtons[i], &QPushButton::clicked, this, [this, i] { importAsset(i); });
}

void MyForm::CreateModFolder() {
    // Without a local application-data folder nothing is created.
    if (!rookvale::platform::localAppDataFolder(true)) return;
    rookvale::createModFolder(modFolder());
}

void MyForm::importAsset(std::size_t asset) {
    const rookvale::AssetDef& def = rookvale::kAssets.at(asset);
    const bool image = def.kind == rookvale::AssetKind::Image;
    const std::optional<QString> chosen = dialogs().openFile(this, image ? import_image : import_sound);
    if (!chosen) return;
    assetBoxes[asset]->setText(*chosen);
    const bool copied = rookvale::importAssetFile(modFolder(), asset, chosenPath(*chosen));
    // Only images are required; a sound's copy is not looked at.
    if (image) errorProvider->SetError(assetBoxes[asset], copied ? QString() : qs(rookvale::kMissingImage));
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
void MyForm::checkSoundFilesOfMod() {
    showAssetFiles(rookvale::AssetKind::Sound, rookvale::findAssetFiles(modFolder()));
}

void MyForm::createInModsTxt(const std::string& name) { rookvale::createInModsTxt(modsFolder(), name, std::cerr); }

void MyForm::renameInModsTxt(const std::string& oldName, const std::string& newName) {
    rookvale::renameInModsTxt(modsFolder(), oldName, newName, std::cerr);
}

void MyForm::deleteInModsTxt(const std::string& name) { rookvale::deleteInModsTxt(modsFolder(), name, std::cerr); }

}  // namespace Project1
