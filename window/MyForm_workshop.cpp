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
#include "window/ErrorProvider.h"
#include "window/MyForm.h"
#include "window/QtText.h"
#include "window/StatusStrip.h"
#include "window/SteamPage.h"
#include "window/SteamWaitWindow.h"
#include "window/WindowFrontEnd.h"

namespace Project1 {

void SteamWaitWindow::showStatus(std::string_view text) { form_.SetStatus(qs(text)); }

void SteamWaitWindow::showProgress(const rookvale::SubmissionProgress& progress) {
    if (progress.stage == k_EItemUpdateStatusInvalid) {
        form_.statusStrip().showProgress(std::nullopt);
        return;
    }
    const auto total = progress.bytesTotal;
    form_.statusStrip().showProgress(total == 0 ? 0 : static_cast<int>(progress.bytesProcessed * 1000 / total));
    // The stage and the bytes, as rookvale-mods upload says them.
    form_.SetStatus(qs(rookvale::uploadingStatusText(progress)));
}

void SteamWaitWindow::keepPainted() {
    // Paint and other window-system events are handled; keys and clicks wait.
    // A close asked for meanwhile ends the wait (MyForm::closeEvent).
    const bool outer = std::exchange(form_.session().inSteamWait, true);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    form_.session().inSteamWait = outer;
}

bool SteamWaitWindow::waitCancelled() { return form_.session().closeDuringWait; }

rookvale::WaitOptions SteamWaitWindow::options() const { return form_.session().waitOptions(); }

void MyForm::button_save_changes_Click() {
    WindowFrontEnd ui(*this);
    const rookvale::app::UploadOutcome outcome =
        session_->upload(collectSettings(), panel_configuration->steamPage()->visibility(), ui);
    if (outcome.end != rookvale::app::UploadEnd::Finished) return;
    // Closed while Steam was asked: the close comes next. Declined to publish
    // anew: that question was the final box.
    if (session_->closeDuringWait || outcome.newItemDeclined) return;
    QString details = outcome.ok() ? qs(rookvale::uploadedItemText(session_->editId())) : qs(outcome.failure->reason);
    if (outcome.unsavedItemId != 0)
        details += QStringLiteral(
            "\n\nThe editor keeps the ID while it runs: the next upload updates this item, and the next save "
            "that succeeds writes the ID.");
    if (!outcome.legalAgreementNeeded) {
        // Real Steam gives the item a page on the Workshop; the local service has none.
        if (outcome.ok() && session_->steam().status().steamLibrary) {
            if (dialogs().outcomeBoxWithLink(this, qs(outcome.statusText), QStringLiteral("Upload Status"), details,
                                             QStringLiteral("Open Workshop Page")))
                dialogs().openUrl(QUrl(QString::fromStdString(rookvale::workshopItemPage(session_->editId()))));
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
