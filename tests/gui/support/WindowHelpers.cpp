#include "support/WindowHelpers.h"

#include <QTest>
#include <QWidget>

namespace guitest {

bool showActive(QWidget& window) {
    window.show();
    window.activateWindow();
    return QTest::qWaitForWindowActive(&window);
}

}  // namespace guitest
