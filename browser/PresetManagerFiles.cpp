#include "browser/PresetTreeItems.h"

namespace orv
{
// filled in by the import/export/delete work
void PresetManagerComponent::importBanks()
{
}

// filled in by the import/export/delete work
void PresetManagerComponent::importFiles (const juce::Array<juce::File>&)
{
}

// filled in by the import/export/delete work
void PresetManagerComponent::exportSelected()
{
}

// filled in by the import/export/delete work
void PresetManagerComponent::exportItem (int, int, int, const juce::String&)
{
}

// filled in by the import/export/delete work
void PresetManagerComponent::finishExport (const juce::FileChooser&, int, const juce::Array<int>&,
                                           const juce::String&, const juce::String&)
{
}

// filled in by the import/export/delete work
void PresetManagerComponent::newBank()
{
}

// filled in by the import/export/delete work
void PresetManagerComponent::finishNewBank (int, juce::AlertWindow&)
{
}

// filled in by the import/export/delete work
void PresetManagerComponent::deleteSelected()
{
}

// filled in by the import/export/delete work
void PresetManagerComponent::confirmDeletePreset (int, int, const juce::String&)
{
}

// filled in by the import/export/delete work
void PresetManagerComponent::confirmDeleteFolder (int, const juce::String&)
{
}

// filled in by the import/export/delete work
void PresetManagerComponent::confirmDeleteBank (int, const juce::String&)
{
}

// filled in by the import/export/delete work
void PresetManagerComponent::deletePresetConfirmed (int, int, int, const juce::String&)
{
}

// filled in by the import/export/delete work
void PresetManagerComponent::deleteFolderConfirmed (int, int, const juce::String&)
{
}

// filled in by the import/export/delete work
void PresetManagerComponent::deleteBankConfirmed (int, int, const juce::String&)
{
}
} // namespace orv
