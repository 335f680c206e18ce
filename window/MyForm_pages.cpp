// The configuration panel's five tab pages, each filled by its own class in
// the keyboard's order, and the tooltips from their table.
#include <QWidget>

#include "base/tables.h"
#include "window/AssetPage.h"
#include "window/ConfigurationPage.h"
#include "window/ConfigurationPanel.h"
#include "window/MyForm.h"
#include "window/OtherPage.h"
#include "window/QtText.h"
#include "window/SteamPage.h"

namespace Project1 {
namespace {

// Finds each control by its object name, so it has to run after all pages are built. A name that
// matches no widget is skipped without a message.
void applyTooltips(MyForm& form) {
    for (const rookvale::TooltipDef& tip : rookvale::kTooltips) {
        if (auto* widget = form.findChild<QWidget*>(qs(tip.control))) {
            QString text = qs(tip.text);
            text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
            widget->setToolTip(text);
        }
    }
}

}  // namespace

void MyForm::buildEditorPages() {
    panel_configuration->configurationPage()->fill(fontCell_);
    panel_configuration->spritesPage()->fill(fontCell_);
    panel_configuration->soundsPage()->fill(fontCell_);
    panel_configuration->steamPage()->fill(fontCell_);
    panel_configuration->otherPage()->fill(fontCell_);
    applyTooltips(*this);
}

}  // namespace Project1
