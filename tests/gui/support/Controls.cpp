/*
 * Looks up the window's controls for the tests by table index: the widget name comes from the
 * program's own tables, and control() finds it by type and name.
 */
#include "support/Controls.h"

#include <QLineEdit>
#include <QPushButton>
#include <string>

#include "base/assets.h"
#include "base/tables.h"
#include "window/ConfigurationPage.h"
#include "window/DecimalSpinBox.h"

namespace guitest {

QLineEdit* assetBox(QWidget& window, std::size_t asset) {
    // The temporary string lives until control() returns, so the pointer must not be kept beyond
    // the call.
    return control<QLineEdit>(window, std::string(rookvale::kAssets.at(asset).textBox).c_str());
}

QPushButton* assetButton(QWidget& window, std::size_t asset) {
    return control<QPushButton>(window, std::string(rookvale::kAssets.at(asset).button).c_str());
}

QList<QLineEdit*> assetBoxes(QWidget& window) {
    QList<QLineEdit*> boxes;
    // Table order, so boxes[i] belongs to asset i.
    for (std::size_t i = 0; i < rookvale::kAssets.size(); ++i) boxes << assetBox(window, i);
    return boxes;
}

Project1::DecimalSpinBox* numericField(QWidget& window, std::size_t numeric) {
    return control<Project1::DecimalSpinBox>(window, std::string(rookvale::kNumericFields.at(numeric).name).c_str());
}

Project1::ConfigurationPage* configurationPage(QWidget& window) {
    return control<Project1::ConfigurationPage>(window, "Configuration");
}

QString descriptionSlot(QWidget& window, int position) {
    // Read from the page's description list, not from a widget; the bytes are taken as UTF-8.
    return QString::fromStdString(configurationPage(window)->descriptions().text(position));
}

}  // namespace guitest
