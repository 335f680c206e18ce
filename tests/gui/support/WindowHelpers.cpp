#include "support/WindowHelpers.h"

#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <QWidget>

#include "window/MyForm.h"

namespace guitest {

bool showActive(QWidget& window) {
    window.show();
    window.activateWindow();
    return QTest::qWaitForWindowActive(&window);
}

bool openModFromList(Project1::MyForm& form, const QString& name) {
    const auto found = form.listView_mods->findItems(name, Qt::MatchExactly, 0);
    if (found.isEmpty() || !showActive(form)) return false;
    form.listView_mods->setCurrentItem(found.first());
    QTest::mouseClick(form.button_edit_mod1, Qt::LeftButton);
    return form.panel_configuration->isVisible();
}

}  // namespace guitest
