#pragma once
// Small helpers shared by the window tests.
#include <QString>
#include <QStringList>
#include <functional>

class QObject;

class QTreeWidget;
class QTreeWidgetItem;
class QWidget;
namespace Project1 {
class MyForm;
}

namespace guitest {

class ScriptedDialogs;

// The "Mod Name" cells of the mod list, top to bottom.
QStringList rowNames(const QTreeWidget* list);
// The five cells of the first row named `name`; empty when there is none.
// A row's four cells and its item ID (the row's data, in no column).
QStringList rowCells(const QTreeWidgetItem* item);
QStringList rowCells(const QTreeWidget* list, const QString& name);
// Clicks the first row named `name`; true when it is selected then.
bool selectRow(QTreeWidget* list, const QString& name);
// Puts the focus into `box`, replaces its text by typing, and leaves it for `next`.
void retype(QWidget* box, const QString& text, QWidget* next);
// "Caption | text" of message box `index`, empty when there is none.
QString message(const ScriptedDialogs& dialogs, qsizetype index);

// Runs `then` once, as soon as `condition` holds, checking it from the event
// loop (also while a command waits and keeps the window painted); for as long
// as `owner` lives.
void whenTrue(QObject& owner, std::function<bool()> condition, std::function<void()> then);

// Shows `window`, makes it the active window and waits until it is; false
// when it never became active. Use as QVERIFY(guitest::showActive(form)).
bool showActive(QWidget& window);

// Shows `form` active and opens the mod list's row `name` with "Edit Mod", as
// the user does; false when there is no such row or the editor did not open.
bool openModFromList(Project1::MyForm& form, const QString& name);

}  // namespace guitest
