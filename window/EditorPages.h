#pragma once
// Builders of the five tab pages of the configuration panel. Each fills the
// page widget MyForm already holds and points MyForm's members at the new
// controls.
#include <QString>

class QPlainTextEdit;

namespace Project1 {

class MyForm;

namespace editorpages {

void buildConfigurationPage(MyForm& form);
void buildSpritesPage(MyForm& form);
void buildSoundsPage(MyForm& form);
void buildSteamPage(MyForm& form);
void buildOtherPage(MyForm& form);
// Sets every tooltip of the pages from the tooltip table.
void applyTooltips(MyForm& form);

// The text of a multi-line box exactly as it stands, its line breaks as line
// feeds. (QPlainTextEdit::toPlainText would turn no-break spaces into plain
// ones, and the files would lose them.)
QString multiLineText(const QPlainTextEdit* box);

}  // namespace editorpages
}  // namespace Project1
