#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

class PresetManagerComponent;

// A bank, folder or preset row. Items are owned by their parent item and live
// until the next rebuild of the tree.
class PmItem : public juce::TreeViewItem
{
public:
    PmItem (PresetManagerComponent* owner, int bankIndex, int presetIndex, const juce::String& name, bool editable);
    ~PmItem() override;

    void itemClicked (const juce::MouseEvent&) override;
    // The click handling with the millisecond-counter value of the click.
    void handleClick (const juce::MouseEvent&, juce::uint32 nowMs);
    void itemSelectionChanged (bool isNowSelected) override;
    void itemOpennessChanged (bool isNowOpen) override;

    // The kinds of row, with the values the manager has always used for them.
    enum class Kind { bank = 0, folder = 1, preset = 2 };
    virtual Kind getKind() const = 0;
    virtual int getBankIndex() const;
    virtual bool isEditable() const;
    // What the row shows and a rename starts from: a bank's display name, the
    // leaf of a folder path or preset name.
    virtual juce::String getName() const;

    // The kind, the bank index and the name ("folder_1_Pads/Soft"), by which
    // the tree carries openness and selection over a rebuild.
    juce::String getUniqueName() const override;

    PresetManagerComponent* owner;
    int bankIndex;
    int presetIndex;   // preset items only
    juce::String name; // bank: display name; folder: full path; preset: full name
    bool editable;     // the bank is writable
    // What the row shows, as the banks held it when the row was made: its
    // bank's file and (preset items) the preset's PresetItem::id.
    juce::File bankFile;
    juce::uint64 presetId = 0;
    // Sets bankFile and presetId from the banks as they are now (a row kept
    // by a rebuild may stand for another file or preset of the same name).
    void takeIdentityFromBanks();

protected:
    // The selection fill every kind paints first.
    void paintSelection (juce::Graphics&, int width) const;
    void paintText (juce::Graphics&, const juce::String& text, juce::Font font, juce::Colour colour,
                    int width, int height) const;

private:
    JUCE_DECLARE_NON_COPYABLE (PmItem)
};
