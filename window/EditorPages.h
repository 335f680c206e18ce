#pragma once
// Builders of the five tab pages of the configuration panel. Each fills the
// page widget MyForm already holds and points MyForm's members at the new
// controls.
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

}  // namespace editorpages
}  // namespace Project1
