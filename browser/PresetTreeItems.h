/*
 * Declares the hidden root row and the bank, folder and preset rows. The root holds the banks and
 * draws nothing. Banks and folders accept drops, folders and presets can be dragged, and only
 * preset rows answer double clicks. Each row kind reports its Kind, which the shared base uses for
 * naming.
 */
#pragma once
#include "browser/PresetManagerComponent.h"

// The rows of the manager's tree: its hidden root and the three kinds of row
// (their base, PmItem, is in PmItem.h).

// The manager tree's hidden root: holds the bank items, paints nothing.
class PresetManagerComponent::PmRootItem : public juce::TreeViewItem
{
public:
    // Always true, so the tree treats the root as expandable even before any bank is added.
    bool mightContainSubItems() override { return true; }
    // A fixed name gives the root one stable key in the saved openness state.
    juce::String getUniqueName() const override { return "root"; }
    void paintItem (juce::Graphics&, int, int) override {}
};

class PmBankItem : public PmItem
{
public:
    PmBankItem (PresetManagerComponent* owner, int bankIndex, const juce::String& displayName, bool editable);

    // Banks report possible children even when empty, so they keep an open button.
    bool mightContainSubItems() override { return true; }
    void paintItem (juce::Graphics&, int width, int height) override;
    bool isInterestedInDragSource (const juce::DragAndDropTarget::SourceDetails&) override;
    void itemDropped (const juce::DragAndDropTarget::SourceDetails&, int insertIndex) override;
    Kind getKind() const override { return Kind::bank; }
};

class PmFolderItem : public PmItem
{
public:
    PmFolderItem (PresetManagerComponent* owner, int bankIndex, const juce::String& path, bool editable);

    bool mightContainSubItems() override { return true; }
    void paintItem (juce::Graphics&, int width, int height) override;
    juce::var getDragSourceDescription() override;
    bool isInterestedInDragSource (const juce::DragAndDropTarget::SourceDetails&) override;
    void itemDropped (const juce::DragAndDropTarget::SourceDetails&, int insertIndex) override;
    Kind getKind() const override { return Kind::folder; }
};

class PmPresetItem : public PmItem
{
public:
    PmPresetItem (PresetManagerComponent* owner, int bankIndex, int presetIndex, const juce::String& fullName,
                  bool editable);

    // Presets are leaves: no open button is ever drawn for them.
    bool mightContainSubItems() override { return false; }
    void paintItem (juce::Graphics&, int width, int height) override;
    void itemDoubleClicked (const juce::MouseEvent&) override;
    juce::var getDragSourceDescription() override;
    Kind getKind() const override { return Kind::preset; }
};
