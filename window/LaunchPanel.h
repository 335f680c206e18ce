#pragma once
// The launch window: the mod list and its commands ("Create New Mod", "Edit
// Mod", "Delete Mod", "Quit"), F5 to read the list again and typing to find a
// mod. It owns its controls; the window hears its commands through signals.
#include <QList>
#include <QWidget>
#include <initializer_list>
#include <string>

#include "window/FontCell.h"

class QHBoxLayout;
class QPushButton;
class QVBoxLayout;
class QTreeWidget;
class QTreeWidgetItem;

namespace Project1 {

class LaunchPanel : public QWidget {
    Q_OBJECT

public:
    LaunchPanel(const FontCell& cell, QWidget* parent);

    // ---- The rows ----------------------------------------------------------
    void clearRows();
    void addRows(const QList<QTreeWidgetItem*>& rows);
    int rowCount() const;
    QTreeWidgetItem* row(int index) const;
    // The selected row with the lowest index; nothing without one.
    QTreeWidgetItem* firstSelectedRow() const;
    // Makes the row of the mod folder `name` the current one (where there is
    // one) and gives the list the focus.
    void focusRowOf(const std::string& name);

    // ---- The commands ---------------------------------------------------------
    // "Edit Mod" and "Delete Mod" usable (a row they may act on is selected).
    void setRowCommandsEnabled(bool enabled);
    // While a command runs nothing here changes; afterwards the row commands
    // wait for a row to be selected again.
    void lock();
    void unlock();
    bool locked() const;
    // As the launch check leaves it: every command shown, none on a row yet.
    void showCommands();

signals:
    void createClicked();
    void editClicked();
    void deleteClicked();
    void quitClicked();
    void selectionChanged();
    void rescanRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void openChosenRow();   // "Edit Mod" on the chosen row, where enabled
    void fitErrorColumn();  // "Error" to the list's width left by the others
    int errorColumnMinimum_ = 0;

    QTreeWidget* listView_mods = nullptr;
    QPushButton* button_create_new_mod = nullptr;
    QPushButton* button_edit_mod1 = nullptr;
    QPushButton* button_delete_mod = nullptr;
    QPushButton* button_quit = nullptr;
};

// A bottom-row button: the designed size where the window has room for it
// (larger where its text needs more), no smaller than its text where not.
QPushButton* makeRowButton(QWidget* panel, const FontCell& cell, const char* name, const char* text);
// Alt+`key` clicks `button` while its panel is shown, leaving its text as it is.
void altShortcut(QPushButton* button, QWidget* panel, Qt::Key key);
// A row of buttons at the foot of a panel; null entries are stretches.
QHBoxLayout* buttonRow(const FontCell& cell, std::initializer_list<QWidget*> buttons);
// A panel's column: its main control above its row of buttons.
QVBoxLayout* panelColumn(const FontCell& cell, QWidget* panel);

}  // namespace Project1
