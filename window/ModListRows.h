#pragma once
// The rows of the mod list. Each row carries what it is as data (its kind,
// whether the Workshop lists it, its error, its Workshop item ID and the
// folder name as the file system has it); the cells' texts are made from that
// data and never read back.
#include <QTreeWidgetItem>
#include <optional>

#include "app/modlist.h"

class QTreeWidget;

namespace Project1 {

enum class RowKind {
    Local,          // a mod folder
    WorkshopOnly,   // an item of the Workshop without local copy
    LoadingFailed,  // a folder whose files could not be read
};

// The data roles of a row (on its first cell).
enum ModListRole {
    RowKindRole = Qt::UserRole + 1,  // RowKind, as int
    OnSteamRole,                     // bool
    ErrorRole,                       // QString
    ItemIdRole,                      // QString: the ID text of the mod's files
    FolderNameRole,                  // QByteArray: the name, byte for byte
};

// The columns. The row's ID cell has no column: the item ID is the row's data
// (ItemIdRole), never shown.
enum ModListColumn { NameColumn, OnSteamColumn, LocalCopyColumn, ErrorColumn, ColumnCount };

// A row of the list for `row`, its cells made from its data.
QTreeWidgetItem* makeRowItem(const rookvale::ModRow& row);
// The row an item of the list stands for.
rookvale::ModRow modRowOf(const QTreeWidgetItem* item);
RowKind rowKind(const QTreeWidgetItem* item);
// Marks a row as listed by the Workshop; its cells follow.
void markOnSteam(QTreeWidgetItem* item);
// The list's selected row with the lowest index; nothing without one.
QTreeWidgetItem* firstSelectedRow(const QTreeWidget* list);
// The row of the mod folder `name`; nothing when the list has none.
QTreeWidgetItem* rowOfFolder(const QTreeWidget* list, const std::string& name);

}  // namespace Project1
