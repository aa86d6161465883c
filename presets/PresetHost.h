#pragma once
#include "presets/SharedBanks.h"
#include <juce_audio_processors/juce_audio_processors.h>

namespace orv
{
// How the program operations, the editor's preset bar and menu and the preset
// manager reach the presets of one plug-in instance. Bank and preset indices
// are -1 for none; a preset name carries its folder path ("/" between levels).
class PresetHost
{
public:
    virtual ~PresetHost() = default;

    virtual const SharedBanks& getBanks() const = 0;
    virtual SharedBanks& getBanks() = 0;
    virtual const juce::Array<juce::AudioProcessorParameter*>& getParameters() = 0;

    // Applies a preset to the parameters and makes it current. A negative
    // index clears the current preset without touching the parameters.
    virtual bool loadPreset (int bankIndex, int presetIndex) = 0;

    virtual int createDefaultUserBank (juce::String& error) = 0;
    virtual int createUserBank (const juce::String& bankName, juce::String& error) = 0;
    virtual int getPresetFormatVersion() = 0;

    // Makes a preset current without loading it (after saving it, say).
    virtual void setCurrentPreset (int bankIndex, int presetIndex) = 0;
    // Points the current preset at names (after a rename or move).
    virtual void setCurrentPresetByName (const juce::String& bankName, const juce::String& presetName) = 0;
    // Points the current preset at the preset it has become after a rename or
    // move (or at its new place after others moved), by indices: names alone
    // cannot tell two presets of one name apart. Neither loads it nor touches
    // the modified flag.
    virtual void followCurrentPreset (int bankIndex, int presetIndex) = 0;

    virtual int getCurrentBankIndex() = 0;
    virtual int getCurrentPresetIndex() = 0;
    virtual juce::String getCurrentBankName() = 0;
    virtual juce::String getCurrentPresetName() = 0;

    // Hooks of preset saving.
    virtual void addExtraPresetValues (juce::StringPairArray& values) = 0;
    virtual juce::String getFxChainState() = 0;
    virtual juce::String getExtraTextA() = 0;
    virtual juce::String getExtraTextB() = 0;

    // True for a parameter that loading a preset must leave alone.
    virtual bool isParameterExcluded (const juce::String& parameterId) = 0;

    // Loads the preset before (-1) or after (+1) the current one over all
    // banks, wrapping at both ends; with no current preset, the first preset
    // going forward and the last going back.
    bool stepPreset (int delta);
};
}
