// Upload to Steam, the Workshop listing of the launch check and the Workshop
// step of Delete Mod: the window's side of the publishing use cases.
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>
#include <QUrl>
#include <utility>

#include "app/publishing.h"
#include "app/use_cases.h"
#include "app/workshop_listing.h"
#include "steam/steam_api.h"
#include "window/ErrorProvider.h"
#include "window/MyForm.h"
#include "window/QtText.h"
#include "window/SteamWaitWindow.h"
#include "window/WindowFrontEnd.h"

namespace Project1 {

void SteamWaitWindow::showStatus(std::string_view text) { form_.SetStatus(qs(text)); }

void SteamWaitWindow::showProgress(const rookvale::SubmissionProgress& progress) {
    QProgressBar* bar = form_.progressBar_upload;
    if (progress.stage == k_EItemUpdateStatusInvalid) {
        bar->hide();
        return;
    }
    const auto total = progress.bytesTotal;
    bar->setValue(total == 0 ? 0 : static_cast<int>(progress.bytesProcessed * 1000 / total));
    bar->show();
    // The stage and the bytes, as rookvale-mods upload says them.
    form_.SetStatus(qs(rookvale::uploadingStatusText(progress)));
}

void SteamWaitWindow::keepPainted() {
    // Paint and other window-system events are handled; keys and clicks wait.
    // A close asked for meanwhile ends the wait (MyForm::closeEvent).
    const bool outer = std::exchange(form_.inSteamWait_, true);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    form_.inSteamWait_ = outer;
}

bool SteamWaitWindow::waitCancelled() { return form_.closeDuringWait_; }

rookvale::WaitOptions SteamWaitWindow::options() const {
    rookvale::WaitOptions options;
    options.silenceBound = form_.steamSilenceBound;
    return options;
}

void MyForm::button_save_changes_Click() {
    WindowFrontEnd ui(*this);
    const rookvale::ModSettings settings = collectSettings();
    const rookvale::app::UploadChoices choices{comboBox1->currentIndex(), modEdit, unsavedWorkshopId()};
    const rookvale::app::UploadOutcome outcome = writeOpenMod(
        [&](rookvale::app::EditedMod& mod) { return rookvale::app::uploadMod(mod, settings, choices, ui); });
    if (outcome.saved) {
        noteSaved(*outcome.saved);
        if (outcome.saved->ok()) savedSettings = settings;
    }
    // The notes that went with the upload were emptied and saved so.
    if (outcome.notesSaved) noteSaved(*outcome.notesSaved);
    if (outcome.notesSaved && outcome.notesSaved->ok() && savedSettings) savedSettings->changeNotes.clear();
    if (outcome.ok()) editId = outcome.itemId;
    if (outcome.end != rookvale::app::UploadEnd::Finished) return;
    modEdit = true;
    // The new item's ID that did not reach the file: the next upload updates
    // that item, and the next save writes it.
    if (outcome.unsavedItemId != 0) {
        unsavedWorkshopIds[modName] = outcome.unsavedItemId;
        editId = outcome.unsavedItemId;
    }
    // Closed while Steam was asked: the close comes next. Declined to publish
    // anew: that question was the final box.
    if (closeDuringWait_ || outcome.newItemDeclined) return;
    QString details = outcome.ok() ? qs(rookvale::uploadedItemText(editId)) : qs(outcome.failure->reason);
    if (outcome.unsavedItemId != 0)
        details += QStringLiteral(
            "\n\nThe editor keeps the ID while it runs: the next upload updates this item, and the next save "
            "that succeeds writes the ID.");
    if (!outcome.legalAgreementNeeded) {
        // Real Steam gives the item a page on the Workshop; the local service has none.
        if (outcome.ok() && rookvale::steam::status().steamLibrary) {
            if (dialogs().outcomeBoxWithLink(this, qs(outcome.statusText), QStringLiteral("Upload Status"), details,
                                             QStringLiteral("Open Workshop Page")))
                dialogs().openUrl(QUrl(QString::fromStdString(rookvale::workshopItemPage(editId))));
            return;
        }
        dialogs().outcomeBox(this, qs(outcome.statusText), QStringLiteral("Upload Status"), details);
        return;
    }
    // The overlay may be out of reach on this desktop: offer the browser.
    QString text = qs(outcome.statusText) + QStringLiteral("\n\n") + qs(rookvale::kLegalAgreementText) +
                   QStringLiteral("\n\nOpen the agreement page in your browser?");
    if (!outcome.ok() && !details.isEmpty()) text += QStringLiteral("\n\n") + details;
    if (dialogs().messageBox(this, text, QStringLiteral("Upload Status"), Dialogs::Buttons::YesNo,
                             Dialogs::Icon::Warning) == Dialogs::Answer::Yes)
        dialogs().openUrl(QUrl(QString::fromLatin1(rookvale::kLegalAgreementPage)));
}

}  // namespace Project1
