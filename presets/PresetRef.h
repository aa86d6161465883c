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
    struct Names
    {
        juce::String bankName, presetName;
        int bankIndex = -1, presetIndex = -1;
    };

    void setBanks (SharedBanks* collection) noexcept   { banks = collection; }

    // Stores both names and looks them up.
    void setByName (const juce::String& newBankName, const juce::String& newPresetName);

    // Takes the names found at the indices; clears the reference when either
    // index points at nothing.
    void setByIndex (int newBankIndex, int newPresetIndex);

    // Brings the indices in line with the names (-1 when no such preset
    // exists) and returns the result.
    Names resolve();

    // A copy: the host's thread may change the reference (program changes,
    // state restores) while the editor reads it on the message thread.
    Names get() const;

private:
    SharedBanks* banks = nullptr;
    juce::CriticalSection lock; // taken after the collection's lock, never before
    Names names;
};
}
