#pragma once
// The "Steam" page: the Workshop item's title, its visibility (`comboBox1`),
// its description and the change notes, around the preview image's asset
// row. It owns its own controls; it shows a loaded mod's values, collects
// them, and names the control of a checked field; its preview row shows and
// imports as the asset pages' rows do.
#include <QWidget>
#include <vector>

#include "base/mod_settings.h"
#include "editor/validation.h"
#include "window/FontCell.h"

class QComboBox;
class QLineEdit;
class QPlainTextEdit;

namespace Project1 {

class AssetRows;

class SteamPage : public QWidget {
    Q_OBJECT

public:
    explicit SteamPage(QWidget* parent = nullptr);
    // Makes the controls and lays them out with the preview's asset row;
    // called in the pages' order, which is the keyboard's order.
    void fill(const FontCell& cell);
    // The title and the description; the change notes on their own, as the
    // loader shows them after the checks.
    void showSettings(const rookvale::ModSettings& settings);
    void showChangeNotes(const std::string& notes);
    void clearChangeNotes();
    void collectSettings(rookvale::ModSettings& settings) const;
    int visibility() const;
    void selectVisibility(int entry);
    // The control of a checked field shown here; nothing for the others.
    QWidget* fieldControl(rookvale::Field field) const;
    // The boxes whose text goes into the settings files.
    std::vector<QWidget*> fileTextBoxes() const;
    // What the preview's row shows and the imports it asks for.
    AssetRows& assetRows() const { return *previewRow_; }

private:
    QLineEdit* textBox_steam_name = nullptr;
    QComboBox* comboBox1 = nullptr;  // the item's visibility
    QPlainTextEdit* textBox_steam_description = nullptr;
    QPlainTextEdit* textBox_patch = nullptr;  // the change notes
    AssetRows* previewRow_ = nullptr;         // textBox_image_preview, button_image_preview
};

}  // namespace Project1
