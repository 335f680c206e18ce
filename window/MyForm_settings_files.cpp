// Writing and loading the mod's config.ini and steam_metadata.ini.
#include "app/use_cases.h"
#include "app/workshop_listing.h"
#include "config/loader.h"
#include "editor/validation.h"
#include "window/ConfigurationPage.h"
#include "window/ErrorProvider.h"
#include "window/MyForm.h"
#include "window/OtherPage.h"
#include "window/QtText.h"
#include "window/SteamPage.h"
#include "window/WindowFrontEnd.h"

namespace Project1 {
namespace {

// The mark of a text that must not be empty.
void markIfEmpty(ErrorProvider* marks, QWidget* box, bool empty) {
    marks->SetError(box, empty ? qs(rookvale::kSymbolRequired) : QString());
}

}  // namespace

// Each page writes its own values into the same settings object. Saving and the check for unsaved
// changes both start from this, so a value that no page collects keeps its default in both.
rookvale::ModSettings MyForm::collectSettings() const {
    rookvale::ModSettings s;
    panel_configuration->configurationPage()->collectSettings(s);
    panel_configuration->steamPage()->collectSettings(s);
    panel_configuration->otherPage()->collectSettings(s);
    return s;
}

// Saves as on leaving the editor, unlike the in-place save. The export stops when this returns
// false, before anything is copied.
bool MyForm::saveIni() {
    WindowFrontEnd ui(*this);
    return session_->save(collectSettings(), ui, EditorSession::SaveKind::Leaving);
}

bool MyForm::editorChanged() const { return session_->changedSinceSave(collectSettings()); }

void MyForm::showLoadedMod(const rookvale::LoadedMod& loaded) {
    const rookvale::ModSettings& s = loaded.settings;
    ConfigurationPage* page = panel_configuration->configurationPage();
    page->showSettings(s);
    // Only the first description slot decides this mark; the others may be empty here.
    markIfEmpty(errorProvider, page->fieldControl(rookvale::Field::Descriptions), s.descriptions[0].empty());
    markIfEmpty(errorProvider, page->fieldControl(rookvale::Field::CharacterName), s.characterName.empty());
    panel_configuration->otherPage()->showSettings(s);
    panel_configuration->steamPage()->showSettings(s);
    // Run for its marks, with the result ignored. It reads the texts back from the Configuration
    // page, so that page must be filled first.
    hasErrors();
    panel_configuration->steamPage()->showChangeNotes(s.changeNotes);
}

}  // namespace Project1
