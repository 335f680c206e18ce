#pragma once
// The "Steam" page: the Workshop item's title, its visibility (`comboBox1`),
// its description and the change notes, around the preview image's asset
// row. It owns its own controls; it shows a loaded mod's values, collects
// them, and names the control of a checked field.
#include <QWidget>
#include <string_view>
#include <vector>

#include "base/mod_settings.h"
#include "editor/validation.h"
#include "window/FontCell.h"

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace Project1 {

class SteamPage : public QWidget {
    Q_OBJECT

public:
    explicit SteamPage(QWidget* parent = nullptr);
    // Makes the controls and lays them out with the preview's asset row
    // (`previewLabel`, its box and its button); called in the pages' order,
    // which is the keyboard's order.
    void fill(const FontCell& cell, std::string_view previewLabel, QLineEdit* previewBox, QPushButton* previewButton);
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

private:
    QLineEdit* textBox_steam_name = nullptr;
    QComboBox* comboBox1 = nullptr;  // the item's visibility
    QPlainTextEdit* textBox_steam_description = nullptr;
    QPlainTextEdit* textBox_patch = nullptr;  // the change notes
};

}  // namespace Project1
