// Ctrl+S on the configuration panel: saves the open mod as "Back" answered
// with "Yes" does, but stays in the editor; the status line tells the outcome.
#include <QApplication>
#include <QKeySequence>
#include <QShortcut>

#include "app/use_cases.h"
#include "window/MyForm.h"
#include "window/WindowFrontEnd.h"

namespace Project1 {

void MyForm::wireSaveShortcut() {
    auto* save = new QShortcut(QKeySequence::Save, panel_configuration);
    save->setObjectName(QStringLiteral("shortcut_save"));
    // Only while the configuration panel is shown and holds the focus.
    save->setContext(Qt::WidgetWithChildrenShortcut);
    connect(save, &QShortcut::activated, this, [this] { saveInPlace(); });
}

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
