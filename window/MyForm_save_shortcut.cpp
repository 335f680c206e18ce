// Ctrl+S on the configuration panel: saves the open mod as "Back" answered
// with "Yes" does, but stays in the editor; the status line tells the outcome.
#include <QApplication>

#include "app/use_cases.h"
#include "window/ConfigurationPanel.h"
#include "window/MyForm.h"
#include "window/WindowFrontEnd.h"

namespace Project1 {

void MyForm::saveInPlace() {
    if (!panel_configuration->isVisible()) return;
    // A box takes its edit when it loses the focus (the mod name box renames,
    // the description box fills its slot, a number field reads its text), as
    // it does when "Back" is clicked; the focus comes back after the save.
    QWidget* focused = QApplication::focusWidget();
    if (focused && panel_configuration->isAncestorOf(focused))
        focused->clearFocus();
    else
        focused = nullptr;
    WindowFrontEnd ui(*this);
    (void)session_->save(collectSettings(), ui, EditorSession::SaveKind::InPlace);
    if (focused) focused->setFocus(Qt::OtherFocusReason);
}

}  // namespace Project1
