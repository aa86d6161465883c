#pragma once
#include "presets/SharedBanks.h"

namespace orv
{
// The current preset of one instance. The names are what counts; the indices
// only cache where the names were last found and are looked up again whenever
// they no longer point at those names. The reference never changes the names
// by itself, so a preset that was renamed or deleted stays current by name.
class PresetRef
{
public:
    void setBanks (SharedBanks* collection) noexcept   { banks = collection; }

    // Stores both names and looks them up.
    void setByName (const juce::String& newBankName, const juce::String& newPresetName);

    // Takes the names found at the indices; clears the reference when either
    // index points at nothing.
    void setByIndex (int newBankIndex, int newPresetIndex);

    // Brings the indices in line with the names: -1 when no such preset exists.
    void resolve();

    const juce::String& getBankName() const noexcept   { return bankName; }
    const juce::String& getPresetName() const noexcept { return presetName; }
    int getBankIndex() const noexcept                  { return bankIndex; }
    int getPresetIndex() const noexcept                { return presetIndex; }

private:
    SharedBanks* banks = nullptr;
    juce::String bankName;
    juce::String presetName;
    int bankIndex = -1;
    int presetIndex = -1;
};
}
