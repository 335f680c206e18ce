/*
 * Drives the window as a user does, through focus changes, key presses and clicks, and reads its
 * state back as plain strings that a test can compare. A missing row or message box gives false or
 * an empty result, while a missing control stops the test. Opening a mod first finds its row, then
 * waits for the window to be active, and only then selects the row and clicks the edit button.
 */
#include "support/WindowHelpers.h"
#include "support/Controls.h"

#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QWidget>

#include "support/ScriptedDialogs.h"
#include "window/ModListRows.h"
#include "window/MyForm.h"

namespace guitest {

void whenTrue(QObject& owner, std::function<bool()> condition, std::function<void()> then) {
    auto* timer = new QTimer(&owner);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, &owner,
                     [timer, condition = std::move(condition), then = std::move(then)] {
                         if (!condition()) return;
                         // The timer stops before the callback because `then` may run an event
                         // loop of its own, for instance through a modal box, and a running timer
                         // would fire again in it and call `then` twice. deleteLater is used since
                         // the timer is still delivering its own signal here.
                         timer->stop();
                         timer->deleteLater();
                         then();
                     });
    timer->start();
}

bool showActive(QWidget& window) {
    window.show();
    window.activateWindow();
    return QTest::qWaitForWindowActive(&window);
}

bool openModFromList(Project1::MyForm& form, const QString& name) {
    const auto found = guitest::control<QTreeWidget>(form, "listView_mods")->findItems(name, Qt::MatchExactly, 0);
    if (found.isEmpty() || !showActive(form)) return false;
    guitest::control<QTreeWidget>(form, "listView_mods")->setCurrentItem(found.first());
    QTest::mouseClick(guitest::control<QPushButton>(form, "button_edit_mod1"), Qt::LeftButton);
    return guitest::control<QWidget>(form, "panel_configuration")->isVisible();
}

QStringList rowNames(const QTreeWidget* list) {
    QStringList names;
    for (int i = 0; i < list->topLevelItemCount(); ++i) names << list->topLevelItem(i)->text(0);
    return names;
}

QStringList rowCells(const QTreeWidgetItem* item) {
    QStringList cells;
    for (int c = 0; c < Project1::ColumnCount; ++c) cells << item->text(c);
    // The ID goes last, behind the column texts, so a row with four columns gives five strings and
    // the ID is at index 4.
    cells << item->data(Project1::NameColumn, Project1::ItemIdRole).toString();
    return cells;
}

QStringList rowCells(const QTreeWidget* list, const QString& name) {
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = list->topLevelItem(i);
        if (item->text(0) == name) return rowCells(item);
    }
    return {};
}

bool selectRow(QTreeWidget* list, const QString& name) {
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = list->topLevelItem(i);
        if (item->text(0) != name) continue;
        // A window never shown has no places to click at: the row is chosen as a click chooses it.
        if (list->isVisible())
            QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualItemRect(item).center());
        else
            list->setCurrentItem(item);
        return item->isSelected();
    }
    return false;
}

void retype(QWidget* box, const QString& text, QWidget* next) {
    // The focus changes matter as much as the keys: losing the focus ends the edit, so `next` must
    // be a different widget from `box`.
    box->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_Backspace);
    QTest::keyClicks(box, text);
    next->setFocus(Qt::MouseFocusReason);
}

QString message(const guitest::ScriptedDialogs& dialogs, qsizetype index) {
    const auto boxes = dialogs.messageBoxes();
    return index < boxes.size() ? boxes[index].caption + QStringLiteral(" | ") + boxes[index].text : QString();
}

}  // namespace guitest
