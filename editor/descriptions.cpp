/*
 * Keeps one text box, a list of entries and the stored description slots in step. Each change of
 * selection runs through switchDescription, which saves the box into the slot of the previous
 * index before showing the new one. Adding, removing, typing and loading build on that, so their
 * order of calls decides which slot receives the box text. DescriptionList follows the same rules
 * with a plain entry count and selection.
 */
#include "editor/descriptions.h"

namespace rookvale {
namespace {
bool isSlot(int position) { return position >= 0 && position < kMaxDescriptions; }
}  // namespace

void switchDescription(DescriptionEditor& editor) {
    const int previous = editor.previousIndex();
    const int shown = editor.selected();
    // Saving comes before showing, or the text just edited would be overwritten in the box.
    if (isSlot(previous)) editor.setSlot(previous, editor.boxText());
    if (isSlot(shown)) editor.setBoxText(editor.slot(shown));
    // With nothing selected (-1) the previous index stays, so the next switch saves the box into
    // that same slot again.
    if (shown >= 0) editor.setPreviousIndex(shown);
}

void storeDescription(DescriptionEditor& editor) {
    const int shown = editor.selected();
    if (isSlot(shown)) editor.setSlot(shown, editor.boxText());
}

void addDescription(DescriptionEditor& editor) {
    if (editor.count() < kMaxDescriptions) {
        // The name is built from the count before the entry is added, which is the new entry's
        // position.
        editor.appendEntry(descriptionEntryName(editor.count()));
        editor.select(editor.count() - 1);
        if (editor.count() == kMaxDescriptions) editor.setAddEnabled(false);
    } else {
        editor.setAddEnabled(false);
    }
    if (editor.count() > 1) editor.setRemoveEnabled(true);
}

void removeDescription(DescriptionEditor& editor) {
    if (editor.count() > 1) {
        editor.removeLastEntry();
        if (editor.count() == 1) editor.setRemoveEnabled(false);
    } else {
        editor.setRemoveEnabled(false);
    }
    if (editor.count() < kMaxDescriptions) editor.setAddEnabled(true);
    if (editor.selected() < 0) editor.select(editor.count() - 1);
    // Clearing must come after the selection: switching away from a removed entry saves the box
    // into its slot, and the removed text would return.
    for (int position = editor.count(); position < kMaxDescriptions; ++position) editor.setSlot(position, "");
}

void updateDescriptionButtons(DescriptionEditor& editor) {
    editor.setAddEnabled(editor.count() < kMaxDescriptions);
    editor.setRemoveEnabled(editor.count() > 1);
}

void typeDescription(DescriptionEditor& editor, int position, const std::string& text) {
    if (!isSlot(position)) return;
    while (editor.count() < position + 1) addDescription(editor);
    // Selecting first matters, since the switch would otherwise save the new text into the old
    // slot and replace it in the box.
    editor.select(position);
    editor.setBoxText(text);
    storeDescription(editor);
}

void loadDescriptions(DescriptionEditor& editor, const ModSettings& loaded) {
    // Makes the switches below save into slot 0, which is refilled here. With another previous
    // index, select(0) would show the old text of slot 0.
    editor.setPreviousIndex(0);
    while (editor.count() > 1) editor.removeLastEntry();
    // Set before the selection, because a switch to entry 0 first saves the box into slot 0 and
    // then reads it back.
    editor.setBoxText(loaded.descriptions[0]);
    editor.select(0);
    editor.setSlot(0, loaded.descriptions[0]);
    for (int entry = 1; entry < loaded.descriptionCount && entry < kMaxDescriptions; ++entry)
        editor.appendEntry(descriptionEntryName(entry));
    // Fills the slots past the entry count too, so no text of the mod loaded before remains.
    for (int position = 1; position < kMaxDescriptions; ++position)
        editor.setSlot(position, loaded.descriptions[static_cast<std::size_t>(position)]);
    updateDescriptionButtons(editor);
}

std::string DescriptionSlots::text(int position) const {
    return isSlot(position) ? texts[static_cast<std::size_t>(position)] : std::string();
}

void DescriptionSlots::setText(int position, const std::string& text) {
    if (isSlot(position)) texts[static_cast<std::size_t>(position)] = text;
}

void DescriptionList::select(int position) {
    // -1 is allowed and means no selection. Selecting the current entry again does nothing, so the
    // box is neither saved nor reloaded.
    if (position < -1 || position >= entries || position == selection) return;
    selection = position;
    switchDescription(*this);
}

void DescriptionList::appendEntry(const std::string&) {
    if (entries < kMaxDescriptions) ++entries;
}

void DescriptionList::removeLastEntry() {
    if (entries <= 1) return;
    --entries;
    // Only losing the selected entry triggers a switch, which saves its box text; the caller then
    // has to select another entry.
    if (selection >= entries) {
        selection = -1;
        switchDescription(*this);
    }
}

}  // namespace rookvale
