/*
 * Shows the desktop's message boxes and file choosers through Qt and translates between Qt's
 * values and the Dialogs interface. Each call blocks until the user has answered, and a cancelled
 * chooser comes back as nullopt.
 */
#include "app/ui/Dialogs.h"

#include <QFileDialog>
#include <QMessageBox>

namespace Project1 {

Dialogs::Answer DesktopDialogs::messageBox(QWidget* owner, const QString& text, const QString& caption,
                                           Buttons buttons, Icon icon) {
    QMessageBox box(icon == Icon::Warning ? QMessageBox::Warning : QMessageBox::Question, caption, text,
                    buttons == Buttons::YesNo ? (QMessageBox::Yes | QMessageBox::No) : QMessageBox::Ok, owner);
    // exec() returns the button pressed; any value other than these three becomes Cancel.
    switch (box.exec()) {
        case QMessageBox::Yes: return Answer::Yes;
        case QMessageBox::No: return Answer::No;
        case QMessageBox::Ok: return Answer::Ok;
        default: return Answer::Cancel;
    }
}

std::optional<QString> DesktopDialogs::openFile(QWidget* owner, const FileDialogSettings& settings) {
    // ".png File|*.png" becomes Qt's ".png File (*.png)".
    QString filter = settings.filter;
    const auto bar = filter.indexOf(QLatin1Char('|'));
    // Only the first bar splits label from pattern; a filter without one goes to Qt unchanged.
    if (bar >= 0) filter = filter.left(bar) + QStringLiteral(" (") + filter.mid(bar + 1) + QStringLiteral(")");
    const QString chosen = QFileDialog::getOpenFileName(owner, settings.title, QString(), filter);
    // Qt reports a cancelled dialog as an empty string.
    if (chosen.isEmpty()) return std::nullopt;
    return chosen;
}

std::optional<QString> DesktopDialogs::chooseFolder(QWidget* owner) {
    const QString chosen = QFileDialog::getExistingDirectory(owner);
    if (chosen.isEmpty()) return std::nullopt;
    return chosen;
}

}  // namespace Project1
