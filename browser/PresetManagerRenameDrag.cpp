#include "browser/PresetTreeItems.h"

namespace orv
{
// filled in by the rename/drag work
juce::var makeFolderDragDescription (int, const juce::String&)
{
    return {};
}

// filled in by the rename/drag work
juce::var makePresetDragDescription (int, int)
{
    return {};
}

// filled in by the rename/drag work
bool parseDragInfo (const juce::var&, PmDragInfo&)
{
    return false;
}

// filled in by the rename/drag work
void PresetManagerComponent::timerCallback()
{
    stopTimer();
}

// filled in by the rename/drag work
void PresetManagerComponent::dragOperationStarted (const juce::DragAndDropTarget::SourceDetails&)
{
}

// filled in by the rename/drag work
void PresetManagerComponent::beginRename (PmItem*)
{
}

// filled in by the rename/drag work
void PresetManagerComponent::finishRename (bool)
{
}

// filled in by the rename/drag work
void PresetManagerComponent::applyRename (PmItem*, const juce::String&)
{
}

// filled in by the rename/drag work
bool PresetManagerComponent::isDropAllowed (int, const juce::String&, const juce::var&)
{
    return false;
}

// filled in by the rename/drag work
void PresetManagerComponent::performDrop (int, const juce::String&, const juce::var&)
{
}

// filled in by the rename/drag work
bool PmBankItem::isInterestedInDragSource (const juce::DragAndDropTarget::SourceDetails&)
{
    return false;
}

// filled in by the rename/drag work
void PmBankItem::itemDropped (const juce::DragAndDropTarget::SourceDetails&, int)
{
}

// filled in by the rename/drag work
juce::var PmFolderItem::getDragSourceDescription()
{
    return {};
}

// filled in by the rename/drag work
bool PmFolderItem::isInterestedInDragSource (const juce::DragAndDropTarget::SourceDetails&)
{
    return false;
}

// filled in by the rename/drag work
void PmFolderItem::itemDropped (const juce::DragAndDropTarget::SourceDetails&, int)
{
}

// filled in by the rename/drag work
juce::var PmPresetItem::getDragSourceDescription()
{
    return {};
}
} // namespace orv
