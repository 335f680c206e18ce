#include "window/ModListRows.h"

#include <QTreeWidget>

#include "platform/text.h"
#include "window/QtText.h"

namespace Project1 {
namespace {

// The texts of the Yes/No cells, made once: the cells of every row share them.
const QString& yesNo(bool yes) {
    static const QString texts[] = {qs(rookvale::kNo), qs(rookvale::kYes)};
    return texts[yes ? 1 : 0];
}

const QString& loadingFailed() {
    static const QString text = qs(rookvale::kLoadingFailed);
    return text;
}

// A row: its data in members; the cells' texts are made from them when the
// view asks for them, so a row holds no text of its own but its name. A text
// set on a cell afterwards (setText) is shown instead, as on any item, and
// decides nothing. A list of 1,000 mods thus costs a third of the memory that
// items keeping every cell and role in QVariants would.
class ModRowItem final : public QTreeWidgetItem {
public:
    explicit ModRowItem(const rookvale::ModRow& row)
        : QTreeWidgetItem(UserType),
          // A folder name is shown as the file system's UTF-8 when it is
          // that, else read as Windows-1252; a name from the Workshop is
          // UTF-8 already.
          name_(qs(rookvale::platform::displayName(row.name))),
          error_(qs(row.error)),
          itemId_(qs(row.id)),
          folderName_(QByteArray::fromStdString(row.name)),
          kind_(row.localCopy == rookvale::kLoadingFailed ? RowKind::LoadingFailed
                : row.localCopy == rookvale::kNo          ? RowKind::WorkshopOnly
                                                          : RowKind::Local),
          onSteam_(row.onSteam == rookvale::kYes) {}

    QTreeWidgetItem* clone() const override { return new ModRowItem(*this); }

    QVariant data(int column, int role) const override {
        if (column == NameColumn) {
            switch (role) {
                case RowKindRole: return static_cast<int>(kind_);
                case OnSteamRole: return onSteam_;
                case ErrorRole: return error_;
                case ItemIdRole: return itemId_;
                case FolderNameRole: return folderName_;
                default: break;
            }
        }
        QVariant stored = QTreeWidgetItem::data(column, role);
        if (role == Qt::AccessibleTextRole && !stored.isValid()) return spokenText(column);
        if (stored.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) return stored;
        return cellText(column);
    }

    void setData(int column, int role, const QVariant& value) override {
        if (column != NameColumn || role < RowKindRole || role > FolderNameRole) {
            QTreeWidgetItem::setData(column, role, value);
            return;
        }
        switch (role) {
            case RowKindRole: kind_ = static_cast<RowKind>(value.toInt()); break;
            case OnSteamRole: onSteam_ = value.toBool(); break;
            case ErrorRole: error_ = value.toString(); break;
            case ItemIdRole: itemId_ = value.toString(); break;
            default: folderName_ = value.toByteArray(); break;
        }
        emitDataChanged();
    }

private:
    // A cell after the name as a screen reader says it, with its column:
    // "On Steam: No", not a bare "No"; an empty cell says nothing.
    QVariant spokenText(int column) const {
        const QString shown = data(column, Qt::DisplayRole).toString();
        if (column == NameColumn || shown.isEmpty() || !treeWidget()) return {};
        return treeWidget()->headerItem()->text(column) + QStringLiteral(": ") + shown;
    }

    QString cellText(int column) const {
        const bool failed = kind_ == RowKind::LoadingFailed;
        switch (column) {
            case NameColumn: return name_;
            // A failed row the Workshop lists says so too.
            case OnSteamColumn: return failed && !onSteam_ ? loadingFailed() : yesNo(onSteam_);
            case LocalCopyColumn: return failed ? loadingFailed() : yesNo(kind_ == RowKind::Local);
            case ErrorColumn: return error_;
            default: return {};
        }
    }

    QString name_;
    QString error_;
    QString itemId_;
    QByteArray folderName_;
    RowKind kind_;
    bool onSteam_;
};

}  // namespace

QTreeWidgetItem* makeRowItem(const rookvale::ModRow& row) { return new ModRowItem(row); }

// An item without the role reads as 0, which is RowKind::Local.
RowKind rowKind(const QTreeWidgetItem* item) {
    return static_cast<RowKind>(item->data(NameColumn, RowKindRole).toInt());
}

// Rebuilds the words by the same rules as showCells, so the two have to change together.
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

void markOnSteam(QTreeWidgetItem* item) { item->setData(NameColumn, OnSteamRole, true); }

QTreeWidgetItem* firstSelectedRow(const QTreeWidget* list) {
    int first = -1;
    // selectedItems() promises no row order, so the lowest index is searched for: 7, 2, 5 gives
    // row 2.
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
        // Workshop-only and failed rows are passed over even when their name matches. The
        // comparison is byte for byte, so case counts.
        if (rowKind(item) == RowKind::Local && item->data(NameColumn, FolderNameRole).toByteArray() == wanted)
            return item;
    }
    return nullptr;
}

}  // namespace Project1
