// The launch window: the status line, the launch check and the mod list.
#include <QComboBox>
#include <QEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QStyle>
#include <QToolTip>
#include <QTreeWidget>
#include <utility>

#include "app/modlist.h"
#include "app/workshop_listing.h"
#include "platform/text.h"
#include "window/MyForm.h"
#include "window/QtText.h"
#include "window/SteamWaitWindow.h"

namespace Project1 {

void MyForm::SetStatus(const std::string& text) { SetStatus(qs(text)); }

void MyForm::SetStatus(const QString& text) { toolStripStatusLabel1->setText(text); }

void MyForm::checkLaunchSuccess() {
    SetStatus(std::string("Loading mods..."));
    modEdit = false;
    editId = 0;
    workshopOnlyItem.reset();
    panel_configuration->hide();
    if (comboBox_abilities) comboBox_abilities->setCurrentIndex(0);
    if (comboBox_weapons) comboBox_weapons->setCurrentIndex(0);
    checkFolders();
    const int scannedRows = listView_mods->topLevelItemCount();
    panel_launch_window->show();
    button_create_new_mod->show();
    button_quit->show();
    button_delete_mod->setEnabled(false);
    button_edit_mod1->setEnabled(false);
    if (std::exchange(firstListing_, FirstListing::Now) == FirstListing::AfterShow) {
        // The program shows the window first; Steam is asked from its event loop.
        QMetaObject::invokeMethod(
            this, [this, scannedRows] { finishLaunchCheck(scannedRows); }, Qt::QueuedConnection);
        return;
    }
    finishLaunchCheck(scannedRows);
}

void MyForm::finishLaunchCheck(int scannedRows) {
    listWorkshopItems(scannedRows);
    button_delete_mod->setEnabled(false);
    button_edit_mod1->setEnabled(false);
    // The launch window starts at its list, also after a command moved the
    // focus into a panel that is hidden now.
    listView_mods->setFocus(Qt::OtherFocusReason);
    SetStatus(std::string("Ready"));
}

namespace {

// The list's "On Steam" cell and its undisplayed ID cell.
constexpr int kOnSteamColumn = 1;
constexpr int kIdColumn = 4;

// A folder name is shown as the file system's UTF-8 when it is that, else
// read as Windows-1252; a name from the Workshop is UTF-8 already.
QString nameCellText(const std::string& name) { return qs(rookvale::platform::displayName(name)); }

QString cellText(const std::string& text) { return qs(text); }

}  // namespace

QList<QTreeWidgetItem*> MyForm::scannedRows(const std::filesystem::path& modsFolder) {
    const auto rows = rookvale::scanModsFolder(modsFolder);
    QList<QTreeWidgetItem*> items;
    items.reserve(static_cast<qsizetype>(rows.size()));
    for (const rookvale::ModRow& row : rows) {
        items.append(new QTreeWidgetItem(QStringList{nameCellText(row.name), cellText(row.onSteam),
                                                     cellText(row.localCopy), cellText(row.error), cellText(row.id)}));
    }
    return items;
}

void MyForm::checkFolders() {
    QList<QTreeWidgetItem*> rows = takeReadAheadRows();
    if (rows.isEmpty()) rows = scannedRows(modsFolder());
    listView_mods->addTopLevelItems(rows);
}

void MyForm::showSteamAvailability() {
    if (!button_save_changes) return;
    button_save_changes->setEnabled(steamRunning_);
    // Disabled, it says why: the reason Steam cannot be used, on a line of its
    // own. Either way it says which Steam library is used, and below a blank
    // line the detail: where it came from and what Steam printed.
    QString tip;
    if (!steamRunning_) tip = cellText(std::string(rookvale::kCannotUpload));
    if (!steamRunning_ && !steamUnavailableReason_.isEmpty()) tip += QLatin1Char('\n') + steamUnavailableReason_;
    const QString line = QString::fromStdString(rookvale::steamStatusLine(steamStatus_));
    if (!line.isEmpty()) tip += (tip.isEmpty() ? QString() : QStringLiteral("\n")) + line;
    const bool more = !line.isEmpty() || !steamStatus_.passedOver.empty() || !steamStatus_.steamOutput.empty();
    const QString detail = QString::fromStdString(rookvale::steamStatusDetail(steamStatus_));
    if (more && !detail.isEmpty()) tip += QStringLiteral("\n\n") + detail;
    button_save_changes->setToolTip(tip);
}

void MyForm::listWorkshopItems(int scannedRows) {
    SteamWaitWindow wait(*this);
    const rookvale::WorkshopListing listing = rookvale::listWorkshopItems(wait, wait.options());
    // "Upload to Steam" comes back when a later launch check finds Steam.
    steamRunning_ = listing.steamRunning;
    steamUnavailableReason_ = QString::fromStdString(listing.unavailableReason);
    steamStatus_ = listing.steam;
    showSteamAvailability();
    workshopItems = listing.items;
    // A listing that did not hear from Steam is no word that the mods are not
    // on Steam: say so, with why and what to do on hover.
    const auto note = rookvale::listingNote(listing);
    label_workshop_note->setVisible(note.has_value());
    label_workshop_note->setText(
        note ? QString::fromUtf8(rookvale::kWarningSign.data(), qsizetype(rookvale::kWarningSign.size())) +
                   cellText(note->text)
             : QString());
    label_workshop_note->setToolTip(note ? cellText(note->details) : QString());
    if (!listing.steamRunning) return;
    std::vector<rookvale::ModRow> rows;
    rows.reserve(static_cast<std::size_t>(scannedRows));
    for (int i = 0; i < scannedRows; ++i) {
        rookvale::ModRow row;
        row.id = listView_mods->topLevelItem(i)->text(kIdColumn).toStdString();
        rows.push_back(std::move(row));
    }
    rookvale::mergeWorkshopItems(rows, rows.size(), listing.items);
    for (int i = 0; i < scannedRows; ++i)
        if (rows[static_cast<std::size_t>(i)].onSteam == rookvale::kYes)
            listView_mods->topLevelItem(i)->setText(kOnSteamColumn, cellText(std::string(rookvale::kYes)));
    QList<QTreeWidgetItem*> items;
    for (std::size_t i = static_cast<std::size_t>(scannedRows); i < rows.size(); ++i) {
        const rookvale::ModRow& row = rows[i];
        items.append(new QTreeWidgetItem(QStringList{nameCellText(row.name), cellText(row.onSteam),
                                                     cellText(row.localCopy), cellText(row.error), cellText(row.id)}));
    }
    listView_mods->addTopLevelItems(items);
}

void MyForm::listView_mods_SelectedIndexChanged() {
    // The first selected row is the selected row with the lowest index.
    int first = -1;
    for (const QModelIndex& index : listView_mods->selectionModel()->selectedIndexes()) {
        if (first < 0 || index.row() < first) first = index.row();
    }
    bool usable = false;
    if (first >= 0) {
        rookvale::ModRow row;
        row.localCopy = listView_mods->topLevelItem(first)->text(2).toStdString();
        usable = rookvale::rowCanBeOpened(row);
    }
    button_edit_mod1->setEnabled(usable);
    button_delete_mod->setEnabled(usable);
}

void MyForm::button_quit_Click() { close(); }

void MyForm::rescanModList() {
    // Not while a command holds the list.
    if (!panel_launch_window->isVisible() || !listView_mods->isEnabled()) return;
    listView_mods->clear();
    checkLaunchSuccess();
}

void MyForm::wireRescanKey() {
    auto* rescan = new QShortcut(QKeySequence::Refresh, panel_launch_window);
    rescan->setObjectName(QStringLiteral("shortcut_rescan"));
    rescan->setContext(Qt::WidgetWithChildrenShortcut);
    connect(rescan, &QShortcut::activated, this, [this] { rescanModList(); });
}

void MyForm::openChosenRow() {
    // Only where "Edit Mod" is usable.
    if (button_edit_mod1->isEnabled()) button_edit_mod1->click();
}

bool MyForm::modListEvent(QObject* watched, QEvent* event) {
    // A cell cut short by its column shows its whole text on hover.
    if (watched == listView_mods->viewport() && event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        const QModelIndex cell = listView_mods->indexAt(help->pos());
        const QString text = cell.data().toString();
        const int room = listView_mods->visualRect(cell).width() -
                         2 * listView_mods->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) - 2;
        if (cell.isValid() && listView_mods->fontMetrics().horizontalAdvance(text) > room)
            QToolTip::showText(help->globalPos(), text, listView_mods->viewport());
        else
            QToolTip::hideText();
        return true;
    }
    if (watched == listView_mods && event->type() == QEvent::KeyPress) {
        const int key = static_cast<const QKeyEvent*>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && listView_mods->currentItem()) {
            openChosenRow();
            return true;
        }
    }
    return false;
}

}  // namespace Project1
