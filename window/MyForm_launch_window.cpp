// The launch window: the status line, the launch check and the mod list.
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
#include "window/ConfigurationPage.h"
#include "window/ConfigurationPanel.h"
#include "window/LaunchPanel.h"
#include "window/ModListRows.h"
#include "window/MyForm.h"
#include "window/QtText.h"
#include "window/StatusStrip.h"
#include "window/SteamWaitWindow.h"

namespace Project1 {

void MyForm::SetStatus(const std::string& text) { SetStatus(qs(text)); }

void MyForm::SetStatus(const QString& text) { session_->setStatus(text); }

void MyForm::checkLaunchSuccess() {
    SetStatus(std::string("Loading mods..."));
    session_->closeMod();
    panel_configuration->hide();
    if (ConfigurationPage* page = panel_configuration->configurationPage()) page->selectFirstWeaponAndAbility();
    checkFolders();
    const int scannedRows = panel_launch_window->rowCount();
    panel_launch_window->show();
    panel_launch_window->showCommands();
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
    panel_launch_window->setRowCommandsEnabled(false);
    // The launch window starts at its list, also after a command moved the
    // focus into a panel that is hidden now.
    panel_launch_window->focusRowOf({});
    SetStatus(std::string("Ready"));
}

namespace {

QString cellText(const std::string& text) { return qs(text); }

}  // namespace

QList<QTreeWidgetItem*> MyForm::scannedRows(const std::filesystem::path& modsFolder) {
    const auto rows = rookvale::scanModsFolder(modsFolder);
    QList<QTreeWidgetItem*> items;
    items.reserve(static_cast<qsizetype>(rows.size()));
    for (const rookvale::ModRow& row : rows) items.append(makeRowItem(row));
    return items;
}

void MyForm::checkFolders() {
    QList<QTreeWidgetItem*> rows = takeReadAheadRows();
    if (rows.isEmpty()) rows = scannedRows(modsFolder());
    panel_launch_window->addRows(rows);
}

void MyForm::showSteamAvailability() {
    if (!panel_configuration->built()) return;
    const bool steamRunning = session_->steamRunning();
    const QString& steamUnavailableReason = session_->steamUnavailableReason();
    const rookvale::steam::SteamStatus& steamStatus = session_->steamStatus();
    // Disabled, it says why: the reason Steam cannot be used, on a line of its
    // own. Either way it says which Steam library is used, and below a blank
    // line the detail: where it came from and what Steam printed.
    QString tip;
    if (!steamRunning) tip = cellText(std::string(rookvale::kCannotUpload));
    if (!steamRunning && !steamUnavailableReason.isEmpty()) tip += QLatin1Char('\n') + steamUnavailableReason;
    const QString line = QString::fromStdString(rookvale::steamStatusLine(steamStatus));
    if (!line.isEmpty()) tip += (tip.isEmpty() ? QString() : QStringLiteral("\n")) + line;
    const bool more = !line.isEmpty() || !steamStatus.passedOver.empty() || !steamStatus.steamOutput.empty();
    const QString detail = QString::fromStdString(rookvale::steamStatusDetail(steamStatus));
    if (more && !detail.isEmpty()) tip += QStringLiteral("\n\n") + detail;
    panel_configuration->showUploadAvailability(steamRunning, tip);
}

void MyForm::listWorkshopItems(int scannedRows) {
    SteamWaitWindow wait(*this);
    const rookvale::WorkshopListing listing = session_->listWorkshop(wait);
    // A listing that did not hear from Steam is no word that the mods are not
    // on Steam: say so, with why and what to do on hover.
    const auto note = rookvale::listingNote(listing);
    statusStrip1->showWorkshopNote(
        note ? QString::fromUtf8(rookvale::kWarningSign.data(), qsizetype(rookvale::kWarningSign.size())) +
                   cellText(note->text)
             : QString(),
        note ? cellText(note->details) : QString());
    if (!listing.steamRunning) return;
    std::vector<rookvale::ModRow> rows;
    rows.reserve(static_cast<std::size_t>(scannedRows));
    for (int i = 0; i < scannedRows; ++i) rows.push_back(modRowOf(panel_launch_window->row(i)));
    rookvale::mergeWorkshopItems(rows, rows.size(), listing.items);
    for (int i = 0; i < scannedRows; ++i)
        if (rows[static_cast<std::size_t>(i)].onSteam == rookvale::kYes) markOnSteam(panel_launch_window->row(i));
    QList<QTreeWidgetItem*> items;
    for (std::size_t i = static_cast<std::size_t>(scannedRows); i < rows.size(); ++i)
        items.append(makeRowItem(rows[i]));
    panel_launch_window->addRows(items);
}

void MyForm::listView_mods_SelectedIndexChanged() {
    const QTreeWidgetItem* first = panel_launch_window->firstSelectedRow();
    panel_launch_window->setRowCommandsEnabled(first && rookvale::rowCanBeOpened(modRowOf(first)));
}

void MyForm::button_quit_Click() { close(); }

void MyForm::rescanModList() {
    // Not while a command holds the list.
    if (!panel_launch_window->isVisible() || panel_launch_window->locked()) return;
    panel_launch_window->clearRows();
    checkLaunchSuccess();
}

}  // namespace Project1
