#pragma once
// The "Other" page: the author and the modder's notes. It owns its controls;
// it shows a loaded mod's values and collects them.
#include <QWidget>
#include <vector>

#include "base/mod_settings.h"
#include "window/FontCell.h"

class QLineEdit;
class QPlainTextEdit;

namespace Project1 {

class OtherPage : public QWidget {
    Q_OBJECT

public:
    explicit OtherPage(QWidget* parent = nullptr);
    // Makes the controls; the panel calls it in the pages' order, which is
    // the keyboard's order.
    void fill(const FontCell& cell);
    void showSettings(const rookvale::ModSettings& settings);
    void collectSettings(rookvale::ModSettings& settings) const;
    // The boxes whose text goes into the settings files.
    std::vector<QWidget*> fileTextBoxes() const;

private:
    QLineEdit* textBox_author = nullptr;
    QPlainTextEdit* textBox_description_optional = nullptr;
};

}  // namespace Project1
