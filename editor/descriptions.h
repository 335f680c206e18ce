#pragma once
// The description list: one to five descriptions behind one text box, chosen
// through a list of entries "Description1" ... "Description5", with "+" adding
// a description at the end and "-" removing the last one.
//
// The rules run over a DescriptionEditor, which the window's Configuration
// page implements over its combo box, text box, buttons and DescriptionSlots,
// and which DescriptionList implements as plain values for the command-line
// tool.
#include <array>
#include <string>

#include "base/mod_settings.h"  // kMaxDescriptions, descriptionEntryName

namespace rookvale {

class DescriptionEditor {
public:
    virtual ~DescriptionEditor() = default;

    virtual int count() const = 0;     // entries in the list, 1..5
    virtual int selected() const = 0;  // selected position, -1 for none
    // Selects `position`. When the selection changes, the switch runs at
    // once (switchDescription), before this returns.
    virtual void select(int position) = 0;
    virtual void appendEntry(const std::string& name) = 0;
    // Removes the last entry. When it was the selected one, the selection
    // changes (to none or to another entry) and the switch runs for it.
    virtual void removeLastEntry() = 0;

    virtual std::string boxText() const = 0;  // the text box: the editing buffer
    virtual void setBoxText(const std::string& text) = 0;
    virtual std::string slot(int position) const = 0;  // 0 -> description1
    virtual void setSlot(int position, const std::string& text) = 0;
    virtual int previousIndex() const = 0;
    virtual void setPreviousIndex(int position) = 0;

    virtual void setAddEnabled(bool enabled) = 0;
    virtual void setRemoveEnabled(bool enabled) = 0;
};

// Selection changed: the box's text goes into the slot shown so far, the box
// shows the newly selected slot.
void switchDescription(DescriptionEditor& editor);
// The box lost the focus: its text goes into the selected slot.
void storeDescription(DescriptionEditor& editor);
// "+": adds "DescriptionN" at the end and shows it.
void addDescription(DescriptionEditor& editor);
// "-": removes the last description; its text is lost.
void removeDescription(DescriptionEditor& editor);
// Brings "+" (enabled below five entries) and "-" (above one) up to date.
void updateDescriptionButtons(DescriptionEditor& editor);
// Types `text` into description `position` as a user would: "+" until the
// list has that entry, select it, type, leave the box.
void typeDescription(DescriptionEditor& editor, int position, const std::string& text);
// A loaded mod's descriptions into the list: only the first entry stays, the
// box and slot 1 get the first text, then the list gets an entry for each
// further listed description and every slot its text; "+" and "-" follow
// the new count.
void loadDescriptions(DescriptionEditor& editor, const ModSettings& loaded);

// What the description list keeps beside its entries and its box: the five
// slots (0 -> description1) and the position whose slot the box showed
// before the last switch (previousDescriptionIndex). (The slots are called
// `texts`: "slots" is a keyword macro in window code.)
struct DescriptionSlots {
    std::array<std::string, kMaxDescriptions> texts;
    int previous = 0;

    std::string text(int position) const;                 // empty beyond the slots
    void setText(int position, const std::string& text);  // nothing beyond the slots
};

// The description list as plain values.
class DescriptionList final : public DescriptionEditor, public DescriptionSlots {
public:
    int entries = 1;
    int selection = 0;
    std::string box;
    bool addEnabled = true;
    bool removeEnabled = false;

    int count() const override { return entries; }
    int selected() const override { return selection; }
    void select(int position) override;
    void appendEntry(const std::string& name) override;
    void removeLastEntry() override;
    std::string boxText() const override { return box; }
    void setBoxText(const std::string& text) override { box = text; }
    std::string slot(int position) const override { return text(position); }
    void setSlot(int position, const std::string& text) override { setText(position, text); }
    int previousIndex() const override { return previous; }
    void setPreviousIndex(int position) override { previous = position; }
    void setAddEnabled(bool enabled) override { addEnabled = enabled; }
    void setRemoveEnabled(bool enabled) override { removeEnabled = enabled; }
};

}  // namespace rookvale
