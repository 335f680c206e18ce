#include "window/ModListRows.h"

#include <QTreeWidget>

#include "platform/text.h"
#include "window/QtText.h"

namespace Project1 {
namespace {

QString yesNo(bool yes) { return qs(yes ? rookvale::kYes : rookvale::kNo); }

void showCells(QTreeWidgetItem* item) {
    const RowKind kind = rowKind(item);
    const bool onSteam = item->data(NameColumn, OnSteamRole).toBool();
    const QString failed = qs(rookvale::kLoadingFailed);
    // A failed row the Workshop lists says so too.
    item->setText(OnSteamColumn, kind == RowKind::LoadingFailed && !onSteam ? failed : yesNo(onSteam));
    item->setText(LocalCopyColumn, kind == RowKind::LoadingFailed ? failed : yesNo(kind == RowKind::Local));
    item->setText(ErrorColumn, item->data(NameColumn, ErrorRole).toString());
}

}  // namespace

QTreeWidgetItem* makeRowItem(const rookvale::ModRow& row) {
    auto* item = new QTreeWidgetItem;
    const RowKind kind = row.localCopy == rookvale::kLoadingFailed ? RowKind::LoadingFailed
                         : row.localCopy == rookvale::kNo          ? RowKind::WorkshopOnly
                                                                   : RowKind::Local;
    // A folder name is shown as the file system's UTF-8 when it is that, else
    // read as Windows-1252; a name from the Workshop is UTF-8 already.
    item->setText(NameColumn, qs(rookvale::platform::displayName(row.name)));
    item->setData(NameColumn, RowKindRole, static_cast<int>(kind));
    item->setData(NameColumn, OnSteamRole, row.onSteam == rookvale::kYes);
    item->setData(NameColumn, ErrorRole, qs(row.error));
    item->setData(NameColumn, ItemIdRole, qs(row.id));
    item->setData(NameColumn, FolderNameRole, QByteArray::fromStdString(row.name));
    showCells(item);
    return item;
}

RowKind rowKind(const QTreeWidgetItem* item) {
    return static_cast<RowKind>(item->data(NameColumn, RowKindRole).toInt());
}

rookvale::ModRow modRowOf(const QTreeWidgetItem* item) {
    const RowKind kind = rowKind(item);
    const bool onSteam = item->data(NameColumn, OnSteamRole).toBool();
    const auto word = [](bool yes) { return std::string(yes ? rookvale::kYes : rookvale::kNo); };
    const std::string failed(rookvale::kLoadingFailed);
    return rookvale::ModRow{item->data(NameColumn, FolderNameRole).toByteArray().toStdString(),
                            kind == RowKind::LoadingFailed && !onSteam ? failed : word(onSteam),
                            kind == RowKind::LoadingFailed ? failed : word(kind == RowKind::Local),
                            item->data(NameColumn, ErrorRole).toString().toStdString(),
                            item->data(NameColumn, ItemIdRole).toString().toStdString()};
}

void markOnSteam(QTreeWidgetItem* item) {
    item->setData(NameColumn, OnSteamRole, true);
    showCells(item);
}

QTreeWidgetItem* firstSelectedRow(const QTreeWidget* list) {
    int first = -1;
    for (QTreeWidgetItem* item : list->selectedItems()) {
        const int index = list->indexOfTopLevelItem(item);
        if (index >= 0 && (first < 0 || index < first)) first = index;
    }
    return first < 0 ? nullptr : list->topLevelItem(first);
}

QTreeWidgetItem* rowOfFolder(const QTreeWidget* list, const std::string& name) {
    const QByteArray wanted = QByteArray::fromStdString(name);
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = list->topLevelItem(i);
        if (rowKind(item) == RowKind::Local && item->data(NameColumn, FolderNameRole).toByteArray() == wanted)
            return item;
    }
    return nullptr;
}

}  // namespace Project1
