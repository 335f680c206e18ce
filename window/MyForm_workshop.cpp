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
#include "app/workshop_listing.h"
#include "platform/text.h"
#include "steam/steam_api.h"
#include "window/ErrorProvider.h"
#include "window/MyForm.h"
#include "window/SteamWaitWindow.h"

namespace Project1 {

namespace {

QString fromNarrow(std::string_view narrow) { return QString::fromStdString(rookvale::platform::ansiToUtf8(narrow)); }
std::string narrow(const QString& text) { return rookvale::platform::utf8ToAnsi(text.toStdString()); }

}  // namespace

void SteamWaitWindow::showStatus(std::string_view narrowText) { form_.SetStatus(std::string(narrowText)); }

void SteamWaitWindow::showProgress(const rookvale::SubmissionProgress& progress) {
    QProgressBar* bar = form_.progressBar_upload;
    if (progress.stage == k_EItemUpdateStatusInvalid) {
        bar->hide();
        return;
    }
    const auto total = progress.bytesTotal;
    bar->setValue(total == 0 ? 0 : static_cast<int>(progress.bytesProcessed * 1000 / total));
    bar->show();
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

namespace {

// "Upload to Steam" as the window does it: its question and boxes, the error
// marks, the values of the Steam page and the configuration panel.
class UploadWindow final : public rookvale::UploadFrontEnd {
public:
    explicit UploadWindow(MyForm& form) : form_(form), wait_(form) {}
    rookvale::WaitOptions options() const { return wait_.options(); }

    void showProgress(const rookvale::SubmissionProgress& p) override { wait_.showProgress(p); }
    void keepPainted() override { wait_.keepPainted(); }
    bool waitCancelled() override { return wait_.waitCancelled(); }

    bool confirmUpload() override {
        // Names the mod, whether it creates or updates, and the visibility.
        return form_.dialogs().messageBox(&form_, fromNarrow(rookvale::uploadQuestionText(request(), form_.editId)),
                                          QStringLiteral("Warning"), Dialogs::Buttons::YesNo,
                                          Dialogs::Icon::Question) == Dialogs::Answer::Yes;
    }
    void setStatus(std::string_view text) override { form_.SetStatus(std::string(text)); }
    void refuse(std::string_view text, std::string_view caption) override {
        form_.dialogs().messageBox(&form_, fromNarrow(text), fromNarrow(caption), Dialogs::Buttons::Ok,
                                   Dialogs::Icon::Warning);
    }
    bool hasErrors() override { return form_.hasErrors(); }
    void markTooLong(const std::vector<rookvale::TooLongText>& texts) override {
        using rookvale::Field;
        for (QWidget* box : {form_.fieldControl(Field::Title), form_.fieldControl(Field::SteamDescription),
                             form_.fieldControl(Field::ChangeNotes), form_.fieldControl(Field::Asset, 0)}) {
            QString mark;
            for (const auto& text : texts)
                if (form_.fieldControl(text.field, text.asset) == box) mark = fromNarrow(text.mark);
            // A field Steam accepts loses only this mark, not another one of its box.
            if (mark.isEmpty() && !form_.errorProvider->error(box).startsWith(fromNarrow(rookvale::kTooLongMark)))
                continue;
            form_.errorProvider->SetError(box, mark);
        }
    }
    rookvale::UploadRequest request() override {
        rookvale::UploadRequest r;
        r.modName = form_.modName;
        r.modFolder = form_.modFolder();
        r.title = narrow(form_.textBox_steam_name->text());
        r.author = narrow(form_.textBox_author->text());
        r.descriptionOptional = narrow(form_.textBox_description_optional->toPlainText());
        r.description = narrow(form_.textBox_steam_description->toPlainText());
        r.changeNotes = narrow(form_.textBox_patch->toPlainText());
        r.visibility = form_.comboBox1->currentIndex();
        r.modEdit = form_.modEdit;
        return r;
    }
    rookvale::SaveOutcome saveIni() override { return form_.saveForUpload(); }
    void setEditingEnabled(bool enabled) override { form_.panel_configuration->setEnabled(enabled); }
    bool publishAsNewItem(std::string_view explanation) override {
        if (form_.closeDuringWait_) return false;
        const QString text = fromNarrow(rookvale::kStatusSubmissionFailed) + QStringLiteral("\n\n") +
                             fromNarrow(explanation) +
                             QStringLiteral(
                                 "\n\nPublish this mod as a new Workshop item? Its new ID is kept in "
                                 "steam_metadata.ini.");
        return form_.dialogs().messageBox(&form_, text, QStringLiteral("Upload Status"), Dialogs::Buttons::YesNo,
                                          Dialogs::Icon::Question) == Dialogs::Answer::Yes;
    }

private:
    MyForm& form_;
    SteamWaitWindow wait_;
};

}  // namespace

void MyForm::button_save_changes_Click() {
    UploadWindow window(*this);
    const rookvale::UploadOutcome outcome = rookvale::uploadToSteam(window, window.options());
    if (outcome.end != rookvale::UploadEnd::Finished) return;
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
    if (outcome.succeeded) {
        // These notes went with this upload: the next one starts without them.
        textBox_patch->clear();
        (void)saveIni();
    }
    QString details =
        outcome.succeeded ? fromNarrow(rookvale::uploadedItemText(editId)) : fromNarrow(outcome.failureReason);
    if (outcome.unsavedItemId != 0)
        details += QStringLiteral(
            "\n\nThe editor keeps the ID while it runs: the next upload updates this item, and the next save "
            "that succeeds writes the ID.");
    if (!outcome.legalAgreementNeeded) {
        // Real Steam gives the item a page on the Workshop; the local service has none.
        if (outcome.succeeded && rookvale::steam::status().steamLibrary) {
            if (dialogs().outcomeBoxWithLink(this, fromNarrow(outcome.statusMessage), QStringLiteral("Upload Status"),
                                             details, QStringLiteral("Open Workshop Page")))
                dialogs().openUrl(QUrl(QString::fromStdString(rookvale::workshopItemPage(editId))));
            return;
        }
        dialogs().outcomeBox(this, fromNarrow(outcome.statusMessage), QStringLiteral("Upload Status"), details);
        return;
    }
    // The overlay may be out of reach on this desktop: offer the browser.
    QString text = fromNarrow(outcome.statusMessage) + QStringLiteral("\n\n") +
                   fromNarrow(rookvale::kLegalAgreementText) +
                   QStringLiteral("\n\nOpen the agreement page in your browser?");
    if (!outcome.succeeded && !details.isEmpty()) text += QStringLiteral("\n\n") + details;
    if (dialogs().messageBox(this, text, QStringLiteral("Upload Status"), Dialogs::Buttons::YesNo,
                             Dialogs::Icon::Warning) == Dialogs::Answer::Yes)
        dialogs().openUrl(QUrl(QString::fromLatin1(rookvale::kLegalAgreementPage)));
}

}  // namespace Project1
