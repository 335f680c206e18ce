#pragma once
// Small helpers shared by the window tests.
class QString;
class QWidget;
namespace Project1 {
class MyForm;
}

namespace guitest {

// Shows `window`, makes it the active window and waits until it is; false
// when it never became active. Use as QVERIFY(guitest::showActive(form)).
bool showActive(QWidget& window);

// Shows `form` active and opens the mod list's row `name` with "Edit Mod", as
// the user does; false when there is no such row or the editor did not open.
bool openModFromList(Project1::MyForm& form, const QString& name);

}  // namespace guitest
