#pragma once
#include "browser/PresetManagerComponent.h"

// The manager tree's hidden root: holds the bank items, paints nothing.
class PresetManagerComponent::PmRootItem : public juce::TreeViewItem
{
public:
    bool mightContainSubItems() override { return true; }
    juce::String getUniqueName() const override { return "root"; }
    void paintItem (juce::Graphics&, int, int) override {}
};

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

    // How long an armed slow second click waits before the rename opens: long
    // enough that the click can no longer become a double click, which loads.
    static int getSlowClickRenameDelay();

    // 0 bank, 1 folder, 2 preset.
    virtual int getKind() const = 0;
    virtual int getBankIndex() const;
    virtual bool isEditable() const;
    // What the row shows and a rename starts from: a bank's display name, the
    // leaf of a folder path or preset name.
    virtual juce::String getName() const;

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

class PmBankItem : public PmItem
{
public:
    PmBankItem (PresetManagerComponent* owner, int bankIndex, const juce::String& displayName, bool editable);

    bool mightContainSubItems() override { return true; }
    juce::String getUniqueName() const override;
    void paintItem (juce::Graphics&, int width, int height) override;
    bool isInterestedInDragSource (const juce::DragAndDropTarget::SourceDetails&) override;
    void itemDropped (const juce::DragAndDropTarget::SourceDetails&, int insertIndex) override;
    int getKind() const override { return 0; }
};

class PmFolderItem : public PmItem
{
public:
    PmFolderItem (PresetManagerComponent* owner, int bankIndex, const juce::String& path, bool editable);

    bool mightContainSubItems() override { return true; }
    juce::String getUniqueName() const override;
    void paintItem (juce::Graphics&, int width, int height) override;
    juce::var getDragSourceDescription() override;
    bool isInterestedInDragSource (const juce::DragAndDropTarget::SourceDetails&) override;
    void itemDropped (const juce::DragAndDropTarget::SourceDetails&, int insertIndex) override;
    int getKind() const override { return 1; }
};

class PmPresetItem : public PmItem
{
public:
    PmPresetItem (PresetManagerComponent* owner, int bankIndex, int presetIndex, const juce::String& fullName,
                  bool editable);

    bool mightContainSubItems() override { return false; }
    juce::String getUniqueName() const override;
    void paintItem (juce::Graphics&, int width, int height) override;
    void itemDoubleClicked (const juce::MouseEvent&) override;
    juce::var getDragSourceDescription() override;
    int getKind() const override { return 2; }
};
