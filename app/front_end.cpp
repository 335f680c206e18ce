/*
 * Gives the status line and the screen default bodies that show nothing, so that a front end
 * overrides just the steps it has a place for; the defaults returning bool answer true.
 */
#include "app/front_end.h"

#include <iostream>

namespace rookvale::app {

void StatusLine::setStatus(std::string_view) {}
void StatusLine::report(const Report&) {}
std::ostream& StatusLine::diagnostics() { return std::cerr; }

void Screen::openEditor(const std::string&, bool) {}
void Screen::selectVisibility(int) {}
void Screen::showSettings(const LoadedMod&) {}
void Screen::showAssets(AssetKind, const AssetPresence&) {}
void Screen::showWorkshopId(std::uint64_t) {}
void Screen::showChecks(const ValidationResult&) {}
void Screen::showSteamLimits(const std::vector<TooLongText>&) {}
void Screen::showNameMark(std::string_view) {}
void Screen::showChangeNotesEmptied() {}
bool Screen::saveEditor() { return true; }
bool Screen::editorChanged() { return true; }
void Screen::keepAsOpened() {}
void Screen::setEditorEnabled(bool) {}
void Screen::closeEditor() {}
void Screen::lockModList() {}
void Screen::unlockModList() {}
void Screen::reloadModList() {}
// True sends createMod on to claimNewModFolder, whose code then decides whether the mod was made.
bool Screen::modsFolderUsable() { return true; }

}  // namespace rookvale::app
