#pragma once
// Small helpers shared by the window tests.
class QWidget;

namespace guitest {

// Shows `window`, makes it the active window and waits until it is; false
// when it never became active. Use as QVERIFY(guitest::showActive(form)).
bool showActive(QWidget& window);

}  // namespace guitest
