#pragma once
// The window's controls found by their names, as a user finds them by their
// labels: tests never reach into the window's members.
#include <QByteArray>
#include <QList>
#include <QWidget>
#include <cstddef>

class QLineEdit;
class QPushButton;
namespace Project1 {
class ConfigurationPage;
class DecimalSpinBox;
}  // namespace Project1

namespace guitest {

// The control `name` of `window` (of type T), nothing when there is none.
template <class T = QWidget>
T* find(const QWidget& window, const char* name) {
    return window.findChild<T*>(QString::fromLatin1(name));
}

// The control `name` of `window` (of type T); the test stops when there is none.
template <class T = QWidget>
T* control(QWidget& window, const char* name) {
    T* found = window.findChild<T*>(QString::fromLatin1(name));
    if (!found) qFatal("The window has no control named %s of that type", name);
    return found;
}
template <class T = QWidget>
T* control(const QWidget& window, const char* name) {
    return control<T>(const_cast<QWidget&>(window), name);
}

// The path box, the import button and the number field of the tables' rows.
QLineEdit* assetBox(QWidget& window, std::size_t asset);
QPushButton* assetButton(QWidget& window, std::size_t asset);
QList<QLineEdit*> assetBoxes(QWidget& window);
Project1::DecimalSpinBox* numericField(QWidget& window, std::size_t numeric);

// The Configuration page (built), and the text its description list keeps in
// slot `position` (0: description1).
Project1::ConfigurationPage* configurationPage(QWidget& window);
QString descriptionSlot(QWidget& window, int position);

}  // namespace guitest
