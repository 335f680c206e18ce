/*
 * Carries out the application's requests on the window by passing them to the form's dialogs,
 * session, panels and error marks. Methods that fill or mark the editor call
 * ensureConfigurationPanel first; setEditorEnabled and closeEditor do not, and count on an earlier
 * call. Once the session's closeDuringWait is set, questions are answered with false and reports
 * are dropped, so no box holds up the close.
 */
#include "window/WindowFrontEnd.h"

#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>

#include "platform/text.h"
#include "window/ConfigurationPage.h"
#include "window/ConfigurationPanel.h"
#include "window/ErrorProvider.h"
#include "window/LaunchPanel.h"
#include "window/MyForm.h"
#include "window/QtText.h"
#include "window/SteamPage.h"

namespace Project1 {

namespace {

// There is no default label, so a Question added later and left out here can be noticed at build
// time; until it is listed it gets plain YesNo.
Dialogs::Buttons buttonsFor(rookvale::app::Question question) {
    switch (question) {
        case rookvale::app::Question::DeleteMod:
        case rookvale::app::Question::DeleteLocalOnly: return Dialogs::Buttons::YesNoDefaultNo;
        case rookvale::app::Question::SaveChanges: return Dialogs::Buttons::YesNoMustAnswer;
        case rookvale::app::Question::ReplaceExportedFiles:
        case rookvale::app::Question::DownloadWorkshopItem:
        case rookvale::app::Question::DownloadUnderFreeName:
        case rookvale::app::Question::Upload:
        case rookvale::app::Question::PublishAsNewItem: break;
    }
    return Dialogs::Buttons::YesNo;
}

// The question after a failed update is part of the upload's outcome.
QString captionFor(rookvale::app::Question question) {
    return question == rookvale::app::Question::PublishAsNewItem ? QStringLiteral("Upload Status")
                                                                 : QStringLiteral("Warning");
}

}  // namespace

bool WindowFrontEnd::ask(rookvale::app::Question question, std::string_view text) {
    // The user closed the window while Steam was asked: the close comes
    // next, and nothing more is done meanwhile.
    if (f_.session().closeDuringWait) return false;
    // Only Answer::Yes counts. Every other answer comes back as false, just as during a close, so
    // a caller cannot tell the two apart.
    return f_.dialogs().messageBox(&f_, qs(text), captionFor(question), buttonsFor(question),
                                   Dialogs::Icon::Question) == Dialogs::Answer::Yes;
}

std::optional<std::filesystem::path> WindowFrontEnd::chooseExportFolder() {
    const std::optional<QString> chosen =
        f_.dialogs().chooseFolder(&f_, QStringLiteral("Choose the folder to export the mod into"));
    if (!chosen) return std::nullopt;
    // toStdString gives UTF-8, which the path takes byte for byte on Linux.
    return std::filesystem::path(chosen->toStdString());
}

// Not held back during a close, unlike ask and report: it only sets a text and waits for no
// answer.
void WindowFrontEnd::setStatus(std::string_view text) { f_.SetStatus(std::string(text)); }

void WindowFrontEnd::report(const rookvale::app::Report& report) {
    // The user closed the window while Steam was asked: the close comes next.
    if (f_.session().closeDuringWait) return;
    f_.dialogs().outcomeBox(&f_, qs(report.text), qs(report.caption), qs(report.details));
}

void WindowFrontEnd::openEditor(const std::string& modName, bool newMod) {
    f_.ensureConfigurationPanel();
    f_.configurationPanel().showFirstPage();
    f_.configurationPanel().show();
    // The flag is turned round: the session gets true for a mod that exists already, false for a
    // new one. It also gets modName as it came, while the name box below shows displayName's
    // result, which may differ.
    f_.session().openMod(modName, !newMod);
    ConfigurationPage* page = f_.configurationPanel().configurationPage();
    page->showModName(qs(rookvale::platform::displayName(modName)));
    f_.marks().SetError(page->modNameBox(),
                        QString());  // a refused name of the last mod is no concern of this one
    f_.launchPanel().hide();
    f_.fitEditorOnce();
    f_.configurationPanel().resetUploadText();
}

void WindowFrontEnd::selectVisibility(int entry) {
    f_.ensureConfigurationPanel();
    f_.configurationPanel().steamPage()->selectVisibility(entry);
}

void WindowFrontEnd::showSettings(const rookvale::LoadedMod& loaded) {
    f_.ensureConfigurationPanel();
    f_.showLoadedMod(loaded);
}

void WindowFrontEnd::showAssets(rookvale::AssetKind kind, const rookvale::AssetPresence& present) {
    f_.ensureConfigurationPanel();
    f_.showAssetFiles(kind, present);
}

void WindowFrontEnd::showWorkshopId(std::uint64_t id) {
    // An item whose ID did not reach the file is the mod's all the same.
    f_.session().showWorkshopId(id);
}

void WindowFrontEnd::showChecks(const rookvale::ValidationResult& checks) {
    f_.ensureConfigurationPanel();
    f_.showCheckResults(checks);
}

// Brings the marks of four boxes in line with `fields`: the title, the description, the change
// notes and asset 0. Entries for other controls have no effect. If `fields` holds only the title,
// the title gets its mark, a description still marked as too long loses that mark, and change
// notes marked for another reason keep theirs.
void WindowFrontEnd::showSteamLimits(const std::vector<rookvale::TooLongText>& fields) {
    using rookvale::Field;
    f_.ensureConfigurationPanel();
    for (QWidget* box : {f_.fieldControl(Field::Title), f_.fieldControl(Field::SteamDescription),
                         f_.fieldControl(Field::ChangeNotes), f_.fieldControl(Field::Asset, 0)}) {
        QString mark;
        // Entries are matched by their control, and the last match wins. With no match `mark`
        // stays empty, which below means that the mark is to be removed.
        for (const auto& field : fields)
            if (f_.fieldControl(field.field, field.asset) == box) mark = qs(field.mark);
        // A field Steam accepts loses only this mark, not another one of its box.
        if (mark.isEmpty() && !f_.marks().error(box).startsWith(qs(rookvale::kTooLongMark))) continue;
        f_.marks().SetError(box, mark);
    }
}

void WindowFrontEnd::showNameMark(std::string_view mark) {
    f_.ensureConfigurationPanel();
    f_.marks().SetError(f_.configurationPanel().configurationPage()->modNameBox(), qs(mark));
}

void WindowFrontEnd::showChangeNotesEmptied() {
    f_.ensureConfigurationPanel();
    f_.configurationPanel().steamPage()->clearChangeNotes();
}

bool WindowFrontEnd::saveEditor() { return f_.saveIni(); }

bool WindowFrontEnd::editorChanged() { return f_.editorChanged(); }

// Collects from the controls at this moment, so the session keeps what the editor holds now, not
// what was last loaded.
void WindowFrontEnd::keepAsOpened() { f_.session().keepAsOpened(f_.collectSettings()); }

// Calls come in pairs, false and then true. A second false in between would overwrite the
// remembered widget with whatever has the focus by then.
void WindowFrontEnd::setEditorEnabled(bool enabled) {
    // Disabling the panel takes the focus from it; it goes back afterwards.
    if (!enabled) focusBeforeDisabling_ = f_.focusWidget();
    // Enabling has to come before setFocus, since a disabled widget does not take the focus.
    f_.configurationPanel().setEnabled(enabled);
    if (enabled && focusBeforeDisabling_) focusBeforeDisabling_->setFocus(Qt::OtherFocusReason);
}

// Swaps the panels back, the reverse of openEditor. The editor is only hidden: its controls keep
// their contents, and the session is not told.
void WindowFrontEnd::closeEditor() {
    f_.configurationPanel().hide();
    f_.launchPanel().show();
}

void WindowFrontEnd::lockModList() { f_.launchPanel().lock(); }

void WindowFrontEnd::unlockModList() { f_.launchPanel().unlock(); }

void WindowFrontEnd::reloadModList() {
    // The old rows go first, so that checkLaunchSuccess does not run with the earlier list still
    // in place.
    f_.launchPanel().clearRows();
    f_.checkLaunchSuccess();
}

bool WindowFrontEnd::modsFolderUsable() { return f_.session().modsFolderUsable(); }

}  // namespace Project1
