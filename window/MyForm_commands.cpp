// The mod commands: "Create New Mod", "Edit Mod", "Back" and "Delete Mod",
// and closing the window. Their steps are the use cases of app/use_cases.h.
#include <QCloseEvent>
#include <QTreeWidget>
#include <optional>

#include "app/modlist.h"
#include "app/use_cases.h"
#include "app/workshop_listing.h"
#include "window/ConfigurationPage.h"
#include "window/LaunchPanel.h"
#include "window/ModListRows.h"
#include "window/MyForm.h"
#include "window/WindowFrontEnd.h"

namespace Project1 {

namespace {

// The first selected row of the mod list (the selected row with the lowest
// index), as its data says.
std::optional<rookvale::ModRow> selectedModRow(const LaunchPanel* panel) {
    const QTreeWidgetItem* item = panel->firstSelectedRow();
    if (!item) return std::nullopt;
    return modRowOf(item);
}

}  // namespace

void MyForm::button_create_new_mod_Click() {
    WindowFrontEnd ui(*this);
    // The editor opens with the focus in its first field, the mod name box.
    if (rookvale::app::createMod(modsFolder(), ui).ok()) panel_configuration->configurationPage()->focusModName();
}

void MyForm::button_edit_mod1_Click() {
    auto row = selectedModRow(panel_launch_window);
    if (!row) return;
    // A folder removed outside the editor is never opened as an empty mod:
    // the row of an item on the Workshop becomes the Workshop's, any other
    // row goes when the list is read again.
    if (rookvale::localCopyGone(modsFolder(), *row)) {
        const bool onWorkshop = row->onSteam == rookvale::kYes && rookvale::workshopIdOfRow(*row) > 0;
        dialogs().messageBox(this, QString::fromStdString(rookvale::localCopyGoneText(*row, onWorkshop)),
                             QStringLiteral("Edit Mod"), Dialogs::Buttons::Ok, Dialogs::Icon::Warning);
        if (!onWorkshop) {
            rescanModList();
            return;
        }
        row->localCopy = std::string(rookvale::kNo);
    }
    // A Workshop item's name becomes a folder and a mods.txt line only when
    // it is a mod name.
    if (const std::string refusal = rookvale::workshopRowOpenRefusal(*row, "\"Delete Mod\""); !refusal.empty()) {
        dialogs().messageBox(this, QString::fromStdString(refusal), QStringLiteral("Edit Mod"), Dialogs::Buttons::Ok,
                             Dialogs::Icon::Warning);
        return;
    }
    // The item as the Workshop listed it: its visibility, and for a row
    // without local copy its texts.
    const rookvale::WorkshopItem* listed = rookvale::listedItemOfRow(*row, session_->workshopItems());
    session_->setWorkshopOnlyItem(std::nullopt);
    WindowFrontEnd ui(*this);
    std::string name = row->name;
    if (rookvale::isWorkshopOnlyRow(*row)) {
        const rookvale::WorkshopItem item = rookvale::workshopItemOfRow(*row, session_->workshopItems());
        // Its files can come home first, so that nothing is imported again by hand.
        const rookvale::app::WorkshopRowOutcome opened =
            rookvale::app::openWorkshopRow(session_->steam(), modsFolder(), item, ui);
        if (opened.opening == rookvale::app::WorkshopRowOpening::Nothing) return;
        if (opened.opening == rookvale::app::WorkshopRowOpening::Empty) session_->setWorkshopOnlyItem(item);
        name = opened.name;
    }
    rookvale::app::openMod(modsFolder(), name, ui, listed);
    panel_configuration->configurationPage()->focusModName();
}

void MyForm::button_back_Click() {
    WindowFrontEnd ui(*this);
    if (!rookvale::app::leaveEditor(ui)) return;
    // Back in the list at the mod's row.
    panel_launch_window->focusRowOf(session_->modName());
}

void MyForm::closeEvent(QCloseEvent* event) {
    if (session_->inSteamWait) {
        // Ends the wait (its call withdrawn); the close is carried out, as
        // it would have been, once the command has returned.
        session_->closeDuringWait = true;
        event->ignore();
        QMetaObject::invokeMethod(
            this,
            [this] {
                session_->closeDuringWait = false;
                close();
            },
            Qt::QueuedConnection);
        return;
    }
    if (!panel_configuration->isVisibleTo(this)) {
        event->accept();
        return;
    }
    // As a click on a button does, take the focus from the field being
    // edited, so that its text counts (a description reaches its slot).
    if (QWidget* focused = focusWidget()) focused->clearFocus();
    if (!editorChanged()) {
        event->accept();
        return;
    }
    const auto answer = dialogs().messageBox(this, QStringLiteral("Save changes?"), QStringLiteral("Warning"),
                                             Dialogs::Buttons::YesNoCancel, Dialogs::Icon::Question);
    // Cancel stays, and so does a save that could not write its files (it
    // has told the user): every edit is still in the editor.
    const bool leave = answer == Dialogs::Answer::No || (answer == Dialogs::Answer::Yes && saveIni());
    if (leave)
        event->accept();
    else
        event->ignore();
}

void MyForm::button_delete_mod_Click() {
    const auto row = selectedModRow(panel_launch_window);
    if (!row) return;
    WindowFrontEnd ui(*this);
    (void)rookvale::app::deleteMod(session_->steam(), modsFolder(), *row, ui);
}

}  // namespace Project1
