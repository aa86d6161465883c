#include "presets/PresetRef.h"

namespace orv
{
void PresetRef::setByName (const juce::String& newBankName, const juce::String& newPresetName)
{
    bankName = newBankName;
    presetName = newPresetName;
    bankIndex = -1;
    presetIndex = -1;
    resolve();
}

void PresetRef::setByIndex (int newBankIndex, int newPresetIndex)
{
    juce::String foundBank, foundPreset;

    if (banks != nullptr)
    {
        const juce::ScopedLock sl (banks->lock);
        foundBank = banks->getBankName (newBankIndex);
        foundPreset = banks->getPresetName (newBankIndex, newPresetIndex);
    }

    if (foundBank.isNotEmpty() && foundPreset.isNotEmpty())
    {
        bankName = foundBank;
        presetName = foundPreset;
        bankIndex = newBankIndex;
        presetIndex = newPresetIndex;
    }
    else
    {
        bankName.clear();
        presetName.clear();
        bankIndex = -1;
        presetIndex = -1;
    }
}

void PresetRef::resolve()
{
    if (bankName.isEmpty() || presetName.isEmpty() || banks == nullptr)
    {
        bankIndex = -1;
        presetIndex = -1;
        return;
    }

    const juce::ScopedLock sl (banks->lock);

    if (bankIndex >= 0 && presetIndex >= 0
         && banks->getBankName (bankIndex) == bankName
         && presetIndex < banks->getNumPresets (bankIndex)
         && banks->getPresetName (bankIndex, presetIndex) == presetName)
        return;

    std::tie (bankIndex, presetIndex) = banks->locatePreset (bankName, presetName);
}
}
