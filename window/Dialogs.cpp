/*
 * Shows the questions, outcome boxes and pickers as modal Qt dialogs and turns their results into
 * plain answers. Each call builds its dialog, waits for the user and returns an Answer, a bool or
 * an optional path, where nothing means the picker was not confirmed. The pickers share state
 * between calls: a confirmed choice updates the remembered folder, a cancelled one leaves it. Web
 * addresses and folders are handed to the desktop instead.
 */
#include "window/Dialogs.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>

namespace Project1 {

namespace {

// Keeps a question open until one of its buttons is pressed: Escape and
// closing the box are ignored.
class MustAnswer final : public QObject {
public:
    using QObject::QObject;

protected:
    // Returning true stops the event before the box sees it. A close is also marked ignored, which
    // tells Qt that the widget refused it and must stay open.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->matches(QKeySequence::Cancel))
            return true;
        if (event->type() == QEvent::Close) {
            event->ignore();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace

Dialogs::Answer DesktopDialogs::messageBox(QWidget* owner, const QString& text, const QString& caption, Buttons buttons,
                                           Icon icon) {
    const bool yesNo = buttons != Buttons::Ok;
    const bool cancel = buttons == Buttons::YesNoCancel;
    // Declared before the box, so it is destroyed after it and outlives the events it filters.
    MustAnswer mustAnswer;
    QMessageBox::StandardButtons shown = QMessageBox::Ok;
    if (yesNo)
        shown =
            cancel ? (QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel) : (QMessageBox::Yes | QMessageBox::No);
    QMessageBox box(icon == Icon::Warning ? QMessageBox::Warning : QMessageBox::Question, caption, text, shown, owner);
    if (yesNo) {
        box.setDefaultButton(buttons == Buttons::YesNoDefaultNo ? QMessageBox::No : QMessageBox::Yes);
        // Without a Cancel button Escape counts as No. YesNoMustAnswer gets this setting too, but
        // its filter swallows the key first.
        box.setEscapeButton(cancel ? QMessageBox::Cancel : QMessageBox::No);
    }
    if (buttons == Buttons::YesNoMustAnswer) box.installEventFilter(&mustAnswer);
    switch (box.exec()) {
        case QMessageBox::Yes: return Answer::Yes;
        case QMessageBox::No: return Answer::No;
        case QMessageBox::Ok: return Answer::Ok;
        default: return Answer::Cancel;
    }
}

void DesktopDialogs::outcomeBox(QWidget* owner, const QString& text, const QString& caption, const QString& details) {
    QMessageBox box(QMessageBox::Warning, caption, text, QMessageBox::Ok, owner);
    if (!details.isEmpty()) box.setDetailedText(details);
    box.exec();
}

bool DesktopDialogs::outcomeBoxWithLink(QWidget* owner, const QString& text, const QString& caption,
                                        const QString& details, const QString& linkButton) {
    QMessageBox box(QMessageBox::Warning, caption, text, QMessageBox::Ok, owner);
    if (!details.isEmpty()) box.setDetailedText(details);
    QPushButton* link = box.addButton(linkButton, QMessageBox::ActionRole);
    // Enter stays on OK, so the link is followed by a deliberate choice.
    box.setDefaultButton(QMessageBox::Ok);
    box.exec();
    // The box owns the added button, so the pointers are compared while the box still exists.
    return box.clickedButton() == link;
}

std::optional<QString> DesktopDialogs::openFile(QWidget* owner, const FileDialogSettings& settings) {
    // ".png File|*.png" becomes Qt's ".png File (*.png)".
    QString filter = settings.filter;
    const auto bar = filter.indexOf(QLatin1Char('|'));
    if (bar >= 0) filter = filter.left(bar) + QStringLiteral(" (") + filter.mid(bar + 1) + QStringLiteral(")");
    // The reference stays valid while the dialog runs, since inserting other titles into a
    // std::map does not move its entries.
    QString& folder = lastFolders_[settings.title];
    const QString chosen = QFileDialog::getOpenFileName(owner, settings.title, folder, filter);
    if (chosen.isEmpty()) return std::nullopt;
    // Just the folder is kept: after choosing /a/b/c.png the next dialog with this title starts in
    // /a/b.
    folder = QFileInfo(chosen).absolutePath();
    return chosen;
}

std::optional<QString> DesktopDialogs::chooseFolder(QWidget* owner, const QString& title) {
    const QString chosen = QFileDialog::getExistingDirectory(owner, title, lastChosenFolder_);
    if (chosen.isEmpty()) return std::nullopt;
    lastChosenFolder_ = chosen;
    return chosen;
}

void DesktopDialogs::openUrl(const QUrl& url) { QDesktopServices::openUrl(url); }
bool DesktopDialogs::showFolder(const QString& folder) {
    // fromLocalFile treats the text as a path, so a "#" in a folder name is not read as the start
    // of a URL fragment.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

}  // namespace Project1
