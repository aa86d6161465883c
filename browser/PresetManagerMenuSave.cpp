#include "browser/PresetTreeItems.h"

namespace orv
{
// filled in by the menu/save work
void PresetManagerComponent::showItemMenu (PmItem&)
{
}

// filled in by the menu/save work
void PresetManagerComponent::handleItemMenuResult (int, int, int, const juce::String&, int)
{
}

// filled in by the menu/save work
void PresetManagerComponent::savePreset (const juce::String&)
{
}

// filled in by the menu/save work
void PresetManagerComponent::newFolder()
{
}

// filled in by the menu/save work
void PresetManagerComponent::createFolderIn (int, const juce::String&)
{
}
} // namespace orv
